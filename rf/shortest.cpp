// The shortest digits by the interval method: a double stands for every
// real number nearer to it than to its neighbours, and the shortest
// decimal inside that interval, the nearest of them to the double itself
// when several are as short, is the one to write. The interval's ends and
// the double are scaled by a power of ten held to 128 bits, enough to
// decide every comparison exactly (rounding the products to odd keeps the
// "exactly on an end" cases apart from the "just inside" ones).
#include "shortest.h"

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
// 2^127 <= g < 2^128. Rather than 617 entries, every 27th one is kept
// (as the floor, without the +1) and the others are that one times 5^j,
// shifted: the product lies at most 3 below the wanted g, and the exact
// difference is kept in two bits per power. Both tables were computed with
// exact rational arithmetic.
const int POW10_MIN = -292;
const int POW10_STEP = 27;
struct Uint128 {
    uint64_t high;
    uint64_t low;
};
const Uint128 POW10_BASES[] = {
    {0xff77b1fcbebcdc4f, 0x25e8e89c13bb0f7a}, {0xce5d73ff402d98e3, 0xfb0a3d212dc8128f},
    {0xa6b34ad8c9dfc06f, 0xf42faa48c0ea481e}, {0x86a8d39ef77164bc, 0xae5dff9c02033197},
    {0xd98ddaee19068c76, 0x3badd624dd9b0957}, {0xafbd2350644eeacf, 0xe5d1929ef90898fa},
    {0x8df5efabc5979c8f, 0xca8d3ffa1ef463c1}, {0xe55990879ddcaabd, 0xcc420a6a101d0515},
    {0xb94470938fa89bce, 0xf808e40e8d5b3e69}, {0x95a8637627989aad, 0xdde7001379a44aa8},
    {0xf1c90080baf72cb1, 0x5324c68b12dd6338}, {0xc350000000000000, 0x0000000000000000},
    {0x9dc5ada82b70b59d, 0xf020000000000000}, {0xfee50b7025c36a08, 0x02f236d04753d5b4},
    {0xcde6fd5e09abcf26, 0xed4c0226b55e6f86}, {0xa6539930bf6bff45, 0x84db8346b786151c},
    {0x865b86925b9bc5c2, 0x0b8a2392ba45a9b2}, {0xd910f7ff28069da4, 0x1b2ba1518094da04},
    {0xaf58416654a6babb, 0x387ac8d1970027b2}, {0x8da471a9de737e24, 0x5ceaecfed289e5d2},
    {0xe4d5e82392a40515, 0x0fabaf3feaa5334a}, {0xb8da1662e7b00a17, 0x3d6a751f3b936243},
    {0x95527a5202df0ccb, 0x0f37801e0c43ebc8},
};
// g minus the shifted product, less one, two bits a power from 10^-292 up.
const uint32_t POW10_CORRECTIONS[] = {
    0x50001400, 0x54044100, 0x54014555, 0x55954415, 0x54115555, 0x00000001, 0x50000000, 0x00104000,
    0x54010004, 0x05004001, 0x55555544, 0x41545555, 0x54040551, 0x15445545, 0x51555514, 0x10000015,
    0x00101100, 0x01100015, 0x00015500, 0x00000000, 0x00000000, 0x00000000, 0x04450514, 0x45414110,
    0x55555145, 0x50544050, 0x15040155, 0x11054140, 0x50111514, 0x11451454, 0x00400541, 0x00000000,
    0x55555450, 0x10056551, 0x10054011, 0x55551014, 0x69514555, 0x05151109, 0x00015555,
};
const int CORRECTIONS_PER_WORD = 16;
const uint64_t FIVE = 5;

// Where plain notation gives way to the exponent form, as JavaScript
// decides it: the decimal point's place counted from the first digit.
const int PLAIN_POINT_MAX = 21;
const int PLAIN_POINT_MIN = -5;
const int MAX_DIGITS = 17;

// a * b in full, from four 32-bit products (no 128-bit type on i686).
Uint128 Multiply64(uint64_t a, uint64_t b)
{
    const uint64_t mask = 0xFFFFFFFF;
    uint64_t a_low = a & mask, a_high = a >> 32;
    uint64_t b_low = b & mask, b_high = b >> 32;
    uint64_t low_low = a_low * b_low;
    uint64_t high_low = a_high * b_low;
    uint64_t low_high = a_low * b_high;
    uint64_t middle = (low_low >> 32) + (high_low & mask) + (low_high & mask);
    Uint128 product;
    product.low = (middle << 32) | (low_low & mask);
    product.high = a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
    return product;
}

int FloorLog2Pow10(int m)
{
    return (int)(((int64_t)m * LOG2_10_SCALED) >> LOG2_SCALE_BITS);
}

// g for 10^m, as described beside the tables.
Uint128 Pow10Significand(int m)
{
    int index = (m - POW10_MIN) / POW10_STEP;
    int base = POW10_MIN + index * POW10_STEP;
    uint64_t five_power = 1;
    for (int j = base; j < m; ++j)
        five_power *= FIVE;
    // base * 5^j as 192 bits: top, middle, bottom.
    Uint128 low = Multiply64(POW10_BASES[index].low, five_power);
    Uint128 high = Multiply64(POW10_BASES[index].high, five_power);
    uint64_t bottom = low.low;
    uint64_t middle = high.low + low.high;
    uint64_t top = high.high + (middle < low.high);
    int shift = FloorLog2Pow10(m) - FloorLog2Pow10(base) - (m - base);
    Uint128 g;
    if (shift == 0) {
        g.high = middle;
        g.low = bottom;
    } else {
        g.high = (top << (64 - shift)) | (middle >> shift);
        g.low = (middle << (64 - shift)) | (bottom >> shift);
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
    // candidates lies in the interval.
    if (s >= 10) {
        uint64_t shorter = s / 10;
        bool below_inside = lower <= 40 * shorter;
        bool above_inside = 40 * shorter + 40 <= upper;
        if (below_inside != above_inside) {
            Decimal result = {shorter + (above_inside ? 1 : 0), k + 1};
            return result;
        }
    }
    bool below_inside = lower <= 4 * s;
    bool above_inside = 4 * s + 4 <= upper;
    if (below_inside != above_inside) {
        Decimal result = {s + (above_inside ? 1 : 0), k};
        return result;
    }
    // Both candidates are in: take the nearer, the even one on a tie.
    uint64_t half_way = 4 * s + 2;
    bool round_up = scaled_value > half_way || (scaled_value == half_way && (s & 1) != 0);
    Decimal result = {s + (round_up ? 1 : 0), k};
    return result;
}

size_t WriteUnsigned(char *text, unsigned value)
{
    char reversed[MAX_DIGITS];
    size_t count = 0;
    do {
        reversed[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        text[i] = reversed[count - 1 - i];
    return count;
}

// digits[0..count) x 10^(point - count), as JavaScript's Number::toString.
size_t WriteNotation(char *text, const char *digits, int count, int point)
{
    size_t n = 0;
    if (count <= point && point <= PLAIN_POINT_MAX) {
        memcpy(text, digits, (size_t)count);
        n = (size_t)count;
        for (int i = count; i < point; ++i)
            text[n++] = '0';
    } else if (0 < point && point <= PLAIN_POINT_MAX) {
        memcpy(text, digits, (size_t)point);
        n = (size_t)point;
        text[n++] = '.';
        memcpy(text + n, digits + point, (size_t)(count - point));
        n += (size_t)(count - point);
    } else if (PLAIN_POINT_MIN <= point && point <= 0) {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = point; i < 0; ++i)
            text[n++] = '0';
        memcpy(text + n, digits, (size_t)count);
        n += (size_t)count;
    } else {
        text[n++] = digits[0];
        if (count > 1) {
            text[n++] = '.';
            memcpy(text + n, digits + 1, (size_t)(count - 1));
            n += (size_t)(count - 1);
        }
        int exponent = point - 1;
        text[n++] = 'e';
        text[n++] = exponent < 0 ? '-' : '+';
        n += WriteUnsigned(text + n, (unsigned)(exponent < 0 ? -exponent : exponent));
    }
    text[n] = '\0';
    return n;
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
    size_t n = 0;
    if (bits >> 63)
        text[n++] = '-';
    // Subnormals share the smallest normal exponent, without the hidden bit.
    uint64_t c = biased == 0 ? fraction : fraction | HIDDEN_BIT;
    int q = (biased == 0 ? 1 : biased) - EXPONENT_BIAS;
    // At a power of two the gap below is half the gap above.
    bool lower_gap_smaller = fraction == 0 && biased > 1;
    Decimal decimal = ShortestDecimal(c, q, lower_gap_smaller);

    while (decimal.digits % 10 == 0) {
        decimal.digits /= 10;
        ++decimal.exponent;
    }
    char digits[MAX_DIGITS];
    int count = 0;
    char reversed[MAX_DIGITS];
    for (uint64_t rest = decimal.digits; rest != 0; rest /= 10)
        reversed[count++] = (char)('0' + rest % 10);
    for (int i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    return n + WriteNotation(text + n, digits, count, decimal.exponent + count);
}
