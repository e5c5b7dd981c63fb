// The full 128-bit product of two 64-bit numbers, which the shortest text
// needs for its powers of ten: the processor's own multiply where the
// compiler has one, and a portable twin from four 32-bit products, which
// i686 uses (it has no 128-bit type) and WebAssembly too (its 128-bit
// multiply is a library call that multiplies all 128 bits). The tests
// hold the two together.
#ifndef VANTREL_NUM_WIDE_MULTIPLY_H
#define VANTREL_NUM_WIDE_MULTIPLY_H

#include <stdint.h>

struct Uint128 {
    uint64_t high;
    uint64_t low;
};

inline Uint128 Multiply64Portable(uint64_t a, uint64_t b)
{
    const uint64_t mask = 0xFFFFFFFF;
    uint64_t a_low = a & mask, a_high = a >> 32;
    uint64_t b_low = b & mask, b_high = b >> 32;
    uint64_t low_low = a_low * b_low;
    uint64_t high_low = a_high * b_low;
    uint64_t low_high = a_low * b_high;
    uint64_t middle = (low_low >> 32) + (high_low & mask) + (low_high & mask);
    Uint128 product;
    product.low = (middle << 32) | (low_low & mask);
    product.high = a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
    return product;
}

#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
inline Uint128 Multiply64(uint64_t a, uint64_t b)
{
    unsigned __int128 full = (unsigned __int128)a * b;
    Uint128 product;
    product.high = (uint64_t)(full >> 64);
    product.low = (uint64_t)full;
    return product;
}
#else
inline Uint128 Multiply64(uint64_t a, uint64_t b)
{
    return Multiply64Portable(a, b);
}
#endif

#endif
