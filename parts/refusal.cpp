// The words for a refused argument, shared by the console's messages and
// the JSON report.
#include "report.h"

#include "calc/number_grammar.h"

#include <string.h>

namespace {

const char NOT_A_NUMBER[] = "not a number";
const char OUTSIDE_BAND[] = "outside the band: above 0.09 MHz, up to 54 MHz";
const char DECIMAL_COMMA[] = "comma used as the decimal point; write \"";

}  // namespace

void WriteRefusalReason(const TextSink *sink, const char *argument, FrequencyVerdict verdict)
{
    switch (verdict) {
    case FREQUENCY_ACCEPTED:
        break;
    case FREQUENCY_NOT_A_NUMBER:
        WriteText(sink, NOT_A_NUMBER);
        break;
    case FREQUENCY_OUTSIDE_BAND:
        WriteText(sink, OUTSIDE_BAND);
        break;
    case FREQUENCY_DECIMAL_COMMA: {
        // The same number with a full stop, as it should have been typed.
        WriteText(sink, DECIMAL_COMMA);
        while (IsConversionSpace(*argument))
            ++argument;
        const char *comma = strchr(argument, ',');
        sink->write(sink->context, argument, (size_t)(comma - argument));
        WriteText(sink, ".");
        WriteText(sink, comma + 1);
        WriteText(sink, "\"");
        break;
    }
    }
}
