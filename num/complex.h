// Complex numbers and the two-port's 2x2 matrices as plain values, with
// free functions, so every target does the same operations in the same
// order: with -ffp-contract=off and SSE2 doubles each step rounds alike
// on the host, the 32-bit build and the page.
//
// The steps of one or two operations are inline here, so that a pass over
// a file's points, which calls them for every point, keeps only the parts
// of a result it uses: a fit of the arms' reactances never works out
// their real parts.
#ifndef VANTREL_NUM_COMPLEX_H
#define VANTREL_NUM_COMPLEX_H

#include "ieee.h"

struct Complex {
    double re;
    double im;
};

// A 2x2 matrix of S-, Y- or Z-parameters: m[row][column], so m[1][0] is
// S21.
struct Matrix2 {
    Complex m[2][2];
};

inline Complex MakeComplex(double re, double im)
{
    Complex c = {re, im};
    return c;
}

// Each step is written once, as an operator for the formulas written out
// (the bench model's), and named below for the code that reads better
// with names. The formulas take the operators direct: the 32-bit build,
// optimised for size, keeps more of a long formula's temporaries on the
// stack for each level of inline call they pass through.
inline Complex operator+(Complex a, Complex b)
{
    return MakeComplex(a.re + b.re, a.im + b.im);
}

inline Complex operator-(Complex a, Complex b)
{
    return MakeComplex(a.re - b.re, a.im - b.im);
}

inline Complex operator*(Complex a, Complex b)
{
    return MakeComplex(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
}

inline Complex operator*(Complex a, double factor)
{
    return MakeComplex(a.re * factor, a.im * factor);
}

inline Complex Add(Complex a, Complex b)
{
    return a + b;
}

inline Complex Subtract(Complex a, Complex b)
{
    return a - b;
}

inline Complex Multiply(Complex a, Complex b)
{
    return a * b;
}

inline Complex Scale(Complex a, double factor)
{
    return a * factor;
}

// j a.
inline Complex MultiplyByJ(Complex a)
{
    return MakeComplex(-a.im, a.re);
}

// 1 + a and 1 - a with a's imaginary part as it is and negated, not
// added to or taken from a zero: a -0 stays -0, and 1 - a of a real a
// has the imaginary part -0.
inline Complex OnePlus(Complex a)
{
    return MakeComplex(1 + a.re, a.im);
}

inline Complex OneMinus(Complex a)
{
    return MakeComplex(1 - a.re, -a.im);
}

// (a + b) / 2.
inline Complex Average(Complex a, Complex b)
{
    return Scale(Add(a, b), 0.5);
}

// |a|^2.
inline double SquaredMagnitude(Complex a)
{
    return a.re * a.re + a.im * a.im;
}

// 1 / a as a's conjugate over |a|^2, for an a whose |a|^2 neither
// overflows nor underflows (an admittance of parts near 50 ohms); Reciprocal
// below holds for any a.
inline Complex ReciprocalUnscaled(Complex a)
{
    double power = SquaredMagnitude(a);
    return MakeComplex(a.re / power, -a.im / power);
}

// a / b as a times b's conjugate over |b|^2, one division for both parts,
// for a b whose |b|^2 neither overflows nor underflows; NaN where b is
// zero.
inline Complex DivideOrNan(Complex a, Complex b)
{
    double power = SquaredMagnitude(b);
    double inverse = 1 / power;
    bool zero = power == 0;
    double re = (a.re * b.re + a.im * b.im) * inverse;
    double im = (a.im * b.re - a.re * b.im) * inverse;
    return MakeComplex(zero ? NOT_A_NUMBER : re, zero ? NOT_A_NUMBER : im);
}

// a / b, scaled so that no intermediate overflows for any finite b != 0.
Complex Divide(Complex a, Complex b);
Complex Reciprocal(Complex a);
// |a| without overflow.
double Magnitude(Complex a);

// S measured against from_z0 as it would be against to_z0, the same real
// reference at both ports.
Matrix2 RenormalizeS(const Matrix2 &s, double from_z0, double to_z0);
// The same for a one-port's reflection.
Complex RenormalizeReflection(Complex gamma, double from_z0, double to_z0);

#endif
