// Numbers as the reports write them, on the core's exact digit expansion
// rather than the C library's printf, which rounds differently from one
// runtime to another: the host and the Windows console must print the
// same bytes.
#include "report.h"

#include "rf/shortest.h"

namespace {

const int PART_DECIMALS = 1;
const int ERROR_DECIMALS = 2;
const int COIL_DECIMALS = 3;
const int CROSSOVER_DECIMALS = 3;
const int IMPEDANCE_DECIMALS = 2;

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
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, mhz, CROSSOVER_DECIMALS);
}

size_t FormatImpedanceOhms(char *text, double ohms)
{
    return FormatFixed(text, NUMBER_TEXT_CAPACITY, ohms, IMPEDANCE_DECIMALS);
}
