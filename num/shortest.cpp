// The shortest digits by the interval method: a double stands for every
// real number nearer to it than to its neighbours, and the shortest
// decimal inside that interval, the nearest of them to the double itself
// when several are as short, is the one to write. The interval's ends and
// the double are scaled by a power of ten held to 128 bits, enough to
// decide every comparison exactly (rounding the products to odd keeps the
// "exactly on an end" cases apart from the "just inside" ones).
//
// A file of a hundred thousand records is nine numbers a record, so the
// writing is made quick too: the choices a random double makes are
// worked out as values, not branches; the digits go eight at a time into
// a word; and the runs of text are copied in sizes fixed at compile time.
#include "shortest.h"

#include "wide_multiply.h"

#include <stdint.h>
#include <string.h>

namespace {

const int SIGNIFICAND_BITS = 52;
const uint64_t HIDDEN_BIT = (uint64_t)1 << SIGNIFICAND_BITS;
const uint64_t SIGNIFICAND_MASK = HIDDEN_BIT - 1;
const int EXPONENT_MASK = 0x7FF;
const int EXPONENT_BIAS = 1075;  // 1023, and the 52 bits of the significand

// floor(q log10(2)) and floor(q log10(2) - log10(4/3)), exact for every
// binary exponent of a double, as fixed point with 22 fraction bits.
const int64_t LOG10_2_SCALED = 1262611;
const int64_t LOG10_FOUR_THIRDS_SCALED = 524031;
const int LOG10_SCALE_BITS = 22;
// floor(m log2(10)) with 19 fraction bits, exact for |m| up to 1233.
const int64_t LOG2_10_SCALED = 1741647;
const int LOG2_SCALE_BITS = 19;

// The powers of ten the scaling needs: 10^m for m from -292 to 324, each
// as g = floor(10^m 2^(127 - e)) + 1 with e = floor(log2(10^m)), so that
// 2^127 <= g < 2^128. Rather than 617 entries, those for m = 27i (from
// -297 up) are kept, as the floor without the +1, and the others are such
// an entry times 5^j: the top 128 bits of the 192-bit product, with 5^j
// shifted up to fill 64 bits. That lies at most 3 below the wanted g, and
// the exact difference is kept in two bits a power. Both tables were
// computed with exact rational arithmetic.
const int POW10_MIN = -292;
const int POW10_FIRST_BASE = -297;
const int POW10_STEP = 27;
const Uint128 POW10_BASES[] = {
    {0xa76c582338ed2621, 0xaf2af2b80af6f24e},
    {0x873e4f75e2224e68, 0x5a7744a6e804a291},
    {0xda7f5bf590966848, 0xaf39a475506a899e},
    {0xb080392cc4349dec, 0xbd8d794d96aacfb3},
    {0x8e938662882af53e, 0x547eb47b7282ee9c},
    {0xe65829b3046b0afa, 0x0cb4a5a3112a5112},
    {0xba121a4650e4ddeb, 0x92f34d62616ce413},
    {0x964e858c91ba2655, 0x3a6a07f8d510f86f},
    {0xf2d56790ab41c2a2, 0xfae27299423fb9c3},
    {0xc428d05aa4751e4c, 0xaa97e14c3c26b886},
    {0x9e74d1b791e07e48, 0x775ea264cf55347d},
    {0x8000000000000000, 0x0000000000000000},
    {0xcecb8f27f4200f3a, 0x0000000000000000},
    {0xa70c3c40a64e6c51, 0x999090b65f67d924},
    {0x86f0ac99b4e8dafd, 0x69a028bb3ded71a3},
    {0xda01ee641a708de9, 0xe80e6f4820cc9495},
    {0xb01ae745b101e9e4, 0x5ec05dcff72e7f8f},
    {0x8e41ade9fbebc27d, 0x14588f13be847307},
    {0xe5d3ef282a242e81, 0x8f1668c8a86da5fa},
    {0xb9a74a0637ce2ee1, 0x6d953e2bd7173692},
    {0x95f83d0a1fb69cd9, 0x4abdaf101564f98e},
    {0xf24a01a73cf2dccf, 0xbc633b39673c8cec},
    {0xc3b8358109e84f07, 0x0a862f80ec4700c8},
    {0x9e19db92b4e31ba9, 0x6c07a2c26a8346d1},
};
// g minus the product, less one, two bits a power from 10^-292 up.
const uint32_t POW10_CORRECTIONS[] = {
    0x50001400, 0x94454100, 0x69565555, 0x54454411, 0x54105540, 0x59652555, 0x51041551, 0x44105400,
    0x54010404, 0x01004001, 0x00000000, 0x95540000, 0x59551556, 0x05040116, 0x40010000, 0x11505155,
    0x54515544, 0x45105519, 0x00000045, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x55559000,
    0x5969965a, 0x55545550, 0x15050155, 0x51454551, 0x00010555, 0x00011010, 0x55515541, 0x44554545,
    0x44415050, 0x00001541, 0x00010000, 0x40040000, 0x00000000, 0x00000000, 0x00000000,
};
const int CORRECTIONS_PER_WORD = 16;
// 5^0 to 5^13, the powers of five that fit 32 bits: 5^j for j up to 26 is
// one of them or a product of two.
const uint32_t FIVE_POWERS[] = {
    1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125,
};
const int LAST_FIVE_POWER = 13;
const uint64_t TOP_BIT = (uint64_t)1 << 63;

// Where plain notation gives way to the exponent form, as JavaScript
// decides it: the decimal point's place counted from the first digit.
const int PLAIN_POINT_MAX = 21;
const int PLAIN_POINT_MIN = -5;
const uint64_t DIVIDE_BY_10_FACTOR = 0xCCCCCCCCCCCCCCCD;
const int DIVIDE_BY_10_SHIFT = 3;
const int MAX_DIGITS = 17;
const uint64_t SIXTEEN_DIGITS = 1000000000000000;  // 10^15
const uint64_t ZEROS_TEXT = 0x3030303030303030;  // "00000000"
const uint64_t HUNDRED_MILLION = 100000000;
const uint64_t DIVIDE_BY_HUNDRED_MILLION_FACTOR = 0xABCC77118461CEFD;  // ceil(2^90 / 10^8)
const int DIVIDE_BY_HUNDRED_MILLION_SHIFT = 26;
// The quotients by 100 and by 10 in every lane of a word (below 10^4 in
// 32-bit lanes, below 10^2 in 16-bit ones), and the bits they keep.
const uint64_t BY_100_FACTOR = 10486;
const int BY_100_SHIFT = 20;
const uint64_t HUNDREDS_MASK = 0x0000007F0000007F;
const uint64_t BY_10_FACTOR = 103;
const int BY_10_SHIFT = 10;
const uint64_t TENS_MASK = 0x000F000F000F000F;
// "0." and the zeros before the first digit of a number below 10^-1.
const char LEADING_ZEROS[] = "0.00000";

// s / 10 for any 64-bit s, as the high half of s x ceil(2^67 / 10) shifted
// by 3: a 64-bit division would call a library routine on i686.
uint64_t DivideBy10(uint64_t s)
{
    return Multiply64(s, DIVIDE_BY_10_FACTOR).high >> DIVIDE_BY_10_SHIFT;
}

int FloorLog2Pow10(int m)
{
    return (int)(((int64_t)m * LOG2_10_SCALED) >> LOG2_SCALE_BITS);
}

// g for 10^m, as described beside the tables.
Uint128 Pow10Significand(int m)
{
    int index = (m - POW10_FIRST_BASE) / POW10_STEP;
    int j = m - POW10_FIRST_BASE - index * POW10_STEP;
    int above = j > LAST_FIVE_POWER ? j - LAST_FIVE_POWER : 0;
    uint64_t five_power = (uint64_t)FIVE_POWERS[j - above] * FIVE_POWERS[above];
    five_power <<= __builtin_clzll(five_power);
    // base x 5^j as 192 bits, of which the top 128 are kept; the leading
    // bit is the highest or the one below.
    Uint128 low = Multiply64(POW10_BASES[index].low, five_power);
    Uint128 high = Multiply64(POW10_BASES[index].high, five_power);
    Uint128 g;
    g.low = high.low + low.high;
    g.high = high.high + (g.low < low.high);
    if ((g.high & TOP_BIT) == 0) {
        g.high = g.high << 1 | g.low >> 63;
        g.low = g.low << 1 | low.low >> 63;
    }
    int slot = m - POW10_MIN;
    uint64_t correction = 1 + ((POW10_CORRECTIONS[slot / CORRECTIONS_PER_WORD] >> (2 * (slot % CORRECTIONS_PER_WORD))) & 3);
    g.low += correction;
    g.high += g.low < correction;
    return g;
}

// The top 64 bits of g * scaled / 2^128, with the lowest bit set when any
// bit below them is: an odd result says "not exact", which is all the
// comparisons with the interval's ends need to know.
uint64_t MultiplyRoundToOdd(Uint128 g, uint64_t scaled)
{
    Uint128 low = Multiply64(g.low, scaled);
    Uint128 high = Multiply64(g.high, scaled);
    uint64_t middle = high.low + low.high;
    uint64_t top = high.high + (middle < low.high);
    return top | (middle > 1);
}

struct Decimal {
    uint64_t digits;
    int exponent;  // the value is digits x 10^exponent
};

// The shortest decimal in the rounding interval of c x 2^q, the nearest to
// it among the shortest (ties to an even last digit).
Decimal ShortestDecimal(uint64_t c, int q, bool lower_gap_smaller)
{
    // The interval's ends and the value, four times over, so that the
    // half-way points between neighbours are whole numbers.
    uint64_t lower_end = 4 * c - 2 + (lower_gap_smaller ? 1 : 0);
    uint64_t middle = 4 * c;
    uint64_t upper_end = 4 * c + 2;
    int64_t log10_scaled = (int64_t)q * LOG10_2_SCALED - (lower_gap_smaller ? LOG10_FOUR_THIRDS_SCALED : 0);
    int k = (int)(log10_scaled >> LOG10_SCALE_BITS);
    int h = q + FloorLog2Pow10(-k) + 1;
    Uint128 g = Pow10Significand(-k);
    uint64_t scaled_lower = MultiplyRoundToOdd(g, lower_end << h);
    uint64_t scaled_value = MultiplyRoundToOdd(g, middle << h);
    uint64_t scaled_upper = MultiplyRoundToOdd(g, upper_end << h);
    // An even significand owns both ends of its interval: they read back to it.
    bool ends_included = c % 2 == 0;
    uint64_t lower = scaled_lower + (ends_included ? 0 : 1);
    uint64_t upper = scaled_upper - (ends_included ? 0 : 1);

    uint64_t s = scaled_value / 4;
    // One digit fewer than the scaling gives, if exactly one of its two
    // candidates lies in the interval; otherwise s or s + 1, whichever of
    // them alone is inside, or when both are the nearer to the value, the
    // even one on a tie. Worked out as values rather than branches: which
    // way a random double goes cannot be foreseen.
    uint64_t shorter = DivideBy10(s);
    bool shorter_below_inside = lower <= 40 * shorter;
    bool shorter_above_inside = 40 * shorter + 40 <= upper;
    bool take_shorter = (s >= 10) & (shorter_below_inside != shorter_above_inside);
    bool below_inside = lower <= 4 * s;
    bool above_inside = 4 * s + 4 <= upper;
    uint64_t half_way = 4 * s + 2;
    bool nearer_above = (scaled_value > half_way) | ((scaled_value == half_way) & ((s & 1) != 0));
    bool round_up = below_inside != above_inside ? above_inside : nearer_above;
    Decimal result;
    result.digits = take_shorter ? shorter + shorter_above_inside : s + round_up;
    result.exponent = k + take_shorter;
    return result;
}

uint64_t DivideByHundredMillion(uint64_t s)
{
    return Multiply64(s, DIVIDE_BY_HUNDRED_MILLION_FACTOR).high >> DIVIDE_BY_HUNDRED_MILLION_SHIFT;
}

// The eight digits of a value below 10^8, zeros first included, as the
// eight bytes of their text (the first digit in the lowest byte): halved
// into fours, hundreds and tens in every lane at once, with no table and
// no branch. Each lane's quotient is a multiply and a shift: below 10^4,
// x 10486 / 2^20 exceeds x / 100 by less than 0.003, and below 100,
// x 103 / 2^10 exceeds x / 10 by less than 0.06, never enough to reach the
// next whole number (at least 0.01 and 0.1 away).
uint64_t EightDigitsText(uint32_t value)
{
    uint32_t upper = value / 10000;
    uint64_t fours = upper | (uint64_t)(value - 10000 * upper) << 32;
    uint64_t hundreds = ((fours * BY_100_FACTOR) >> BY_100_SHIFT) & HUNDREDS_MASK;
    uint64_t twos = hundreds | (fours - 100 * hundreds) << 16;
    uint64_t tens = ((twos * BY_10_FACTOR) >> BY_10_SHIFT) & TENS_MASK;
    return (tens | (twos - 10 * tens) << 8) + ZEROS_TEXT;
}

// A decimal's digits in seventeen places, as the first and two words of
// eight digits each (not yet text), and where the digits that count are.
struct DigitWords {
    uint32_t first_digit;
    uint64_t middle;
    uint64_t last;
    int leading;  // the zero before the first digit that counts, or none
    int count;    // the digits, without the zeros that end them
    int point;    // the decimal point's place, counted from the first digit
};

// Fewer than sixteen digits (a subnormal's few, or the fifteen of a
// shorter choice) are made sixteen first, so that one zero at most comes
// before them. The zeros that end them are found in the words' bits, a
// word's lowest byte being its first digit.
DigitWords DecimalWords(Decimal decimal)
{
    while (decimal.digits < SIXTEEN_DIGITS) {
        decimal.digits *= 10;
        --decimal.exponent;
    }
    DigitWords words;
    uint64_t upper = DivideByHundredMillion(decimal.digits);
    words.first_digit = (uint32_t)upper / (uint32_t)HUNDRED_MILLION;
    words.middle = EightDigitsText((uint32_t)upper - words.first_digit * (uint32_t)HUNDRED_MILLION) - ZEROS_TEXT;
    words.last = EightDigitsText((uint32_t)(decimal.digits - upper * HUNDRED_MILLION)) - ZEROS_TEXT;
    words.leading = words.first_digit == 0;
    int end = words.last != 0     ? MAX_DIGITS - __builtin_clzll(words.last) / 8
              : words.middle != 0 ? MAX_DIGITS - 8 - __builtin_clzll(words.middle) / 8
                                  : 1;
    words.count = end - words.leading;
    words.point = decimal.exponent + MAX_DIGITS - words.leading;
    return words;
}

// The seventeen places from the first digit that counts on, at to: with
// a zero before it, the words that follow overwrite that zero.
void WriteSeventeenPlaces(char *to, const DigitWords *words)
{
    uint64_t middle = words->middle + ZEROS_TEXT, last = words->last + ZEROS_TEXT;
    to[0] = (char)('0' + words->first_digit);
    memcpy(to + 1 - words->leading, &middle, 8);
    memcpy(to + 9 - words->leading, &last, 8);
}

// The digits as JavaScript's Number::toString writes them, straight into
// place: all seventeen places go, and a word of zeros after them when
// zeros follow the digits, so the text's room is written past its end,
// where the next number or nothing is.
size_t WriteNotation(char *text, const DigitWords *words)
{
    int count = words->count, point = words->point;
    char *p = text;
    if (PLAIN_POINT_MIN <= point && point <= PLAIN_POINT_MAX) {
        if (point <= 0) {
            memcpy(p, LEADING_ZEROS, sizeof LEADING_ZEROS - 1);
            p += 2 - point;
            WriteSeventeenPlaces(p, words);
            p += count;
        } else if (point >= count) {
            WriteSeventeenPlaces(p, words);
            memcpy(p + MAX_DIGITS - words->leading, &ZEROS_TEXT, sizeof ZEROS_TEXT);
            p += point;
        } else {
            // One place on, then the whole part moved back before the point.
            WriteSeventeenPlaces(p + 1, words);
            for (int i = 0; i < point; ++i)
                p[i] = p[i + 1];
            p[point] = '.';
            p += 1 + count;
        }
    } else {
        WriteSeventeenPlaces(p + 1, words);
        p[0] = p[1];
        p[1] = '.';
        p += count > 1 ? 1 + count : 1;
        int exponent = point - 1;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        if (exponent < 0)
            exponent = -exponent;
        // Three digits at most: 1e-324 to 1e+308.
        if (exponent >= 100)
            *p++ = (char)('0' + exponent / 100);
        if (exponent >= 10)
            *p++ = (char)('0' + exponent / 10 % 10);
        *p++ = (char)('0' + exponent % 10);
    }
    *p = '\0';
    return (size_t)(p - text);
}

}  // namespace

size_t FormatShortest(char *text, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    uint64_t fraction = bits & SIGNIFICAND_MASK;
    int biased = (int)(bits >> SIGNIFICAND_BITS) & EXPONENT_MASK;
    if (biased == EXPONENT_MASK) {
        memcpy(text, "null", 5);
        return 4;
    }
    if (biased == 0 && fraction == 0) {
        memcpy(text, "0", 2);
        return 1;
    }
    // The sign written always and kept or not, since it cannot be foreseen.
    text[0] = '-';
    size_t n = (size_t)(bits >> 63);
    // Subnormals share the smallest normal exponent, without the hidden bit.
    uint64_t c = biased == 0 ? fraction : fraction | HIDDEN_BIT;
    int q = (biased == 0 ? 1 : biased) - EXPONENT_BIAS;
    // At a power of two the gap below is half the gap above.
    bool lower_gap_smaller = fraction == 0 && biased > 1;
    DigitWords words = DecimalWords(ShortestDecimal(c, q, lower_gap_smaller));
    return n + WriteNotation(text + n, &words);
}
