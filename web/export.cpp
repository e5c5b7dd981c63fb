// The page's way into the core. The page writes a frequency text, a
// file's name or a piece of a file into the input buffer and calls one of
// the functions below. What they write reaches the page through the one
// function it imports, vantrel.write, an output buffer at a time, so a
// plot or a Touchstone file of any length passes through 64 KiB.
//
// vantrel_calculate writes one JSON object: "report" is what vantrel-parts
// --json gives for the text, with the response and, when a measurement is
// open and covers the frequency, the measured block; "shown" holds the
// figures as the command prints them for a person, so the page never
// rounds a number itself; "message" the command's words for a refused
// text, and "measured_message" for a measurement that does not cover the
// frequency. vantrel_svg and vantrel_s2p then write the files that
// vantrel-parts --svg - and --s2p - write for the same frequency. A
// measurement is opened by its name, read a piece at a time and closed,
// and stays open, analysed at each frequency calculated, until the next.
#include "parts/report.h"
#include "parts/response_files.h"

#include "rf/arms.h"
#include "rf/response.h"
#include "rf/touchstone_read.h"

#include <stdlib.h>
#include <string.h>

// Hands the page what the core wrote; the page copies it out at once.
extern "C" __attribute__((import_module("vantrel"), import_name("write")))
void PageWrite(const char *text, size_t length);

namespace {

// A file's piece as large as the command's own reads.
const size_t INPUT_CAPACITY = 65536;
const size_t OUTPUT_CAPACITY = 65536;

char Input[INPUT_CAPACITY];
char Output[OUTPUT_CAPACITY];
size_t OutputLength;

void Flush()
{
    if (OutputLength > 0)
        PageWrite(Output, OutputLength);
    OutputLength = 0;
}

void Append(void *, const char *text, size_t length)
{
    while (length > 0) {
        if (OutputLength == OUTPUT_CAPACITY)
            Flush();
        size_t room = OUTPUT_CAPACITY - OutputLength;
        size_t n = length < room ? length : room;
        memcpy(Output + OutputLength, text, n);
        OutputLength += n;
        text += n;
        length -= n;
    }
}

const TextSink OUT = {Append, NULL};

// The last frequency calculated and the measurement open, as the command
// holds one frequency's work. Static: a report is large for a stack.
struct PageWork {
    bool calculated;  // the report and response are of an accepted text
    PartsReport report;
    ResponseFigures response;
    char *file;  // the measurement's name, or NULL
    bool file_read;  // the reader holds the whole file
    TouchstoneReader reader;
    Measurement measurement;
    bool analysed;  // measured holds the figures at the report's frequency
    MeasuredFigures measured;
};

PageWork work;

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

// A block of the text report as one JSON string, to be shown as it is.
void WriteBlock(const char *key, void (*write)(const TextSink *, const void *), const void *figures)
{
    WriteText(&OUT, ", \"");
    WriteText(&OUT, key);
    WriteText(&OUT, "\": \"");
    TextSink escaped = JsonEscapingSink(&OUT);
    write(&escaped, figures);
    WriteText(&OUT, "\"");
}

void WriteResponseBlock(const TextSink *sink, const void *response)
{
    WriteResponseText(sink, (const ResponseFigures *)response);
}

void WriteMeasuredBlock(const TextSink *sink, const void *measured)
{
    WriteMeasuredText(sink, (const MeasuredFigures *)measured);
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
        WriteText(&OUT, "null");
    } else {
        const AsBuilt *b = &r->as_built;
        WriteText(&OUT, "{\"coil\": ");
        WriteCoil(&r->coils[b->coil]);
        WriteText(&OUT, ", ");
        WriteFigure("crossover", FormatCrossoverMhz, b->crossover_mhz, "MHz");
        WriteFigure("crossover_error", FormatErrorPercent, b->crossover_error_percent, "%");
        WriteFigure("impedance", FormatImpedanceOhms, b->impedance_ohms, "ohms");
        WriteFigure("impedance_error", FormatErrorPercent, b->impedance_error_percent, "%", true);
        WriteText(&OUT, "}");
    }
    WriteBlock("response", WriteResponseBlock, &work.response);
    if (work.analysed)
        WriteBlock("measured", WriteMeasuredBlock, &work.measured);
    WriteText(&OUT, "}");
}

// "FILE:LINE: reason", as the command words a refused measurement after
// its name.
void WriteFileRefusal(const TextSink *sink, const TouchstoneError *error)
{
    char line[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(line, (double)error->line);
    WriteText(sink, work.file);
    WriteText(sink, ":");
    WriteText(sink, line);
    WriteText(sink, ": ");
    WriteText(sink, error->reason);
}

// The open measurement at the report's frequency, as the command analyses
// it: the turns are the report's choice. False when it does not cover the
// frequency.
bool AnalyseOpenMeasurement()
{
    const PartsReport *report = &work.report;
    TouchstoneError error;
    if (!SweepCovers(&work.reader, report->frequency_mhz * HZ_PER_MHZ, &error))
        return false;
    work.measurement = MeasurementFromReader(&work.reader, work.file);
    int turns = report->has_as_built ? report->coils[report->as_built.coil].turns : 0;
    double chosen = report->has_as_built ? report->as_built.picofarads : 0;
    MeasuredDesign design = {report->frequency_mhz, work.response.resistor_ohms, report->microhenries,
                             report->picofarads, {turns, turns}, chosen, false, {0, 0}};
    return AnalyseMeasurement(&work.measurement, &design, &work.measured) == MEASURED_ANALYSED;
}

// Why the open measurement says nothing at the report's frequency, in the
// command's words.
void WriteMeasuredRefusal(const TextSink *sink)
{
    TouchstoneError error;
    if (!SweepCovers(&work.reader, work.report.frequency_mhz * HZ_PER_MHZ, &error)) {
        WriteFileRefusal(sink, &error);
        return;
    }
    WriteText(sink, work.file);
    WriteText(sink, ": the sweep does not cover the frequency");
}

void CloseMeasurement()
{
    if (work.file != NULL)
        FreeTouchstone(&work.reader);
    free(work.file);
    work.file = NULL;
    work.file_read = false;
    work.analysed = false;
}

// The refusal of a measurement that cannot be read at all.
void RefuseMeasurement()
{
    WriteFileRefusal(&OUT, &work.reader.error);
    Flush();
    CloseMeasurement();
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

// Calculates for the text in the input buffer, as vantrel-parts does with
// its default resistors and lossless coils.
extern "C" __attribute__((export_name("vantrel_calculate"))) void VantrelCalculate()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    OutputLength = 0;
    work.calculated = false;
    work.analysed = false;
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
        Flush();
        return;
    }
    ChooseParts(frequency, &work.report);
    ComputeResponse(&work.report, DEFAULT_RESISTOR_OHMS, LOSSLESS_COIL_Q, &work.response);
    work.calculated = true;
    work.analysed = work.file_read && AnalyseOpenMeasurement();
    ReportAddenda addenda = {&work.response, work.analysed ? &work.measured : NULL};
    WriteJsonReport(&OUT, Input, &work.report, &addenda);
    WriteText(&OUT, ", \"shown\": ");
    WriteShown(&work.report);
    if (work.file_read && !work.analysed) {
        WriteText(&OUT, ", \"measured_message\": \"");
        TextSink escaped = JsonEscapingSink(&OUT);
        WriteMeasuredRefusal(&escaped);
        WriteText(&OUT, "\"");
    }
    WriteText(&OUT, "}");
    Flush();
}

// The plot of the last frequency calculated, with the open measurement's
// traces when it covers the frequency; false, and nothing written, when
// there is nothing built to plot (the command refuses such a --svg).
extern "C" __attribute__((export_name("vantrel_svg"))) bool VantrelSvg()
{
    if (!work.calculated || !work.response.has_as_built)
        return false;
    Sweep sweep = DefaultSweep(work.report.frequency_mhz * HZ_PER_MHZ);
    const Measurement *measurement = work.analysed ? &work.measurement : NULL;
    bool written = WriteResponseSvg(&OUT, &work.report, &work.response, &sweep, measurement);
    Flush();
    return written;
}

// The as-built network of the last frequency calculated over the default
// sweep, as a Touchstone file.
extern "C" __attribute__((export_name("vantrel_s2p"))) bool VantrelS2p()
{
    if (!work.calculated || !work.response.has_as_built)
        return false;
    Sweep sweep = DefaultSweep(work.report.frequency_mhz * HZ_PER_MHZ);
    WriteAsBuiltTouchstone(&OUT, &work.report, &work.response, &sweep);
    Flush();
    return true;
}

// Opens a measurement named by the text in the input buffer, closing the
// one before; its bytes follow with vantrel_read_measurement.
extern "C" __attribute__((export_name("vantrel_open_measurement"))) void VantrelOpenMeasurement()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    CloseMeasurement();
    size_t length = strlen(Input);
    work.file = (char *)malloc(length + 1);
    if (work.file == NULL)
        return;
    memcpy(work.file, Input, length + 1);
    StartTouchstone(&work.reader, TouchstonePortsFromName(work.file));
}

// The next length bytes of the file, from the input buffer; false, with
// the refusal written, once the file is refused.
extern "C" __attribute__((export_name("vantrel_read_measurement"))) bool VantrelReadMeasurement(size_t length)
{
    if (work.file == NULL)
        return false;
    if (FeedTouchstone(&work.reader, Input, length < INPUT_CAPACITY ? length : INPUT_CAPACITY))
        return true;
    RefuseMeasurement();
    return false;
}

// The file's end; false, with the refusal written, when the whole file is
// refused. Calculate again to see it.
extern "C" __attribute__((export_name("vantrel_close_measurement"))) bool VantrelCloseMeasurement()
{
    if (work.file == NULL)
        return false;
    if (!FinishTouchstone(&work.reader)) {
        RefuseMeasurement();
        return false;
    }
    work.file_read = true;
    return true;
}
