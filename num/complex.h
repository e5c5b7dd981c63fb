// Complex numbers and the two-port's 2x2 matrices as plain values, with
// free functions, so every target does the same operations in the same
// order.
#ifndef VANTREL_NUM_COMPLEX_H
#define VANTREL_NUM_COMPLEX_H

struct Complex {
    double re;
    double im;
};

// A 2x2 matrix of S-, Y- or Z-parameters: m[row][column], so m[1][0] is
// S21.
struct Matrix2 {
    Complex m[2][2];
};

Complex MakeComplex(double re, double im);
Complex Add(Complex a, Complex b);
Complex Subtract(Complex a, Complex b);
Complex Multiply(Complex a, Complex b);
Complex Scale(Complex a, double factor);
// a / b, scaled so that no intermediate overflows for any finite b != 0.
Complex Divide(Complex a, Complex b);
Complex Reciprocal(Complex a);
// |a|^2, and |a| without overflow.
double SquaredMagnitude(Complex a);
double Magnitude(Complex a);

Matrix2 MultiplyMatrices(const Matrix2 &a, const Matrix2 &b);
Matrix2 InvertMatrix(const Matrix2 &a);

// The conversions between a two-port's parameters, each referred to the
// same real reference impedance z0 at both ports.
Matrix2 YToS(const Matrix2 &y, double z0);  // S = (I - z0 Y)(I + z0 Y)^-1
Matrix2 SToY(const Matrix2 &s, double z0);  // Y = (I - S)(I + S)^-1 / z0
Matrix2 SToZ(const Matrix2 &s, double z0);  // Z = z0 (I + S)(I - S)^-1
Matrix2 ZToS(const Matrix2 &z, double z0);  // S = (Z - z0 I)(Z + z0 I)^-1
// S measured against from_z0 as it would be against to_z0.
Matrix2 RenormalizeS(const Matrix2 &s, double from_z0, double to_z0);
// The same for a one-port's reflection.
Complex RenormalizeReflection(Complex gamma, double from_z0, double to_z0);

#endif
