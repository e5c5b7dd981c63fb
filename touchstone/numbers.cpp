// The Touchstone reader's numbers: the one place that decides what a
// number is. Every number is correctly rounded, with no locale, through
// fast_float's public from_chars, except on a 32-bit x86 build (below).
#include <stdint.h>

#if defined(__wasm__)
// On the page, fast_float's 10 KB table of powers of five is not shipped,
// since every download of the page would carry it: it is worked out the
// first time a number is read (touchstone/five_powers.cpp, whose test
// holds it to fast_float's own table word for word). fast_float reads the
// table through powers_template<>, declared here for that one type before
// fast_float's code that reads it, with the same members and the table as
// zeroed memory, for which a WebAssembly module takes no room. This is the
// only file of the page's that includes fast_float.
#include <fast_float/float_common.h>
#include <fast_float/fast_table.h>

#include "touchstone/five_powers.h"

namespace fast_float {
template <>
struct powers_template<void> {
    constexpr static int smallest_power_of_five = binary_format<double>::smallest_power_of_ten();
    constexpr static int largest_power_of_five = binary_format<double>::largest_power_of_ten();
    constexpr static int number_of_entries = 2 * (largest_power_of_five - smallest_power_of_five + 1);
    static uint64_t power_of_five_128[number_of_entries];
};
uint64_t powers_template<void>::power_of_five_128[powers_template<void>::number_of_entries];
static_assert(powers::smallest_power_of_five == touchstone::FIRST_FIVE_POWER &&
                  powers::number_of_entries == touchstone::FIVE_POWER_WORDS,
              "fast_float's powers of five are not those touchstone/five_powers.cpp works out");
}  // namespace fast_float
#endif

#include <fast_float/fast_float.h>

#include "touchstone/stages.h"

namespace touchstone {

namespace {

const double LARGEST_COUNT = 1e9;

#if defined(__i386__)
// The one step of the reader's own. from_chars's fast path (Clinger's:
// digits of at most 53 bits times or over an exact power of ten) converts
// its 64-bit digits to a double with a plain cast, and a 32-bit x86
// compiler does that on the x87 unit (fildq), whose rounding follows its
// own control word; the build refuses any x87 arithmetic in the program
// (tests/check_no_x87.cmake fails on a from_chars call here). The cast is
// inside from_chars, so calling it at all puts the x87 code in the
// program, whichever numbers reach it. Here alone, then, the number is
// read with the steps from_chars takes, fast_float's own, but the digits
// made a double in two exact 32-bit halves (SSE2 converts a 32-bit
// integer exactly). Those steps are fast_float's internals: when they
// change, this function follows its from_chars again. Every other build
// calls from_chars; the reader's tests hold each build to Python's
// correctly rounded float() and the builds to each other, byte for byte.
typedef fast_float::binary_format<double> Format;
const int64_t EXACT_POWER_OF_TEN_LIMIT = 22;
const uint64_t EXACT_DIGITS_LIMIT = (uint64_t)1 << 53;

double DigitsToDouble(uint64_t digits)
{
    return ExactDouble((int64_t)digits);
}

// As from_chars: where the number that begins at first ends, or NULL when
// none does; the program never leaves the round-to-nearest mode that the
// fast path needs.
const char *ConvertDecimal(const char *first, const char *last, double *value)
{
    if (first == last)
        return NULL;
    fast_float::parsed_number_string number = fast_float::parse_number_string(first, last, fast_float::parse_options());
    if (!number.valid) {
        fast_float::from_chars_result word = fast_float::detail::parse_infnan(first, last, *value);
        return word.ec == std::errc() ? word.ptr : NULL;
    }
    if (!number.too_many_digits && number.exponent >= -EXACT_POWER_OF_TEN_LIMIT &&
        number.exponent <= EXACT_POWER_OF_TEN_LIMIT && number.mantissa <= EXACT_DIGITS_LIMIT) {
        *value = DigitsToDouble(number.mantissa);
        if (number.exponent < 0)
            *value = *value / Format::exact_power_of_ten(-number.exponent);
        else
            *value = *value * Format::exact_power_of_ten(number.exponent);
        if (number.negative)
            *value = -*value;
        return number.lastmatch;
    }
    fast_float::adjusted_mantissa rounded = fast_float::compute_float<Format>(number.exponent, number.mantissa);
    if (number.too_many_digits && rounded.power2 >= 0 &&
        rounded != fast_float::compute_float<Format>(number.exponent, number.mantissa + 1))
        rounded = fast_float::compute_error<Format>(number.exponent, number.mantissa);
    if (rounded.power2 < 0)
        rounded = fast_float::digit_comp<double>(number, rounded);
    fast_float::to_float(number.negative, rounded, *value);
    return number.lastmatch;
}
#else
#if defined(__wasm__)
bool five_powers_ready = false;

void NeedFivePowers()
{
    if (!five_powers_ready)
        ComputeFivePowers(fast_float::powers::power_of_five_128);
    five_powers_ready = true;
}
#else
void NeedFivePowers() {}
#endif

// Where the number that begins at first ends, or NULL when none does. A
// value beyond the largest double is infinite, one below the smallest is
// zero, whether or not this version of fast_float also says it is out of
// range.
const char *ConvertDecimal(const char *first, const char *last, double *value)
{
    NeedFivePowers();
    fast_float::from_chars_result read = fast_float::from_chars(first, last, *value);
    return read.ec == std::errc::invalid_argument ? NULL : read.ptr;
}
#endif

// Some writers put a plus before positive values; from_chars, as C++'s,
// takes none.
const char *SkipPlus(const char *first, const char *last)
{
    return first + 1 < last && *first == '+' && (first[1] == '.' || IsDigit(first[1])) ? first + 1 : first;
}

// NaN and infinity are words; an infinite value from digits is one too
// large for a double.
bool IsWord(const char *first)
{
    if (*first == '-')
        ++first;
    return !IsDigit(*first) && *first != '.';
}

}  // namespace

// The whole token must be one decimal number. A value too small for a
// double is zero, as a VNA's noise floor would be. The words NaN and
// infinity are recognised only to be named in the refusal.
NumberVerdict ReadNumber(Token token, double *value)
{
    const char *last = token.text + token.length;
    const char *first = SkipPlus(token.text, last);
    if (ConvertDecimal(first, last, value) != last)
        return NUMBER_NOT_A_NUMBER;
    if (IsFinite(*value))
        return NUMBER_READ;
    return IsWord(first) ? NUMBER_NOT_FINITE : NUMBER_TOO_LARGE;
}

// Each number read where its token begins, in the one pass that also
// finds the token's end.
const char *ReadPlainNumbers(const char *at, const char *end, double *values, int capacity, int *count)
{
    for (;;) {
        while (at < end && IsBlank(*at))
            ++at;
        if (at == end || *at == '\n')
            return at;
        double value;
        const char *read = ConvertDecimal(SkipPlus(at, end), end, &value);
        if (read == NULL || (read < end && !IsBlank(*read) && *read != '\n') || !IsFinite(value))
            return at;
        if (*count < capacity)
            values[*count] = value;
        ++*count;
        at = read;
    }
}

// Only a token that is not a plain finite number is read again, whole, to
// say what it is.
bool ReadLineNumbers(Cursor cursor, double *values, int capacity, int *count, Token *refused, NumberVerdict *verdict)
{
    *count = 0;  // a line's length bounds it
    for (;;) {
        cursor.at = ReadPlainNumbers(cursor.at, cursor.end, values, capacity, count);
        if (cursor.at == cursor.end)
            return true;
        NextToken(&cursor, refused);
        double value;
        *verdict = ReadNumber(*refused, &value);
        if (*verdict != NUMBER_READ)
            return false;
        if (*count < capacity)
            values[*count] = value;
        ++*count;
    }
}

bool ReadCount(Token token, long *count)
{
    double value;
    if (ReadNumber(token, &value) != NUMBER_READ || value < 0 || value > LARGEST_COUNT ||
        value != (double)(long)value)
        return false;
    *count = (long)value;
    return true;
}

bool RefuseNumber(TouchstoneReader *reader, NumberVerdict verdict, Token token)
{
    Refusal refusal = verdict == NUMBER_NOT_FINITE  ? REFUSE_NOT_FINITE
                      : verdict == NUMBER_TOO_LARGE ? REFUSE_NUMBER_TOO_LARGE
                                                    : REFUSE_NOT_A_NUMBER;
    return RefuseToken(reader, refusal, token);
}

}  // namespace touchstone
