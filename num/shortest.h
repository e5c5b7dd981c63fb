// The shortest decimal text that reads back to the same double, written
// as JavaScript writes a number (and so as JSON readers expect it): plain
// notation from 1e-7 up to below 1e21 ("9", "0.588", "1e-7", "1.5e+21").
#ifndef VANTREL_NUM_SHORTEST_H
#define VANTREL_NUM_SHORTEST_H

#include <stddef.h>

// Room for any double's text and its terminator.
const size_t SHORTEST_TEXT_CAPACITY = 32;

// Writes the text of a finite value into text (of SHORTEST_TEXT_CAPACITY)
// and returns its length; NaN and the infinities give "null". The whole
// of that room may be written, past the terminator too.
size_t FormatShortest(char *text, double value);

#endif
