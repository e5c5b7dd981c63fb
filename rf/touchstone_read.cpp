// The Touchstone reader: one pass over lines with a small state (before the
// option line, network data, noise data). A line is read where the piece
// holds it whole, and gathered in the line buffer only when a piece ends
// inside it. Every refusal is decided in one of a few functions named for
// what they read, and carries the line it applies to.
#include "rf/touchstone_read.h"

#include <fast_float/fast_float.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "num/elementary.h"
#include "num/shortest.h"

namespace {

const double HZ_PER_HZ = 1;
const double HZ_PER_KHZ = 1e3;
const double HZ_PER_MHZ = 1e6;
const double HZ_PER_GHZ = 1e9;
// What a file leaves out of its option line, or a file without one.
const double DEFAULT_UNIT_HZ = HZ_PER_GHZ;
const TouchstoneFormat DEFAULT_FORMAT = TOUCHSTONE_MA;
const double DEFAULT_REFERENCE_OHMS = 50;

const int ONE_PORT_VALUES = 3;
const int TWO_PORT_VALUES = 9;
// A two-port stored as one triangle of its symmetric matrix (2.0 only).
const int TRIANGLE_VALUES = 7;
// A noise record: frequency, minimum noise figure, the source reflection
// for it (magnitude, angle) and the normalised noise resistance.
const int NOISE_VALUES = 5;
const int LARGEST_PORT_COUNT = 2;

// A refused token is quoted up to this many characters.
const size_t QUOTED_TOKEN_LIMIT = 40;
const size_t FIRST_LINE_CAPACITY = 256;
const size_t FIRST_POINT_CAPACITY = 64;
const double DB_PER_DECADE_OF_MAGNITUDE = 20;

const unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
const unsigned char DELETE_BYTE = 0x7F;

// ---- Reasons, written into the error's fixed buffer ----

struct ReasonText {
    char *text;
    size_t length;
};

void Append(ReasonText *reason, const char *text, size_t length)
{
    size_t room = TOUCHSTONE_REASON_CAPACITY - 1 - reason->length;
    if (length > room)
        length = room;
    memcpy(reason->text + reason->length, text, length);
    reason->length += length;
    reason->text[reason->length] = '\0';
}

void Append(ReasonText *reason, const char *text) { Append(reason, text, strlen(text)); }

bool IsUtf8Continuation(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

// A long token is cut at a character's start, so a UTF-8 text stays whole.
void AppendQuoted(ReasonText *reason, const char *token, size_t length)
{
    Append(reason, "\"");
    if (length > QUOTED_TOKEN_LIMIT) {
        size_t cut = QUOTED_TOKEN_LIMIT;
        while (cut > 0 && IsUtf8Continuation(token[cut]))
            --cut;
        Append(reason, token, cut);
        Append(reason, "...");
    } else {
        Append(reason, token, length);
    }
    Append(reason, "\"");
}

void AppendCount(ReasonText *reason, unsigned long count)
{
    char digits[24];
    size_t start = sizeof digits;
    do {
        digits[--start] = (char)('0' + count % 10);
        count /= 10;
    } while (count != 0);
    Append(reason, digits + start, sizeof digits - start);
}

void AppendNumber(ReasonText *reason, double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    size_t length = FormatShortest(text, value);
    Append(reason, text, length);
}

// Marks the file refused at a line and returns the reason to write.
ReasonText Refuse(TouchstoneReader *reader, long line)
{
    reader->scan.section = TOUCHSTONE_REFUSED;
    reader->error.line = line < 1 ? 1 : line;
    reader->error.reason[0] = '\0';
    ReasonText reason = {reader->error.reason, 0};
    return reason;
}

bool RefuseWith(TouchstoneReader *reader, long line, const char *text)
{
    ReasonText reason = Refuse(reader, line);
    Append(&reason, text);
    return false;
}

// ---- Tokens ----

struct Token {
    const char *text;
    size_t length;
};

struct Cursor {
    const char *at;
    const char *end;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool NextToken(Cursor *cursor, Token *token)
{
    while (cursor->at < cursor->end && IsBlank(*cursor->at))
        ++cursor->at;
    if (cursor->at == cursor->end)
        return false;
    token->text = cursor->at;
    while (cursor->at < cursor->end && !IsBlank(*cursor->at))
        ++cursor->at;
    token->length = (size_t)(cursor->at - token->text);
    return true;
}

char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Whether the token is the word, in any case.
bool Is(Token token, const char *word)
{
    size_t length = strlen(word);
    if (token.length != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (LowerCase(token.text[i]) != LowerCase(word[i]))
            return false;
    return true;
}

bool EndsWith(Token token, const char *ending)
{
    size_t length = strlen(ending);
    if (token.length < length)
        return false;
    Token tail = {token.text + token.length - length, length};
    return Is(tail, ending);
}

// ---- Numbers: the one place that decides what a number is ----

enum NumberVerdict {
    NUMBER_READ,
    NUMBER_NOT_A_NUMBER,
    NUMBER_NOT_FINITE,  // NaN or infinity, as a word
    NUMBER_TOO_LARGE,   // digits beyond the largest double
};

// The largest power of ten, and the largest digits, that make a double
// exactly: then one division or product, correctly rounded, is the whole
// conversion (Clinger's fast path).
const int64_t EXACT_POWER_OF_TEN_LIMIT = 22;
const uint64_t EXACT_DIGITS_LIMIT = (uint64_t)1 << 53;
const int LOW_DIGIT_BITS = 26;
// Up to this many significant digits the decimal is exact in 64 bits.
const size_t EXACT_DIGIT_COUNT = 19;
// fast_float stops growing a written exponent here, far beyond any double.
const int64_t EXPONENT_SATURATION = 0x10000000;
const int DIGITS_PER_WORD = 8;
const uint32_t TEN_TO_THE_WORD = 100000000;

typedef fast_float::binary_format<double> Format;

// Digits of at most 53 bits as a double, in two exact 32-bit conversions:
// a 32-bit build converts a 64-bit integer on the x87 unit.
double ExactDouble(uint64_t digits)
{
    int32_t high = (int32_t)(digits >> LOW_DIGIT_BITS);
    int32_t low = (int32_t)(digits & (((uint64_t)1 << LOW_DIGIT_BITS) - 1));
    return (double)high * (double)((uint64_t)1 << LOW_DIGIT_BITS) + (double)low;
}

// mantissa 10^exponent, correctly rounded, from at most 19 digits: Clinger's
// fast path, or else Eisel and Lemire's. False when their product cannot
// decide the rounding and the digits themselves must be compared, and for
// a value beyond the largest double; true means finite.
bool RoundDigits(bool negative, uint64_t mantissa, int64_t exponent, double *value)
{
    if (exponent >= -EXACT_POWER_OF_TEN_LIMIT && exponent <= EXACT_POWER_OF_TEN_LIMIT &&
        mantissa <= EXACT_DIGITS_LIMIT) {
        *value = ExactDouble(mantissa);
        if (exponent < 0)
            *value = *value / Format::exact_power_of_ten(-exponent);
        else
            *value = *value * Format::exact_power_of_ten(exponent);
        if (negative)
            *value = -*value;
        return true;
    }
    fast_float::adjusted_mantissa rounded = fast_float::compute_float<Format>(exponent, mantissa);
    if (rounded.power2 < 0 || rounded.power2 == Format::infinite_power())
        return false;
    fast_float::to_float(negative, rounded, *value);
    return true;
}

// fast_float's from_chars for a double, step for step, but for the fast
// path's conversion of the digits (ExactDouble); the program never leaves
// the round-to-nearest mode that the fast path needs. The words NaN and
// infinity are recognised only to be named in the refusal.
NumberVerdict ReadDecimal(const char *first, const char *last, double *value)
{
    fast_float::parsed_number_string number = fast_float::parse_number_string(first, last, fast_float::parse_options());
    if (!number.valid) {
        fast_float::from_chars_result word = fast_float::detail::parse_infnan(first, last, *value);
        return word.ec == std::errc() && word.ptr == last ? NUMBER_NOT_FINITE : NUMBER_NOT_A_NUMBER;
    }
    if (number.lastmatch != last)
        return NUMBER_NOT_A_NUMBER;
    if (number.too_many_digits || !RoundDigits(number.negative, number.mantissa, number.exponent, value)) {
        fast_float::adjusted_mantissa rounded = fast_float::compute_float<Format>(number.exponent, number.mantissa);
        if (number.too_many_digits && rounded.power2 >= 0 &&
            rounded != fast_float::compute_float<Format>(number.exponent, number.mantissa + 1))
            rounded = fast_float::compute_error<Format>(number.exponent, number.mantissa);
        if (rounded.power2 < 0)
            rounded = fast_float::digit_comp<double>(number, rounded);
        fast_float::to_float(number.negative, rounded, *value);
    }
    return *value - *value == 0 ? NUMBER_READ : NUMBER_TOO_LARGE;
}

// The whole token must be one decimal number, correctly rounded, with no
// locale, and an optional leading plus that some writers put before
// positive values. A value too small for a double is zero, as a VNA's
// noise floor would be.
NumberVerdict ReadNumber(Token token, double *value)
{
    const char *first = token.text;
    const char *last = token.text + token.length;
    if (first + 1 < last && *first == '+' && (first[1] == '.' || (first[1] >= '0' && first[1] <= '9')))
        ++first;
    return ReadDecimal(first, last, value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from at on, into the mantissa (modulo 2^64, as fast_float's);
// where they stop.
const char *ReadDigits(const char *at, const char *end, uint64_t *mantissa)
{
    while (end - at >= DIGITS_PER_WORD && fast_float::is_made_of_eight_digits_fast(at)) {
        *mantissa = *mantissa * TEN_TO_THE_WORD + fast_float::parse_eight_digits_unrolled(at);
        at += DIGITS_PER_WORD;
    }
    while (at < end && IsDigit(*at)) {
        *mantissa = *mantissa * 10 + (uint64_t)(*at - '0');
        ++at;
    }
    return at;
}

// The number a data line most often holds, read where its token begins,
// in the one pass that also finds the token's end (*stop): a sign, at most
// 19 significant digits with or without a point, and an exponent. It
// gives what ReadNumber gives, the same bits; false for any other token,
// and for a value the digits alone cannot round or that is not finite,
// which ReadNumber then reads or refuses.
bool ReadPlainNumber(const char *at, const char *end, double *value, const char **stop)
{
    const char *p = at;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char *digits = p;
    uint64_t mantissa = 0;
    p = ReadDigits(p, end, &mantissa);
    size_t digit_count = (size_t)(p - digits);
    int64_t exponent = 0;
    if (p < end && *p == '.') {
        const char *fraction = ++p;
        p = ReadDigits(p, end, &mantissa);
        exponent = fraction - p;
        digit_count += (size_t)(p - fraction);
    }
    if (digit_count == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative_exponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end || !IsDigit(*p))
            return false;
        int64_t written = 0;
        for (; p < end && IsDigit(*p); ++p)
            if (written < EXPONENT_SATURATION)
                written = 10 * written + (*p - '0');
        exponent += negative_exponent ? -written : written;
    }
    if (p < end && !IsBlank(*p))
        return false;
    if (digit_count > EXACT_DIGIT_COUNT) {
        // Zeros before the first significant digit, on either side of the
        // point, add nothing to the mantissa.
        for (const char *q = digits; q < p && (*q == '0' || *q == '.'); ++q)
            digit_count -= *q == '0';
        if (digit_count > EXACT_DIGIT_COUNT)
            return false;
    }
    if (!RoundDigits(negative, mantissa, exponent, value))
        return false;
    *stop = p;
    return true;
}

bool RefuseNumber(TouchstoneReader *reader, NumberVerdict verdict, Token token)
{
    ReasonText reason = Refuse(reader, reader->scan.line_number);
    if (verdict == NUMBER_NOT_FINITE)
        Append(&reason, "not a finite number: ");
    else if (verdict == NUMBER_TOO_LARGE)
        Append(&reason, "a number too large for any measurement: ");
    else
        Append(&reason, "not a number: ");
    AppendQuoted(&reason, token.text, token.length);
    return false;
}

// A count written as a whole number ("[Number of Ports] 2").
bool ReadCount(Token token, long *count)
{
    double value;
    if (ReadNumber(token, &value) != NUMBER_READ || value < 0 || value > 1e9 || value != (double)(long)value)
        return false;
    *count = (long)value;
    return true;
}

// ---- The option line ----

struct Options {
    bool unit_seen;
    bool parameter_seen;
    bool format_seen;
    bool reference_seen;
};

bool RefuseSecond(TouchstoneReader *reader, const char *what, Token token)
{
    ReasonText reason = Refuse(reader, reader->scan.line_number);
    Append(&reason, "a second ");
    Append(&reason, what);
    Append(&reason, " on the option line: ");
    AppendQuoted(&reason, token.text, token.length);
    return false;
}

// A token the option line does not know, refused by what it looks like.
bool RefuseOption(TouchstoneReader *reader, Token token)
{
    ReasonText reason = Refuse(reader, reader->scan.line_number);
    if (EndsWith(token, "hz")) {
        Append(&reason, "unknown unit ");
        AppendQuoted(&reason, token.text, token.length);
        Append(&reason, "; the units are Hz, kHz, MHz and GHz");
    } else if (token.length == 1) {
        Append(&reason, "unknown parameter ");
        AppendQuoted(&reason, token.text, token.length);
        Append(&reason, "; only S-parameter files can be read");
    } else if (token.length == 2) {
        Append(&reason, "unknown format ");
        AppendQuoted(&reason, token.text, token.length);
        Append(&reason, "; the formats are RI, MA and DB");
    } else {
        Append(&reason, "unknown option ");
        AppendQuoted(&reason, token.text, token.length);
        Append(&reason, "; the option line holds a unit, S, a format and R with its number");
    }
    return false;
}

bool ReadUnit(TouchstoneReader *reader, Options *options, Token token, bool *known)
{
    static const char *const NAMES[] = {"hz", "khz", "mhz", "ghz"};
    static const double SCALES[] = {HZ_PER_HZ, HZ_PER_KHZ, HZ_PER_MHZ, HZ_PER_GHZ};
    for (size_t i = 0; i < sizeof NAMES / sizeof NAMES[0]; ++i) {
        if (Is(token, NAMES[i])) {
            *known = true;
            if (options->unit_seen)
                return RefuseSecond(reader, "unit", token);
            options->unit_seen = true;
            reader->scan.unit_hz = SCALES[i];
            return true;
        }
    }
    return true;
}

bool ReadFormat(TouchstoneReader *reader, Options *options, Token token, bool *known)
{
    static const char *const NAMES[] = {"ri", "ma", "db"};
    static const TouchstoneFormat FORMATS[] = {TOUCHSTONE_RI, TOUCHSTONE_MA, TOUCHSTONE_DB};
    for (size_t i = 0; i < sizeof NAMES / sizeof NAMES[0]; ++i) {
        if (Is(token, NAMES[i])) {
            *known = true;
            if (options->format_seen)
                return RefuseSecond(reader, "format", token);
            options->format_seen = true;
            reader->scan.format = FORMATS[i];
            return true;
        }
    }
    return true;
}

bool ReadParameter(TouchstoneReader *reader, Options *options, Token token, bool *known)
{
    if (Is(token, "s")) {
        *known = true;
        if (options->parameter_seen)
            return RefuseSecond(reader, "parameter", token);
        options->parameter_seen = true;
        return true;
    }
    static const char *const REFUSED[] = {"y", "z", "h", "g"};
    for (size_t i = 0; i < sizeof REFUSED / sizeof REFUSED[0]; ++i) {
        if (Is(token, REFUSED[i])) {
            ReasonText reason = Refuse(reader, reader->scan.line_number);
            char letter = (char)(REFUSED[i][0] - 'a' + 'A');
            Append(&reason, &letter, 1);
            Append(&reason, "-parameters: only S-parameter files can be read");
            return false;
        }
    }
    return true;
}

// A reference resistance, from R's number or 2.0's [Reference].
bool ReadReference(TouchstoneReader *reader, Token token, double *ohms)
{
    NumberVerdict verdict = ReadNumber(token, ohms);
    if (verdict != NUMBER_READ && verdict != NUMBER_NOT_A_NUMBER)
        return RefuseNumber(reader, verdict, token);
    if (verdict == NUMBER_NOT_A_NUMBER) {
        ReasonText reason = Refuse(reader, reader->scan.line_number);
        Append(&reason, "the reference resistance must be a number, not ");
        AppendQuoted(&reason, token.text, token.length);
        return false;
    }
    if (*ohms <= 0) {
        ReasonText reason = Refuse(reader, reader->scan.line_number);
        Append(&reason, "a reference resistance of ");
        AppendQuoted(&reason, token.text, token.length);
        Append(&reason, " ohms; it must be above 0");
        return false;
    }
    return true;
}

// "# <unit> <parameter> <format> R <n>", in any order and case; what it
// leaves out keeps its default.
bool ReadOptionLine(TouchstoneReader *reader, Cursor cursor)
{
    Options options = {};
    Token token;
    while (NextToken(&cursor, &token)) {
        if (Is(token, "r")) {
            if (options.reference_seen)
                return RefuseSecond(reader, "R", token);
            options.reference_seen = true;
            Token number;
            if (!NextToken(&cursor, &number))
                return RefuseWith(reader, reader->scan.line_number, "R without its number on the option line");
            if (!ReadReference(reader, number, &reader->file_reference_ohms))
                return false;
            continue;
        }
        bool known = false;
        if (!ReadUnit(reader, &options, token, &known) || !ReadFormat(reader, &options, token, &known) ||
            !ReadParameter(reader, &options, token, &known))
            return false;
        if (!known)
            return RefuseOption(reader, token);
    }
    reader->scan.option_line_seen = true;
    return true;
}

// ---- Points ----

Complex PairToComplex(TouchstoneFormat format, double first, double second)
{
    if (format == TOUCHSTONE_RI)
        return MakeComplex(first, second);
    double magnitude = format == TOUCHSTONE_DB ? Exp10(first / DB_PER_DECADE_OF_MAGNITUDE) : first;
    return MakeComplex(magnitude * CosDegrees(second), magnitude * SinDegrees(second));
}

bool IsZero(Complex value) { return value.re == 0 && value.im == 0; }
bool IsFinite(Complex value) { return value.re - value.re == 0 && value.im - value.im == 0; }

bool GrowPoints(TouchstoneReader *reader)
{
    size_t capacity = reader->scan.point_capacity == 0 ? FIRST_POINT_CAPACITY : 2 * reader->scan.point_capacity;
    if (capacity > SIZE_MAX / sizeof(TouchstonePoint))
        return RefuseWith(reader, reader->scan.record_line, "too many points to hold in memory");
    void *grown = realloc(reader->points, capacity * sizeof(TouchstonePoint));
    if (grown == NULL)
        return RefuseWith(reader, reader->scan.record_line, "too many points to hold in memory");
    reader->points = (TouchstonePoint *)grown;
    reader->scan.point_capacity = capacity;
    return true;
}

// The record's values as S at the file's reference: the pairs in the
// file's order (1.x: S11 S21 S12 S22; 2.0 says which), a triangle mirrored.
Matrix2 RecordToS(const TouchstoneScan *scan)
{
    const double *v = scan->record;
    Matrix2 s = {};
    s.m[0][0] = PairToComplex(scan->format, v[1], v[2]);
    if (scan->values_per_record == ONE_PORT_VALUES)
        return s;
    Complex second = PairToComplex(scan->format, v[3], v[4]);
    Complex third = PairToComplex(scan->format, v[5], v[6]);
    if (scan->values_per_record == TRIANGLE_VALUES) {
        s.m[1][0] = second;
        s.m[0][1] = second;
        s.m[1][1] = third;
        return s;
    }
    s.m[1][0] = scan->order_21_12 ? second : third;
    s.m[0][1] = scan->order_21_12 ? third : second;
    s.m[1][1] = PairToComplex(scan->format, v[7], v[8]);
    return s;
}

bool StorePoint(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    Matrix2 s = RecordToS(scan);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            if (!IsFinite(s.m[row][column]))
                return RefuseWith(reader, scan->record_line, "a magnitude too large for any measurement");
    if (reader->point_count == scan->point_capacity && !GrowPoints(reader))
        return false;
    if (!IsZero(s.m[0][1]) || !IsZero(s.m[1][1]))
        reader->forward_only = false;
    TouchstonePoint *point = &reader->points[reader->point_count++];
    point->frequency_hz = scan->record[0] * scan->unit_hz;
    point->s = s;
    if (reader->point_count == 1)
        reader->first_point_line = scan->record_line;
    reader->last_point_line = scan->record_line;
    scan->record_count = 0;
    return true;
}

// ---- Network and noise data ----

const char *RecordName(const TouchstoneScan *scan)
{
    return scan->values_per_record == ONE_PORT_VALUES ? "; a one-port record has " : "; a two-port record has ";
}

bool RefuseCount(TouchstoneReader *reader, long line, unsigned long count, const char *what)
{
    ReasonText reason = Refuse(reader, line);
    AppendCount(&reason, count);
    Append(&reason, what);
    Append(&reason, RecordName(&reader->scan));
    AppendCount(&reason, (unsigned long)reader->scan.values_per_record);
    return false;
}

// Without a name that says, the first record decides: three values are a
// one-port's, anything else is taken for a two-port's.
void DecidePorts(TouchstoneReader *reader, int count)
{
    if (reader->ports != 0)
        return;
    reader->ports = count == ONE_PORT_VALUES ? 1 : 2;
    reader->scan.values_per_record = reader->ports == 1 ? ONE_PORT_VALUES : TWO_PORT_VALUES;
}

// A frequency at the start of a line begins a record, unless in a 1.x
// two-port file it is not above the last one and the line has a noise
// record's five values: then the noise block begins.
bool StartRecord(TouchstoneReader *reader, const double *values, int count)
{
    TouchstoneScan *scan = &reader->scan;
    DecidePorts(reader, count);
    double frequency_hz = values[0] * scan->unit_hz;
    if (frequency_hz - frequency_hz != 0)
        return RefuseWith(reader, scan->line_number, "a frequency too large for any measurement");
    if (frequency_hz < 0)
        return RefuseWith(reader, scan->line_number, "a negative frequency");
    if (reader->point_count != 0 && frequency_hz <= reader->points[reader->point_count - 1].frequency_hz) {
        if (reader->ports == 2 && !scan->version2 && count == NOISE_VALUES) {
            scan->section = TOUCHSTONE_NOISE_DATA;
            return true;
        }
        ReasonText reason = Refuse(reader, scan->line_number);
        Append(&reason, "frequency ");
        AppendNumber(&reason, values[0]);
        Append(&reason, " is not above the one before it, ");
        AppendNumber(&reason, scan->previous_frequency);
        return false;
    }
    if (count > scan->values_per_record)
        return RefuseCount(reader, scan->line_number, (unsigned long)count, " values for a frequency");
    memcpy(scan->record, values, (size_t)count * sizeof values[0]);
    scan->previous_frequency = values[0];
    scan->record_count = count;
    scan->record_line = scan->line_number;
    return true;
}

// Reads a line of numbers; a record may wrap over lines, but each begins
// at the start of one.
bool ReadDataLine(TouchstoneReader *reader, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    double values[TOUCHSTONE_RECORD_CAPACITY];
    int count = 0;  // a line's length bounds it
    for (;;) {
        while (cursor.at < cursor.end && IsBlank(*cursor.at))
            ++cursor.at;
        if (cursor.at == cursor.end)
            break;
        double value;
        if (!ReadPlainNumber(cursor.at, cursor.end, &value, &cursor.at)) {
            Token token;
            NextToken(&cursor, &token);
            NumberVerdict verdict = ReadNumber(token, &value);
            if (verdict != NUMBER_READ)
                return RefuseNumber(reader, verdict, token);
        }
        if (count < TOUCHSTONE_RECORD_CAPACITY)
            values[count] = value;
        ++count;
    }
    if (scan->section == TOUCHSTONE_NOISE_DATA) {
        if (count == NOISE_VALUES)
            return true;
        ReasonText reason = Refuse(reader, scan->line_number);
        AppendCount(&reason, (unsigned long)count);
        Append(&reason, " values for a noise frequency; a noise record has ");
        AppendCount(&reason, (unsigned long)NOISE_VALUES);
        return false;
    }
    if (scan->record_count == 0) {
        if (count > TOUCHSTONE_RECORD_CAPACITY) {
            DecidePorts(reader, count);
            return RefuseCount(reader, scan->line_number, (unsigned long)count, " values for a frequency");
        }
        if (!StartRecord(reader, values, count))
            return false;
        if (scan->section == TOUCHSTONE_NOISE_DATA)
            return true;  // the noise block's first line
    } else {
        if (scan->record_count + count > scan->values_per_record)
            return RefuseCount(reader, scan->record_line, (unsigned long)scan->record_count, " values for a frequency");
        memcpy(scan->record + scan->record_count, values, (size_t)count * sizeof values[0]);
        scan->record_count += count;
    }
    return scan->record_count == scan->values_per_record ? StorePoint(reader) : true;
}

// ---- Touchstone 2.0's keywords ----

bool RefuseKeyword(TouchstoneReader *reader, Token keyword, const char *why)
{
    ReasonText reason = Refuse(reader, reader->scan.line_number);
    Append(&reason, "[");
    Append(&reason, keyword.text, keyword.length);
    Append(&reason, "]");
    Append(&reason, why);
    return false;
}

bool ReadVersion(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    Token version;
    if (!NextToken(&cursor, &version))
        return RefuseKeyword(reader, keyword, " without its number");
    if (!Is(version, "2.0")) {
        ReasonText reason = Refuse(reader, scan->line_number);
        Append(&reason, "Touchstone version ");
        AppendQuoted(&reason, version.text, version.length);
        Append(&reason, "; versions 1.0, 1.1 and 2.0 can be read");
        return false;
    }
    if (scan->version2 || scan->option_line_seen || scan->section != TOUCHSTONE_BEFORE_OPTIONS)
        return RefuseKeyword(reader, keyword, " must be the first line that is not a comment");
    scan->version2 = true;
    // 2.0 says how many ports; the file's name does not.
    reader->ports = 0;
    return true;
}

bool ReadPortCount(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    Token token;
    long ports;
    if (!NextToken(&cursor, &token) || !ReadCount(token, &ports) || ports < 1)
        return RefuseKeyword(reader, keyword, " needs a whole number of ports");
    if (ports > LARGEST_PORT_COUNT) {
        ReasonText reason = Refuse(reader, reader->scan.line_number);
        Append(&reason, "a ");
        AppendCount(&reason, (unsigned long)ports);
        Append(&reason, "-port file: only one- and two-port files can be read");
        return false;
    }
    reader->ports = (int)ports;
    reader->scan.values_per_record = ports == 1 ? ONE_PORT_VALUES : TWO_PORT_VALUES;
    return true;
}

bool ReadDataOrder(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    Token token;
    bool found = NextToken(&cursor, &token);
    if (found && Is(token, "12_21")) {
        reader->scan.order_21_12 = false;
    } else if (found && Is(token, "21_12")) {
        reader->scan.order_21_12 = true;
    } else {
        return RefuseKeyword(reader, keyword, " must be 12_21 or 21_12");
    }
    reader->scan.data_order_seen = true;
    return true;
}

bool ReadFrequencyCount(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    Token token;
    long count;
    if (!NextToken(&cursor, &token) || !ReadCount(token, &count) || count < 1)
        return RefuseKeyword(reader, keyword, " needs a whole number of frequencies");
    reader->scan.expected_points = count;
    return true;
}

// The references, one per port, on the keyword's line or the lines after
// it; both ports must share one, since the points are renormalised from a
// single reference.
bool ReadReferenceValues(TouchstoneReader *reader, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    Token token;
    while (scan->references_read < reader->ports && NextToken(&cursor, &token)) {
        double ohms;
        if (!ReadReference(reader, token, &ohms))
            return false;
        if (scan->references_read > 0 && ohms != reader->file_reference_ohms) {
            ReasonText reason = Refuse(reader, scan->line_number);
            Append(&reason, "the ports have different references, ");
            AppendNumber(&reason, reader->file_reference_ohms);
            Append(&reason, " and ");
            AppendNumber(&reason, ohms);
            Append(&reason, " ohms; only files with one reference for both can be read");
            return false;
        }
        reader->file_reference_ohms = ohms;
        ++scan->references_read;
    }
    if (NextToken(&cursor, &token))
        return RefuseWith(reader, scan->line_number, "more references than ports");
    scan->reading_reference = scan->references_read < reader->ports;
    return true;
}

bool ReadMatrixFormat(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    Token token;
    bool found = NextToken(&cursor, &token);
    if (found && Is(token, "full"))
        return true;
    if (found && (Is(token, "lower") || Is(token, "upper"))) {
        reader->scan.triangle = true;
        return true;
    }
    return RefuseKeyword(reader, keyword, " must be Full, Lower or Upper");
}

bool StartNetworkData(TouchstoneReader *reader, Token keyword)
{
    TouchstoneScan *scan = &reader->scan;
    if (reader->ports == 0)
        return RefuseKeyword(reader, keyword, " before [Number of Ports]");
    if (reader->ports == 2 && !scan->data_order_seen)
        return RefuseKeyword(reader, keyword, " before [Two-Port Data Order]");
    if (scan->expected_points < 0)
        return RefuseKeyword(reader, keyword, " before [Number of Frequencies]");
    if (reader->ports == 2 && scan->triangle)
        scan->values_per_record = TRIANGLE_VALUES;
    scan->section = TOUCHSTONE_NETWORK_DATA;
    return true;
}

// The keywords that say how to read the data; each must come before
// [Network Data], and the reference after the number of ports.
bool ReadHeaderKeyword(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->section != TOUCHSTONE_BEFORE_OPTIONS)
        return RefuseKeyword(reader, keyword, " after the data began");
    if (Is(keyword, "number of ports"))
        return ReadPortCount(reader, keyword, cursor);
    if (Is(keyword, "two-port data order"))
        return ReadDataOrder(reader, keyword, cursor);
    if (Is(keyword, "number of frequencies"))
        return ReadFrequencyCount(reader, keyword, cursor);
    if (Is(keyword, "number of noise frequencies"))
        return true;
    if (Is(keyword, "reference")) {
        if (reader->ports == 0)
            return RefuseKeyword(reader, keyword, " before [Number of Ports]");
        return ReadReferenceValues(reader, cursor);
    }
    if (Is(keyword, "matrix format"))
        return ReadMatrixFormat(reader, keyword, cursor);
    if (Is(keyword, "mixed-mode order"))
        return RefuseKeyword(reader, keyword, ": mixed-mode files cannot be read");
    if (Is(keyword, "network data"))
        return StartNetworkData(reader, keyword);
    return RefuseKeyword(reader, keyword, ": not a Touchstone keyword");
}

bool ReadKeyword(TouchstoneReader *reader, Token keyword, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (Is(keyword, "version"))
        return ReadVersion(reader, keyword, cursor);
    if (!scan->version2)
        return RefuseKeyword(reader, keyword, " in a file without [Version] 2.0 first");
    if (Is(keyword, "begin information")) {
        scan->in_information = true;
        return true;
    }
    if (Is(keyword, "noise data")) {
        if (scan->section != TOUCHSTONE_NETWORK_DATA)
            return RefuseKeyword(reader, keyword, " before [Network Data]");
        if (scan->record_count != 0)
            return RefuseCount(reader, scan->record_line, (unsigned long)scan->record_count, " values for a frequency");
        scan->section = TOUCHSTONE_NOISE_DATA;
        return true;
    }
    if (Is(keyword, "end")) {
        if (scan->section != TOUCHSTONE_NETWORK_DATA && scan->section != TOUCHSTONE_NOISE_DATA)
            return RefuseKeyword(reader, keyword, " before [Network Data]");
        if (scan->record_count != 0)
            return RefuseCount(reader, scan->record_line, (unsigned long)scan->record_count, " values for a frequency");
        scan->section = TOUCHSTONE_AFTER_END;
        return true;
    }
    return ReadHeaderKeyword(reader, keyword, cursor);
}

bool ReadKeywordLine(TouchstoneReader *reader, Cursor cursor)
{
    const char *close = (const char *)memchr(cursor.at, ']', (size_t)(cursor.end - cursor.at));
    if (close == NULL)
        return RefuseWith(reader, reader->scan.line_number, "a keyword without its closing \"]\"");
    Token keyword = {cursor.at + 1, (size_t)(close - cursor.at - 1)};
    Cursor rest = {close + 1, cursor.end};
    return ReadKeyword(reader, keyword, rest);
}

// ---- Lines ----

// Whether the line is the keyword, alone or with what follows it.
bool IsKeywordLine(Cursor cursor, const char *keyword)
{
    const char *close = (const char *)memchr(cursor.at, ']', (size_t)(cursor.end - cursor.at));
    Token inside = {cursor.at + 1, close != NULL ? (size_t)(close - cursor.at - 1) : 0};
    return *cursor.at == '[' && close != NULL && Is(inside, keyword);
}

// A 2.0 file's information block, and what follows [End], are skipped; a
// [Reference] may go on over the lines after its keyword.
bool ReadOutsideData(TouchstoneReader *reader, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->in_information) {
        if (IsKeywordLine(cursor, "end information"))
            scan->in_information = false;
        return true;
    }
    if (*cursor.at == '[')
        return RefuseWith(reader, scan->line_number, "[Reference] needs one resistance for each port");
    return ReadReferenceValues(reader, cursor);
}

bool ReadLine(TouchstoneReader *reader, const char *line, size_t length)
{
    TouchstoneScan *scan = &reader->scan;
    // Windows' editors start a UTF-8 file with a byte order mark.
    bool marked = length >= sizeof BYTE_ORDER_MARK && memcmp(line, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0;
    if (scan->line_number == 1 && marked) {
        line += sizeof BYTE_ORDER_MARK;
        length -= sizeof BYTE_ORDER_MARK;
    }
    Cursor cursor = {line, line + length};
    while (cursor.at < cursor.end && IsBlank(*cursor.at))
        ++cursor.at;
    scan->text_seen = scan->text_seen || cursor.at != cursor.end;
    const char *comment = (const char *)memchr(cursor.at, '!', (size_t)(cursor.end - cursor.at));
    if (comment != NULL)
        cursor.end = comment;
    if (cursor.at == cursor.end)
        return true;
    if (scan->section == TOUCHSTONE_AFTER_END)
        return true;
    if (scan->in_information || scan->reading_reference)
        return ReadOutsideData(reader, cursor);
    if (*cursor.at == '[')
        return ReadKeywordLine(reader, cursor);
    if (*cursor.at == '#') {
        if (scan->option_line_seen)
            return true;
        if (scan->section != TOUCHSTONE_BEFORE_OPTIONS)
            return RefuseWith(reader, scan->line_number, "the option line comes after data; it must come before them");
        ++cursor.at;
        return ReadOptionLine(reader, cursor);
    }
    if (scan->section == TOUCHSTONE_BEFORE_OPTIONS) {
        if (scan->version2)
            return RefuseWith(reader, scan->line_number, "data before [Network Data]");
        scan->section = TOUCHSTONE_NETWORK_DATA;
    }
    return ReadDataLine(reader, cursor);
}

// Control characters other than tab and the line ends are never in a text
// file; NUL above all, which every UTF-16 file is full of.
bool IsBinary(unsigned char c) { return (c < ' ' && c != '\t' && c != '\n' && c != '\r') || c == DELETE_BYTE; }

// Eight bytes at a time: a word with no byte below a space and none that
// is DEL holds neither a line end nor a binary byte (a borrow in the
// subtraction only ever comes from a byte that is low itself). Only a word
// that holds a tab, a CR or a line end, or a binary byte, is looked at
// byte by byte.
const uint64_t EVERY_BYTE = 0x0101010101010101;
const uint64_t HIGH_BITS = 0x8080808080808080;
const size_t WORD_BYTES = sizeof(uint64_t);

uint64_t WordAt(const char *bytes)
{
    uint64_t word;
    memcpy(&word, bytes, WORD_BYTES);
    return word;
}

bool WordMayEndLineOrBeBinary(uint64_t word)
{
    uint64_t below_space = (word - EVERY_BYTE * ' ') & ~word & HIGH_BITS;
    uint64_t deletes = word ^ (EVERY_BYTE * DELETE_BYTE);
    uint64_t delete_bytes = (deletes - EVERY_BYTE) & ~deletes & HIGH_BITS;
    return (below_space | delete_bytes) != 0;
}

// Where the line that the piece starts with ends: the offset of its line
// end, or the piece's length when the piece ends first. *binary tells
// whether a binary byte comes before that; the offset is then its own.
size_t FindLineEnd(const char *bytes, size_t length, bool *binary)
{
    *binary = false;
    size_t i = 0;
    for (;;) {
        while (i + WORD_BYTES <= length && !WordMayEndLineOrBeBinary(WordAt(bytes + i)))
            i += WORD_BYTES;
        size_t stop = length - i < WORD_BYTES ? length : i + WORD_BYTES;
        for (; i < stop; ++i) {
            if (bytes[i] == '\n')
                return i;
            if (IsBinary((unsigned char)bytes[i])) {
                *binary = true;
                return i;
            }
        }
        if (i == length)
            return length;
    }
}

bool RefuseLongLine(TouchstoneReader *reader)
{
    ReasonText reason = Refuse(reader, reader->scan.line_number);
    Append(&reason, "a line longer than any Touchstone file has (more than ");
    AppendCount(&reason, (unsigned long)TOUCHSTONE_LINE_LIMIT);
    Append(&reason, " characters)");
    return false;
}

// Keeps the start of a line that a piece ended inside.
bool GatherLine(TouchstoneReader *reader, const char *bytes, size_t length)
{
    TouchstoneScan *scan = &reader->scan;
    if (length > TOUCHSTONE_LINE_LIMIT - scan->line_length)
        return RefuseLongLine(reader);
    size_t needed = scan->line_length + length;
    if (needed > scan->line_capacity) {
        size_t capacity = scan->line_capacity == 0 ? FIRST_LINE_CAPACITY : scan->line_capacity;
        while (capacity < needed)
            capacity *= 2;
        void *grown = realloc(scan->line, capacity);
        if (grown == NULL)
            return RefuseWith(reader, scan->line_number, "not enough memory for a line");
        scan->line = (char *)grown;
        scan->line_capacity = capacity;
    }
    memcpy(scan->line + scan->line_length, bytes, length);
    scan->line_length = needed;
    return true;
}

bool IsReading(const TouchstoneReader *reader)
{
    return reader->scan.section != TOUCHSTONE_REFUSED && reader->scan.section != TOUCHSTONE_FINISHED;
}

// ---- The end of the file ----

long LastLine(const TouchstoneReader *reader)
{
    return reader->scan.line_number > 1 ? reader->scan.line_number - 1 : 1;
}

bool CheckWholeFile(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->record_count != 0)
        return RefuseCount(reader, scan->record_line, (unsigned long)scan->record_count,
                           " values for the last frequency");
    if (scan->version2 && scan->section != TOUCHSTONE_AFTER_END)
        return RefuseWith(reader, LastLine(reader), "the file ends before [End]");
    if (reader->point_count == 0)
        return RefuseWith(reader, LastLine(reader),
                          scan->text_seen ? "no data in the file, only comments and options" : "the file is empty");
    if (scan->version2 && (unsigned long)scan->expected_points != reader->point_count) {
        ReasonText reason = Refuse(reader, reader->last_point_line);
        Append(&reason, "[Number of Frequencies] is ");
        AppendCount(&reason, (unsigned long)scan->expected_points);
        Append(&reason, ", but the file has ");
        AppendCount(&reason, reader->point_count);
        return false;
    }
    if (reader->point_count < TOUCHSTONE_FEWEST_POINTS) {
        ReasonText reason = Refuse(reader, reader->last_point_line);
        Append(&reason, "only ");
        AppendCount(&reason, reader->point_count);
        Append(&reason, reader->point_count == 1 ? " point" : " points");
        Append(&reason, "; a measurement needs at least ");
        AppendCount(&reason, (unsigned long)TOUCHSTONE_FEWEST_POINTS);
        return false;
    }
    return true;
}

// A forward-only point is referred to 50 ohms as the symmetric network it
// is taken for, and keeps its zeros, so the file still shows what was not
// measured.
void RenormalizePoints(TouchstoneReader *reader)
{
    double from = reader->file_reference_ohms;
    if (from == TOUCHSTONE_REFERENCE_OHMS)
        return;
    for (size_t i = 0; i < reader->point_count; ++i) {
        Matrix2 *s = &reader->points[i].s;
        if (reader->ports == 1) {
            s->m[0][0] = RenormalizeReflection(s->m[0][0], from, TOUCHSTONE_REFERENCE_OHMS);
        } else if (reader->forward_only) {
            s->m[0][1] = s->m[1][0];
            s->m[1][1] = s->m[0][0];
            *s = RenormalizeS(*s, from, TOUCHSTONE_REFERENCE_OHMS);
            s->m[0][1] = MakeComplex(0, 0);
            s->m[1][1] = MakeComplex(0, 0);
        } else {
            *s = RenormalizeS(*s, from, TOUCHSTONE_REFERENCE_OHMS);
        }
    }
}

}  // namespace

int TouchstonePortsFromName(const char *name)
{
    size_t length = strlen(name);
    if (length < 4 || LowerCase(name[length - 1]) != 'p')
        return 0;
    size_t digits = length - 1;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    const size_t most_digits = 4;
    if (digits == length - 1 || length - 1 - digits > most_digits || digits < 2 || name[digits - 2] != '.' ||
        LowerCase(name[digits - 1]) != 's')
        return 0;
    int ports = 0;
    for (size_t i = digits; i < length - 1; ++i)
        ports = ports * 10 + (name[i] - '0');
    return ports;
}

void StartTouchstone(TouchstoneReader *reader, int ports_hint)
{
    memset(reader, 0, sizeof *reader);
    reader->file_reference_ohms = DEFAULT_REFERENCE_OHMS;
    TouchstoneScan *scan = &reader->scan;
    scan->section = TOUCHSTONE_BEFORE_OPTIONS;
    scan->line_number = 1;
    scan->unit_hz = DEFAULT_UNIT_HZ;
    scan->format = DEFAULT_FORMAT;
    scan->expected_points = -1;
    scan->order_21_12 = true;  // 1.x's order
    if (ports_hint > LARGEST_PORT_COUNT) {
        ReasonText reason = Refuse(reader, 1);
        Append(&reason, "a ");
        AppendCount(&reason, (unsigned long)ports_hint);
        Append(&reason, "-port file: only one- and two-port files can be read");
        return;
    }
    reader->ports = ports_hint > 0 ? ports_hint : 0;
    scan->values_per_record = reader->ports == 1 ? ONE_PORT_VALUES : TWO_PORT_VALUES;
    reader->forward_only = true;
}

bool FeedTouchstone(TouchstoneReader *reader, const char *bytes, size_t length)
{
    TouchstoneScan *scan = &reader->scan;
    while (IsReading(reader)) {
        bool binary;
        size_t end = FindLineEnd(bytes, length, &binary);
        if (binary)
            return RefuseWith(reader, scan->line_number, "not a text file");
        if (end == length)
            return length == 0 || GatherLine(reader, bytes, length);
        bool read;
        if (scan->line_length == 0) {
            if (end > TOUCHSTONE_LINE_LIMIT)
                return RefuseLongLine(reader);
            read = ReadLine(reader, bytes, end);
        } else {
            read = GatherLine(reader, bytes, end) && ReadLine(reader, scan->line, scan->line_length);
            scan->line_length = 0;
        }
        if (!read)
            return false;
        ++scan->line_number;
        bytes += end + 1;
        length -= end + 1;
    }
    return false;
}

bool FinishTouchstone(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    if (!IsReading(reader))
        return scan->section == TOUCHSTONE_FINISHED;
    if (scan->line_length != 0) {
        if (!ReadLine(reader, scan->line, scan->line_length))
            return false;
        scan->line_length = 0;
        ++scan->line_number;
    }
    if (!CheckWholeFile(reader))
        return false;
    if (reader->ports == 1)
        reader->forward_only = false;
    RenormalizePoints(reader);
    scan->section = TOUCHSTONE_FINISHED;
    return true;
}

void FreeTouchstone(TouchstoneReader *reader)
{
    free(reader->points);
    free(reader->scan.line);
    reader->points = NULL;
    reader->point_count = 0;
    reader->scan.line = NULL;
    reader->scan.line_length = 0;
    reader->scan.line_capacity = 0;
    reader->scan.point_capacity = 0;
}

bool SweepCovers(const TouchstoneReader *reader, double frequency_hz, TouchstoneError *error)
{
    if (reader->point_count == 0)
        return false;
    double lowest = reader->points[0].frequency_hz;
    double highest = reader->points[reader->point_count - 1].frequency_hz;
    if (frequency_hz >= lowest && frequency_hz <= highest)
        return true;
    error->line = frequency_hz < lowest ? reader->first_point_line : reader->last_point_line;
    error->reason[0] = '\0';
    ReasonText reason = {error->reason, 0};
    Append(&reason, "the sweep covers ");
    AppendNumber(&reason, lowest / HZ_PER_MHZ);
    Append(&reason, " to ");
    AppendNumber(&reason, highest / HZ_PER_MHZ);
    Append(&reason, " MHz, not ");
    AppendNumber(&reason, frequency_hz / HZ_PER_MHZ);
    Append(&reason, " MHz");
    return false;
}
