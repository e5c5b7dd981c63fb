// The values the product relies on being exact, and the ends of each
// function's range, held to figures known without computing them (or to
// the correctly rounded reading of a decimal text). The accuracy over
// millions of arguments is math_accuracy.cpp.
#include "num/elementary.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

double PowerOfTenText(int power)
{
    return std::strtod(("1e" + std::to_string(power)).c_str(), nullptr);
}

TEST(Log10, IsExactAtPowersOfTen)
{
    EXPECT_EQ(Log10(1), 0.0);
    EXPECT_EQ(Log10(10), 1.0);
    EXPECT_EQ(Log10(1000), 3.0);
    // The double nearest 10^k is within 2^-53 of it, so its logarithm
    // rounds to k itself.
    for (int power = -307; power <= 308; ++power)
        EXPECT_EQ(Log10(PowerOfTenText(power)), power) << power;
}

TEST(Log10, CoversSubnormalsAndTheEnds)
{
    EXPECT_EQ(Log10(DBL_MIN), -307.6526555685888);
    EXPECT_EQ(Log10(5e-324), -323.3062153431158);
    EXPECT_EQ(Log10(DBL_MAX), 308.25471555991675);
    EXPECT_EQ(Log10(0), -INFINITY);
    EXPECT_EQ(Log10(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(Log10(-1)));
    EXPECT_TRUE(std::isnan(Log10(NAN)));
}

TEST(Log10, KeepsEveryDigitNearOne)
{
    // log10(1 + x) is about x / ln 10: a naive log10 would lose most of
    // these digits in forming 1 + x and its logarithm.
    EXPECT_EQ(Log10(1 + DBL_EPSILON), 9.64327466553287e-17);
    EXPECT_EQ(Log10(1 - DBL_EPSILON / 2), -4.821637332766436e-17);
}

// The correctly rounded values, from exact decimal logarithms.
TEST(NaturalLog, CoversTheEndsAndKeepsEveryDigitNearOne)
{
    EXPECT_EQ(NaturalLog(1), 0.0);
    EXPECT_EQ(NaturalLog(10), 2.302585092994046);
    EXPECT_EQ(NaturalLog(0.5), -0.6931471805599453);
    EXPECT_EQ(NaturalLog(1 + DBL_EPSILON), 2.2204460492503128e-16);
    EXPECT_EQ(NaturalLog(1 - DBL_EPSILON / 2), -1.1102230246251565e-16);
    EXPECT_EQ(NaturalLog(DBL_MIN), -708.3964185322641);
    EXPECT_EQ(NaturalLog(5e-324), -744.4400719213812);
    EXPECT_EQ(NaturalLog(DBL_MAX), 709.782712893384);
    EXPECT_EQ(NaturalLog(0), -INFINITY);
    EXPECT_EQ(NaturalLog(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(NaturalLog(-1)));
    EXPECT_TRUE(std::isnan(NaturalLog(NAN)));
}

TEST(Exp10, IsExactAtWholePowers)
{
    for (int power = -323; power <= 308; ++power)
        EXPECT_EQ(Exp10(power), PowerOfTenText(power)) << power;
    EXPECT_EQ(Exp10(0), 1.0);
    EXPECT_EQ(Exp10(2), 100.0);
}

TEST(Exp10, OverflowsAndUnderflowsAtTheEnds)
{
    // log10 of the largest double lies between these two arguments.
    EXPECT_EQ(Exp10(308.2547155599167), 1.7976931348620926e308);
    EXPECT_EQ(Exp10(308.25471555991675), INFINITY);
    EXPECT_EQ(Exp10(1e300), INFINITY);
    EXPECT_EQ(Exp10(INFINITY), INFINITY);
    EXPECT_EQ(Exp10(-323.5), 5e-324);
    EXPECT_EQ(Exp10(-324), 0.0);
    EXPECT_EQ(Exp10(-1e300), 0.0);
    EXPECT_EQ(Exp10(-INFINITY), 0.0);
    EXPECT_TRUE(std::isnan(Exp10(NAN)));
}

TEST(Pow, GivesExactResultsExactly)
{
    const double bases[] = {1e-300, 0.5, 1, 3, 92, 1e300};
    for (double x : bases)
        EXPECT_EQ(Pow(x, 0), 1.0) << x;
    const double exponents[] = {-1e300, -5, 0.5, 7, 1e300, INFINITY};
    for (double y : exponents)
        EXPECT_EQ(Pow(1, y), 1.0) << y;
    EXPECT_EQ(Pow(10, 2), 100.0);
    EXPECT_EQ(Pow(2, 0.5), 1.4142135623730951);
    EXPECT_EQ(Pow(4, 0.5), 2.0);
    EXPECT_EQ(Pow(92, 1), 92.0);
    EXPECT_EQ(Pow(2, -1074), 5e-324);
    EXPECT_EQ(Pow(2, 1023), 8.98846567431158e307);
}

TEST(Pow, OverflowsAndUnderflowsAtTheEnds)
{
    EXPECT_EQ(Pow(2, 1024), INFINITY);
    EXPECT_EQ(Pow(10, 400), INFINITY);
    EXPECT_EQ(Pow(10, -400), 0.0);
    EXPECT_EQ(Pow(1.0000000000000002, 1e300), INFINITY);
    EXPECT_EQ(Pow(0.5, 1e300), 0.0);
    EXPECT_EQ(Pow(0, 2), 0.0);
    EXPECT_EQ(Pow(0, -2), INFINITY);
    EXPECT_EQ(Pow(INFINITY, -1), 0.0);
    EXPECT_TRUE(std::isnan(Pow(-2, 0.5)));
}

struct AngleCase {
    double degrees;
    double sine;
    double cosine;
};

TEST(SinCosDegrees, AreExactWhereTheValueIs)
{
    const AngleCase cases[] = {
        {0, 0, 1},         {30, 0.5, 0.8660254037844386},
        {60, 0.8660254037844386, 0.5},
        {90, 1, 0},        {150, 0.5, -0.8660254037844386},
        {180, 0, -1},      {270, -1, 0},
        {360, 0, 1},       {-30, -0.5, 0.8660254037844386},
        {-90, -1, 0},      {-180, 0, -1},
        {45, 0.7071067811865476, 0.7071067811865476},
        {720, 0, 1},       {1e6 * 360, 0, 1},
        {1.2345e300, -0.13917310096006544, 0.9902680687415704},
        {3e200, 0.4067366430758002, 0.9135454576426009},
        {123456789.125, -0.15858889273546717, -0.9873447032829712},
    };
    for (const AngleCase &c : cases) {
        EXPECT_EQ(SinDegrees(c.degrees), c.sine) << c.degrees;
        EXPECT_EQ(CosDegrees(c.degrees), c.cosine) << c.degrees;
    }
    // Every multiple of 90 gives 0, 1 or -1 exactly, however far out.
    for (double turns = -4; turns <= 4; turns += 0.25) {
        double degrees = turns * 360 + 1e9 * 360;
        double sine = SinDegrees(degrees), cosine = CosDegrees(degrees);
        EXPECT_TRUE(std::fabs(sine) == 0 || std::fabs(sine) == 1) << degrees;
        EXPECT_EQ(sine * sine + cosine * cosine, 1.0) << degrees;
    }
    EXPECT_TRUE(std::isnan(SinDegrees(INFINITY)));
    EXPECT_TRUE(std::isnan(CosDegrees(NAN)));
}

TEST(SinCosDegrees, KeepEveryDigitNearZero)
{
    // sin x = x - x^3/6: for a ten-millionth of a degree the cube is far
    // below half an ulp, so the sine is the angle in radians, rounded.
    const double tiny = 1e-7;
    EXPECT_EQ(SinDegrees(tiny), 1.7453292519943295e-9);
    // 90 - tiny and 180 + tiny are rounded: 9.999999406318238e-8 away.
    EXPECT_EQ(CosDegrees(90 - tiny), 1.7453291483773152e-9);
    EXPECT_EQ(SinDegrees(180 + tiny), -1.7453291483773152e-9);
}

}  // namespace
