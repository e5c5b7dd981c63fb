// The Touchstone reader's keywords ("[Number of Ports] 2"): one table of
// every keyword with the lowest version that has it, where in the file it
// may stand and what reads it. A later version's keyword is one more row.
#include <string.h>

#include "touchstone/stages.h"

namespace touchstone {

namespace {

// Where a keyword may stand; anywhere else it is refused with the words
// that say where it belongs.
enum KeywordPlace {
    KEYWORD_ANYWHERE,
    KEYWORD_IN_HEADER,        // before [Network Data]
    KEYWORD_IN_NETWORK_DATA,  // after [Network Data], before any noise data
    KEYWORD_IN_DATA,          // after [Network Data]
};

typedef bool (*KeywordReader)(TouchstoneReader *reader, Token keyword, Cursor rest);

struct Keyword {
    const char *name;  // in lower case
    int lowest_version;
    KeywordPlace place;
    KeywordReader read;
};

struct Version {
    const char *text;
    int number;
};

// The versions whose keywords can be read; 1.0 and 1.1 have none, nor a
// [Version] line.
const Version VERSIONS[] = {
    {"2.0", VERSION_2_0},
};

const char *VersionText(int number)
{
    for (const Version &version : VERSIONS)
        if (version.number == number)
            return version.text;
    return VERSIONS[0].text;
}

bool RefuseKeyword(TouchstoneReader *reader, Refusal refusal, Token keyword) { return RefuseToken(reader, refusal, keyword); }

bool ReadVersion(TouchstoneReader *reader, Token keyword, Cursor rest)
{
    TouchstoneScan *scan = &reader->scan;
    Token text;
    if (!NextToken(&rest, &text))
        return RefuseKeyword(reader, REFUSE_VERSION_WITHOUT_NUMBER, keyword);
    const Version *found = NULL;
    for (const Version &version : VERSIONS)
        if (Is(text, version.text))
            found = &version;
    if (found == NULL)
        return RefuseToken(reader, REFUSE_UNKNOWN_VERSION, text);
    if (scan->version != VERSION_1 || scan->option_line_seen || scan->section != TOUCHSTONE_BEFORE_OPTIONS)
        return RefuseKeyword(reader, REFUSE_VERSION_NOT_FIRST, keyword);
    scan->version = found->number;
    // 2.0 says how many ports; the file's name does not.
    reader->ports = 0;
    return true;
}

bool BeginInformation(TouchstoneReader *reader, Token, Cursor)
{
    reader->scan.in_information = true;
    return true;
}

bool BeginNoiseData(TouchstoneReader *reader, Token, Cursor)
{
    if (!RefuseOpenRecord(reader))
        return false;
    reader->scan.section = TOUCHSTONE_NOISE_DATA;
    return true;
}

bool EndData(TouchstoneReader *reader, Token, Cursor)
{
    if (!RefuseOpenRecord(reader))
        return false;
    reader->scan.section = TOUCHSTONE_AFTER_END;
    return true;
}

bool ReadPortCount(TouchstoneReader *reader, Token keyword, Cursor rest)
{
    Token token;
    long ports;
    if (!NextToken(&rest, &token) || !ReadCount(token, &ports) || ports < 1)
        return RefuseKeyword(reader, REFUSE_PORTS_NOT_A_COUNT, keyword);
    if (ports > LARGEST_PORT_COUNT) {
        RefusalValues values = {};
        values.counts[0] = (unsigned long)ports;
        return Refuse(reader, reader->scan.line_number, REFUSE_PORT_COUNT, values);
    }
    reader->ports = (int)ports;
    reader->scan.values_per_record = ports == 1 ? ONE_PORT_VALUES : TWO_PORT_VALUES;
    return true;
}

bool ReadDataOrder(TouchstoneReader *reader, Token keyword, Cursor rest)
{
    Token token;
    bool found = NextToken(&rest, &token);
    if (found && Is(token, "12_21"))
        reader->scan.order_21_12 = false;
    else if (found && Is(token, "21_12"))
        reader->scan.order_21_12 = true;
    else
        return RefuseKeyword(reader, REFUSE_UNKNOWN_DATA_ORDER, keyword);
    reader->scan.data_order_seen = true;
    return true;
}

bool ReadFrequencyCount(TouchstoneReader *reader, Token keyword, Cursor rest)
{
    Token token;
    long count;
    if (!NextToken(&rest, &token) || !ReadCount(token, &count) || count < 1)
        return RefuseKeyword(reader, REFUSE_FREQUENCIES_NOT_A_COUNT, keyword);
    reader->scan.expected_points = count;
    return true;
}

bool SkipKeyword(TouchstoneReader *, Token, Cursor) { return true; }

// The references, one per port, on the keyword's line or the lines after
// it; both ports must share one, since the points are renormalised from a
// single reference.
bool ReadReferenceValues(TouchstoneReader *reader, Cursor rest)
{
    TouchstoneScan *scan = &reader->scan;
    Token token;
    while (scan->references_read < reader->ports && NextToken(&rest, &token)) {
        double ohms;
        if (!ReadReference(reader, token, &ohms))
            return false;
        if (scan->references_read > 0 && ohms != reader->file_reference_ohms) {
            RefusalValues values = {};
            values.numbers[0] = reader->file_reference_ohms;
            values.numbers[1] = ohms;
            return Refuse(reader, scan->line_number, REFUSE_DIFFERENT_REFERENCES, values);
        }
        reader->file_reference_ohms = ohms;
        ++scan->references_read;
    }
    if (NextToken(&rest, &token))
        return Refuse(reader, scan->line_number, REFUSE_MORE_REFERENCES);
    scan->reading_reference = scan->references_read < reader->ports;
    return true;
}

bool ReadReferenceKeyword(TouchstoneReader *reader, Token keyword, Cursor rest)
{
    if (reader->ports == 0)
        return RefuseKeyword(reader, REFUSE_KEYWORD_BEFORE_PORTS, keyword);
    return ReadReferenceValues(reader, rest);
}

bool ReadMatrixFormat(TouchstoneReader *reader, Token keyword, Cursor rest)
{
    Token token;
    bool found = NextToken(&rest, &token);
    if (found && Is(token, "full"))
        return true;
    if (found && (Is(token, "lower") || Is(token, "upper"))) {
        reader->scan.triangle = true;
        return true;
    }
    return RefuseKeyword(reader, REFUSE_UNKNOWN_MATRIX_FORMAT, keyword);
}

bool RefuseMixedMode(TouchstoneReader *reader, Token keyword, Cursor)
{
    return RefuseKeyword(reader, REFUSE_MIXED_MODE, keyword);
}

bool StartNetworkData(TouchstoneReader *reader, Token keyword, Cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (reader->ports == 0)
        return RefuseKeyword(reader, REFUSE_KEYWORD_BEFORE_PORTS, keyword);
    if (reader->ports == 2 && !scan->data_order_seen)
        return RefuseKeyword(reader, REFUSE_KEYWORD_BEFORE_DATA_ORDER, keyword);
    if (scan->expected_points < 0)
        return RefuseKeyword(reader, REFUSE_KEYWORD_BEFORE_FREQUENCY_COUNT, keyword);
    if (reader->ports == 2 && scan->triangle)
        scan->values_per_record = TRIANGLE_VALUES;
    scan->section = TOUCHSTONE_NETWORK_DATA;
    return true;
}

bool RefuseUnknown(TouchstoneReader *reader, Token keyword, Cursor)
{
    return RefuseKeyword(reader, REFUSE_NOT_A_KEYWORD, keyword);
}

const Keyword KEYWORDS[] = {
    {"version", VERSION_1, KEYWORD_ANYWHERE, ReadVersion},
    {"begin information", VERSION_2_0, KEYWORD_ANYWHERE, BeginInformation},
    {"noise data", VERSION_2_0, KEYWORD_IN_NETWORK_DATA, BeginNoiseData},
    {"end", VERSION_2_0, KEYWORD_IN_DATA, EndData},
    {"number of ports", VERSION_2_0, KEYWORD_IN_HEADER, ReadPortCount},
    {"two-port data order", VERSION_2_0, KEYWORD_IN_HEADER, ReadDataOrder},
    {"number of frequencies", VERSION_2_0, KEYWORD_IN_HEADER, ReadFrequencyCount},
    {"number of noise frequencies", VERSION_2_0, KEYWORD_IN_HEADER, SkipKeyword},
    {"reference", VERSION_2_0, KEYWORD_IN_HEADER, ReadReferenceKeyword},
    {"matrix format", VERSION_2_0, KEYWORD_IN_HEADER, ReadMatrixFormat},
    {"mixed-mode order", VERSION_2_0, KEYWORD_IN_HEADER, RefuseMixedMode},
    {"network data", VERSION_2_0, KEYWORD_IN_HEADER, StartNetworkData},
};

// What the table does not name is refused as a 2.0 header's keyword would
// be, first for the version and the place.
const Keyword UNKNOWN_KEYWORD = {"", VERSION_2_0, KEYWORD_IN_HEADER, RefuseUnknown};

const Keyword &FindKeyword(Token keyword)
{
    for (const Keyword &entry : KEYWORDS)
        if (Is(keyword, entry.name))
            return entry;
    return UNKNOWN_KEYWORD;
}

bool IsInPlace(TouchstoneSection section, KeywordPlace place)
{
    switch (place) {
    case KEYWORD_ANYWHERE:
        return true;
    case KEYWORD_IN_HEADER:
        return section == TOUCHSTONE_BEFORE_OPTIONS;
    case KEYWORD_IN_NETWORK_DATA:
        return section == TOUCHSTONE_NETWORK_DATA;
    case KEYWORD_IN_DATA:
        return section == TOUCHSTONE_NETWORK_DATA || section == TOUCHSTONE_NOISE_DATA;
    }
    return false;
}

bool ReadKeyword(TouchstoneReader *reader, Token name, Cursor rest)
{
    const Keyword &keyword = FindKeyword(name);
    if (reader->scan.version < keyword.lowest_version) {
        RefusalValues values = {};
        values.token = name;
        values.words[0] = VersionText(keyword.lowest_version);
        return Refuse(reader, reader->scan.line_number, REFUSE_KEYWORD_BEFORE_VERSION, values);
    }
    if (!IsInPlace(reader->scan.section, keyword.place))
        return RefuseKeyword(reader, keyword.place == KEYWORD_IN_HEADER ? REFUSE_KEYWORD_AFTER_DATA
                                                                 : REFUSE_KEYWORD_BEFORE_NETWORK_DATA,
                      name);
    return keyword.read(reader, name, rest);
}

// The keyword inside the brackets, when the line has them.
bool FindBrackets(Cursor cursor, Token *inside, Cursor *rest)
{
    const char *close = (const char *)memchr(cursor.at, ']', (size_t)(cursor.end - cursor.at));
    if (*cursor.at != '[' || close == NULL)
        return false;
    *inside = Token{cursor.at + 1, (size_t)(close - cursor.at - 1)};
    *rest = Cursor{close + 1, cursor.end};
    return true;
}

}  // namespace

bool ReadKeywordLine(TouchstoneReader *reader, Cursor cursor)
{
    Token keyword;
    Cursor rest;
    if (!FindBrackets(cursor, &keyword, &rest))
        return Refuse(reader, reader->scan.line_number, REFUSE_UNCLOSED_KEYWORD);
    return ReadKeyword(reader, keyword, rest);
}

// A 2.0 file's information block is skipped to its end; a [Reference]
// may go on over the lines after its keyword.
bool ReadOutsideData(TouchstoneReader *reader, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->in_information) {
        Token keyword;
        Cursor rest;
        if (FindBrackets(cursor, &keyword, &rest) && Is(keyword, "end information"))
            scan->in_information = false;
        return true;
    }
    if (*cursor.at == '[')
        return Refuse(reader, scan->line_number, REFUSE_REFERENCE_SHORT);
    return ReadReferenceValues(reader, cursor);
}

}  // namespace touchstone
