// The diplexer calculation: from the frequency typed into the main window
// to the inductance of L1 and L2 and the capacitance of C1 and C2 whose
// reactance is 50 ohms there.
//
// Everything but ReadFrequency and CalculateDiplexer is pure and knows
// nothing of windows, so it builds and is tested on any host.
#ifndef VANTREL_CALC_DIPLEXER_H
#define VANTREL_CALC_DIPLEXER_H

#include <stddef.h>

// The band is bounded by single-precision values: 0.09 itself (as a double,
// just below 0.09f) is refused, a value equal to a bound is accepted.
const float MIN_FREQUENCY_MHZ = 0.09f;
const float MAX_FREQUENCY_MHZ = 54.0f;
// 2 pi as this program has always written it; the values it prints follow.
const float ANGULAR_FACTOR = 6.283f;
const float DESIGN_RESISTANCE = 50.0f;
const float PICOFARADS_PER_MICROFARAD = 1000000.0f;
// Outside the band, so it never stands for an accepted frequency.
const float INVALID_FREQUENCY = 999.0f;

const char DEFAULT_FREQUENCY_TEXT[] = "9.0";
// The entry holds 4 characters; the read takes up to 9 and a terminator.
const int FREQUENCY_TEXT_CAPACITY = 10;

const int INDUCTANCE_DECIMALS = 2;
const char INDUCTANCE_UNIT[] = " uH";
const int CAPACITANCE_DECIMALS = 1;
const char CAPACITANCE_UNIT[] = " pF";
// Room for any value text of an accepted frequency ("35368.0 pF") and more.
const size_t VALUE_TEXT_CAPACITY = 32;

const char WARNING_TEXT[] = "Inductance out of Range\r\n(0.1 - 54 uH)";
const char WARNING_CAPTION[] = "Input Error";

const int SIGNIFICANT_DIGITS = 17;

// Reads a decimal number the way the entry's text is read: leading white
// space, an optional sign, digits with an optional full stop, an optional
// exponent after e, E, d or D. Stops at the first character that cannot
// continue the number; text holding no number gives 0. Exact (correctly
// rounded) for any text of up to 15 significant digits whose value lies
// within 10^-22 .. 10^22 of its digits; further out only the size matters.
double ParseFrequencyText(const char *text);
// Where the number that ParseFrequencyText would read ends, with the given
// character as decimal point; NULL when the text holds no number.
const char *SkipNumberText(const char *text, char decimal_point);

bool IsFrequencyAccepted(double frequency);

// f times the angular factor, rounded once to single precision.
float AngularFrequency(double frequency);
double InductanceMicrohenries(float angular);
double CapacitancePicofarads(float angular);

// The first 17 significant decimal digits of a finite value >= 0, correctly
// rounded (ties to even), as ASCII digits. Returns the position of the
// decimal point: value ~ 0.d1d2...d17 x 10^point.
int ExpandSignificantDigits(double value, char digits[SIGNIFICANT_DIGITS]);

// Fixed-point text of a finite value >= 0 with the given decimals: the
// 17-digit expansion is cut after the last kept decimal and rounded half up
// on those digits. Returns the length written, or 0 (and an empty text)
// when it does not fit in capacity.
size_t FormatFixed(char *text, size_t capacity, double value, int decimals);

// Both value texts for an accepted frequency, each of VALUE_TEXT_CAPACITY.
void FormatDiplexerValues(double frequency, char *inductance, char *capacitance);

// On the main window: read and check the entry, warning on a bad one.
double ReadFrequency();
// On the main window: show both values for the entry, or clear them.
void CalculateDiplexer();

#endif
