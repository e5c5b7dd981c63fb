// num/decimal.h's digits: the ends of each length and of the 32- and
// 64-bit ranges as fixed texts, and random values of every length against
// the C++ library's to_chars.
#include "num/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

namespace {

std::string Decimal(uint64_t value)
{
    char text[DECIMAL_DIGITS_CAPACITY];
    return std::string(text, FormatDecimal(text, value));
}

TEST(FormatDecimal, WritesTheEndsOfEachLength)
{
    const struct {
        uint64_t value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {9, "9"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {1000001, "1000001"},
        {4294967295u, "4294967295"},
        {4294967296ull, "4294967296"},
        {10000000000000000000ull, "10000000000000000000"},
        {18446744073709551615ull, "18446744073709551615"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decimal(c.value), c.text) << c.text;
}

TEST(FormatDecimal, AgreesWithToCharsOnRandomValues)
{
    std::mt19937_64 generator(22);
    for (int i = 0; i < 100000; ++i) {
        // Every length alike: a random value shifted down by 0 to 63 bits.
        uint64_t value = generator() >> (i % 64);
        char expected[32];
        char *end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        ASSERT_EQ(Decimal(value), std::string(expected, end)) << value;
    }
}

}  // namespace
