// What the three targets' doubles need said once: finiteness without the
// C library, NaN for a figure that cannot be had, and a 64-bit integer as
// a double without the x87 unit, which the 32-bit build would otherwise
// use for the conversion.
#ifndef VANTREL_NUM_IEEE_H
#define VANTREL_NUM_IEEE_H

#include <stdint.h>

const double NOT_A_NUMBER = __builtin_nan("");
const double LARGEST_FINITE = 1.7976931348623157e308;

// False for NaN and the infinities.
inline bool IsFinite(double x)
{
    return x - x == 0;
}

// |x| by comparison alone: the 32-bit compiler would take fabs to the x87
// unit, which the program's arithmetic never uses.
inline double Absolute(double x)
{
    return x < 0 ? -x : x;
}

// n below 2^53 in magnitude, as the double it equals: two exact 32-bit
// conversions of its halves.
inline double ExactDouble(int64_t n)
{
    const int HALF_BITS = 30;  // both halves of any n below 2^53 fit an int32
    const int64_t half = (int64_t)1 << HALF_BITS;
    return (double)(int32_t)(n >> HALF_BITS) * (double)half + (double)(int32_t)(n & (half - 1));
}

#endif
