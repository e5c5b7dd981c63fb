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

// A double is m x 2^e with m below 2^53. Its integer part (up to 309
// digits) is converted in base 10^4, whose limb products stay within 32
// bits; its fraction (up to 1074 bits) is kept in binary and multiplied by
// ten for each digit. Both are exact, and neither needs 64-bit division,
// which the 32-bit build would have to call a helper for.
const int LIMB_DIGITS = 4;
const uint32_t LIMB_BASE = 10000;
const int LIMB_COUNT = 80;
const int MAX_INTEGER_DIGITS = LIMB_COUNT * LIMB_DIGITS;
const int FRACTION_WORDS = 34;
const uint32_t TWO_TO_16 = 1u << 16;
const int TWO_STEP = 16;

const int MANTISSA_BITS = 52;
const int EXPONENT_BIAS = 1075;
// Digits looked at: the 17 kept and the one that rounds them.
const int EXPANDED_DIGITS = SIGNIFICANT_DIGITS + 1;
const int MAX_DECIMALS = 20;
// The integer part of any double has at most 309 digits.
const int MAX_FIXED_TEXT = 310 + 1 + MAX_DECIMALS + 1;

// Exact unsigned integer in base 10^4, least significant limb first.
struct BigDecimal {
    uint32_t limbs[LIMB_COUNT];
    int count;
};

// Exact binary fraction: words / 2^(32 x count), most significant last.
struct BinaryFraction {
    uint32_t words[FRACTION_WORDS];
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

// n = integer x 2^shift.
void SetInteger(BigDecimal *n, uint64_t integer, int shift)
{
    n->count = 0;
    for (int bit = 48; bit >= 0; bit -= 16)
        MultiplyAdd(n, TWO_TO_16, (uint32_t)(integer >> bit) & 0xFFFF);
    for (; shift >= TWO_STEP; shift -= TWO_STEP)
        MultiplyAdd(n, TWO_TO_16, 0);
    MultiplyAdd(n, 1u << shift, 0);
}

// f = bits / 2^scale, for bits below 2^53 and 2^scale. The bits are
// shifted up by less than a word so the fraction fills whole words; at most
// 53 + 31 bits, they land in the lowest three.
void SetFraction(BinaryFraction *f, uint64_t bits, int scale)
{
    f->count = (scale + 31) / 32;
    memset(f->words, 0, sizeof f->words);
    int shift = 32 * f->count - scale;
    uint64_t low = bits << shift;
    f->words[0] = (uint32_t)low;
    if (f->count > 1)
        f->words[1] = (uint32_t)(low >> 32);
    if (f->count > 2 && shift != 0)
        f->words[2] = (uint32_t)(bits >> (64 - shift));
}

// Multiplies by ten and returns the digit that moves out in front.
int NextFractionDigit(BinaryFraction *f)
{
    uint32_t carry = 0;
    for (int i = 0; i < f->count; ++i) {
        uint64_t product = (uint64_t)f->words[i] * 10 + carry;
        f->words[i] = (uint32_t)product;
        carry = (uint32_t)(product >> 32);
    }
    return (int)carry;
}

bool IsZero(const BinaryFraction *f)
{
    for (int i = 0; i < f->count; ++i) {
        if (f->words[i] != 0)
            return false;
    }
    return true;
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
            while (first < LIMB_DIGITS && limb[first] == '0')
                ++first;
        }
        for (int k = first; k < LIMB_DIGITS; ++k)
            digits[length++] = limb[k];
    }
    return length;
}

// The value's leading decimal digits, exactly: EXPANDED_DIGITS of them in
// digits, whether any later digit is nonzero, and the decimal point.
struct Expansion {
    char digits[EXPANDED_DIGITS];
    bool rest_nonzero;
    int point;
};

void ExpandExactly(double value, Expansion *out)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int biased = (int)((bits >> MANTISSA_BITS) & 0x7FF);
    uint64_t mantissa = bits & ((1ull << MANTISSA_BITS) - 1);
    int exponent = biased == 0 ? 1 - EXPONENT_BIAS : biased - EXPONENT_BIAS;
    if (biased != 0)
        mantissa |= 1ull << MANTISSA_BITS;

    int scale = exponent < 0 ? -exponent : 0;
    uint64_t integer = exponent >= 0 ? mantissa : scale >= 64 ? 0 : mantissa >> scale;
    BigDecimal n;
    SetInteger(&n, integer, exponent > 0 ? exponent : 0);
    char integer_digits[MAX_INTEGER_DIGITS];
    int length = WriteDigits(&n, integer_digits);

    int taken = length < EXPANDED_DIGITS ? length : EXPANDED_DIGITS;
    memcpy(out->digits, integer_digits, (size_t)taken);
    out->rest_nonzero = false;
    for (int i = taken; i < length; ++i)
        out->rest_nonzero = out->rest_nonzero || integer_digits[i] != '0';
    out->point = length;
    if (scale == 0) {
        memset(out->digits + taken, '0', (size_t)(EXPANDED_DIGITS - taken));
        return;
    }

    BinaryFraction f;
    SetFraction(&f, scale >= 64 ? mantissa : mantissa & ((1ull << scale) - 1), scale);
    while (taken < EXPANDED_DIGITS) {
        int digit = NextFractionDigit(&f);
        if (taken == 0 && digit == 0)
            out->point--;
        else
            out->digits[taken++] = (char)('0' + digit);
    }
    out->rest_nonzero = out->rest_nonzero || !IsZero(&f);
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

    Expansion e;
    ExpandExactly(value, &e);
    memcpy(digits, e.digits, SIGNIFICANT_DIGITS);
    // Correct rounding to nearest, an exact half to the even digit.
    char next = e.digits[SIGNIFICANT_DIGITS];
    bool odd = (digits[SIGNIFICANT_DIGITS - 1] - '0') % 2 != 0;
    if (next > '5' || (next == '5' && (e.rest_nonzero || odd))) {
        if (IncrementDigits(digits, SIGNIFICANT_DIGITS)) {
            digits[0] = '1';
            e.point++;
        }
    }
    return e.point;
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
