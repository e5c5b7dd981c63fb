// The powers of five the page works out are fast_float's own, every word
// of its table: fast_float's reading reads nothing else from it, so the
// page reads every number as from_chars does.
#include "touchstone/five_powers.h"

#include <fast_float/fast_float.h>
#include <gtest/gtest.h>

namespace {

TEST(FivePowers, AreFastFloatsTableWordForWord)
{
    ASSERT_EQ(fast_float::powers::smallest_power_of_five, touchstone::FIRST_FIVE_POWER);
    ASSERT_EQ(fast_float::powers::number_of_entries, touchstone::FIVE_POWER_WORDS);
    static uint64_t words[touchstone::FIVE_POWER_WORDS];
    touchstone::ComputeFivePowers(words);
    int differing = 0;
    for (int i = 0; i < touchstone::FIVE_POWER_WORDS; ++i)
        if (words[i] != fast_float::powers::power_of_five_128[i] && differing++ < 10)
            ADD_FAILURE() << "5^" << touchstone::FIRST_FIVE_POWER + i / 2 << ", word " << i % 2 << ": " << std::hex
                          << words[i] << ", fast_float " << fast_float::powers::power_of_five_128[i];
    EXPECT_EQ(differing, 0);
}

}  // namespace
