// Numbers as the reports write them, on the core's exact digit expansion
// rather than the C library's printf, which rounds differently from one
// runtime to another: the host and the Windows console must print the
// same bytes.
#include "report.h"

#include "num/shortest.h"

#include <math.h>
#include <string.h>

namespace {

const int PART_DECIMALS = 1;
const int ERROR_DECIMALS = 2;
const int COIL_DECIMALS = 3;
const int IMPEDANCE_DECIMALS = 2;
const int SWR_DECIMALS = 2;
// Where all of the wave, or more, comes back.
const char INFINITE_SWR[] = "infinite";
// A crossover shows at least four significant digits, so one at 0.0902
// MHz does not read as 0.090, below a frequency of 0.0901: three decimals,
// and more below 1 MHz.
const int CROSSOVER_DECIMALS = 3;
const int CROSSOVER_MAX_DECIMALS = 12;
// The response's frequencies: this many significant digits at least, and
// no more decimals than this, far below any frequency a sweep reaches.
const int RESPONSE_MHZ_DIGITS = 4;
const int RESPONSE_MHZ_MOST_DECIMALS = 12;
const double DECADE = 10;
const int PICOFARADS_PER_NANOFARAD_DIGITS = 3;

}  // namespace

size_t FormatSigned(char *text, double value, int decimals)
{
    text[0] = value < 0 ? '-' : '+';
    return 1 + FormatFixed(text + 1, NUMBER_TEXT_CAPACITY - 1, value < 0 ? -value : value, decimals);
}

size_t FormatRoundTrip(char *text, double value)
{
    return FormatShortest(text, value);
}

size_t FormatPicofarads(char *text, double picofarads)
{
    // Standard values are whole tenths: 1.2, but 330 rather than 330.0.
    size_t n = FormatFixed(text, NUMBER_TEXT_CAPACITY, picofarads, PART_DECIMALS);
    if (n >= 2 && text[n - 1] == '0') {
        n -= 2;
        text[n] = '\0';
    }
    return n;
}

size_t FormatErrorPercent(char *text, double percent)
{
    return FormatSigned(text, percent, ERROR_DECIMALS);
}

size_t FormatCoilMicrohenries(char *text, double microhenries)
{
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, microhenries, COIL_DECIMALS);
}

size_t FormatCrossoverMhz(char *text, double mhz)
{
    // From 1 MHz up the decimals give the digits; each decade below takes
    // one more (0.9021, 0.09021).
    int decimals = CROSSOVER_DECIMALS;
    for (double decade = 1; mhz < decade && decimals < CROSSOVER_MAX_DECIMALS; decade /= 10)
        ++decimals;
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, mhz, decimals);
}

size_t FormatResponseMhz(char *text, double mhz)
{
    int decimals = RESPONSE_MHZ_DIGITS - 1;
    for (double scaled = mhz; scaled >= DECADE && decimals > 0; scaled /= DECADE)
        --decimals;
    for (double scaled = mhz; scaled < 1 && decimals < RESPONSE_MHZ_MOST_DECIMALS; scaled *= DECADE)
        ++decimals;
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, mhz, decimals);
}

size_t FormatNanofarads(char *text, const char *picofarads)
{
    size_t point = 0;
    while (picofarads[point] != '\0' && picofarads[point] != '.')
        ++point;
    if (point <= PICOFARADS_PER_NANOFARAD_DIGITS) {
        text[0] = '\0';
        return 0;
    }
    size_t n = 0;
    for (size_t i = 0; picofarads[i] != '\0'; ++i) {
        if (i == point - PICOFARADS_PER_NANOFARAD_DIGITS)
            text[n++] = '.';
        if (picofarads[i] != '.')
            text[n++] = picofarads[i];
    }
    while (text[n - 1] == '0')
        --n;
    if (text[n - 1] == '.')
        --n;
    text[n] = '\0';
    return n;
}

size_t FormatImpedanceOhms(char *text, double ohms)
{
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, ohms, IMPEDANCE_DECIMALS);
}

size_t FormatSwr(char *text, double swr)
{
    if (swr == INFINITY) {
        memcpy(text, INFINITE_SWR, sizeof INFINITE_SWR);
        return sizeof INFINITE_SWR - 1;
    }
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, swr, SWR_DECIMALS);
}
