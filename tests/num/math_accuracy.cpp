// num/elementary.h's functions over a million arguments each, in the ranges the
// product uses, against glibc's long double functions (64-bit significands,
// so their own error is a thousandth of a double's ulp). Each test prints
// the largest error in units in the last place of the true value and fails
// above a fixed bound: the functions are meant to be correctly rounded
// (0.5 ulp) but for the rarest arguments, and the oracle's own error adds
// a few thousandths at most.
#include "num/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

const double MAX_ULP_ERROR = 0.51;
const int ARGUMENT_COUNT = 1000000;
const unsigned SEED = 20240611;
const long double PI = 3.141592653589793238462643383279502884L;
const int DOUBLE_SIGNIFICAND_BITS = 53;
const int MIN_NORMAL_EXPONENT = -1021;  // as frexp counts it
const int SUBNORMAL_ULP_EXPONENT = -1074;

// |got - truth| over the spacing of doubles at truth.
double UlpError(double got, long double truth)
{
    int exponent;
    std::frexp(truth, &exponent);
    int ulp_exponent = exponent < MIN_NORMAL_EXPONENT ? SUBNORMAL_ULP_EXPONENT : exponent - DOUBLE_SIGNIFICAND_BITS;
    return (double)(std::fabs((long double)got - truth) / std::ldexp(1.0L, ulp_exponent));
}

struct Worst {
    double error = 0;
    double x = 0;
    double y = 0;
};

void Report(const char *name, const Worst &worst)
{
    printf("%-28s max error %.4f ulp (at %.17g, %.17g)\n", name, worst.error, worst.x, worst.y);
    ::testing::Test::RecordProperty(name, std::to_string(worst.error));
    EXPECT_LE(worst.error, MAX_ULP_ERROR) << name;
}

void Note(Worst *worst, double error, double x, double y = 0)
{
    if (error > worst->error) {
        worst->error = error;
        worst->x = x;
        worst->y = y;
    }
}

// sin or cos of a double's angle in degrees, the long double way: the
// remainder modulo 360 is exact, so is the step to the nearest multiple
// of 90, and sinl/cosl take the angle of at most 45 degrees left.
long double DegreesOracle(double degrees, bool cosine)
{
    long double turn = std::fmod((long double)degrees, 360.0L);
    if (turn < 0)
        turn += 360;
    long double quadrants = std::nearbyint(turn / 90);
    long double rest = (turn - 90 * quadrants) * PI / 180;
    int quadrant = ((int)quadrants + (cosine ? 1 : 0)) % 4;
    switch (quadrant) {
    case 0:
        return std::sin(rest);
    case 1:
        return std::cos(rest);
    case 2:
        return -std::sin(rest);
    default:
        return -std::cos(rest);
    }
}

class Accuracy : public ::testing::Test {
protected:
    std::mt19937_64 generator{SEED};
    double Uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(generator);
    }
};

TEST_F(Accuracy, Log10)
{
    Worst wide, near_one;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double x = std::pow(10.0, Uniform(-300, 300));
        Note(&wide, UlpError(Log10(x), std::log10((long double)x)), x);
        x = 1 + Uniform(-1e-3, 1e-3);
        Note(&near_one, UlpError(Log10(x), std::log10((long double)x)), x);
    }
    Report("Log10 1e-300..1e300", wide);
    Report("Log10 near 1", near_one);
}

// Over the range and over (0, 1), where the random numbers' normal
// deviates take it.
TEST_F(Accuracy, NaturalLog)
{
    Worst wide, unit;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double x = std::pow(10.0, Uniform(-300, 300));
        Note(&wide, UlpError(NaturalLog(x), std::log((long double)x)), x);
        x = Uniform(0, 1);
        Note(&unit, UlpError(NaturalLog(x), std::log((long double)x)), x);
    }
    Report("NaturalLog 1e-300..1e300", wide);
    Report("NaturalLog 0..1", unit);
}

TEST_F(Accuracy, Exp10)
{
    Worst narrow, wide;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double x = Uniform(-30, 30);
        Note(&narrow, UlpError(Exp10(x), exp10l(x)), x);
        x = Uniform(-300, 300);
        Note(&wide, UlpError(Exp10(x), exp10l(x)), x);
    }
    Report("Exp10 -30..30", narrow);
    Report("Exp10 -300..300", wide);
}

TEST_F(Accuracy, Pow)
{
    Worst plain, wire;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double x = Uniform(1, 200), y = Uniform(-5, 5);
        Note(&plain, UlpError(Pow(x, y), std::pow((long double)x, (long double)y)), x, y);
    }
    // The wire gauges' 92^((36 - n)/39), for every gauge and between them.
    const double wire_base = 92;
    const double gauge_step = 39;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double y = (36 - Uniform(-10, 60)) / gauge_step;
        if (i < 70)
            y = (36 - (i - 10)) / gauge_step;
        Note(&wire, UlpError(Pow(wire_base, y), std::pow((long double)wire_base, (long double)y)), wire_base, y);
    }
    Report("Pow 1..200 ^ -5..5", plain);
    Report("Pow 92 ^ (36-n)/39", wire);
}

TEST_F(Accuracy, SinCosDegrees)
{
    Worst sine_near, cosine_near, sine_far, cosine_far;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        double degrees = Uniform(-720, 720);
        Note(&sine_near, UlpError(SinDegrees(degrees), DegreesOracle(degrees, false)), degrees);
        Note(&cosine_near, UlpError(CosDegrees(degrees), DegreesOracle(degrees, true)), degrees);
        degrees = Uniform(-1e6, 1e6);
        Note(&sine_far, UlpError(SinDegrees(degrees), DegreesOracle(degrees, false)), degrees);
        Note(&cosine_far, UlpError(CosDegrees(degrees), DegreesOracle(degrees, true)), degrees);
    }
    Report("SinDegrees -720..720", sine_near);
    Report("CosDegrees -720..720", cosine_near);
    Report("SinDegrees -1e6..1e6", sine_far);
    Report("CosDegrees -1e6..1e6", cosine_far);
}

TEST_F(Accuracy, SinCosDegreesAtMultiplesOf15)
{
    Worst sine, cosine;
    for (int step = -4 * 24; step <= 4 * 24; ++step) {
        double degrees = step * 15.0;
        long double sine_truth = DegreesOracle(degrees, false);
        long double cosine_truth = DegreesOracle(degrees, true);
        // Multiples of 90 have zeros the oracle gets exactly too.
        if (sine_truth == 0)
            EXPECT_EQ(SinDegrees(degrees), 0.0) << degrees;
        else
            Note(&sine, UlpError(SinDegrees(degrees), sine_truth), degrees);
        if (cosine_truth == 0)
            EXPECT_EQ(CosDegrees(degrees), 0.0) << degrees;
        else
            Note(&cosine, UlpError(CosDegrees(degrees), cosine_truth), degrees);
    }
    Report("SinDegrees multiples of 15", sine);
    Report("CosDegrees multiples of 15", cosine);
}

}  // namespace
