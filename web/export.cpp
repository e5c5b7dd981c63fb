// The page's way into the core. The page writes a frequency text, its
// settings, a file's name or a piece of a file into the input buffer and
// calls one of the functions below. What they write reaches the page
// through the one function it imports, vantrel.write, an output buffer at
// a time, so a plot or a Touchstone file of any length passes through
// 64 KiB.
//
// vantrel_settings takes the settings as the command line gives them, an
// option a line ("--resistor=75"), and vantrel_ranges writes the table
// they are read by, for the page's fields. vantrel_calculate writes one
// JSON object: "report" is what vantrel-parts --json gives for the text
// with the same settings, with the response and, when a measurement is
// open and covers the frequency, the measured block; "views" holds each
// block's lines as the command prints them for a person (see
// report/view.h), so the page never rounds a number itself; "message" the
// command's words for a refused text, and "measured_message" for a
// measurement that does not cover the frequency. vantrel_svg and
// vantrel_s2p then write the files that vantrel-parts --svg - and
// --s2p - write for the same frequency and settings. A measurement is
// opened by its name, read a piece at a time and closed, and stays open,
// analysed at each frequency calculated, until the next.
#include "report/report.h"
#include "session/response_files.h"
#include "session/session.h"
#include "report/views.h"

#include <stdlib.h>
#include <string.h>

// Hands the page what the core wrote; the page copies it out at once.
extern "C" __attribute__((import_module("vantrel"), import_name("write")))
void PageWrite(const char *text, size_t length);

namespace {

// A file's piece as large as the command's own reads.
const size_t INPUT_CAPACITY = 65536;
const size_t OUTPUT_CAPACITY = 65536;
const char SETTING_MARK = '=';
const char SETTING_END = '\n';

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

// The last frequency calculated with the page's settings, and the
// measurement open, as the command holds one frequency's work. Static: a
// report is large for a stack.
Session session;
bool started;
char *file;  // the measurement's name, the session's file, or NULL

// The session with the default settings until the page gives its own.
void Start()
{
    if (started)
        return;
    Settings settings = DefaultSettings();
    StartSession(&session, &settings);
    started = true;
}

// A refusal's words as a JSON string's content.
void WriteRefusalContent(const Refusal *refusal)
{
    TextSink escaped = JsonEscapingSink(&OUT);
    WriteRefusalWords(&escaped, refusal, WriteShortened);
}

void CloseMeasurement()
{
    if (file != NULL)
        FreeTouchstone(&session.reader);
    free(file);
    file = NULL;
    session.file = NULL;
    session.file_read = false;
    session.analysed = false;
}

// The refusal of a measurement that cannot be read at all.
void RefuseMeasurement()
{
    Refusal refusal;
    refusal.code = REFUSED_FILE;
    refusal.file = file;
    refusal.file_error = session.reader.error;
    WriteRefusalWords(&OUT, &refusal, WriteShortened);
    Flush();
    CloseMeasurement();
}

// "views": each block's lines for the page to draw.
void WriteViewLines(const ReportViews *views)
{
    WriteText(&OUT, "\"views\": {");
    for (int i = 0; i < views->count; ++i) {
        if (i > 0)
            WriteText(&OUT, ", ");
        WriteJsonKey(&OUT, views->views[i]->name);
        WriteViewLinesJson(&OUT, views->views[i]);
    }
    WriteText(&OUT, "}");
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

// The table the settings are read by, a JSON array of its rows.
extern "C" __attribute__((export_name("vantrel_ranges"))) void VantrelRanges()
{
    OutputLength = 0;
    WriteRangesJson(&OUT);
    Flush();
}

// The settings in the input buffer, "--option=value" a line, each read
// as the command reads it; an option without a value keeps its default.
// False, with the command's words for the first refused value written
// and the settings as they were, when one is refused. Calculate again to
// see the report with them.
extern "C" __attribute__((export_name("vantrel_settings"))) bool VantrelSettings()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    OutputLength = 0;
    Start();
    Settings settings = DefaultSettings();
    for (char *line = Input; *line != '\0';) {
        char *end = strchr(line, SETTING_END);
        char *next = end != NULL ? end + 1 : line + strlen(line);
        if (end != NULL)
            *end = '\0';
        char *mark = strchr(line, SETTING_MARK);
        char *value = mark != NULL ? mark + 1 : line + strlen(line);
        if (mark != NULL)
            *mark = '\0';
        Refusal refusal;
        if (*value != '\0' && !ReadSetting(&settings, line, value, &refusal)) {
            WriteRefusalWords(&OUT, &refusal, WriteShortened);
            Flush();
            return false;
        }
        line = next;
    }
    session.settings = settings;
    session.calculated = false;
    return true;
}

// Calculates for the text in the input buffer, as vantrel-parts does with
// the same settings.
extern "C" __attribute__((export_name("vantrel_calculate"))) void VantrelCalculate()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    OutputLength = 0;
    Start();
    Refusal refusal;
    WriteText(&OUT, "{\"report\": ");
    if (!CalculateSession(&session, Input, &refusal)) {
        WriteJsonRefusal(&OUT, Input, refusal.verdict);
        // The console's message, without the program's name in front.
        WriteText(&OUT, ", \"message\": \"\\\"");
        WriteJsonStringContent(&OUT, Input);
        WriteText(&OUT, "\\\": ");
        WriteRefusalContent(&refusal);
        WriteText(&OUT, "\"}");
        Flush();
        return;
    }
    Refusal measured_refusal;
    bool analysed = session.file_read && AnalyseSessionMeasurement(&session, &measured_refusal);
    ReportAddenda addenda = SessionAddenda(&session);
    ReportViews views = BuildReportViews(Input, &session.report, &addenda);
    WriteViewsJson(&OUT, views.views, views.count);
    WriteText(&OUT, ", ");
    WriteViewLines(&views);
    if (session.file_read && !analysed) {
        WriteText(&OUT, ", \"measured_message\": \"");
        WriteRefusalContent(&measured_refusal);
        WriteText(&OUT, "\"");
    }
    WriteText(&OUT, "}");
    Flush();
}

// The plot of the last frequency calculated over the settings' sweep,
// with the open measurement's traces when it covers the frequency; false,
// and nothing written, when there is nothing built to plot (the command
// refuses such a --svg).
bool WritePlot(PlotLayout layout)
{
    if (!session.calculated || !session.response.has_as_built)
        return false;
    Sweep sweep = SessionSweep(&session);
    const Measurement *measurement = session.analysed ? &session.measurement : NULL;
    bool written = WriteResponseSvg(&OUT, &session.report, &session.response, &sweep, measurement, layout);
    Flush();
    return written;
}

// The plot as vantrel-parts --svg writes it, and the same in the narrow
// layout the page shows on a phone.
extern "C" __attribute__((export_name("vantrel_svg"))) bool VantrelSvg()
{
    return WritePlot(PLOT_WIDE);
}

extern "C" __attribute__((export_name("vantrel_svg_narrow"))) bool VantrelSvgNarrow()
{
    return WritePlot(PLOT_NARROW);
}

// The as-built network of the last frequency calculated over the
// settings' sweep, as a Touchstone file.
extern "C" __attribute__((export_name("vantrel_s2p"))) bool VantrelS2p()
{
    if (!session.calculated || !session.response.has_as_built)
        return false;
    Sweep sweep = SessionSweep(&session);
    WriteAsBuiltTouchstone(&OUT, &session.report, &session.response, &sweep);
    Flush();
    return true;
}

// Opens a measurement named by the text in the input buffer, closing the
// one before; its bytes follow with vantrel_read_measurement.
extern "C" __attribute__((export_name("vantrel_open_measurement"))) void VantrelOpenMeasurement()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    Start();
    CloseMeasurement();
    size_t length = strlen(Input);
    file = (char *)malloc(length + 1);
    if (file == NULL)
        return;
    memcpy(file, Input, length + 1);
    session.file = file;
    StartTouchstone(&session.reader, TouchstonePortsFromName(file));
}

// The next length bytes of the file, from the input buffer; false, with
// the refusal written, once the file is refused.
extern "C" __attribute__((export_name("vantrel_read_measurement"))) bool VantrelReadMeasurement(size_t length)
{
    if (file == NULL)
        return false;
    if (FeedTouchstone(&session.reader, Input, length < INPUT_CAPACITY ? length : INPUT_CAPACITY))
        return true;
    RefuseMeasurement();
    return false;
}

// The file's end; false, with the refusal written, when the whole file is
// refused. Calculate again to see it.
extern "C" __attribute__((export_name("vantrel_close_measurement"))) bool VantrelCloseMeasurement()
{
    if (file == NULL)
        return false;
    if (!FinishTouchstone(&session.reader)) {
        RefuseMeasurement();
        return false;
    }
    session.file_read = true;
    return true;
}
