// The words of every refusal, shared by the console's messages, the JSON
// report and the page.
#include "session.h"

#include "calc/number_grammar.h"
#include "num/decimal.h"
#include "num/utf8.h"

#include <string.h>

namespace {

const char ELLIPSIS[] = "\xE2\x80\xA6";  // U+2026
const char NOT_A_NUMBER_TEXT[] = "not a number";
const char OUTSIDE_BAND[] = "outside the band: ";
const char DECIMAL_COMMA[] = "comma used as the decimal point; write \"";
const char MEGAHERTZ_WRITTEN[] = "the unit is not written; write \"";
const char OTHER_UNIT_WRITTEN[] = "the unit is not written; frequencies are in MHz";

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

// "outside the band: above 0.09 MHz, up to 54 MHz", from the band's row;
// exact for a number that reads as the bound typed but is below it.
void WriteOutsideBand(const TextSink *sink, bool exact)
{
    OptionTable table = TheOptions();
    WriteText(sink, OUTSIDE_BAND);
    WriteBounds(sink, &FrequencyRow(&table)->ranges[0], true, exact);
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
        WriteOutsideBand(sink, false);
        break;
    case FREQUENCY_BELOW_BOUND:
        WriteOutsideBand(sink, true);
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

namespace {

// "--OPTION: PART " before the value; on the page, the field's label
// in the option's place.
void WriteValueStart(const TextSink *sink, const Refusal *refusal, OptionWords words)
{
    const PageField *field = &refusal->option->field;
    WriteText(sink, words == PAGE_WORDS && field->label != NULL ? field->label : refusal->option->name);
    WriteText(sink, ": ");
    WriteText(sink, refusal->part);
    if (refusal->part[0] != '\0')
        WriteText(sink, " ");
}

void WriteLineNumber(const TextSink *sink, long line)
{
    char digits[DECIMAL_DIGITS_CAPACITY];
    sink->write(sink->context, digits, FormatDecimal(digits, (uint64_t)line));
}

}  // namespace

void WriteRefusalWords(const TextSink *sink, const Refusal *refusal, QuoteWriter quote, OptionWords words)
{
    switch (refusal->code) {
    case REFUSED_NOTHING:
        break;
    case REFUSED_FREQUENCY:
        WriteRefusalReason(sink, refusal->value, refusal->verdict);
        break;
    case REFUSED_NOT_A_NUMBER:
        WriteValueStart(sink, refusal, words);
        WriteText(sink, "\"");
        quote(sink, refusal->value);
        WriteText(sink, "\" is not a number");
        break;
    case REFUSED_OUT_OF_RANGE:
        WriteValueStart(sink, refusal, words);
        quote(sink, refusal->value);
        WriteText(sink, " is out of range: ");
        WriteBounds(sink, refusal->range, true, false);
        break;
    case REFUSED_NOT_WHOLE:
        WriteValueStart(sink, refusal, words);
        quote(sink, refusal->value);
        WriteText(sink, " is not a whole number");
        break;
    case REFUSED_TOO_MANY_VALUES:
        WriteValueStart(sink, refusal, words);
        quote(sink, refusal->value);
        if (refusal->option->values_form != NULL) {
            WriteText(sink, " is not ");
            WriteText(sink, refusal->option->values_form);
        } else {
            WriteText(sink, " is more than one value");
        }
        break;
    case REFUSED_SWEEP_FORM:
        WriteValueStart(sink, refusal, words);
        quote(sink, refusal->value);
        WriteText(sink, " is not START:STOP:POINTS");
        break;
    case REFUSED_START_NOT_BELOW_STOP:
        WriteValueStart(sink, refusal, words);
        quote(sink, refusal->value);
        WriteText(sink, " is not below STOP ");
        quote(sink, refusal->other);
        break;
    case REFUSED_NO_FILE_NAME:
        WriteText(sink, refusal->option->name);
        WriteText(sink, " needs a file name");
        break;
    case REFUSED_UNKNOWN_SETTING:
        WriteText(sink, "unknown option ");
        quote(sink, refusal->value);
        break;
    case REFUSED_FILE:
        WriteText(sink, refusal->file);
        WriteText(sink, ":");
        if (refusal->file_error.line > 0) {
            WriteLineNumber(sink, refusal->file_error.line);
            WriteText(sink, ":");
        }
        WriteText(sink, " ");
        WriteText(sink, refusal->file_error.reason);
        break;
    case REFUSED_SWEEP_NOT_COVERED:
        WriteText(sink, refusal->file);
        WriteText(sink, ": the sweep does not cover the frequency");
        break;
    }
}
