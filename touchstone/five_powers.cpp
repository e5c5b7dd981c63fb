// fast_float's powers of five, from their definition: each is the top 128
// bits of 5^q, truncated (5^q shifted to fill them, for small q), except
// for q from -27 to -1, where the truncated reciprocal is rounded up (5^-q
// fits 64 bits there, and fast_float's products with it are then exact).
// The exact values come from big integers: 5^q by multiplying by five,
// and floor(2^928 / 5^-q) by dividing by five again and again (the floor
// of a floor of a quotient is the floor of the whole one), whose top 128
// bits are those of 2^928 / 5^-q, with at least 134 bits to take them from.
#include "five_powers.h"

namespace touchstone {

namespace {

const int LIMB_BITS = 32;
// 5^309 needs 719 bits and 2^928 one limb more than 928.
const int LIMBS = 30;
const int LAST_ROUNDED_UP = -27;
const int TOP_LIMBS = 5;  // the 128 bits and the shift's spill

// A natural number, its limbs the lowest first.
struct BigNumber {
    uint32_t limbs[LIMBS];
    int count;
};

// n's top 128 bits, truncated, the high word first.
void TopBits(const BigNumber *n, uint64_t *words)
{
    int top = n->count - 1;
    int shift = __builtin_clz(n->limbs[top]);
    uint32_t window[TOP_LIMBS];
    for (int i = 0; i < TOP_LIMBS; ++i)
        window[i] = top - i >= 0 ? n->limbs[top - i] : 0;
    uint32_t bits[4];
    for (int i = 0; i < 4; ++i)
        bits[i] = shift == 0 ? window[i] : window[i] << shift | window[i + 1] >> (LIMB_BITS - shift);
    words[0] = (uint64_t)bits[0] << LIMB_BITS | bits[1];
    words[1] = (uint64_t)bits[2] << LIMB_BITS | bits[3];
}

void MultiplyByFive(BigNumber *n)
{
    uint64_t carry = 0;
    for (int i = 0; i < n->count; ++i) {
        uint64_t product = (uint64_t)n->limbs[i] * 5 + carry;
        n->limbs[i] = (uint32_t)product;
        carry = product >> LIMB_BITS;
    }
    if (carry != 0)
        n->limbs[n->count++] = (uint32_t)carry;
}

// n becomes floor(n / 5).
void DivideByFive(BigNumber *n)
{
    uint64_t remainder = 0;
    for (int i = n->count - 1; i >= 0; --i) {
        uint64_t part = remainder << LIMB_BITS | n->limbs[i];
        n->limbs[i] = (uint32_t)(part / 5);
        remainder = part % 5;
    }
    while (n->limbs[n->count - 1] == 0)
        --n->count;
}

}  // namespace

void ComputeFivePowers(uint64_t *words)
{
    BigNumber n = {{1}, 1};
    for (int q = 0; q <= LAST_FIVE_POWER; ++q) {
        TopBits(&n, words + 2 * (q - FIRST_FIVE_POWER));
        MultiplyByFive(&n);
    }
    BigNumber reciprocal = {{0}, LIMBS};
    reciprocal.limbs[LIMBS - 1] = 1;  // 2^928
    for (int q = -1; q >= FIRST_FIVE_POWER; --q) {
        DivideByFive(&reciprocal);
        uint64_t *power = words + 2 * (q - FIRST_FIVE_POWER);
        TopBits(&reciprocal, power);
        if (q >= LAST_ROUNDED_UP) {
            ++power[1];
            power[0] += power[1] == 0;
        }
    }
}

}  // namespace touchstone
