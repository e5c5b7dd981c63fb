// Complex numbers and the two-port's 2x2 matrices as plain values, with
// free functions, so every target does the same operations in the same
// order.
#ifndef VANTREL_RF_COMPLEX_H
#define VANTREL_RF_COMPLEX_H

struct Complex {
    double re;
    double im;
};

// A 2x2 matrix of S-, Y- or Z-parameters: m[row][column], so m[1][0] is
// S21.
struct Matrix2 {
    Complex m[2][2];
};

#endif
