// First cut: argument reduction and series; to be tightened.
#include "math.h"

#include <stdint.h>
#include <string.h>

namespace {

const double LN2_HIGH = 6.93147180369123816490e-01;
const double LN2_LOW = 1.90821492927058770002e-10;
const double LN10 = 2.302585092994045684;
const double PI_OVER_180 = 0.017453292519943295;

double Ln(double x)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int exponent = (int)(bits >> 52) - 1023;
    if ((bits >> 52) == 0) {
        x *= 18014398509481984.0;  // 2^54
        memcpy(&bits, &x, sizeof bits);
        exponent = (int)(bits >> 52) - 1023 - 54;
    }
    bits = (bits & 0xFFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    double m;
    memcpy(&m, &bits, sizeof m);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++exponent;
    }
    double s = (m - 1) / (m + 1);
    double s2 = s * s;
    double sum = 0;
    for (int k = 41; k >= 3; k -= 2)
        sum = (sum + 1.0 / k) * s2;
    return exponent * LN2_HIGH + (2 * s + 2 * s * sum + exponent * LN2_LOW);
}

double Exp(double x)
{
    if (x > 709.8)
        return 1e308 * 10;
    if (x < -745.2)
        return 0;
    double n = (double)(int64_t)(x / (LN2_HIGH + LN2_LOW) + (x < 0 ? -0.5 : 0.5));
    double r = (x - n * LN2_HIGH) - n * LN2_LOW;
    double sum = 1;
    for (int k = 20; k >= 1; --k)
        sum = 1 + sum * r / k;
    int e = (int)n;
    while (e > 0) {
        int step = e > 1000 ? 1000 : e;
        uint64_t bits = (uint64_t)(step + 1023) << 52;
        double scale;
        memcpy(&scale, &bits, sizeof scale);
        sum *= scale;
        e -= step;
    }
    while (e < 0) {
        int step = e < -1000 ? 1000 : -e;
        uint64_t bits = (uint64_t)(1023 - step) << 52;
        double scale;
        memcpy(&scale, &bits, sizeof scale);
        sum *= scale;
        e += step;
    }
    return sum;
}

double SinRadians(double r)
{
    double r2 = r * r, sum = 1;
    for (int k = 25; k >= 3; k -= 2)
        sum = 1 - sum * r2 / (k * (k - 1));
    return r * sum;
}

double CosRadians(double r)
{
    double r2 = r * r, sum = 1;
    for (int k = 24; k >= 2; k -= 2)
        sum = 1 - sum * r2 / (k * (k - 1));
    return sum;
}

}  // namespace

double Log10(double x)
{
    return Ln(x) / LN10;
}

double Exp10(double x)
{
    return Exp(x * LN10);
}

double Pow(double x, double y)
{
    return Exp(y * Ln(x));
}

double SinDegrees(double degrees)
{
    double turns = degrees / 360;
    double whole = (double)(int64_t)turns;
    double reduced = degrees - whole * 360;
    return SinRadians(reduced * PI_OVER_180);
}

double CosDegrees(double degrees)
{
    double turns = degrees / 360;
    double whole = (double)(int64_t)turns;
    double reduced = degrees - whole * 360;
    return CosRadians(reduced * PI_OVER_180);
}
