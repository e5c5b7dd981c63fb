// The functions are evaluated in double-double arithmetic (each value the
// unevaluated sum of two doubles, about 106 bits), from exact error-free
// sums and products, to within about 2^-75 of the true value, so the one
// rounding that matters is the last one, to the double returned: the
// results are the correctly rounded ones but where the true value lies
// within a few millionths of an ulp of half-way between two doubles.
#include "elementary.h"

#include "ieee.h"

#include <stdint.h>
#include <string.h>

namespace {

struct Dd {
    double high;
    double low;
};

// The series' coefficients and the constants, rounded to 106 bits; past
// the first few terms a series' remaining terms add less than 2^-22 of
// its value, so 53 bits carry them to well within 2^-75 of the sum, and
// the last term kept is below 2^-75 too.
// 1/(2k+1)
const Dd LOG_LEADING[] = {
    {1.0, 0.0},
    {0.3333333333333333, 1.850371707708594e-17},
    {0.2, -1.1102230246251566e-17},
    {0.14285714285714285, 7.93016446160826e-18},
    {0.1111111111111111, 6.1679056923619804e-18},
};
const double LOG_TAIL[] = {
    0.09090909090909091, 0.07692307692307693, 0.06666666666666667, 0.058823529411764705,
    0.05263157894736842, 0.047619047619047616, 0.043478260869565216, 0.04,
    0.037037037037037035, 0.034482758620689655,
};
// 1/k!
const Dd EXP_LEADING[] = {
    {1.0, 0.0},
    {1.0, 0.0},
    {0.5, 0.0},
    {0.16666666666666666, 9.25185853854297e-18},
    {0.041666666666666664, 2.3129646346357427e-18},
    {0.008333333333333333, 1.1564823173178714e-19},
    {0.001388888888888889, -5.300543954373577e-20},
};
const double EXP_TAIL[] = {
    0.0001984126984126984, 2.48015873015873e-05, 2.7557319223985893e-06, 2.755731922398589e-07,
    2.505210838544172e-08, 2.08767569878681e-09, 1.6059043836821613e-10, 1.1470745597729725e-11,
    7.647163731819816e-13, 4.779477332387385e-14, 2.8114572543455206e-15,
};
// (-1)^k/(2k+1)!
const Dd SIN_LEADING[] = {
    {1.0, 0.0},
    {-0.16666666666666666, -9.25185853854297e-18},
    {0.008333333333333333, 1.1564823173178714e-19},
    {-0.0001984126984126984, -1.7209558293420705e-22},
    {2.7557319223985893e-06, -1.858393274046472e-22},
};
const double SIN_TAIL[] = {
    -2.505210838544172e-08, 1.6059043836821613e-10, -7.647163731819816e-13, 2.8114572543455206e-15,
    -8.22063524662433e-18, 1.9572941063391263e-20,
};
// (-1)^k/(2k)!
const Dd COS_LEADING[] = {
    {1.0, 0.0},
    {-0.5, 0.0},
    {0.041666666666666664, 2.3129646346357427e-18},
    {-0.001388888888888889, 5.300543954373577e-20},
    {2.48015873015873e-05, 2.1511947866775882e-23},
};
const double COS_TAIL[] = {
    -2.755731922398589e-07, 2.08767569878681e-09, -1.1470745597729725e-11, 4.779477332387385e-14,
    -1.5619206968586225e-16, 4.110317623312165e-19,
};
const Dd LN2 = {0.6931471805599453, 2.3190468138462996e-17};
const Dd LN10 = {2.302585092994046, -2.1707562233822494e-16};
const Dd INV_LN10 = {0.4342944819032518, 1.098319650216765e-17};
const Dd PI_OVER_180 = {0.017453292519943295, 2.9486522708701687e-19};

const int SIGNIFICAND_BITS = 52;
const uint64_t SIGNIFICAND_MASK = ((uint64_t)1 << SIGNIFICAND_BITS) - 1;
const int EXPONENT_BIAS = 1023;
const int MIN_NORMAL_EXPONENT = -1022;
const int MAX_EXPONENT = 1023;
// A subnormal is first scaled into the normal range by this power of two.
const int SUBNORMAL_SCALE_EXPONENT = 54;
// 2^27 + 1: splits a double into two halves whose products are exact.
const double VELTKAMP_SPLITTER = 134217729.0;
const double SQRT2 = 1.4142135623730951;
// Beyond these, e^t is above the largest double or below half the
// smallest subnormal; in between the scaling overflows or underflows alone.
const double EXP_OVERFLOW_ARGUMENT = 709.8;
const double EXP_UNDERFLOW_ARGUMENT = -746.0;
const double DEGREES_PER_TURN = 360;
const double DEGREES_PER_HALF_TURN = 180;
const double DEGREES_PER_QUADRANT = 90;
const double DEGREES_PER_OCTANT = 45;
const double HALF = 0.5;
// Beyond 10^400 or 10^-400, and for |y| >= 2^64 in x^y (where y ln x is
// at least 2000 unless x is 1), the result is infinite or zero.
const double EXP10_ARGUMENT_RANGE = 400;
const double POW_EXPONENT_RANGE = 18446744073709551616.0;
const double INFINITE = 1e308 * 10;

// a + b exactly, for any two doubles (Knuth).
Dd TwoSum(double a, double b)
{
    double sum = a + b;
    double b_part = sum - a;
    double a_part = sum - b_part;
    Dd result = {sum, (a - a_part) + (b - b_part)};
    return result;
}

// a + b exactly, when |a| >= |b| (Dekker).
Dd QuickTwoSum(double a, double b)
{
    double sum = a + b;
    Dd result = {sum, b - (sum - a)};
    return result;
}

// a * b exactly: each factor split in two 26-bit halves (Veltkamp), whose
// products a double holds exactly (Dekker); no fused multiply-add needed.
Dd TwoProduct(double a, double b)
{
    double a_spread = VELTKAMP_SPLITTER * a;
    double a_high = a_spread - (a_spread - a);
    double a_low = a - a_high;
    double b_spread = VELTKAMP_SPLITTER * b;
    double b_high = b_spread - (b_spread - b);
    double b_low = b - b_high;
    double product = a * b;
    double error = ((a_high * b_high - product) + a_high * b_low + a_low * b_high) + a_low * b_low;
    Dd result = {product, error};
    return result;
}

Dd Add(Dd a, Dd b)
{
    Dd high = TwoSum(a.high, b.high);
    Dd low = TwoSum(a.low, b.low);
    high = QuickTwoSum(high.high, high.low + low.high);
    return QuickTwoSum(high.high, high.low + low.low);
}

Dd Multiply(Dd a, Dd b)
{
    Dd product = TwoProduct(a.high, b.high);
    return QuickTwoSum(product.high, product.low + (a.high * b.low + a.low * b.high));
}

Dd MultiplyByDouble(Dd a, double b)
{
    Dd product = TwoProduct(a.high, b);
    return QuickTwoSum(product.high, product.low + a.low * b);
}

Dd Divide(Dd a, Dd b)
{
    double first = a.high / b.high;
    Dd rest = Add(a, MultiplyByDouble(b, -first));
    return QuickTwoSum(first, rest.high / b.high);
}

struct Series {
    const Dd *leading;
    int leading_count;
    const double *tail;
    int tail_count;
};

// The sum of the series' terms at x by Horner's rule, the tail's in
// double arithmetic and the leading terms' in double-double.
Dd EvaluateSeries(const Series *series, Dd x)
{
    double tail = series->tail[series->tail_count - 1];
    for (int i = series->tail_count - 2; i >= 0; --i)
        tail = tail * x.high + series->tail[i];
    Dd sum = {tail, 0};
    for (int i = series->leading_count - 1; i >= 0; --i)
        sum = Add(Multiply(sum, x), series->leading[i]);
    return sum;
}

double FromBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t ToBits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// 2^exponent, for exponents of normal doubles.
double PowerOfTwo(int exponent)
{
    return FromBits((uint64_t)(exponent + EXPONENT_BIAS) << SIGNIFICAND_BITS);
}

// value x 2^exponent, rounded once when the result is subnormal.
double Scale(double value, int exponent)
{
    if (exponent > MAX_EXPONENT) {
        value *= PowerOfTwo(MAX_EXPONENT);
        exponent -= MAX_EXPONENT;
    } else if (exponent < MIN_NORMAL_EXPONENT) {
        value *= PowerOfTwo(exponent - MIN_NORMAL_EXPONENT);
        exponent = MIN_NORMAL_EXPONENT;
    }
    return value * PowerOfTwo(exponent);
}

#define SERIES(name) {name##_LEADING, sizeof name##_LEADING / sizeof(Dd), name##_TAIL, sizeof name##_TAIL / sizeof(double)}
const Series LOG_SERIES = SERIES(LOG);
const Series EXP_SERIES = SERIES(EXP);
const Series SIN_SERIES = SERIES(SIN);
const Series COS_SERIES = SERIES(COS);
#undef SERIES

// ln x for finite x > 0: x = m 2^e with m within a factor sqrt(2) of 1,
// ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...) with s = (m-1)/(m+1),
// |s| <= 0.172, and m - 1 exact, so values near 1 keep every digit.
Dd Ln(double x)
{
    int exponent = 0;
    if (ToBits(x) >> SIGNIFICAND_BITS == 0) {
        x *= PowerOfTwo(SUBNORMAL_SCALE_EXPONENT);
        exponent = -SUBNORMAL_SCALE_EXPONENT;
    }
    uint64_t bits = ToBits(x);
    exponent += (int)(bits >> SIGNIFICAND_BITS) - EXPONENT_BIAS;
    double m = FromBits((bits & SIGNIFICAND_MASK) | ((uint64_t)EXPONENT_BIAS << SIGNIFICAND_BITS));
    if (m > SQRT2) {
        m *= HALF;
        ++exponent;
    }
    Dd numerator = {m - 1, 0};
    Dd s = Divide(numerator, TwoSum(m, 1));
    Dd series = Multiply(s, EvaluateSeries(&LOG_SERIES, Multiply(s, s)));
    Dd ln_m = {2 * series.high, 2 * series.low};
    return Add(MultiplyByDouble(LN2, exponent), ln_m);
}

// e^t: t = n ln2 + r with |r| <= ln2/2, e^r by its series, times 2^n.
double Exp(Dd t)
{
    if (!(t.high == t.high))
        return t.high;
    if (t.high > EXP_OVERFLOW_ARGUMENT)
        return INFINITE;
    if (t.high < EXP_UNDERFLOW_ARGUMENT)
        return 0;
    double estimate = t.high / LN2.high;
    int n = (int)(estimate < 0 ? estimate - HALF : estimate + HALF);
    Dd r = Add(t, MultiplyByDouble(LN2, -n));
    Dd power = EvaluateSeries(&EXP_SERIES, r);
    return Scale(power.high + power.low, n);
}

// |degrees| modulo 360, exactly: each step takes away the largest
// 360 x 2^k not above what is left, a difference between numbers within a
// factor two of each other, which a double holds exactly.
double ReduceToTurn(double magnitude)
{
    if (magnitude < DEGREES_PER_TURN)
        return magnitude;
    double step = DEGREES_PER_TURN;
    while (step * 2 <= magnitude)
        step *= 2;
    for (; step >= DEGREES_PER_TURN; step *= HALF) {
        if (magnitude >= step)
            magnitude -= step;
    }
    return magnitude;
}

// -x, but +0 for 0: sin 180 and sin -180 are 0, as the angle 0 gives.
double Negate(double x)
{
    return 0 - x;
}

// sin or cos of an angle from 0 to 45 degrees.
double OctantKernel(double degrees, bool cosine)
{
    Dd radians = MultiplyByDouble(PI_OVER_180, degrees);
    Dd square = Multiply(radians, radians);
    Dd value = cosine ? EvaluateSeries(&COS_SERIES, square)
                      : Multiply(radians, EvaluateSeries(&SIN_SERIES, square));
    return value.high + value.low;
}

// sin (or cos) of an angle from 0 to 90 degrees, from the octant below 45:
// the complement 90 - a is exact there, so cos 90 is 0 and sin 90 is 1.
double QuadrantKernel(double degrees, bool cosine)
{
    if (degrees > DEGREES_PER_OCTANT)
        return OctantKernel(DEGREES_PER_QUADRANT - degrees, !cosine);
    return OctantKernel(degrees, cosine);
}

// cos of an angle from 0 up to 360 degrees: each quadrant's angle found
// by an exact subtraction, so the multiples of 90 give 1, 0, -1 exactly.
double CosTurn(double degrees)
{
    if (degrees >= DEGREES_PER_HALF_TURN)
        degrees = DEGREES_PER_TURN - degrees;
    if (degrees > DEGREES_PER_QUADRANT)
        return -QuadrantKernel(DEGREES_PER_HALF_TURN - degrees, true);
    return QuadrantKernel(degrees, true);
}

// sin of an angle from 0 up to 360 degrees, likewise.
double SinTurn(double degrees)
{
    bool lower_half = degrees >= DEGREES_PER_HALF_TURN;
    if (lower_half)
        degrees -= DEGREES_PER_HALF_TURN;
    if (degrees > DEGREES_PER_QUADRANT)
        degrees = DEGREES_PER_HALF_TURN - degrees;
    double sine = QuadrantKernel(degrees, false);
    return lower_half ? Negate(sine) : sine;
}

}  // namespace

double Log10(double x)
{
    if (x == 0)
        return -INFINITE;
    if (!(x > 0))
        return NOT_A_NUMBER;
    if (!IsFinite(x))
        return x;
    Dd log10 = Multiply(Ln(x), INV_LN10);
    return log10.high + log10.low;
}

double NaturalLog(double x)
{
    if (x == 0)
        return -INFINITE;
    if (!(x > 0))
        return NOT_A_NUMBER;
    if (!IsFinite(x))
        return x;
    Dd ln = Ln(x);
    return ln.high + ln.low;
}

double Exp10(double x)
{
    // Far out of range (or not a number), the product alone decides.
    if (!(x < EXP10_ARGUMENT_RANGE && x > -EXP10_ARGUMENT_RANGE)) {
        Dd t = {x * LN10.high, 0};
        return Exp(t);
    }
    return Exp(MultiplyByDouble(LN10, x));
}

double Pow(double x, double y)
{
    if (y == 0 || x == 1)
        return 1;
    if (x > 0 && IsFinite(x) && y < POW_EXPONENT_RANGE && y > -POW_EXPONENT_RANGE)
        return Exp(MultiplyByDouble(Ln(x), y));
    // The limits at x = 0 or infinity and for huge y, where the sign of
    // y ln x alone decides; not a number for x < 0.
    Dd t = {Log10(x) * y, 0};
    return Exp(t);
}

double SinDegrees(double degrees)
{
    if (!IsFinite(degrees))
        return degrees - degrees;
    double sine = SinTurn(ReduceToTurn(degrees < 0 ? -degrees : degrees));
    return degrees < 0 ? Negate(sine) : sine;
}

double CosDegrees(double degrees)
{
    if (!IsFinite(degrees))
        return degrees - degrees;
    return CosTurn(ReduceToTurn(degrees < 0 ? -degrees : degrees));
}
