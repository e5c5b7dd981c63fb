// The complex operations of more than a step or two, and the two-port's
// matrices, written out operation by operation as the inline ones are.
#include "complex.h"

#include "ieee.h"

#include <math.h>

namespace {

// Below this and above its reciprocal, squaring a component could
// underflow or overflow, so the magnitude is taken on scaled values.
const double SAFE_SQUARE_LOW = 1e-150;
const double SAFE_SQUARE_HIGH = 1e150;

Matrix2 Identity()
{
    Matrix2 identity = {{{{1, 0}, {0, 0}}, {{0, 0}, {1, 0}}}};
    return identity;
}

// a + factor b, entry by entry.
Matrix2 AddScaled(const Matrix2 &a, const Matrix2 &b, double factor)
{
    Matrix2 sum;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
            sum.m[i][j] = Add(a.m[i][j], Scale(b.m[i][j], factor));
    }
    return sum;
}

Matrix2 MultiplyMatrices(const Matrix2 &a, const Matrix2 &b)
{
    Matrix2 product;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
            product.m[i][j] = Add(Multiply(a.m[i][0], b.m[0][j]), Multiply(a.m[i][1], b.m[1][j]));
    }
    return product;
}

// The adjugate over the determinant.
Matrix2 InvertMatrix(const Matrix2 &a)
{
    Complex determinant = Subtract(Multiply(a.m[0][0], a.m[1][1]), Multiply(a.m[0][1], a.m[1][0]));
    Complex inverse_determinant = Reciprocal(determinant);
    Matrix2 inverse;
    inverse.m[0][0] = Multiply(a.m[1][1], inverse_determinant);
    inverse.m[0][1] = Multiply(Scale(a.m[0][1], -1), inverse_determinant);
    inverse.m[1][0] = Multiply(Scale(a.m[1][0], -1), inverse_determinant);
    inverse.m[1][1] = Multiply(a.m[0][0], inverse_determinant);
    return inverse;
}

// a b^-1.
Matrix2 RightDivide(const Matrix2 &a, const Matrix2 &b)
{
    return MultiplyMatrices(a, InvertMatrix(b));
}

}  // namespace

// Smith's division: the divisor's smaller component is taken as a ratio
// of the larger, so no product of two components is ever formed.
Complex Divide(Complex a, Complex b)
{
    if (Absolute(b.re) >= Absolute(b.im)) {
        double ratio = b.im / b.re;
        double denominator = b.re + b.im * ratio;
        return MakeComplex((a.re + a.im * ratio) / denominator, (a.im - a.re * ratio) / denominator);
    }
    double ratio = b.re / b.im;
    double denominator = b.re * ratio + b.im;
    return MakeComplex((a.re * ratio + a.im) / denominator, (a.im * ratio - a.re) / denominator);
}

Complex Reciprocal(Complex a)
{
    return Divide(MakeComplex(1, 0), a);
}

double Magnitude(Complex a)
{
    double x = Absolute(a.re), y = Absolute(a.im);
    double larger = x > y ? x : y, smaller = x > y ? y : x;
    if (larger == 0)
        return 0;
    if (larger < SAFE_SQUARE_HIGH && smaller > SAFE_SQUARE_LOW)
        return sqrt(larger * larger + smaller * smaller);
    double ratio = smaller / larger;
    return larger * sqrt(1 + ratio * ratio);
}

// With r = (to - from) / (to + from), S' = (S - r I)(I - r S)^-1: the
// same as through Z, but finite for an open port, where I - S is
// singular.
Matrix2 RenormalizeS(const Matrix2 &s, double from_z0, double to_z0)
{
    double r = (to_z0 - from_z0) / (to_z0 + from_z0);
    Matrix2 identity = Identity();
    return RightDivide(AddScaled(s, identity, -r), AddScaled(identity, s, -r));
}

Complex RenormalizeReflection(Complex gamma, double from_z0, double to_z0)
{
    double r = (to_z0 - from_z0) / (to_z0 + from_z0);
    return Divide(Subtract(gamma, MakeComplex(r, 0)), Subtract(MakeComplex(1, 0), Scale(gamma, r)));
}
