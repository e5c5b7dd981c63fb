// The calculation from entry text to value texts, on whichever build runs
// it: the same table passes on the host and on 32-bit Windows.
#include "calc/diplexer.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

struct EntryCase {
    const char *entry;
    const char *inductance;   // NULL when the entry is refused
    const char *capacitance;
};

std::string Describe(const char *entry)
{
    std::string out = "entry \"";
    for (const char *p = entry; *p; ++p) {
        if (*p == '\t')
            out += "\\t";
        else
            out += *p;
    }
    return out + "\"";
}

TEST(Calculation, EntriesGiveTheirValuesOrAreRefused)
{
    const EntryCase cases[] = {
        {"9.0", "0.88 uH", "353.7 pF"},
        {"0.1", "79.58 uH", "31831.9 pF"},
        {".091", "87.45 uH", "34980.1 pF"},
        {"3.5", "2.27 uH", "909.5 pF"},
        {"7", "1.14 uH", "454.7 pF"},
        {"14", "0.57 uH", "227.4 pF"},
        {"28", "0.28 uH", "113.7 pF"},
        {"54", "0.15 uH", "58.9 pF"},
        // Longer texts, which another program can put into the entry: w
        // must be rounded to single precision for both values...
        {".0974", "81.70 uH", "32681.6 pF"},
        {"10.785", "0.74 uH", "295.2 pF"},
        // ...and an exact half rounds up where printf would go to even.
        {"12.732771", "0.63 uH", "250.0 pF"},
        {"2.5465542", "3.13 uH", "1250.0 pF"},
        {"2.5465543", "3.13 uH", "1250.0 pF"},
        {"20.372433", "0.39 uH", "156.3 pF"},
        {"20.372434", "0.39 uH", "156.3 pF"},
        // The low bound is 0.09f, a little above the double nearest 0.09.
        {"0.09", NULL, NULL},
        {"54.1", NULL, NULL},
        {"54.0000000000001", NULL, NULL},
        {"", NULL, NULL},
        {".", NULL, NULL},
        {"abc", NULL, NULL},
        {"-7", NULL, NULL},
        {"0", NULL, NULL},
        {"-0", NULL, NULL},
        // What the C library would read but this program does not.
        {"0x10", NULL, NULL},
        {"inf", NULL, NULL},
        {"nan", NULL, NULL},
        {" 7", "1.14 uH", "454.7 pF"},
        {"\t\n\v\f\r 7", "1.14 uH", "454.7 pF"},
        {"+7", "1.14 uH", "454.7 pF"},
        {"7MHz", "1.14 uH", "454.7 pF"},
        {"7,5", "1.14 uH", "454.7 pF"},
        {"7.", "1.14 uH", "454.7 pF"},
        {"1e1", "0.80 uH", "318.3 pF"},
        {"1d1", "0.80 uH", "318.3 pF"},
        {"1E1", "0.80 uH", "318.3 pF"},
        {"1D1", "0.80 uH", "318.3 pF"},
        {"1e+1", "0.80 uH", "318.3 pF"},
        {"100e-1", "0.80 uH", "318.3 pF"},
        // A sign straight after the digits ends the number.
        {"1+1", "7.96 uH", "3183.2 pF"},
        // A letter without exponent digits is not an exponent.
        {"1e", "7.96 uH", "3183.2 pF"},
        {"1e+", "7.96 uH", "3183.2 pF"},
        {"1x1", "7.96 uH", "3183.2 pF"},
        {"1e999", NULL, NULL},
        {"1e-999", NULL, NULL},
        {"9e99999999999", NULL, NULL},
    };
    for (const EntryCase &c : cases) {
        double f = ParseFrequencyText(c.entry);
        bool accepted = IsFrequencyAccepted(f);
        EXPECT_EQ(accepted, c.inductance != NULL) << Describe(c.entry) << " read as " << f;
        if (!accepted || c.inductance == NULL)
            continue;
        char inductance[VALUE_TEXT_CAPACITY];
        char capacitance[VALUE_TEXT_CAPACITY];
        FormatDiplexerValues(f, inductance, capacitance);
        EXPECT_STREQ(inductance, c.inductance) << Describe(c.entry);
        EXPECT_STREQ(capacitance, c.capacitance) << Describe(c.entry);
    }
}

TEST(Calculation, BoundsAreTheSinglePrecisionValues)
{
    EXPECT_FALSE(IsFrequencyAccepted(0.0900000035762786865234375 - 1e-17));
    EXPECT_TRUE(IsFrequencyAccepted(0.0900000035762786865234375));
    EXPECT_TRUE(IsFrequencyAccepted(54.0));
    EXPECT_FALSE(IsFrequencyAccepted(54.00000000000001));
    EXPECT_FALSE(IsFrequencyAccepted(INVALID_FREQUENCY));
    EXPECT_FALSE(IsFrequencyAccepted(__builtin_nan("")));
    EXPECT_FALSE(IsFrequencyAccepted(__builtin_inf()));
}

TEST(Calculation, AngularFrequencyIsRoundedOnceToSinglePrecision)
{
    // 14 x 6.28299999237060546875 = 87.9619998931884765625 exactly; the
    // nearest float is 87.96199798583984375.
    EXPECT_EQ(AngularFrequency(14.0), 87.96199798583984375f);
    // The capacitance divides by w x 50 first, then scales.
    float w = AngularFrequency(9.0);
    EXPECT_EQ(CapacitancePicofarads(w), (1.0 / ((double)w * 50.0)) * 1000000.0);
    EXPECT_EQ(InductanceMicrohenries(w), 50.0 / (double)w);
}

TEST(ParseFrequencyText, IsCorrectlyRounded)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"0.09", 0.09},
        {"0.1", 0.1},
        {"54.1", 54.1},
        {"123456789", 123456789.0},
        {"0.000000001", 1e-9},
        {"1e22", 1e22},
        {"4.5e-20", 4.5e-20},
        {"987654321e-22", 987654321e-22},
        {"00000000000000000000000000000014.5", 14.5},
        {"-2.5d-1", -0.25},
        // Above 2^63, where a 32-bit build would convert on the x87 unit.
        {"9999999999999999999", 1e19},
        {"9223372036854775809", 9223372036854775808.0},
        {"9223372036854777856", 9223372036854777856.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseFrequencyText(c.text), c.value) << c.text;
}

TEST(FormatFixed, RoundsTheSeventeenDigitsHalfUp)
{
    const struct {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {0.125, 2, "0.13"},       // exact half: up, where printf goes to even
        {0.375, 2, "0.38"},
        {2.5, 0, "3"},
        {0.995, 2, "1.00"},       // 0.99499999999999999556 has 17 digits 0.99500000000000000
        {0.145, 2, "0.14"},       // 0.14499999999999999001: below the half in 17 digits too
        {99.95, 1, "100.0"},      // the carry adds a new leading 1
        {9.96, 1, "10.0"},
        {0.05, 1, "0.1"},
        {0.04999, 1, "0.0"},
        {0.0004, 1, "0.0"},
        {0.0, 2, "0.00"},
        {353.7, 1, "353.7"},
        {1e21, 1, "1000000000000000000000.0"},
        {123456789012345678.0, 0, "123456789012345680"},
    };
    for (const auto &c : cases) {
        char text[64];
        size_t length = FormatFixed(text, sizeof text, c.value, c.decimals);
        EXPECT_STREQ(text, c.text) << c.value;
        EXPECT_EQ(length, strlen(c.text));
    }
}

TEST(FormatFixed, RefusesWhatDoesNotFit)
{
    char text[5] = "xxxx";
    EXPECT_EQ(FormatFixed(text, sizeof text, 12.5, 2), 0u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(FormatFixed(text, sizeof text, __builtin_inf(), 2), 0u);
    EXPECT_EQ(FormatFixed(text, sizeof text, 2.25, 2), 4u);
    EXPECT_STREQ(text, "2.25");
}

TEST(ExpandSignificantDigits, GivesExactDigitsAndPoint)
{
    const struct {
        double value;
        const char *digits;
        int point;
    } cases[] = {
        {0.1, "10000000000000001", 0},
        {0.995, "99500000000000000", 0},
        {1.0, "10000000000000000", 1},
        {5e-324, "49406564584124654", -323},
        {1.7976931348623157e308, "17976931348623157", 309},
        {0.0, "00000000000000000", 1},
    };
    for (const auto &c : cases) {
        char digits[SIGNIFICANT_DIGITS];
        int point = ExpandSignificantDigits(c.value, digits);
        EXPECT_EQ(std::string(digits, SIGNIFICANT_DIGITS), c.digits) << c.value;
        EXPECT_EQ(point, c.point) << c.value;
    }
}

#ifndef _WIN32
// glibc's printf is correctly rounded, so on the host it checks the
// expansion across the whole range of doubles.
TEST(ExpandSignificantDigits, AgreesWithACorrectlyRoundedPrintf)
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value;
        uint64_t bits = state & 0x7FFFFFFFFFFFFFFFull;
        memcpy(&value, &bits, sizeof value);
        if (!(value <= 1.7976931348623157e308))
            continue;
        char expected[40];
        snprintf(expected, sizeof expected, "%.16e", value);
        char digits[SIGNIFICANT_DIGITS];
        int point = ExpandSignificantDigits(value, digits);
        std::string mine = std::string(1, digits[0]) + "." + std::string(digits + 1, SIGNIFICANT_DIGITS - 1);
        char exponent[8];
        snprintf(exponent, sizeof exponent, "e%+03d", value == 0 ? 0 : point - 1);
        ASSERT_EQ(mine + exponent, expected) << "bits " << bits;
    }
}
#endif

}  // namespace
