// The words for a refused argument, shared by the console's messages and
// the JSON report.
#include "session.h"

#include "calc/number_grammar.h"
#include "num/utf8.h"

#include <string.h>

namespace {

const char ELLIPSIS[] = "\xE2\x80\xA6";  // U+2026
const char NOT_A_NUMBER_TEXT[] = "not a number";
const char OUTSIDE_BAND[] = "outside the band: above 0.09 MHz, up to 54 MHz";
const char DECIMAL_COMMA[] = "comma used as the decimal point; write \"";
const char MEGAHERTZ_WRITTEN[] = "the unit is not written; write \"";
const char OTHER_UNIT_WRITTEN[] = "the unit is not written; frequencies are in MHz";
// The band's true lower bound, 0.0900000035762786865234375, to as many
// decimals as show it above the 0.09 typed.
const int BOUND_DECIMALS = 10;

const char *SkipSpaces(const char *text)
{
    while (IsConversionSpace(*text))
        ++text;
    return text;
}

// The argument's number as it should have been typed: without the white
// space around it, with a full stop for its comma.
void WriteNumberAlone(const TextSink *sink, const char *argument)
{
    argument = SkipSpaces(argument);
    bool comma;
    const char *end = SkipArgumentNumber(argument, &comma);
    for (const char *p = argument; p < end; ++p)
        sink->write(sink->context, *p == ',' ? "." : p, 1);
}

void WriteBelowBound(const TextSink *sink)
{
    char bound[NUMBER_TEXT_CAPACITY];
    FormatFixed(bound, sizeof bound, MIN_FREQUENCY_MHZ, BOUND_DECIMALS);
    WriteText(sink, "outside the band: above ");
    WriteText(sink, bound);
    WriteText(sink, " MHz, up to 54 MHz");
}

void WriteUnitWritten(const TextSink *sink, const char *argument)
{
    bool comma, mega;
    SkipFrequencyUnit(SkipSpaces(SkipArgumentNumber(argument, &comma)), &mega);
    if (!mega) {
        WriteText(sink, OTHER_UNIT_WRITTEN);
        return;
    }
    WriteText(sink, MEGAHERTZ_WRITTEN);
    WriteNumberAlone(sink, argument);
    WriteText(sink, "\"");
}

}  // namespace

void WriteRefusalReason(const TextSink *sink, const char *argument, FrequencyVerdict verdict)
{
    switch (verdict) {
    case FREQUENCY_ACCEPTED:
        break;
    case FREQUENCY_NOT_A_NUMBER:
        WriteText(sink, NOT_A_NUMBER_TEXT);
        break;
    case FREQUENCY_OUTSIDE_BAND:
        WriteText(sink, OUTSIDE_BAND);
        break;
    case FREQUENCY_BELOW_BOUND:
        WriteBelowBound(sink);
        break;
    case FREQUENCY_DECIMAL_COMMA:
        WriteText(sink, DECIMAL_COMMA);
        WriteNumberAlone(sink, argument);
        WriteText(sink, "\"");
        break;
    case FREQUENCY_UNIT_WRITTEN:
        WriteUnitWritten(sink, argument);
        break;
    }
}

void WriteShortened(const TextSink *sink, const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    size_t characters = 0;
    // The terminator is not a continuation byte, so a sequence stops there.
    while (*p != '\0' && characters < QUOTE_CHARACTERS) {
        int length = Utf8SequenceLength(p, (size_t)-1);
        p += length > 0 ? length : 1;
        ++characters;
    }
    sink->write(sink->context, text, (size_t)((const char *)p - text));
    if (*p != '\0')
        WriteText(sink, ELLIPSIS);
}

void WriteJsonRefusal(const TextSink *sink, const char *argument, FrequencyVerdict verdict)
{
    WriteText(sink, "{");
    WriteJsonKey(sink, "input");
    WriteJsonString(sink, argument);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "error");
    TextSink escaped = JsonEscapingSink(sink);
    WriteText(sink, "\"");
    WriteRefusalReason(&escaped, argument, verdict);
    WriteText(sink, "\"}");
}
