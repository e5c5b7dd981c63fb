#include "random.h"

#include "elementary.h"
#include "ieee.h"

namespace {

const uint64_t SPLITMIX_INCREMENT = 0x9E3779B97F4A7C15ull;
const uint64_t SPLITMIX_FIRST_MULTIPLIER = 0xBF58476D1CE4E5B9ull;
const uint64_t SPLITMIX_SECOND_MULTIPLIER = 0x94D049BB133111EBull;
const int UNIFORM_BITS = 53;
const double PER_UNIFORM_STEP = 1.0 / 9007199254740992.0;  // 2^-53

uint64_t RotateLeft(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

// Vigna's splitmix64: each step of a Weyl sequence, mixed.
uint64_t NextSplitmix(uint64_t *x)
{
    uint64_t z = (*x += SPLITMIX_INCREMENT);
    z = (z ^ (z >> 30)) * SPLITMIX_FIRST_MULTIPLIER;
    z = (z ^ (z >> 27)) * SPLITMIX_SECOND_MULTIPLIER;
    return z ^ (z >> 31);
}

}  // namespace

RandomStream SeedRandom(uint64_t seed)
{
    RandomStream stream;
    for (uint64_t &word : stream.state)
        word = NextSplitmix(&seed);
    return stream;
}

uint64_t NextRandomBits(RandomStream *stream)
{
    uint64_t *s = stream->state;
    uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 45);
    return result;
}

// The top bits, the best of xoshiro's; converted as a signed value below
// 2^53, which the 32-bit build does without the x87 unit.
double NextUniform(RandomStream *stream)
{
    return ExactDouble((int64_t)(NextRandomBits(stream) >> (64 - UNIFORM_BITS))) * PER_UNIFORM_STEP;
}

// A point (u, v) uniform in the square, kept when it falls inside the unit
// circle (and off its centre): then u sqrt(-2 ln s / s), s = u^2 + v^2, is
// normal. The deviate that v gives as well is not kept, so that each call
// takes its own points and the stream has no state beside xoshiro's.
double NextNormal(RandomStream *stream)
{
    for (;;) {
        double u = 2 * NextUniform(stream) - 1;
        double v = 2 * NextUniform(stream) - 1;
        double s = u * u + v * v;
        if (s > 0 && s < 1)
            return u * __builtin_sqrt(-2 * NaturalLog(s) / s);
    }
}
