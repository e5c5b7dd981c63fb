// The report's face: the numbers as the reports write them, the JSON
// primitives (json.h), the views of a block (view.h) and the builders of
// the blocks' views (views.h). Which blocks a report has, and in which
// order, is the session's table of blocks; every writer renders views
// through a sink, so the same report goes to a console, a file or a
// page's buffer.
#ifndef VANTREL_REPORT_REPORT_H
#define VANTREL_REPORT_REPORT_H

#include "json.h"
#include "views.h"

#include <stddef.h>

// Number texts shared by both forms. Each returns the length written into
// a buffer of NUMBER_TEXT_CAPACITY.
const size_t NUMBER_TEXT_CAPACITY = 400;
// Fixed decimals with a sign always in front ("+1.79", "-0.47").
size_t FormatSigned(char *text, double value, int decimals);
// The fewest digits that read back to the same double, in plain decimal
// notation ("9", "0.1", "353.67748091715294").
size_t FormatRoundTrip(char *text, double value);

// The figures a person reads, without their units: a standard capacitor
// value ("1.2", "330"), an error in percent ("+1.78"), a coil's inductance
// in uH ("0.900"), a crossover in MHz with four significant digits at
// least ("8.942", "0.09021"), an impedance in ohms ("50.56").
size_t FormatPicofarads(char *text, double picofarads);
size_t FormatErrorPercent(char *text, double percent);
size_t FormatCoilMicrohenries(char *text, double microhenries);
size_t FormatCrossoverMhz(char *text, double mhz);
// The response's frequencies (its band's edges, its worst return, the
// plot's markers): four significant digits at least ("140.0", "8.652",
// "0.09000").
size_t FormatResponseMhz(char *text, double mhz);
// A capacitance text in pF ("22000", "31831.9") again in nF: the same
// digits with the point three places to the left and trailing zeros
// dropped ("22", "31.8319"); empty below 1000 pF, where pF alone reads well.
size_t FormatNanofarads(char *text, const char *picofarads);
size_t FormatImpedanceOhms(char *text, double ohms);
// A standing-wave ratio to two decimals ("1.02"), "infinite" for all of
// the wave reflected.
size_t FormatSwr(char *text, double swr);

#endif
