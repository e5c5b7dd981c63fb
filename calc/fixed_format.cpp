// Number to text. The value is first expanded exactly to 17 significant
// digits, and only that digit string is then rounded to the decimals shown,
// half up. So an exact half rounds up (0.125 shows as 0.13), and a value
// whose 17 digits end in ...4999 just below a half (0.995 is stored as
// 0.99499999999999999556) still rounds up once those 17 digits do (1.00).
// The C library's printf rounds the exact binary value half to even and
// follows the locale, so it is not used.
#include "diplexer.h"

#include <stdint.h>
#include <string.h>

namespace {

// An exact double has at most 767 significant digits (the smallest
// subnormal times 2^53). Limbs of four digits keep every product within 32
// bits, so the 32-bit build needs no 64-bit division helpers.
const int LIMB_DIGITS = 4;
const uint32_t LIMB_BASE = 10000;
const int LIMB_COUNT = 200;
const int MAX_EXPANSION_DIGITS = LIMB_COUNT * LIMB_DIGITS;
// Largest steps whose product with a limb, plus a carry, fits in 32 bits.
const uint32_t TWO_TO_16 = 1u << 16;
const int TWO_STEP = 16;
const uint32_t FIVE_TO_6 = 15625;
const int FIVE_STEP = 6;

const int MANTISSA_BITS = 52;
const int EXPONENT_BIAS = 1075;
const int MAX_DECIMALS = 20;
// The integer part of any double has at most 309 digits.
const int MAX_FIXED_TEXT = 310 + 1 + MAX_DECIMALS + 1;

// Exact unsigned integer in base 10^4, least significant limb first.
struct BigDecimal {
    uint32_t limbs[LIMB_COUNT];
    int count;
};

// n = n x factor + addend, for factor and addend up to 2^16.
void MultiplyAdd(BigDecimal *n, uint32_t factor, uint32_t addend)
{
    uint32_t carry = addend;
    for (int i = 0; i < n->count; ++i) {
        uint32_t product = n->limbs[i] * factor + carry;
        n->limbs[i] = product % LIMB_BASE;
        carry = product / LIMB_BASE;
    }
    for (; carry != 0 && n->count < LIMB_COUNT; carry /= LIMB_BASE)
        n->limbs[n->count++] = carry % LIMB_BASE;
}

void MultiplyByPower(BigDecimal *n, uint32_t base, int exponent, uint32_t step_factor, int step)
{
    for (; exponent >= step; exponent -= step)
        MultiplyAdd(n, step_factor, 0);
    uint32_t rest = 1;
    while (exponent-- > 0)
        rest *= base;
    MultiplyAdd(n, rest, 0);
}

// value = n x 10^-shift, exactly: m x 2^-e is m x 5^e / 10^e.
int SetExactValue(BigDecimal *n, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int biased = (int)((bits >> MANTISSA_BITS) & 0x7FF);
    uint64_t mantissa = bits & ((1ull << MANTISSA_BITS) - 1);
    int exponent = biased == 0 ? 1 - EXPONENT_BIAS : biased - EXPONENT_BIAS;
    if (biased != 0)
        mantissa |= 1ull << MANTISSA_BITS;
    while (mantissa != 0 && (mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        exponent++;
    }

    // The 53-bit mantissa goes in sixteen bits at a time.
    n->count = 0;
    for (int shift = 48; shift >= 0; shift -= 16)
        MultiplyAdd(n, TWO_TO_16, (uint32_t)(mantissa >> shift) & 0xFFFF);
    if (exponent >= 0) {
        MultiplyByPower(n, 2, exponent, TWO_TO_16, TWO_STEP);
        return 0;
    }
    MultiplyByPower(n, 5, -exponent, FIVE_TO_6, FIVE_STEP);
    return -exponent;
}

int WriteDigits(const BigDecimal *n, char *digits)
{
    int length = 0;
    for (int i = n->count - 1; i >= 0; --i) {
        char limb[LIMB_DIGITS];
        uint32_t v = n->limbs[i];
        for (int k = LIMB_DIGITS - 1; k >= 0; --k, v /= 10)
            limb[k] = (char)('0' + v % 10);
        int first = 0;
        if (length == 0) {
            while (first < LIMB_DIGITS - 1 && limb[first] == '0')
                ++first;
        }
        for (int k = first; k < LIMB_DIGITS; ++k)
            digits[length++] = limb[k];
    }
    return length;
}

// Adds one to the last of count ASCII digits; true when the carry runs out
// past the first one (all were nines, now all are zeros).
bool IncrementDigits(char *digits, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            digits[i]++;
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

char DigitAt(const char digits[SIGNIFICANT_DIGITS], int index)
{
    return index >= 0 && index < SIGNIFICANT_DIGITS ? digits[index] : '0';
}

}  // namespace

int ExpandSignificantDigits(double value, char digits[SIGNIFICANT_DIGITS])
{
    memset(digits, '0', SIGNIFICANT_DIGITS);
    if (!(value > 0))
        return 1;

    BigDecimal n;
    int shift = SetExactValue(&n, value);
    char all[MAX_EXPANSION_DIGITS];
    int length = WriteDigits(&n, all);
    int point = length - shift;

    memcpy(digits, all, length < SIGNIFICANT_DIGITS ? length : SIGNIFICANT_DIGITS);
    if (length <= SIGNIFICANT_DIGITS)
        return point;

    char next = all[SIGNIFICANT_DIGITS];
    bool rest_nonzero = false;
    for (int i = SIGNIFICANT_DIGITS + 1; i < length && !rest_nonzero; ++i)
        rest_nonzero = all[i] != '0';
    bool odd = (digits[SIGNIFICANT_DIGITS - 1] - '0') % 2 != 0;
    if (next > '5' || (next == '5' && (rest_nonzero || odd))) {
        if (IncrementDigits(digits, SIGNIFICANT_DIGITS)) {
            digits[0] = '1';
            point++;
        }
    }
    return point;
}

size_t FormatFixed(char *text, size_t capacity, double value, int decimals)
{
    if (capacity > 0)
        text[0] = '\0';
    if (!(value >= 0 && value <= 1.7976931348623157e308) || decimals < 0 || decimals > MAX_DECIMALS)
        return 0;

    char digits[SIGNIFICANT_DIGITS];
    int point = ExpandSignificantDigits(value, digits);
    int integer_places = point > 1 ? point : 1;
    int leading_zeros = integer_places - point;
    int kept = integer_places + decimals;

    // One spare place in front for a carry that adds a new leading 1.
    char fixed[MAX_FIXED_TEXT];
    char *kept_digits = fixed + 1;
    for (int i = 0; i < kept; ++i)
        kept_digits[i] = DigitAt(digits, i - leading_zeros);
    char *start = kept_digits;
    if (DigitAt(digits, kept - leading_zeros) >= '5' && IncrementDigits(kept_digits, kept)) {
        *--start = '1';
        integer_places++;
    }

    size_t length = (size_t)integer_places + (decimals > 0 ? 1 + (size_t)decimals : 0);
    if (length + 1 > capacity)
        return 0;
    memcpy(text, start, (size_t)integer_places);
    if (decimals > 0) {
        text[integer_places] = '.';
        memcpy(text + integer_places + 1, start + integer_places, (size_t)decimals);
    }
    text[length] = '\0';
    return length;
}
