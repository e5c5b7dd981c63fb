// A whole number in decimal, written once for every writer that needs
// one: the plot's coordinates, a refusal's counts, a file's line number
// and a temporary file's name.
#ifndef VANTREL_NUM_DECIMAL_H
#define VANTREL_NUM_DECIMAL_H

#include <stddef.h>
#include <stdint.h>

// The digits of the largest 64-bit value.
const size_t DECIMAL_DIGITS_CAPACITY = 20;

// Writes value's digits (no sign, no terminator) into text and returns
// their count, at most DECIMAL_DIGITS_CAPACITY.
size_t FormatDecimal(char *text, uint64_t value);

#endif
