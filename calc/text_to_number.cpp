// Text to number, by the entry's own rules rather than the C library's:
// no hexadecimal, no "inf" or "nan", d and D as exponent letters, and the
// full stop as decimal point whatever the user's regional settings.
#include "diplexer.h"
#include "number_grammar.h"

#include <stdint.h>

namespace {

// More digits than this cannot change a double's nearest value by much,
// and 19 of them still fit in 64 bits.
const int KEPT_DIGITS = 19;
// Far enough out that any larger exponent gives 0 or infinity all the same,
// and small enough that the exponent never overflows while it is read.
const int EXPONENT_LIMIT = 100000;
// Powers of ten up to 10^22 are exact doubles, so a significand below 2^53
// times or over one of them is rounded once, correctly.
const int EXACT_POWER_LIMIT = 22;
const double EXACT_POWERS_OF_TEN[EXACT_POWER_LIMIT + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

struct DecimalNumber {
    uint64_t significand;
    int kept_digits;
    int scale;  // value = significand x 10^scale
    bool has_digits;
};

void TakeDigit(DecimalNumber *number, char c, bool after_point)
{
    number->has_digits = true;
    if (number->significand == 0 && c == '0') {
        if (after_point)
            number->scale--;
        return;
    }
    if (number->kept_digits < KEPT_DIGITS) {
        number->significand = number->significand * 10 + (uint64_t)(c - '0');
        number->kept_digits++;
        if (after_point)
            number->scale--;
    } else if (!after_point) {
        number->scale++;
    }
}

// An exponent counts only when a digit follows its letter and sign;
// otherwise the number ends before the letter.
int ReadExponent(const char *letter)
{
    const char *p = letter + 1;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int value = 0;
    for (; IsDigit(*p); ++p) {
        if (value < EXPONENT_LIMIT)
            value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// Converts in parts that each fit a signed 32-bit integer, which SSE2
// converts exactly; only the last addition rounds. (The 32-bit compiler
// would otherwise convert a 64-bit integer on the x87 unit, whose rounding
// depends on its control word.)
double ToDouble(uint64_t n)
{
    const double TWO_TO_21 = 2097152.0;
    double high = (double)(int32_t)(n >> 42);
    double middle = (double)(int32_t)((n >> 21) & 0x1FFFFF);
    double low = (double)(int32_t)(n & 0x1FFFFF);
    return (high * TWO_TO_21 + middle) * TWO_TO_21 + low;
}

double ScaleByPowerOfTen(uint64_t significand, int scale)
{
    double value = ToDouble(significand);
    if (value == 0)
        return 0;
    while (scale > EXACT_POWER_LIMIT && value <= 1e308) {
        value *= EXACT_POWERS_OF_TEN[EXACT_POWER_LIMIT];
        scale -= EXACT_POWER_LIMIT;
    }
    while (scale < -EXACT_POWER_LIMIT && value > 0) {
        value /= EXACT_POWERS_OF_TEN[EXACT_POWER_LIMIT];
        scale += EXACT_POWER_LIMIT;
    }
    if (scale >= 0)
        return value * EXACT_POWERS_OF_TEN[scale > EXACT_POWER_LIMIT ? EXACT_POWER_LIMIT : scale];
    return value / EXACT_POWERS_OF_TEN[-scale > EXACT_POWER_LIMIT ? EXACT_POWER_LIMIT : -scale];
}

}  // namespace

double ParseFrequencyText(const char *text)
{
    const char *p = text;
    while (IsConversionSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    DecimalNumber number = {0, 0, 0, false};
    for (; IsDigit(*p); ++p)
        TakeDigit(&number, *p, false);
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p)
            TakeDigit(&number, *p, true);
    }
    if (!number.has_digits)
        return 0;

    int exponent = IsExponentLetter(*p) ? ReadExponent(p) : 0;
    double value = ScaleByPowerOfTen(number.significand, number.scale + exponent);
    return negative ? -value : value;
}
