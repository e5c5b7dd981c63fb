// Every reason the Touchstone reader refuses a file for, in one table of
// templates, and the one function that writes them into the error's
// fixed buffer.
#include <string.h>

#include "num/decimal.h"
#include "num/shortest.h"
#include "num/text_append.h"
#include "num/utf8.h"
#include "touchstone/stages.h"

namespace touchstone {

namespace {

struct RefusalText {
    Refusal refusal;
    const char *text;
};

// In the order of the enumeration, which ReasonTemplate checks.
const RefusalText REFUSAL_TEXTS[] = {
    {REFUSE_NOT_TEXT, "not a text file"},
    {REFUSE_LONG_LINE, "a line longer than any Touchstone file has (more than %n characters)"},
    {REFUSE_NO_MEMORY_FOR_LINE, "not enough memory for a line"},
    {REFUSE_TOO_MANY_POINTS, "too many points to hold in memory"},
    {REFUSE_NOT_A_NUMBER, "not a number: %q"},
    {REFUSE_NOT_FINITE, "not a finite number: %q"},
    {REFUSE_NUMBER_TOO_LARGE, "a number too large for any measurement: %q"},
    {REFUSE_SECOND_OPTION, "a second %s on the option line: %q"},
    {REFUSE_UNKNOWN_UNIT, "unknown unit %q; the units are Hz, kHz, MHz and GHz"},
    {REFUSE_UNKNOWN_PARAMETER, "unknown parameter %q; only S-parameter files can be read"},
    {REFUSE_UNKNOWN_FORMAT, "unknown format %q; the formats are RI, MA and DB"},
    {REFUSE_UNKNOWN_OPTION, "unknown option %q; the option line holds a unit, S, a format and R with its number"},
    {REFUSE_OTHER_PARAMETERS, "%s-parameters: only S-parameter files can be read"},
    {REFUSE_R_WITHOUT_NUMBER, "R without its number on the option line"},
    {REFUSE_REFERENCE_NOT_A_NUMBER, "the reference resistance must be a number, not %q"},
    {REFUSE_REFERENCE_NOT_POSITIVE, "a reference resistance of %q ohms; it must be above 0"},
    {REFUSE_OPTIONS_AFTER_DATA, "the option line comes after data; it must come before them"},
    {REFUSE_DATA_BEFORE_NETWORK_DATA, "data before [Network Data]"},
    {REFUSE_MAGNITUDE_TOO_LARGE, "a magnitude too large for any measurement"},
    {REFUSE_FREQUENCY_TOO_LARGE, "a frequency too large for any measurement"},
    {REFUSE_NEGATIVE_FREQUENCY, "a negative frequency"},
    {REFUSE_FREQUENCY_NOT_ABOVE, "frequency %g is not above the one before it, %g"},
    {REFUSE_VALUES_FOR_FREQUENCY, "%n values for a frequency; a %s record has %n"},
    {REFUSE_VALUES_FOR_LAST_FREQUENCY, "%n values for the last frequency; a %s record has %n"},
    {REFUSE_NOISE_VALUES, "%n values for a noise frequency; a noise record has %n"},
    {REFUSE_PORT_COUNT, "a %n-port file: only one- and two-port files can be read"},
    {REFUSE_UNCLOSED_KEYWORD, "a keyword without its closing \"]\""},
    {REFUSE_KEYWORD_BEFORE_VERSION, "[%k] in a file without [Version] %s first"},
    {REFUSE_VERSION_WITHOUT_NUMBER, "[%k] without its number"},
    {REFUSE_UNKNOWN_VERSION, "Touchstone version %q; versions 1.0, 1.1 and 2.0 can be read"},
    {REFUSE_VERSION_NOT_FIRST, "[%k] must be the first line that is not a comment"},
    {REFUSE_KEYWORD_BEFORE_NETWORK_DATA, "[%k] before [Network Data]"},
    {REFUSE_KEYWORD_AFTER_DATA, "[%k] after the data began"},
    {REFUSE_PORTS_NOT_A_COUNT, "[%k] needs a whole number of ports"},
    {REFUSE_FREQUENCIES_NOT_A_COUNT, "[%k] needs a whole number of frequencies"},
    {REFUSE_UNKNOWN_DATA_ORDER, "[%k] must be 12_21 or 21_12"},
    {REFUSE_UNKNOWN_MATRIX_FORMAT, "[%k] must be Full, Lower or Upper"},
    {REFUSE_MIXED_MODE, "[%k]: mixed-mode files cannot be read"},
    {REFUSE_NOT_A_KEYWORD, "[%k]: not a Touchstone keyword"},
    {REFUSE_KEYWORD_BEFORE_PORTS, "[%k] before [Number of Ports]"},
    {REFUSE_KEYWORD_BEFORE_DATA_ORDER, "[%k] before [Two-Port Data Order]"},
    {REFUSE_KEYWORD_BEFORE_FREQUENCY_COUNT, "[%k] before [Number of Frequencies]"},
    {REFUSE_DIFFERENT_REFERENCES,
     "the ports have different references, %g and %g ohms; only files with one reference for both can be read"},
    {REFUSE_MORE_REFERENCES, "more references than ports"},
    {REFUSE_REFERENCE_SHORT, "[Reference] needs one resistance for each port"},
    {REFUSE_NO_END, "the file ends before [End]"},
    {REFUSE_NO_DATA, "no data in the file, only comments and options"},
    {REFUSE_EMPTY, "the file is empty"},
    {REFUSE_FREQUENCY_COUNT_DIFFERS, "[Number of Frequencies] is %n, but the file has %n"},
    {REFUSE_TOO_FEW_POINTS, "only %n %s; a measurement needs at least %n"},
    {REFUSE_SWEEP_MISSES, "the sweep covers %g to %g MHz, not %g MHz"},
};

static_assert(sizeof REFUSAL_TEXTS / sizeof REFUSAL_TEXTS[0] == REFUSE_SWEEP_MISSES + 1, "a reason for every refusal");

// A refused token is quoted up to this many characters.
const size_t QUOTED_TOKEN_LIMIT = 40;

struct ReasonText {
    char *text;
    size_t length;
};

void Append(ReasonText *reason, const char *text, size_t length)
{
    reason->length = AppendBounded(reason->text, TOUCHSTONE_REASON_CAPACITY, reason->length, text, length);
}

void Append(ReasonText *reason, const char *text) { Append(reason, text, strlen(text)); }

// A long token is cut at a character's start, so a UTF-8 text stays whole.
void AppendQuoted(ReasonText *reason, Token token)
{
    Append(reason, "\"");
    if (token.length > QUOTED_TOKEN_LIMIT) {
        size_t cut = QUOTED_TOKEN_LIMIT;
        while (cut > 0 && IsUtf8Continuation(token.text[cut]))
            --cut;
        Append(reason, token.text, cut);
        Append(reason, "...");
    } else {
        Append(reason, token.text, token.length);
    }
    Append(reason, "\"");
}

void AppendCount(ReasonText *reason, unsigned long count)
{
    char digits[DECIMAL_DIGITS_CAPACITY];
    Append(reason, digits, FormatDecimal(digits, count));
}

void AppendNumber(ReasonText *reason, double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    size_t length = FormatShortest(text, value);
    Append(reason, text, length);
}

const char *ReasonTemplate(Refusal refusal)
{
    const RefusalText &entry = REFUSAL_TEXTS[refusal];
    return entry.refusal == refusal ? entry.text : "the reader's table of reasons is out of order";
}

}  // namespace

void WriteRefusal(TouchstoneError *error, long line, Refusal refusal, const RefusalValues &values)
{
    error->line = line < 1 ? 1 : line;
    error->reason[0] = '\0';
    ReasonText reason = {error->reason, 0};
    int words = 0, counts = 0, numbers = 0;
    for (const char *at = ReasonTemplate(refusal); *at != '\0'; ++at) {
        const char *mark = strchr(at, '%');
        if (mark == NULL) {
            Append(&reason, at);
            return;
        }
        Append(&reason, at, (size_t)(mark - at));
        at = mark + 1;
        if (*at == 'q')
            AppendQuoted(&reason, values.token);
        else if (*at == 'k')
            Append(&reason, values.token.text, values.token.length);
        else if (*at == 's')
            Append(&reason, values.words[words++]);
        else if (*at == 'n')
            AppendCount(&reason, values.counts[counts++]);
        else if (*at == 'g')
            AppendNumber(&reason, values.numbers[numbers++]);
    }
}

bool Refuse(TouchstoneReader *reader, long line, Refusal refusal, const RefusalValues &values)
{
    reader->scan.section = TOUCHSTONE_REFUSED;
    WriteRefusal(&reader->error, line, refusal, values);
    return false;
}

bool Refuse(TouchstoneReader *reader, long line, Refusal refusal)
{
    return Refuse(reader, line, refusal, RefusalValues{});
}

bool RefuseToken(TouchstoneReader *reader, Refusal refusal, Token token)
{
    RefusalValues values = {};
    values.token = token;
    return Refuse(reader, reader->scan.line_number, refusal, values);
}

bool RefuseCount(TouchstoneReader *reader, long line, Refusal refusal, unsigned long count)
{
    RefusalValues values = {};
    values.counts[0] = count;
    values.counts[1] = (unsigned long)reader->scan.values_per_record;
    values.words[0] = reader->scan.values_per_record == ONE_PORT_VALUES ? "one-port" : "two-port";
    return Refuse(reader, line, refusal, values);
}

}  // namespace touchstone
