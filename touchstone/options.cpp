// The Touchstone reader's option line: "# <unit> <parameter> <format> R
// <n>", in any order and case; what it leaves out keeps its default.
#include "touchstone/stages.h"

namespace touchstone {

namespace {

// What the option line can say, each once.
enum OptionKind {
    OPTION_UNIT,
    OPTION_PARAMETER,
    OPTION_FORMAT,
    OPTION_REFERENCE,
    OPTION_KINDS,
};

// The name a second one is refused by.
const char *const OPTION_NAMES[OPTION_KINDS] = {"unit", "parameter", "format", "R"};

struct OptionWord {
    const char *word;
    OptionKind kind;
    double unit_hz;             // a unit's
    TouchstoneFormat format;    // a format's
    const char *other_parameter; // a parameter this reader refuses
};

const OptionWord OPTION_WORDS[] = {
    {"hz", OPTION_UNIT, HZ_PER_HZ, TOUCHSTONE_MA, NULL},
    {"khz", OPTION_UNIT, HZ_PER_KHZ, TOUCHSTONE_MA, NULL},
    {"mhz", OPTION_UNIT, HZ_PER_MHZ, TOUCHSTONE_MA, NULL},
    {"ghz", OPTION_UNIT, HZ_PER_GHZ, TOUCHSTONE_MA, NULL},
    {"ri", OPTION_FORMAT, 0, TOUCHSTONE_RI, NULL},
    {"ma", OPTION_FORMAT, 0, TOUCHSTONE_MA, NULL},
    {"db", OPTION_FORMAT, 0, TOUCHSTONE_DB, NULL},
    {"s", OPTION_PARAMETER, 0, TOUCHSTONE_MA, NULL},
    {"y", OPTION_PARAMETER, 0, TOUCHSTONE_MA, "Y"},
    {"z", OPTION_PARAMETER, 0, TOUCHSTONE_MA, "Z"},
    {"h", OPTION_PARAMETER, 0, TOUCHSTONE_MA, "H"},
    {"g", OPTION_PARAMETER, 0, TOUCHSTONE_MA, "G"},
    {"r", OPTION_REFERENCE, 0, TOUCHSTONE_MA, NULL},
};

const OptionWord *FindOptionWord(Token token)
{
    for (const OptionWord &entry : OPTION_WORDS)
        if (Is(token, entry.word))
            return &entry;
    return NULL;
}

// A token the option line does not know, refused by what it looks like.
bool RefuseOption(TouchstoneReader *reader, Token token)
{
    Refusal refusal = EndsWith(token, "hz")    ? REFUSE_UNKNOWN_UNIT
                      : token.length == 1      ? REFUSE_UNKNOWN_PARAMETER
                      : token.length == 2      ? REFUSE_UNKNOWN_FORMAT
                                               : REFUSE_UNKNOWN_OPTION;
    return RefuseToken(reader, refusal, token);
}

bool ReadOption(TouchstoneReader *reader, const OptionWord &option, Cursor *cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (option.other_parameter != NULL) {
        RefusalValues values = {};
        values.words[0] = option.other_parameter;
        return Refuse(reader, scan->line_number, REFUSE_OTHER_PARAMETERS, values);
    }
    if (option.kind == OPTION_UNIT) {
        scan->unit_hz = option.unit_hz;
    } else if (option.kind == OPTION_FORMAT) {
        scan->format = option.format;
    } else if (option.kind == OPTION_REFERENCE) {
        Token number;
        if (!NextToken(cursor, &number))
            return Refuse(reader, scan->line_number, REFUSE_R_WITHOUT_NUMBER);
        return ReadReference(reader, number, &reader->file_reference_ohms);
    }
    return true;
}

}  // namespace

bool ReadReference(TouchstoneReader *reader, Token token, double *ohms)
{
    NumberVerdict verdict = ReadNumber(token, ohms);
    if (verdict == NUMBER_NOT_A_NUMBER)
        return RefuseToken(reader, REFUSE_REFERENCE_NOT_A_NUMBER, token);
    if (verdict != NUMBER_READ)
        return RefuseNumber(reader, verdict, token);
    if (*ohms <= 0)
        return RefuseToken(reader, REFUSE_REFERENCE_NOT_POSITIVE, token);
    return true;
}

bool ReadOptionLine(TouchstoneReader *reader, Cursor cursor)
{
    bool seen[OPTION_KINDS] = {};
    Token token;
    while (NextToken(&cursor, &token)) {
        const OptionWord *option = FindOptionWord(token);
        if (option == NULL)
            return RefuseOption(reader, token);
        if (seen[option->kind] && option->other_parameter == NULL) {
            RefusalValues values = {};
            values.token = token;
            values.words[0] = OPTION_NAMES[option->kind];
            return Refuse(reader, reader->scan.line_number, REFUSE_SECOND_OPTION, values);
        }
        seen[option->kind] = true;
        if (!ReadOption(reader, *option, &cursor))
            return false;
    }
    reader->scan.option_line_seen = true;
    return true;
}

}  // namespace touchstone
