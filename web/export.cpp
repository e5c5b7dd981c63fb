// The page's way into the core. The page writes a frequency text, its
// settings, a file's name or a piece of a file into the input buffer and
// calls one of the functions below. What they write reaches the page
// through the one function it imports, vantrel.write, an output buffer at
// a time, so a plot or a Touchstone file of any length passes through
// 64 KiB.
//
// vantrel_options writes the table of options, whose rows give the
// page's fields and hints, and vantrel_blocks the table of the report's
// blocks, whose rows give its sections. vantrel_settings takes the
// settings as the command line gives them, an option a line
// ("--resistor=75"). vantrel_calculate writes one JSON object: "report"
// is what vantrel-parts --json gives for the text with the same
// settings, with the response and, when a measurement is open and covers
// the frequency, the measured block; "views" holds each block's lines as
// the command prints them for a person (see report/view.h), so the page
// never rounds a number itself; "message" the command's words for a
// refused text, and "measured_message" for a measurement that does not
// cover the frequency. vantrel_svg and vantrel_s2p then write the files
// that vantrel-parts --svg - and --s2p - write for the same frequency and
// settings. A measurement is opened by its name, read a piece at a time
// and closed, and stays open, analysed at each frequency calculated,
// until the next.
#include "num/buffer.h"
#include "session/session.h"

#include <string.h>

// Hands the page what the core wrote; the page copies it out at once.
extern "C" __attribute__((import_module("vantrel"), import_name("write")))
void PageWrite(const char *text, size_t length);

namespace {

// A file's piece, four times the command's own reads: the page feeds
// what the browser's stream brings (pieces of up to a mebibyte or so) in
// few calls, and larger ones gain nothing more.
const size_t INPUT_CAPACITY = 262144;
const size_t OUTPUT_CAPACITY = 65536;
const char SETTING_MARK = '=';
const char SETTING_END = '\n';

char Input[INPUT_CAPACITY];
char Output[OUTPUT_CAPACITY];
BufferedSink output;
TextSink out;

void PassToPage(void *, const char *text, size_t length)
{
    PageWrite(text, length);
}

// What a call writes, from nothing.
void StartOutput()
{
    StartBufferedSink(&output, Output, OUTPUT_CAPACITY, PassToPage, NULL);
    out = BufferedTextSink(&output);
}

void Flush()
{
    FlushBufferedSink(&output);
}

// The last frequency calculated with the page's settings, and the
// measurement open, as the command holds one frequency's work. Static: a
// report is large for a stack.
Session session;
bool started;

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
    TextSink escaped = JsonEscapingSink(&out);
    WriteRefusalWords(&escaped, refusal, WriteShortened);
}

// The refusal of a measurement that cannot be read at all; the page has
// no measurement after it.
void RefuseMeasurement(const Refusal *refusal)
{
    WriteRefusalWords(&out, refusal, WriteShortened);
    Flush();
    CloseSessionMeasurement(&session);
}

// What vantrel_calculate's steps write: the object around the report,
// and a measurement's refusal beside it.
struct Calculation {
    bool measured_refused;
    Refusal measured_refusal;
};

void RefuseText(void *, const Refusal *refusal)
{
    WriteText(&out, "{\"report\": ");
    WriteJsonRefusal(&out, refusal->value, refusal->verdict);
    // The console's message, without the program's name in front.
    WriteText(&out, ", \"message\": \"\\\"");
    WriteJsonStringContent(&out, refusal->value);
    WriteText(&out, "\\\": ");
    WriteRefusalContent(refusal);
    WriteText(&out, "\"}");
}

// The page shows the report without the measurement, and says why.
bool KeepMeasuredRefusal(void *context, const Refusal *refusal)
{
    Calculation *calculation = (Calculation *)context;
    calculation->measured_refused = true;
    calculation->measured_refusal = *refusal;
    return true;
}

void WriteCalculation(void *context, const Session *worked)
{
    const Calculation *calculation = (const Calculation *)context;
    WriteText(&out, "{\"report\": ");
    WriteSessionJson(&out, worked);
    WriteText(&out, ", \"views\": ");
    WriteSessionLines(&out, worked);
    if (calculation->measured_refused) {
        WriteText(&out, ", \"measured_message\": \"");
        WriteRefusalContent(&calculation->measured_refusal);
        WriteText(&out, "\"");
    }
    WriteText(&out, "}");
}

// The plot of the last frequency calculated, in the layout asked for.
bool WritePlot(PlotLayout layout)
{
    StartOutput();
    bool written = WriteSessionPlot(&out, &session, layout);
    Flush();
    return written;
}

// A file of the last frequency calculated, as vantrel-parts writes it
// for the same frequency and settings; false, and nothing written, when
// nothing is built.
bool WritePageFile(RequestFile file)
{
    StartOutput();
    bool written = WriteSessionFile(&out, &session, file);
    Flush();
    return written;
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

// The table of options, whose rows with a field the page shows (see
// WriteOptionsJson).
extern "C" __attribute__((export_name("vantrel_options"))) void VantrelOptions()
{
    StartOutput();
    OptionTable table = TheOptions();
    WriteOptionsJson(&out, &table);
    Flush();
}

// The table of the report's blocks, in the order they show.
extern "C" __attribute__((export_name("vantrel_blocks"))) void VantrelBlocks()
{
    StartOutput();
    WriteBlocksJson(&out);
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
    StartOutput();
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
        if (*value != '\0' && !ReadPageSetting(&settings, line, value, &refusal)) {
            WriteRefusalWords(&out, &refusal, WriteShortened, PAGE_WORDS);
            Flush();
            return false;
        }
        line = next;
    }
    SetSessionSettings(&session, &settings);
    return true;
}

// Calculates for the text in the input buffer, as vantrel-parts does with
// the same settings.
extern "C" __attribute__((export_name("vantrel_calculate"))) void VantrelCalculate()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    StartOutput();
    Start();
    Calculation calculation = {false, {}};
    WorkSteps steps = {&calculation, RefuseText, NULL, KeepMeasuredRefusal, NULL, WriteCalculation};
    WorkOnFrequency(&session, Input, &steps);
    Flush();
}

// The plot as vantrel-parts --svg writes it over the settings' sweep,
// with the open measurement's traces when it covers the frequency, and
// the same in the narrow layout the page shows on a phone; false, and
// nothing written, when there is nothing built to plot (the command
// refuses such a --svg).
extern "C" __attribute__((export_name("vantrel_svg"))) bool VantrelSvg()
{
    return WritePlot(PLOT_WIDE);
}

extern "C" __attribute__((export_name("vantrel_svg_narrow"))) bool VantrelSvgNarrow()
{
    return WritePlot(PLOT_NARROW);
}

// The as-built network over the settings' sweep, as a Touchstone file
// (--s2p), as a SPICE netlist (--spice), and the build sheet at the
// settings' transmit power (--sheet).
extern "C" __attribute__((export_name("vantrel_s2p"))) bool VantrelS2p()
{
    return WritePageFile(REQUEST_S2P);
}

extern "C" __attribute__((export_name("vantrel_spice"))) bool VantrelSpice()
{
    return WritePageFile(REQUEST_SPICE);
}

extern "C" __attribute__((export_name("vantrel_sheet"))) bool VantrelSheet()
{
    return WritePageFile(REQUEST_SHEET);
}

// Opens a measurement named by the text in the input buffer, closing the
// one before; its bytes follow with vantrel_read_measurement.
extern "C" __attribute__((export_name("vantrel_open_measurement"))) void VantrelOpenMeasurement()
{
    Input[INPUT_CAPACITY - 1] = '\0';
    Start();
    OpenSessionMeasurement(&session, Input, NULL);
}

// The next length bytes of the file, from the input buffer; false, with
// the refusal written, once the file is refused.
extern "C" __attribute__((export_name("vantrel_read_measurement"))) bool VantrelReadMeasurement(size_t length)
{
    StartOutput();
    Refusal refusal;
    if (FeedSessionMeasurement(&session, Input, length < INPUT_CAPACITY ? length : INPUT_CAPACITY, &refusal))
        return true;
    if (refusal.code != REFUSED_NOTHING)
        RefuseMeasurement(&refusal);
    return false;
}

// The file's end; false, with the refusal written, when the whole file is
// refused. Calculate again to see it.
extern "C" __attribute__((export_name("vantrel_close_measurement"))) bool VantrelCloseMeasurement()
{
    StartOutput();
    Refusal refusal;
    if (FinishSessionMeasurement(&session, &refusal))
        return true;
    if (refusal.code != REFUSED_NOTHING)
        RefuseMeasurement(&refusal);
    return false;
}

// ---- A VNA on the browser's serial port
//
// The page opens the port and moves its bytes and keeps the clock; the
// core runs the device's protocol, as the command's does. The page opens
// the device named by the text in the input buffer with
// vantrel_device_open, and then at every wake calls vantrel_device_feed
// with what came (its length in the input buffer, 0 for none) and its
// clock; vantrel_device_stop ends the sweeps and leaves the device as it
// was found, vantrel_device_lost says the port went away. Each writes one
// JSON object: "send", how many bytes of vantrel_device_output to write
// to the port now; "deadline", when to call again with nothing come (or
// -1); "events", what the device said, each {"kind", "text"} (identified,
// warning, swept, closed); and "error", the words of a fault, after which
// the device is done. A sweep asked for once the device is identified and
// at once again after each, until stopped, is of the window of the
// frequency last calculated; calculate again to see it, then
// vantrel_watch writes what the sweep changed.

namespace {

const size_t DEVICE_OUTPUT_CAPACITY = 4096;
const char *const SOURCE_EVENT_WORDS[] = {"identified", "warning", "swept", "closed"};

uint8_t DeviceOutput[DEVICE_OUTPUT_CAPACITY];
size_t device_output_length;
bool device_sweeping;
double device_asked_ms;
double device_sweep_seconds;
Watch watch;

void ToDevice(void *, const char *bytes, size_t length)
{
    size_t room = DEVICE_OUTPUT_CAPACITY - device_output_length;
    size_t n = length < room ? length : room;
    memcpy(DeviceOutput + device_output_length, bytes, n);
    device_output_length += n;
}

// A sweep asked for at once, as a device ready for one is.
bool AskDeviceSweep(double now_ms, Refusal *refusal)
{
    device_asked_ms = now_ms;
    return !device_sweeping || SweepSessionMeasurement(&session, refusal);
}

// What the device said, and what it now wants, as the object above.
void WriteDeviceStep(bool taken, Refusal *refusal, double now_ms)
{
    WriteText(&out, "{\"events\": [");
    SourceEvent event;
    for (int count = 0; taken && NextSessionEvent(&session, &event); ++count) {
        WriteText(&out, count > 0 ? ", {" : "{");
        WriteJsonKey(&out, "kind");
        WriteJsonString(&out, SOURCE_EVENT_WORDS[event.kind]);
        WriteText(&out, ", ");
        WriteJsonKey(&out, "text");
        WriteJsonString(&out, event.text);
        WriteText(&out, "}");
        if (event.kind == SOURCE_SWEPT)
            device_sweep_seconds = (now_ms - device_asked_ms) / 1000;
        if (event.kind == SOURCE_IDENTIFIED || event.kind == SOURCE_SWEPT)
            taken = AskDeviceSweep(now_ms, refusal);
    }
    WriteText(&out, "], ");
    if (!taken && refusal->code != REFUSED_NOTHING) {
        WriteJsonKey(&out, "error");
        WriteText(&out, "\"");
        WriteRefusalContent(refusal);
        WriteText(&out, "\", ");
    }
    WriteJsonKey(&out, "send");
    WriteJsonNumber(&out, (double)device_output_length);
    WriteText(&out, ", ");
    WriteJsonKey(&out, "deadline");
    int64_t deadline = SessionMeasurementDeadline(&session);
    WriteJsonNumber(&out, deadline == SOURCE_NO_DEADLINE ? -1 : (double)deadline);
    WriteText(&out, "}");
    Flush();
}

void StartDeviceCall()
{
    StartOutput();
    Start();
    device_output_length = 0;
}

}  // namespace

extern "C" __attribute__((export_name("vantrel_device_output"))) const uint8_t *VantrelDeviceOutput()
{
    return DeviceOutput;
}

extern "C" __attribute__((export_name("vantrel_device_open"))) void VantrelDeviceOpen(double now_ms)
{
    Input[INPUT_CAPACITY - 1] = '\0';
    StartDeviceCall();
    TextSink request = {ToDevice, NULL};
    Refusal refusal;
    refusal.code = REFUSED_NOTHING;
    device_sweeping = true;
    StartWatch(&watch);
    if (!OpenSessionMeasurement(&session, Input, &request)) {
        WriteText(&out, "{\"events\": [], \"error\": \"no room for the device's measurement\", \"send\": 0}");
        Flush();
        return;
    }
    bool taken = TickSessionMeasurement(&session, (int64_t)now_ms, &refusal);
    WriteDeviceStep(taken, &refusal, now_ms);
}

extern "C" __attribute__((export_name("vantrel_device_feed"))) void VantrelDeviceFeed(size_t length, double now_ms)
{
    StartDeviceCall();
    Refusal refusal;
    bool taken = TickSessionMeasurement(&session, (int64_t)now_ms, &refusal) &&
                 (length == 0 ||
                  FeedSessionMeasurement(&session, Input, length < INPUT_CAPACITY ? length : INPUT_CAPACITY, &refusal));
    WriteDeviceStep(taken, &refusal, now_ms);
}

extern "C" __attribute__((export_name("vantrel_device_stop"))) void VantrelDeviceStop(double now_ms)
{
    StartDeviceCall();
    Refusal refusal;
    device_sweeping = false;
    bool taken = TickSessionMeasurement(&session, (int64_t)now_ms, &refusal) &&
                 FinishSessionMeasurement(&session, &refusal);
    WriteDeviceStep(taken, &refusal, now_ms);
}

extern "C" __attribute__((export_name("vantrel_device_lost"))) void VantrelDeviceLost(double now_ms)
{
    StartDeviceCall();
    Refusal refusal;
    LoseSessionMeasurement(&session, &refusal);
    WriteDeviceStep(false, &refusal, now_ms);
}

// The last sweep as vantrel-parts --vna --save writes it; false, with
// nothing written, before a sweep is whole.
extern "C" __attribute__((export_name("vantrel_sweep_s2p"))) bool VantrelSweepS2p()
{
    StartOutput();
    bool written = WriteSessionSweep(&out, &session);
    Flush();
    return written;
}

// What the last sweep changed, once calculated, advice_ms after its last
// point: the command's --watch line for it.
extern "C" __attribute__((export_name("vantrel_watch"))) void VantrelWatch(double advice_ms)
{
    StartOutput();
    WatchSweep(&watch, &session, device_sweep_seconds, advice_ms);
    WriteWatchLine(&out, &watch);
    Flush();
}
