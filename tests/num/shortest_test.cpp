// The shortest number text held to two independent accounts: the C++
// library's shortest std::to_chars for the digits and the exponent on the
// hard cases, and Node's String(x) for JavaScript's notation, besides a
// table of texts worked out by hand. The ten-million sweep against
// std::to_chars is shortest_sweep.cpp.
#include "num/shortest.h"
#include "num/wide_multiply.h"
#include "shortest_oracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

double FromBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

std::string Shortest(double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    size_t length = FormatShortest(text, value);
    EXPECT_EQ(strlen(text), length);
    return std::string(text, length);
}

// The values where shortest-digit algorithms go wrong: every binary
// exponent with the smallest and largest significands (the powers of two
// have a closer neighbour below), subnormals, the ends of the range, the
// integers about 2^53, the notation's two borders and the powers of ten.
std::vector<double> HardCases()
{
    std::vector<double> values;
    const uint64_t significand_mask = (uint64_t(1) << 52) - 1;
    const uint64_t top_exponent = 0x7FE;
    const uint64_t edge_significands[] = {0, 1, 2, 3, significand_mask / 2, significand_mask - 1, significand_mask};
    for (uint64_t exponent = 0; exponent <= top_exponent; ++exponent) {
        for (uint64_t significand : edge_significands) {
            if (exponent != 0 || significand != 0)
                values.push_back(FromBits(exponent << 52 | significand));
        }
    }
    const double exact_integers = 9007199254740992.0;  // 2^53
    for (double offset = -4; offset <= 4; ++offset)
        values.push_back(exact_integers + 2 * offset);
    values.push_back(9007199254740993.0);
    values.push_back(9007199254740991.0);
    for (int integer = 1; integer <= 100000; ++integer)
        values.push_back(integer);
    const double borders[] = {1e21, 1e-7, 1e-6, 1e22, 1e23, 5e-324, DBL_MAX, DBL_MIN, 0.1, 0.3, 2.0 / 3};
    for (double border : borders) {
        double below = border, above = border;
        for (int step = 0; step < 8 && below > 0 && std::isfinite(above); ++step) {
            values.push_back(below);
            values.push_back(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, INFINITY);
        }
    }
    for (int power = -323; power <= 308; ++power) {
        double value = std::strtod(("1e" + std::to_string(power)).c_str(), nullptr);
        values.push_back(value);
        values.push_back(std::nextafter(value, 0.0));
        if (value < DBL_MAX)
            values.push_back(std::nextafter(value, INFINITY));
    }
    size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    return values;
}

struct NotationCase {
    double value;
    const char *text;
};

TEST(FormatShortest, WritesNumbersAsJavaScriptDoes)
{
    const NotationCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {9, "9"},
        {100, "100"},
        {-100, "-100"},
        {0.588, "0.588"},
        {123.45, "123.45"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.000001, "0.000001"},
        {0.0000012, "0.0000012"},
        {1e-7, "1e-7"},
        {123e-9, "1.23e-7"},
        {-2.5e-10, "-2.5e-10"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1e23, "1e+23"},
        {9007199254740993.0, "9007199254740992"},
        {5e-324, "5e-324"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {1.0 / 3, "0.3333333333333333"},
        {INFINITY, "null"},
        {-INFINITY, "null"},
        {NAN, "null"},
    };
    for (const NotationCase &c : cases)
        EXPECT_EQ(Shortest(c.value), c.text) << c.text;
}

TEST(FormatShortest, LongestTextsFitTheBuffer)
{
    EXPECT_EQ(Shortest(-2.2250738585072014e-308).size(), 24u);
    EXPECT_EQ(Shortest(-0.0000012345678901234567).size(), 25u);
    EXPECT_LT(Shortest(-0.0000012345678901234567).size(), SHORTEST_TEXT_CAPACITY);
}

TEST(FormatShortest, DigitsAgreeWithToCharsOnHardCases)
{
    for (double value : HardCases())
        ASSERT_TRUE(SameDigitsAsToChars(value));
}

#ifdef __SIZEOF_INT128__
// The processor's 128-bit product and the portable twin that i686 and
// WebAssembly use, both held to the compiler's own 128-bit arithmetic on
// the carries' edges and on random pairs.
const size_t MULTIPLY_RANDOM_COUNT = 1000000;
const uint64_t MULTIPLY_RANDOM_SEED = 20240612;

bool SameAsTheCompilers(uint64_t a, uint64_t b)
{
    unsigned __int128 full = (unsigned __int128)a * b;
    Uint128 native = Multiply64(a, b), portable = Multiply64Portable(a, b);
    uint64_t high = (uint64_t)(full >> 64), low = (uint64_t)full;
    return native.high == high && native.low == low && portable.high == high && portable.low == low;
}

TEST(WideMultiply, BothProductsAgreeWithTheCompilers)
{
    const uint64_t edges[] = {0, 1, 0xFFFFFFFF, 0x100000000, 0x1FFFFFFFF, 0xFFFFFFFF00000000,
                              0x8000000000000000, 0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF};
    for (uint64_t a : edges) {
        for (uint64_t b : edges)
            ASSERT_TRUE(SameAsTheCompilers(a, b)) << a << " x " << b;
    }
    std::mt19937_64 generator(MULTIPLY_RANDOM_SEED);
    for (size_t i = 0; i < MULTIPLY_RANDOM_COUNT; ++i) {
        uint64_t a = generator(), b = generator();
        ASSERT_TRUE(SameAsTheCompilers(a, b)) << a << " x " << b;
    }
}
#endif

#ifdef NODE_PROGRAM
// Node's String(x) over random doubles and the hard cases, the bit
// patterns passed as hex in a file.
const size_t NODE_RANDOM_COUNT = 4000;
const size_t NODE_PER_DECADE = 200;
const uint64_t NODE_RANDOM_SEED = 20240611;

// Uniform 64-bit patterns, so every exponent is about as likely; the
// infinities and NaNs among them are skipped.
std::vector<double> RandomDoubles(uint64_t seed, size_t count)
{
    std::mt19937_64 generator(seed);
    std::vector<double> values;
    values.reserve(count);
    while (values.size() < count) {
        double value = FromBits(generator());
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

const char NODE_SCRIPT[] =
    "const lines = require('fs').readFileSync(process.argv[1], 'utf8').trim().split('\\n');"
    "const bits = new BigUint64Array(1), number = new Float64Array(bits.buffer);"
    "for (const line of lines) { bits[0] = BigInt('0x' + line); console.log(String(number[0])); }";

TEST(FormatShortest, NotationAgreesWithNode)
{
    std::vector<double> values = RandomDoubles(NODE_RANDOM_SEED, NODE_RANDOM_COUNT);
    for (double value : HardCases())
        values.push_back(value);
    for (double magnitude = 1e-9; magnitude < 1e24; magnitude *= 10) {
        values.push_back(magnitude * 1.25);
        values.push_back(-magnitude * 3);
    }
    // Full-length digits in every decade of plain notation and the two
    // beside it, where the point falls before, among and after the digits.
    std::mt19937_64 generator(NODE_RANDOM_SEED);
    const double unit_fraction = 1.0 / 9007199254740992.0;  // 2^-53
    for (double magnitude = 1e-8; magnitude < 1e23; magnitude *= 10) {
        for (size_t i = 0; i < NODE_PER_DECADE; ++i) {
            double value = magnitude * (1 + 9 * (double)(generator() >> 11) * unit_fraction);
            values.push_back(i % 2 == 0 ? value : -value);
        }
    }
    std::string path = ::testing::TempDir() + "shortest_node_values.txt";
    FILE *list = fopen(path.c_str(), "w");
    ASSERT_NE(list, nullptr);
    for (double value : values) {
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        fprintf(list, "%016llx\n", (unsigned long long)bits);
    }
    fclose(list);

    std::string command = std::string(NODE_PROGRAM) + " -e \"" + NODE_SCRIPT + "\" " + path;
    FILE *node = popen(command.c_str(), "r");
    ASSERT_NE(node, nullptr);
    char line[64];
    size_t i = 0;
    while (fgets(line, sizeof line, node) != nullptr && i < values.size()) {
        line[strcspn(line, "\n")] = '\0';
        EXPECT_EQ(Shortest(values[i]), line) << "value " << i;
        ++i;
    }
    EXPECT_EQ(pclose(node), 0);
    EXPECT_EQ(i, values.size());
}
#endif

}  // namespace
