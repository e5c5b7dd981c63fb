#include "decimal.h"

size_t FormatDecimal(char *text, uint64_t value)
{
    // The digits come lowest first; they are put in order once all are
    // known. The 32-bit build divides a 64-bit value by a library call,
    // so the digits of what fits 32 bits (every coordinate, count and line
    // number) are taken in 32 bits.
    char reversed[DECIMAL_DIGITS_CAPACITY];
    size_t n = 0;
    while (value > UINT32_MAX) {
        reversed[n++] = (char)('0' + value % 10);
        value /= 10;
    }
    uint32_t rest = (uint32_t)value;
    do {
        reversed[n++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (size_t i = 0; i < n; ++i)
        text[i] = reversed[n - 1 - i];
    return n;
}
