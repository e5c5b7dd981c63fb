// A seeded stream of random numbers that gives the same bits on every
// target: xoshiro256** on 64-bit integers (Blackman and Vigna), its state
// filled from the seed by splitmix64, the uniform double made exactly of
// 53 of its bits, and the normal deviate by Marsaglia's polar method on
// the core's own logarithm, never the C library's.
#ifndef VANTREL_NUM_RANDOM_H
#define VANTREL_NUM_RANDOM_H

#include <stdint.h>

struct RandomStream {
    uint64_t state[4];
};

// The same seed gives the same stream; any seed, 0 too, gives a good one.
RandomStream SeedRandom(uint64_t seed);
// The next 64 random bits.
uint64_t NextRandomBits(RandomStream *stream);
// Uniform in [0, 1): a multiple of 2^-53, each equally likely.
double NextUniform(RandomStream *stream);
// Normal, of mean 0 and standard deviation 1.
double NextNormal(RandomStream *stream);

#endif
