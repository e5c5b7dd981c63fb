#include "decimal.h"

size_t FormatDecimal(char *text, uint64_t value)
{
    // The digits come lowest first; they are put in order once all are
    // known.
    char reversed[DECIMAL_DIGITS_CAPACITY];
    size_t n = 0;
    do {
        reversed[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        text[i] = reversed[n - 1 - i];
    return n;
}
