// The page's way into the core: the page writes a frequency text into the
// input buffer and calls vantrel_calculate, which leaves one JSON object in
// the output buffer. "report" is what vantrel-parts --json gives for the
// text; "shown" holds the figures as the command prints them for a person,
// so the page never rounds a number itself; "message" the command's words
// for a refused text.
#include "parts/report.h"

#include <string.h>

namespace {

const size_t INPUT_CAPACITY = 16384;
const size_t OUTPUT_CAPACITY = 65536;

char Input[INPUT_CAPACITY];
char Output[OUTPUT_CAPACITY];
size_t OutputLength;

// Keeps what fits; an input that fits the input buffer always fits here.
void Append(void *, const char *text, size_t length)
{
    size_t room = OUTPUT_CAPACITY - 1 - OutputLength;
    size_t n = length < room ? length : room;
    memcpy(Output + OutputLength, text, n);
    OutputLength += n;
    Output[OutputLength] = '\0';
}

const TextSink OUT = {Append, NULL};

void WriteMember(const char *key, const char *value, bool last = false)
{
    WriteText(&OUT, "\"");
    WriteText(&OUT, key);
    WriteText(&OUT, "\": ");
    WriteJsonString(&OUT, value);
    if (!last)
        WriteText(&OUT, ", ");
}

void WriteFigure(const char *key, size_t (*format)(char *, double), double value, const char *unit,
                 bool last = false)
{
    char text[NUMBER_TEXT_CAPACITY + 16];
    size_t n = format(text, value);
    if (unit[0]) {
        text[n++] = ' ';
        strcpy(text + n, unit);
    }
    WriteMember(key, text, last);
}

void WriteCoil(const CoilChoice *coil)
{
    WriteText(&OUT, "{");
    WriteMember("core", coil->core->name);
    WriteFigure("al", FormatRoundTrip, coil->core->al_microhenries, "");
    WriteFigure("turns", FormatRoundTrip, coil->turns, "");
    WriteFigure("inductance", FormatCoilMicrohenries, coil->microhenries, "uH");
    WriteFigure("error", FormatErrorPercent, coil->error_percent, "%", true);
    WriteText(&OUT, "}");
}

void WriteShown(const PartsReport *r)
{
    WriteText(&OUT, "{");
    WriteFigure("e12", FormatPicofarads, r->e12.picofarads, "pF");
    WriteFigure("e12_error", FormatErrorPercent, r->e12.error_percent, "%");
    WriteFigure("e24", FormatPicofarads, r->e24.picofarads, "pF");
    WriteFigure("e24_error", FormatErrorPercent, r->e24.error_percent, "%");
    WriteFigure("pair_larger", FormatPicofarads, r->e12_pair.larger, "pF");
    WriteFigure("pair_smaller", FormatPicofarads, r->e12_pair.smaller, "pF");
    WriteFigure("pair_total", FormatPicofarads, r->e12_pair.total, "pF");
    WriteFigure("pair_error", FormatErrorPercent, r->e12_pair.error_percent, "%");
    WriteText(&OUT, "\"coils\": [");
    for (int i = 0; i < r->coil_count; ++i) {
        if (i > 0)
            WriteText(&OUT, ", ");
        WriteCoil(&r->coils[i]);
    }
    WriteText(&OUT, "], \"built\": ");
    if (!r->has_as_built) {
        WriteText(&OUT, "null}");
        return;
    }
    const AsBuilt *b = &r->as_built;
    WriteText(&OUT, "{\"coil\": ");
    WriteCoil(&r->coils[b->coil]);
    WriteText(&OUT, ", ");
    WriteFigure("crossover", FormatCrossoverMhz, b->crossover_mhz, "MHz");
    WriteFigure("crossover_error", FormatErrorPercent, b->crossover_error_percent, "%");
    WriteFigure("impedance", FormatImpedanceOhms, b->impedance_ohms, "ohms");
    WriteFigure("impedance_error", FormatErrorPercent, b->impedance_error_percent, "%", true);
    WriteText(&OUT, "}}");
}

}  // namespace

extern "C" __attribute__((export_name("vantrel_input"))) char *VantrelInput()
{
    return Input;
}

extern "C" __attribute__((export_name("vantrel_input_capacity"))) size_t VantrelInputCapacity()
{
    return INPUT_CAPACITY;
}

// Calculates for the text in the input buffer; returns the output, whose
// length vantrel_output_length gives.
extern "C" __attribute__((export_name("vantrel_calculate"))) const char *VantrelCalculate()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    OutputLength = 0;
    Output[0] = '\0';
    double frequency;
    FrequencyVerdict verdict = ReadStrictFrequency(Input, &frequency);
    WriteText(&OUT, "{\"report\": ");
    if (verdict != FREQUENCY_ACCEPTED) {
        WriteJsonRefusal(&OUT, Input, verdict);
        // The console's message, without the program's name in front.
        WriteText(&OUT, ", \"message\": \"\\\"");
        WriteJsonStringContent(&OUT, Input);
        WriteText(&OUT, "\\\": ");
        TextSink escaped = JsonEscapingSink(&OUT);
        WriteRefusalReason(&escaped, Input, verdict);
        WriteText(&OUT, "\"}");
        return Output;
    }
    PartsReport report;
    ChooseParts(frequency, &report);
    ReportAddenda addenda = {NULL, NULL};
    WriteJsonReport(&OUT, Input, &report, &addenda);
    WriteText(&OUT, ", \"shown\": ");
    WriteShown(&report);
    WriteText(&OUT, "}");
    return Output;
}

extern "C" __attribute__((export_name("vantrel_output_length"))) size_t VantrelOutputLength()
{
    return OutputLength;
}
