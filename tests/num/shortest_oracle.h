// The digits and exponent of a number's text, in any notation, and their
// comparison with the C++ library's shortest std::to_chars: the shortest
// text's tests and its sweep share them.
#ifndef VANTREL_TESTS_RF_SHORTEST_ORACLE_H
#define VANTREL_TESTS_RF_SHORTEST_ORACLE_H

#include "num/shortest.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

// A number's text reduced to its sign, its significant digits and the
// power of ten of the last of them ("-12345e-11"), so that texts in any
// notation can be compared; without allocation, for the ten million.
struct DigitsAndExponent {
    char text[40];
};

inline DigitsAndExponent Reduce(const char *text, size_t length)
{
    char digits[32];
    size_t count = 0;
    int exponent = 0;
    bool after_point = false;
    size_t i = 0;
    DigitsAndExponent reduced;
    size_t n = 0;
    if (text[i] == '-') {
        reduced.text[n++] = '-';
        ++i;
    }
    for (; i < length && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            after_point = true;
            continue;
        }
        if (!(count == 0 && text[i] == '0'))
            digits[count++] = text[i];
        if (after_point)
            --exponent;
    }
    if (i < length) {
        const char *first = text + i + 1;
        if (*first == '+')
            ++first;
        int written = 0;
        std::from_chars(first, text + length, written);
        exponent += written;
    }
    while (count > 0 && digits[count - 1] == '0') {
        --count;
        ++exponent;
    }
    memcpy(reduced.text + n, digits, count);
    n += count;
    reduced.text[n++] = 'e';
    std::to_chars_result end = std::to_chars(reduced.text + n, reduced.text + sizeof reduced.text - 1, exponent);
    *end.ptr = '\0';
    return reduced;
}

// In scientific notation: the plain form is the shortest in characters,
// and for 2^54 + 8 that is all 17 digits of the integer, where one digit
// fewer (18014398509481990) reads back as well.
inline DigitsAndExponent ToCharsDigits(double value)
{
    char text[64];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return Reduce(text, (size_t)(result.ptr - text));
}

inline bool SameDigitsAsToChars(double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    size_t length = FormatShortest(text, value);
    DigitsAndExponent expected = ToCharsDigits(value);
    DigitsAndExponent got = Reduce(text, length);
    if (strcmp(got.text, expected.text) == 0)
        return true;
    ADD_FAILURE() << "got " << text << ", to_chars " << expected.text;
    return false;
}

#endif
