// Numbers as the reports write them, on the core's exact digit expansion
// rather than the C library's printf, which rounds differently from one
// runtime to another: the host and the Windows console must print the
// same bytes.
#include "report.h"

#include <string.h>

namespace {

// Up to this many significant digits the core's reader is exact, so a
// shorter text can be checked by reading it back; 17 digits always read
// back to the same double.
const int EXACT_READ_DIGITS = 15;
const int EXACT_READ_SCALE = 22;

const int PART_DECIMALS = 1;
const int ERROR_DECIMALS = 2;
const int COIL_DECIMALS = 3;
const int CROSSOVER_DECIMALS = 3;
const int IMPEDANCE_DECIMALS = 2;

// The 17 digits rounded half up to count digits; returns the new point.
int RoundDigits(const char *digits, int point, int count, char *rounded)
{
    memcpy(rounded, digits, (size_t)count);
    if (count < SIGNIFICANT_DIGITS && digits[count] >= '5') {
        int i = count - 1;
        while (i >= 0 && rounded[i] == '9')
            rounded[i--] = '0';
        if (i < 0) {
            rounded[0] = '1';
            return point + 1;
        }
        rounded[i]++;
    }
    return point;
}

// digits x 10^(point - count) in plain notation, trailing zeros dropped.
size_t WritePlain(char *text, const char *digits, int count, int point)
{
    while (count > 1 && digits[count - 1] == '0')
        --count;
    size_t n = 0;
    if (point <= 0) {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = point; i < 0; ++i)
            text[n++] = '0';
        memcpy(text + n, digits, (size_t)count);
        n += (size_t)count;
    } else {
        for (int i = 0; i < point || i < count; ++i) {
            if (i == point)
                text[n++] = '.';
            text[n++] = i < count ? digits[i] : '0';
        }
    }
    text[n] = '\0';
    return n;
}

}  // namespace

size_t FormatSigned(char *text, double value, int decimals)
{
    text[0] = value < 0 ? '-' : '+';
    return 1 + FormatFixed(text + 1, NUMBER_TEXT_CAPACITY - 1, value < 0 ? -value : value, decimals);
}

size_t FormatRoundTrip(char *text, double value)
{
    if (!(value == value) || value - value != 0) {
        memcpy(text, "null", 5);
        return 4;
    }
    size_t sign = value < 0 ? 1 : 0;
    text[0] = '-';
    double magnitude = value < 0 ? -value : value;
    if (magnitude == 0) {
        memcpy(text, "0", 2);
        return 1;
    }
    char digits[SIGNIFICANT_DIGITS];
    int point = ExpandSignificantDigits(magnitude, digits);
    char rounded[SIGNIFICANT_DIGITS];
    for (int count = 1; count <= EXACT_READ_DIGITS; ++count) {
        int rounded_point = RoundDigits(digits, point, count, rounded);
        int scale = rounded_point - count;
        if (rounded_point > EXACT_READ_DIGITS || scale < -EXACT_READ_SCALE)
            break;
        size_t n = WritePlain(text + sign, rounded, count, rounded_point);
        if (ParseFrequencyText(text + sign) == magnitude)
            return sign + n;
    }
    return sign + WritePlain(text + sign, digits, SIGNIFICANT_DIGITS, point);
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
