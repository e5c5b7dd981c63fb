// libFuzzer entry: any command-line argument, read by the strict rules and,
// when accepted, carried through part selection and both reports. What is
// a number is decided here by the grammar written again, not by the
// reader under test, and the JSON is held to the standard, strict UTF-8
// included, by a parser of its own.
#include "session/session.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

const char *SkipDigits(const char *p)
{
    while (IsDigitChar(*p))
        ++p;
    return p;
}

// The number at p in the entry's grammar: a sign, digits with one decimal
// point and a digit on either side of it at least, and an exponent after
// e, E, d or D where digits follow its sign. NULL when there is none.
const char *SkipGrammarNumber(const char *p, char point)
{
    if (*p == '+' || *p == '-')
        ++p;
    const char *digits = p;
    p = SkipDigits(p);
    bool whole = p > digits;
    if (*p == point) {
        const char *fraction = p + 1;
        const char *end = SkipDigits(fraction);
        if (!whole && end == fraction)
            return NULL;
        p = end;
    } else if (!whole) {
        return NULL;
    }
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigitChar(*q))
            p = SkipDigits(q);
    }
    return p;
}

const char *SkipSpacesHere(const char *p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// The whole text is white space, one number and white space; *end is
// where the number ends (NULL when none starts the text).
bool IsWholeNumber(const char *text, char point, const char **end)
{
    *end = SkipGrammarNumber(SkipSpacesHere(text), point);
    return *end != NULL && *SkipSpacesHere(*end) == '\0';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c;
}

// After a number: white space, Hz with k, M or G or none, in any case,
// and white space to the end.
bool IsUnitToTheEnd(const char *p)
{
    p = SkipSpacesHere(p);
    if (Lower(*p) == 'k' || Lower(*p) == 'm' || Lower(*p) == 'g')
        ++p;
    return Lower(p[0]) == 'h' && Lower(p[1]) == 'z' && *SkipSpacesHere(p + 2) == '\0';
}

// A strict JSON parser over the bytes written: it only says whether they
// are one JSON value and nothing else, in well-formed UTF-8.
struct Json {
    const unsigned char *p;
    const unsigned char *end;
};

bool ParseValue(Json *j, int depth);

void SkipJsonSpace(Json *j)
{
    while (j->p < j->end && (*j->p == ' ' || *j->p == '\t' || *j->p == '\n' || *j->p == '\r'))
        ++j->p;
}

bool Take(Json *j, char c)
{
    if (j->p < j->end && *j->p == (unsigned char)c) {
        ++j->p;
        return true;
    }
    return false;
}

int HexValue(unsigned char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Four hex digits after \u; -1 when they are not there.
long ParseHex4(Json *j)
{
    if (j->end - j->p < 4)
        return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = HexValue(*j->p++);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// One character of raw UTF-8, by the code points it may encode: no
// overlong form, no surrogate, nothing beyond U+10FFFF.
bool ParseUtf8(Json *j)
{
    unsigned char c = *j->p;
    int length;
    unsigned long least;
    unsigned long code;
    if (c < 0x80)
        return ++j->p, true;
    if ((c & 0xE0) == 0xC0) {
        length = 2, least = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, least = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, code = c & 0x07;
    } else {
        return false;
    }
    if (j->end - j->p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        if ((j->p[i] & 0xC0) != 0x80)
            return false;
        code = code << 6 | (j->p[i] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    j->p += length;
    return true;
}

bool ParseString(Json *j)
{
    if (!Take(j, '"'))
        return false;
    while (j->p < j->end) {
        unsigned char c = *j->p;
        if (c == '"')
            return ++j->p, true;
        if (c < 0x20)
            return false;
        if (c != '\\') {
            if (!ParseUtf8(j))
                return false;
            continue;
        }
        ++j->p;
        if (j->p == j->end)
            return false;
        unsigned char e = *j->p++;
        if (e != '\0' && strchr("\"\\/bfnrt", e) != NULL)
            continue;
        if (e != 'u')
            return false;
        long unit = ParseHex4(j);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        // A high surrogate must be followed by its low one.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (!Take(j, '\\') || !Take(j, 'u'))
                return false;
            long low = ParseHex4(j);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
        }
    }
    return false;
}

bool ParseDigits(Json *j)
{
    const unsigned char *start = j->p;
    while (j->p < j->end && *j->p >= '0' && *j->p <= '9')
        ++j->p;
    return j->p > start;
}

bool ParseNumber(Json *j)
{
    Take(j, '-');
    if (Take(j, '0')) {
        if (j->p < j->end && *j->p >= '0' && *j->p <= '9')
            return false;
    } else if (!ParseDigits(j)) {
        return false;
    }
    if (Take(j, '.') && !ParseDigits(j))
        return false;
    if (Take(j, 'e') || Take(j, 'E')) {
        if (!Take(j, '+'))
            Take(j, '-');
        if (!ParseDigits(j))
            return false;
    }
    return true;
}

bool ParseWord(Json *j, const char *word)
{
    size_t n = strlen(word);
    if ((size_t)(j->end - j->p) < n || memcmp(j->p, word, n) != 0)
        return false;
    j->p += n;
    return true;
}

bool ParseMembers(Json *j, char close, bool keyed, int depth)
{
    SkipJsonSpace(j);
    if (Take(j, close))
        return true;
    for (;;) {
        SkipJsonSpace(j);
        if (keyed) {
            if (!ParseString(j))
                return false;
            SkipJsonSpace(j);
            if (!Take(j, ':'))
                return false;
        }
        if (!ParseValue(j, depth + 1))
            return false;
        SkipJsonSpace(j);
        if (Take(j, close))
            return true;
        if (!Take(j, ','))
            return false;
    }
}

bool ParseValue(Json *j, int depth)
{
    const int deepest = 64;
    SkipJsonSpace(j);
    if (j->p == j->end || depth > deepest)
        return false;
    switch (*j->p) {
    case '{':
        ++j->p;
        return ParseMembers(j, '}', true, depth);
    case '[':
        ++j->p;
        return ParseMembers(j, ']', false, depth);
    case '"':
        return ParseString(j);
    case 't':
        return ParseWord(j, "true");
    case 'f':
        return ParseWord(j, "false");
    case 'n':
        return ParseWord(j, "null");
    default:
        return ParseNumber(j);
    }
}

bool IsStrictJson(const std::string &text)
{
    Json j = {(const unsigned char *)text.data(), (const unsigned char *)text.data() + text.size()};
    if (!ParseValue(&j, 0))
        return false;
    SkipJsonSpace(&j);
    return j.p == j.end;
}

void Collect(void *context, const char *text, size_t length)
{
    ((std::string *)context)->append(text, length);
}

void Ignore(void *, const char *, size_t) {}

// The reader's verdict against the grammar written again.
void CheckVerdict(const char *text, FrequencyVerdict verdict, double frequency)
{
    const char *point_end, *comma_end;
    bool whole = IsWholeNumber(text, '.', &point_end);
    bool whole_with_comma = IsWholeNumber(text, ',', &comma_end);
    bool number = verdict == FREQUENCY_ACCEPTED || verdict == FREQUENCY_OUTSIDE_BAND || verdict == FREQUENCY_BELOW_BOUND;
    if (number != whole)
        abort();
    bool comma_inside = comma_end != NULL && memchr(text, ',', (size_t)(comma_end - text)) != NULL;
    if ((verdict == FREQUENCY_DECIMAL_COMMA) != (!whole && whole_with_comma && comma_inside))
        abort();
    // A unit after the number that reads furthest.
    const char *end = comma_inside && (point_end == NULL || comma_end > point_end) ? comma_end : point_end;
    bool unit = !whole && !(whole_with_comma && comma_inside) && end != NULL && IsUnitToTheEnd(end);
    if ((verdict == FREQUENCY_UNIT_WRITTEN) != unit)
        abort();
    if (verdict == FREQUENCY_ACCEPTED && !(frequency >= MIN_FREQUENCY_MHZ && frequency <= MAX_FREQUENCY_MHZ))
        abort();
    if (verdict == FREQUENCY_BELOW_BOUND && !(frequency >= 0.09 && frequency < MIN_FREQUENCY_MHZ))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> argument(data, data + size);
    argument.push_back('\0');
    const char *text = argument.data();
    if (strlen(text) != size)
        return 0;  // no argument holds a NUL

    double frequency = -1;
    FrequencyVerdict verdict = ReadStrictFrequency(text, &frequency);
    CheckVerdict(text, verdict, frequency);

    std::string json;
    TextSink to_json = {Collect, &json};
    TextSink nowhere = {Ignore, NULL};
    if (verdict != FREQUENCY_ACCEPTED) {
        WriteRefusalReason(&nowhere, text, verdict);
        WriteJsonRefusal(&to_json, text, verdict);
    } else {
        PartsReport report;
        ChooseParts(frequency, &report);
        if (report.coil_count == 0 || !report.has_as_built)
            abort();
        static View view;
        StartView(&view, "parts");
        BuildPartsView(&view, text, &report);
        WriteViewText(&nowhere, &view);
        const View *views[] = {&view};
        WriteViewsJson(&to_json, views, 1);
    }
    if (!IsStrictJson(json))
        abort();
    return 0;
}
