// Ten million uniform random 64-bit patterns: FormatShortest's digits and
// exponent against the C++ library's shortest std::to_chars, on the plain
// optimised library (the checked one would take minutes).
#include "num/shortest.h"
#include "shortest_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

double FromBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Fewer under Wine, where the same work takes longer.
#ifdef _WIN32
const size_t RANDOM_COUNT = 5000000;
#else
const size_t RANDOM_COUNT = 10000000;
#endif
const uint64_t RANDOM_SEED = 20240611;

TEST(FormatShortest, DigitsAgreeWithToCharsOnRandomDoubles)
{
    std::mt19937_64 generator(RANDOM_SEED);
    size_t checked = 0;
    while (checked < RANDOM_COUNT) {
        double value = FromBits(generator());
        if (!std::isfinite(value))
            continue;
        ASSERT_TRUE(SameDigitsAsToChars(value));
        ++checked;
    }
}

}  // namespace
