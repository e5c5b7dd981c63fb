// The reader's numbers over a fixed set of texts, made by integer
// arithmetic alone, and one FNV-1a digest of what each reads as: the host
// (fast_float's own from_chars and table), the page (the table worked out
// by touchstone/five_powers.cpp) and the 32-bit Windows build (its own
// steps) must print the same one. The texts are random decimals over the
// whole range of doubles and beyond it, and the exact half-way points
// between neighbouring doubles with the texts just below and just above
// them, hundreds of digits long, where only the slow exact comparison can
// decide. Where the C library's strtod rounds correctly (glibc's and
// wasi-libc's), each value is held to it as well.
//   number_digest [EXPECTED_DIGEST]   exits 1 when the digest differs
#include "touchstone/stages.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const uint64_t FNV_OFFSET = 0xCBF29CE484222325ull;
const uint64_t FNV_PRIME = 0x100000001B3ull;
// Knuth's MMIX linear congruential generator.
const uint64_t LCG_MULTIPLIER = 6364136223846793005ull;
const uint64_t LCG_INCREMENT = 1442695040888963407ull;
const int RANDOM_TEXTS = 100000;
const int MOST_DIGITS = 25;
const int LOWEST_EXPONENT = -360;
const int HIGHEST_EXPONENT = 330;
const int HALF_WAY_POINTS = 10000;
const int DIGEST_DIGITS = 16;
const int SIGNIFICAND_BITS = 52;
const int HIGHEST_FINITE_EXPONENT = 2046;  // biased
const int EXPONENT_BIAS = 1075;  // 1023, and the 52 bits of the significand
const int LARGEST_FIVE_POWER_EXPONENT = 13;  // 5^13 is the largest power of five in 32 bits
const uint32_t BILLION = 1000000000;
const int BILLION_DIGITS = 9;
// The longest text: a half-way point below the smallest double, 2^-1075
// with 54 bits before it, has 767 significant digits.
const int TEXT_CAPACITY = 1024;
const int BIG_LIMBS = 90;  // 2^54 5^1075, times ten, needs 2,555 bits

uint64_t State = 1;
uint64_t Digest = FNV_OFFSET;
bool CheckedByStrtod =
#if defined(_WIN32)
    false;
#else
    true;
#endif
long Mismatches = 0;

uint64_t NextRandom()
{
    State = State * LCG_MULTIPLIER + LCG_INCREMENT;
    return State;
}

// Uniform in [0, n), near enough for the choices here.
int Below(int n)
{
    return (int)((NextRandom() >> 33) % (uint64_t)n);
}

void Fold(const void *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        Digest ^= ((const unsigned char *)bytes)[i];
        Digest *= FNV_PRIME;
    }
}

uint64_t Bits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Text {
    char characters[TEXT_CAPACITY];
    size_t length;
};

void Append(Text *text, const char *characters)
{
    size_t n = strlen(characters);
    if (text->length + n >= TEXT_CAPACITY)
        abort();
    memcpy(text->characters + text->length, characters, n + 1);
    text->length += n;
}

void AppendCharacter(Text *text, char c)
{
    char characters[2] = {c, '\0'};
    Append(text, characters);
}

void AppendExponent(Text *text, int exponent)
{
    char characters[16];
    snprintf(characters, sizeof characters, "e%d", exponent);
    Append(text, characters);
}

// The text read as the reader reads a token; what it reads folded in.
void Read(const Text *text)
{
    touchstone::Token token = {text->characters, text->length};
    double value = 0;
    touchstone::NumberVerdict verdict = touchstone::ReadNumber(token, &value);
    unsigned char verdict_byte = (unsigned char)verdict;
    Fold(&verdict_byte, 1);
    if (verdict == touchstone::NUMBER_READ) {
        uint64_t bits = Bits(value);
        Fold(&bits, sizeof bits);
    }
    if (!CheckedByStrtod)
        return;
    double expected = strtod(text->characters, NULL);
    bool agrees = verdict == touchstone::NUMBER_READ ? Bits(value) == Bits(expected)
                                                     : verdict == touchstone::NUMBER_TOO_LARGE && expected - expected != 0;
    if (!agrees && Mismatches++ < 10)
        fprintf(stderr, "%.80s... (%zu characters) read as %.17g, strtod %.17g\n", text->characters, text->length,
                value, expected);
}

void ReadRandomText()
{
    Text text = {{0}, 0};
    int sign = Below(4);
    if (sign == 0)
        AppendCharacter(&text, '-');
    else if (sign == 1)
        AppendCharacter(&text, '+');
    int digits = 1 + Below(MOST_DIGITS);
    int point = Below(2) == 0 ? -1 : Below(digits + 1);
    for (int i = 0; i < digits; ++i) {
        if (i == point)
            AppendCharacter(&text, '.');
        AppendCharacter(&text, (char)('0' + Below(10)));
    }
    if (point == digits)
        AppendCharacter(&text, '.');
    if (Below(4) != 0) {
        int exponent = LOWEST_EXPONENT + Below(HIGHEST_EXPONENT - LOWEST_EXPONENT + 1);
        char written[16];
        snprintf(written, sizeof written, "%s%d", exponent >= 0 && Below(2) == 0 ? "+" : "", exponent);
        AppendCharacter(&text, Below(2) == 0 ? 'e' : 'E');
        Append(&text, written);
    }
    Read(&text);
}

// A natural number, its 32-bit limbs the lowest first.
struct Big {
    uint32_t limbs[BIG_LIMBS];
    int count;
};

void MultiplyAdd(Big *n, uint32_t factor, uint32_t addend)
{
    uint64_t carry = addend;
    for (int i = 0; i < n->count; ++i) {
        uint64_t product = (uint64_t)n->limbs[i] * factor + carry;
        n->limbs[i] = (uint32_t)product;
        carry = product >> 32;
    }
    if (carry != 0) {
        if (n->count == BIG_LIMBS)
            abort();
        n->limbs[n->count++] = (uint32_t)carry;
    }
}

void SubtractOne(Big *n)
{
    for (int i = 0; i < n->count; ++i)
        if (n->limbs[i]-- != 0)
            break;
}

// n in decimal digits, then 10^exponent.
void AppendDecimal(Text *text, Big n, int exponent)
{
    char digits[TEXT_CAPACITY];
    int first = TEXT_CAPACITY - 1;
    digits[first] = '\0';
    while (n.count > 1 || n.limbs[0] != 0) {
        uint64_t remainder = 0;
        for (int i = n.count - 1; i >= 0; --i) {
            uint64_t part = remainder << 32 | n.limbs[i];
            n.limbs[i] = (uint32_t)(part / BILLION);
            remainder = part % BILLION;
        }
        while (n.count > 1 && n.limbs[n.count - 1] == 0)
            --n.count;
        for (int i = 0; i < BILLION_DIGITS; ++i) {
            digits[--first] = (char)('0' + remainder % 10);
            remainder /= 10;
        }
    }
    while (digits[first] == '0' && digits[first + 1] != '\0')
        ++first;
    Append(text, digits + first);
    AppendExponent(text, exponent);
}

// The point half-way between a random finite double and the next one up,
// m 2^e exactly, as a decimal: m 2^e itself when e >= 0, else m 5^-e
// times 10^e. Then the same less and more than a tenth of the last digit.
void ReadHalfWayPoint()
{
    int biased = Below(HIGHEST_FINITE_EXPONENT + 1);
    uint64_t fraction = NextRandom() >> (64 - SIGNIFICAND_BITS);
    uint64_t significand = biased == 0 ? fraction : fraction | (uint64_t)1 << SIGNIFICAND_BITS;
    int exponent = (biased == 0 ? 1 : biased) - EXPONENT_BIAS - 1;
    uint64_t m = 2 * significand + 1;
    Big n = {{(uint32_t)m, (uint32_t)(m >> 32)}, 2};
    for (int e = exponent; e > 0; --e)
        MultiplyAdd(&n, 2, 0);
    for (int k = -exponent; k > 0; k -= LARGEST_FIVE_POWER_EXPONENT) {
        uint32_t five_power = 1;
        for (int j = 0; j < k && j < LARGEST_FIVE_POWER_EXPONENT; ++j)
            five_power *= 5;
        MultiplyAdd(&n, five_power, 0);
    }
    int decimal_exponent = exponent < 0 ? exponent : 0;
    Text text = {{0}, 0};
    AppendDecimal(&text, n, decimal_exponent);
    Read(&text);
    Big below = n;
    MultiplyAdd(&below, 10, 0);
    Big above = below;
    SubtractOne(&below);
    MultiplyAdd(&above, 1, 1);
    text.length = 0;
    AppendDecimal(&text, below, decimal_exponent - 1);
    Read(&text);
    text.length = 0;
    AppendDecimal(&text, above, decimal_exponent - 1);
    Read(&text);
}

}  // namespace

int main(int argc, char **argv)
{
    for (int i = 0; i < RANDOM_TEXTS; ++i)
        ReadRandomText();
    for (int i = 0; i < HALF_WAY_POINTS; ++i)
        ReadHalfWayPoint();
    char digest[DIGEST_DIGITS + 1];
    snprintf(digest, sizeof digest, "%016llx", (unsigned long long)Digest);
    printf("%s\n", digest);
    if (Mismatches != 0) {
        fprintf(stderr, "number_digest: %ld values differ from strtod's\n", Mismatches);
        return 1;
    }
    if (argc > 1 && strcmp(argv[1], digest) != 0) {
        fprintf(stderr, "number_digest: %s, expected %s\n", digest, argv[1]);
        return 1;
    }
    return 0;
}
