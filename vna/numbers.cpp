// The numbers the devices send, read exactly and alike on every target:
// integers by integer arithmetic, decimals by one IEEE division of two
// exact doubles, singles by the conversion to double, which is exact.
#include "vna/protocol.h"

#include "num/ieee.h"

#include <string.h>

namespace {

// Below 2^53 a whole number is a double exactly.
const uint64_t EXACT_DIGITS_LIMIT = (uint64_t)1 << 53;
// The powers of ten a double holds exactly.
const int EXACT_POWER_LIMIT = 22;
const double EXACT_POWERS[EXACT_POWER_LIMIT + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};
// An exponent beyond this is refused before it could overflow an int.
const int LONGEST_EXPONENT = 4;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits at text[*at] appended to *digits; returns how many there
// were, and sets *inexact when they made a number a double cannot hold.
size_t ReadDigits(const char *text, size_t length, size_t *at, uint64_t *digits, bool *inexact)
{
    size_t start = *at;
    for (; *at < length && IsDigit(text[*at]); ++*at) {
        uint64_t next = *digits * 10 + (uint64_t)(text[*at] - '0');
        if (next >= EXACT_DIGITS_LIMIT)
            *inexact = true;
        else
            *digits = next;
    }
    return *at - start;
}

}  // namespace

bool ReadWholeNumber(const char *text, size_t length, uint64_t limit, uint64_t *value)
{
    if (length == 0)
        return false;
    uint64_t result = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!IsDigit(text[i]))
            return false;
        uint64_t digit = (uint64_t)(text[i] - '0');
        if (result > (limit - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

bool ReadDecimal(const char *text, size_t length, double *value)
{
    size_t at = 0;
    bool negative = false;
    if (at < length && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    uint64_t digits = 0;
    bool inexact = false;
    size_t whole = ReadDigits(text, length, &at, &digits, &inexact);
    size_t fraction = 0;
    if (at < length && (text[at] == '.' || text[at] == ',')) {
        ++at;
        fraction = ReadDigits(text, length, &at, &digits, &inexact);
    }
    if (whole + fraction == 0 || inexact)
        return false;
    int exponent = -(int)fraction;
    if (at < length && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool exponent_negative = false;
        if (at < length && (text[at] == '-' || text[at] == '+'))
            exponent_negative = text[at++] == '-';
        uint64_t magnitude;
        size_t start = at;
        while (at < length && IsDigit(text[at]))
            ++at;
        if (at - start > (size_t)LONGEST_EXPONENT || !ReadWholeNumber(text + start, at - start, 9999, &magnitude))
            return false;
        exponent += exponent_negative ? -(int)magnitude : (int)magnitude;
    }
    if (at != length)
        return false;
    double result = ExactDouble((int64_t)digits);
    if (digits != 0) {
        if (exponent < -EXACT_POWER_LIMIT || exponent > EXACT_POWER_LIMIT)
            return false;
        result = exponent < 0 ? result / EXACT_POWERS[-exponent] : result * EXACT_POWERS[exponent];
    }
    *value = negative ? -result : result;
    return true;
}

uint16_t ReadLittle16(const uint8_t *bytes)
{
    return (uint16_t)(bytes[0] | bytes[1] << 8);
}

uint32_t ReadLittle32(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

void WriteLittle(uint8_t *bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = (uint8_t)(value >> (8 * i));
}

double ReadSingle(const uint8_t *bytes)
{
    uint32_t bits = ReadLittle32(bytes);
    float single;
    memcpy(&single, &bits, sizeof single);
    return (double)single;
}

double ReadInteger32(const uint8_t *bytes)
{
    return (double)(int32_t)ReadLittle32(bytes);
}
