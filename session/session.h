// What the command and the page share beyond the report's views: the one
// table of options (each read, checked, helped and shown by its row), the
// refusals as values with their words, the sources a measurement comes
// from, the one table of the report's blocks, and one frequency's work in
// its one order. The front ends call these; they never set a session's
// fields.
#ifndef VANTREL_SESSION_SESSION_H
#define VANTREL_SESSION_SESSION_H

#include "report/report.h"

#include "design/parts.h"
#include "num/sink.h"
#include "measure/measure.h"
#include "circuit/circuit.h"
#include "plot/plot.h"
#include "touchstone/touchstone.h"

// ---- A refused frequency

// Why an argument was refused, in a few words ("not a number").
void WriteRefusalReason(const TextSink *sink, const char *argument, FrequencyVerdict verdict);

// Longer texts are quoted by their first characters and an ellipsis, so
// that a runaway argument does not flood a console or a page.
const size_t QUOTE_CHARACTERS = 40;
// The text itself, or, when longer than QUOTE_CHARACTERS characters, its
// first ones and "…". A character is a well-formed UTF-8 sequence or any
// other single byte, so a cut never falls inside a character.
void WriteShortened(const TextSink *sink, const char *text);

// The JSON object of a refused frequency: its input and the reason.
void WriteJsonRefusal(const TextSink *sink, const char *argument, FrequencyVerdict verdict);

// ---- The settings

// Each arm's coil, and each port; a setting has a value for each at most.
const int ARMS = 2;
const int PORTS = 2;
const int MOST_SETTING_VALUES = 2;

struct Settings {
    double resistor_ohms;
    double coil_q;  // LOSSLESS_COIL_Q for lossless coils
    // The files' sweep, in MHz, evenly spaced; the default sweep unless
    // has_sweep.
    bool has_sweep;
    double sweep_start_mhz;
    double sweep_stop_mhz;
    int sweep_points;
    int turns[ARMS];  // as really wound, or 0 for the report's choice
    // Each port's line before the board, when the builder gives it; else
    // the measurement's fit finds it.
    bool has_port_delay;
    double port_delay_ps[PORTS];
    // The transmit power the build sheet's figures for the resistors and
    // capacitors are at.
    double watts;
};

Settings DefaultSettings();

// The files a frequency's work may write or read, each asked for by an
// option: they describe one frequency.
enum RequestFile {
    REQUEST_NO_FILE = -1,
    REQUEST_S2P,
    REQUEST_SVG,
    REQUEST_SPICE,
    REQUEST_SHEET,
    REQUEST_MEASURED,
    REQUEST_VNA,   // a device, named by its port, in place of a file
    REQUEST_SAVE,  // the device's sweep as a Touchstone file
    REQUEST_FILE_COUNT,
};

// What a front end asks for beside the frequencies: the settings, the
// report's form and the files, as the options give them.
struct Request {
    Settings settings;
    bool json;
    // Sweep the device again and again, each sweep's changes reported.
    bool watch;
    // The files asked for, or NULL; "-" for a standard stream.
    const char *paths[REQUEST_FILE_COUNT];
};

Request DefaultRequest();

// ---- The options: one table

// What a value may be. Its bounds are written from these numbers
// wherever words give them: a refusal, the help, the page's hints.
struct ValueRange {
    double lowest;
    bool lowest_included;
    double highest;
    bool highest_included;
    bool whole;  // a whole number
    // The bounds are single-precision values (the band's), each written
    // as the shortest text that reads back to it in single precision.
    bool single_precision;
    const char *unit;  // after the bounds in a refusal: " ohms", or ""
    bool unit_at_each_bound;  // "above 0.09 MHz, up to 54 MHz"
    double usual;  // the value unless one is given, for the help's words
};

enum OptionKind {
    OPTION_FREQUENCY,  // no option: the frequencies themselves, in their band
    OPTION_FLAG,       // takes no value
    OPTION_VALUE,      // takes one, which its reader reads
    OPTION_HELP,       // decides alone, in the order given
    OPTION_VERSION,
};

// Where the page shows a setting's field: its own entry (the
// frequency's, whose hint the row gives), among the circuit's settings,
// or beside the measurement.
enum PageGroup {
    PAGE_NO_FIELD,
    PAGE_ENTRY,
    PAGE_CIRCUIT,
    PAGE_MEASUREMENT,
    // The page's own control (the file chosen for --measured, the button
    // that connects --vna's device), which the row labels and its texts
    // name by that label.
    PAGE_CONTROL,
};

struct PageField {
    PageGroup group;
    const char *label;        // "Resistors in ohms"
    const char *placeholder;  // shown while the field is empty, or NULL
    bool decimal;             // a phone shows its keys for numbers
};

const int MOST_OPTION_RANGES = 2;

struct OptionRow;
struct Refusal;
// Reads the value into the request; false with the refusal.
typedef bool (*OptionReader)(Request *request, const OptionRow *row, char *value, Refusal *refusal);

// One row an option. The texts of the help and the page may name the
// row's numbers: {bounds} and {bounds2} the first and second range's
// bounds ("1 to 1000", "above 0, up to 1000"), {lowest}, {highest} and
// {exact} (the lowest to as many decimals as show it) the first's, and
// {usual} and {usual2} their values unless given; and another option,
// {--measured}, which the help names by its synopsis and the page by its
// field (see WriteOptionMention).
struct OptionRow {
    const char *name;  // "--resistor"; "FREQUENCY" for the frequencies
    OptionKind kind;
    // The file it asks for (--s2p's), or REQUEST_NO_FILE.
    RequestFile file;
    ValueRange ranges[MOST_OPTION_RANGES];
    int range_count;
    // Of a value of more parts, parted by commas ("11,12"): how many at
    // most, each one's name in a refusal ("N2"), and the forms the option
    // takes ("N or N1,N2").
    int most_values;
    const char *value_names[MOST_SETTING_VALUES];
    const char *values_form;
    OptionReader read;
    // The help's entry: a heading before it, or NULL; its synopsis, or
    // NULL for none; what it does, in lines parted by new lines (the
    // page shows them on one line as the field's hint). A build without
    // the help (the page's) has no heading or description for a row
    // without a field.
    const char *heading;
    const char *synopsis;  // "--resistor OHMS"
    const char *description;
    PageField field;
};

extern const OptionRow OPTION_ROWS[];
extern const int OPTION_COUNT;

// The rows as one list, so that a test may read by a list of its own.
struct OptionTable {
    const OptionRow *rows;
    int count;
};
OptionTable TheOptions();

// The row named so ("--resistor", or "--resistor=75" up to its mark)
// among those a command line may give, or NULL.
const OptionRow *FindOption(const OptionTable *table, const char *name, size_t length);
// The frequencies' row, whose range is the band.
const OptionRow *FrequencyRow(const OptionTable *table);
// The first row of a file the request asks for, or NULL: what asks for
// one frequency alone.
const OptionRow *OneFrequencyOption(const OptionTable *table, const Request *request);

// A range's bounds in words: "1 to 1000", "above 0, up to 1000"; with
// the unit when with_unit; with the lowest written exactly when exact.
void WriteBounds(const TextSink *sink, const ValueRange *range, bool with_unit, bool exact);

// Whose words a text is in: the command's, which name an option by what
// is typed ("--turns N"), or the page's, which name its field by its
// label ("Turns wound on each coil", in quotes).
enum OptionWords {
    COMMAND_WORDS,
    PAGE_WORDS,
};
// How a text names the row: its synopsis up to its optional part, or its
// field's label in quotes.
void WriteOptionMention(const TextSink *sink, const OptionRow *row, OptionWords words);
// A text with the row's numbers and the options it names in place of its
// marks (see OptionRow).
void WriteOptionText(const TextSink *sink, const char *text, const OptionRow *row, OptionWords words);
// The help's entries of the rows in turn, each with its heading: the
// synopsis, and the description in its column (on the next line when
// the synopsis is too wide for its own).
void WriteOptionsUsage(const TextSink *sink, const OptionTable *table);
// The rows for the page, a JSON array: each option's name, its hint on
// one line, and its field ({"id", "label", "placeholder", "group",
// "decimal"}) or null.
void WriteOptionsJson(const TextSink *sink, const OptionTable *table);

// ---- Refusals as values

enum RefusalCode {
    REFUSED_NOTHING,
    REFUSED_FREQUENCY,       // verdict and value
    REFUSED_NOT_A_NUMBER,    // option, range and value
    REFUSED_OUT_OF_RANGE,    // option, range and value
    REFUSED_NOT_WHOLE,       // option, range and value
    REFUSED_TOO_MANY_VALUES, // option and value
    REFUSED_SWEEP_FORM,      // option and value: not START:STOP:POINTS
    REFUSED_START_NOT_BELOW_STOP,  // option, value (START) and other (STOP)
    REFUSED_NO_FILE_NAME,    // option
    REFUSED_UNKNOWN_SETTING, // value: the option's name
    REFUSED_FILE,            // file, line and reason: the source's refusal
    REFUSED_SWEEP_NOT_COVERED,  // file
};

struct Refusal {
    RefusalCode code;
    FrequencyVerdict verdict;
    const OptionRow *option;
    const ValueRange *range;
    const char *part;  // of the option's value: "START", or ""
    const char *value;  // the text refused, the caller's
    const char *other;
    const char *file;
    // The line and the source's reason; a source without lines (a
    // device) gives line 0, and its words then name no line.
    TouchstoneError file_error;
};

// The words of a refusal: "--resistor: 0 is out of range: 1 to 1000
// ohms", "board.s2p:7: reason", "not a number"; in the page's words a
// value is the field's ("Resistors in ohms: 0 is out of range: ...").
// What the words quote of the user's texts is written by quote, so a
// console may shorten it.
typedef void (*QuoteWriter)(const TextSink *sink, const char *text);
void WriteRefusalWords(const TextSink *sink, const Refusal *refusal, QuoteWriter quote,
                       OptionWords words = COMMAND_WORDS);

// Reads a value of the row as the command line gives it into the
// request; false with the refusal. The value is trimmed in place.
bool ReadOption(Request *request, const OptionRow *row, char *value, Refusal *refusal);
// Reads "--option" and its value as the page gives them into the
// settings: an option with a field of the page alone; false with the
// refusal.
bool ReadPageSetting(Settings *settings, const char *option, char *value, Refusal *refusal);

// ---- Where a measurement comes from

// What a device says beside its points, in the order it happens.
enum SourceEventKind {
    SOURCE_IDENTIFIED,  // text: what answered, "NanoVNA-H 4, firmware 1.2, 401 points a scan"
    SOURCE_WARNING,     // text: what the points are worth, or how the sweep was changed
    SOURCE_SWEPT,       // a sweep is whole: the measurement's points are now it
    SOURCE_CLOSED,      // the device is left as it was found; nothing more comes
};

// The text is the source's, kept until the next call into it.
struct SourceEvent {
    SourceEventKind kind;
    const char *text;
};

// A device's sweep, evenly spaced from start to stop, of points (0: as
// many as the device scans at once, or more scans of them where that
// gives the fit too few).
struct SourceSweep {
    double start_hz;
    double stop_hz;
    int points;
};

// A device's deadline when it waits for nothing.
const int64_t SOURCE_NO_DEADLINE = -1;

// A source of a measurement's points: fed what comes from it in pieces
// (a file's bytes, a device's answers), then finished, it yields the
// points (referred to 50 ohms, frequencies increasing), or a refusal with
// a line and a reason. A source is a row of SOURCE_KINDS; nothing above
// it knows which.
//
// A device also keeps a clock and speaks: the front end ticks it with its
// clock (in ms) at every wake, before feeding what came, and when its
// deadline passes; takes its events; asks it for a sweep once it is
// identified (and again, for another, once one is swept); and says when
// the port fails under it. Finishing a device stops it: it is left as it
// was found and says so with SOURCE_CLOSED, fed and ticked until then.
struct SourceKind {
    const char *name;  // "file"
    // What the names it takes begin with, left out of the name shown
    // (a device's "vna:"), or "".
    const char *prefix;
    // Whether a measurement of that name comes from this source; the
    // table's last row takes any name.
    bool (*takes)(const char *name);
    // A new state for the measurement of that name, or NULL when there is
    // no room; what must be sent to get the points (a device's request
    // for a sweep, on this call or a later one) goes to request, which a
    // file leaves empty.
    void *(*start)(const char *name, const TextSink *request);
    // The next piece, of any length; false once the measurement is
    // refused, and then later calls do nothing.
    bool (*feed)(void *state, const char *bytes, size_t length);
    // The end of what comes; false when the whole is refused.
    bool (*finish)(void *state);
    // Once finished: the points, the names the caller's.
    Measurement (*points)(const void *state, const char *name);
    // Whether the points reach frequency_hz, both ends included; if not,
    // error says which range they cover.
    bool (*covers)(const void *state, double frequency_hz, TouchstoneError *error);
    // Why it is refused, once a call has returned false.
    const TouchstoneError *(*refusal)(const void *state);
    void (*release)(void *state);
    // A device's alone, NULL for a file: the clock reads now_ms (a bound
    // passed is a fault: false once refused); when it is next to be
    // ticked, or SOURCE_NO_DEADLINE; its next event, false when none; a
    // sweep asked for (false when refused); the port failed under it.
    bool (*tick)(void *state, int64_t now_ms);
    int64_t (*deadline)(const void *state);
    bool (*next_event)(void *state, SourceEvent *event);
    bool (*sweep)(void *state, const SourceSweep *sweep);
    void (*lose)(void *state);
};

extern const SourceKind *const SOURCE_KINDS[];
extern const int SOURCE_KIND_COUNT;

// A Touchstone file (.s1p, .s2p).
extern const SourceKind TOUCHSTONE_FILE_SOURCE;
// A VNA on a serial port (vna/vna.h), named "vna:" and its port; the
// measurement is then named by the port.
extern const SourceKind VNA_DEVICE_SOURCE;

// ---- The report's blocks: one table

struct Session;

enum BlockVerdict {
    BLOCK_SHOWN,
    BLOCK_LEFT_OUT,  // nothing to show (no measurement open)
    BLOCK_REFUSED,   // with the refusal: the measurement does not cover it
};

// One row a block, in the order the report shows them: the text, the
// JSON and the page render its view, and the page makes a section for a
// block it has no place for.
struct ReportBlock {
    const char *name;  // the view's: its JSON member, the page's key
    const char *heading;  // the page's section
    // Works the block's figures out for the session's frequency, after
    // the blocks above it.
    BlockVerdict (*compute)(Session *session, Refusal *refusal);
    // Adds the block's lines to a started view, naming the settings the
    // user gives as names do.
    void (*build)(View *view, const Session *session, const SettingNames *names);
};

extern const ReportBlock REPORT_BLOCKS[];
extern const int REPORT_BLOCK_COUNT;
const int MOST_REPORT_BLOCKS = 8;

// The table for the page, a JSON array: [{"name": ..., "heading": ...}].
void WriteBlocksJson(const TextSink *sink);

// ---- One frequency's work

// The measurement open in a session: its source, the source's state and
// the measurement's name.
// Room for what a device said it is.
const size_t SOURCE_TEXT_CAPACITY = 160;

struct SessionSource {
    const SourceKind *kind;  // NULL when none is open
    void *state;
    char *name;  // a copy of the caller's
    bool finished;  // its points whole (a device's: a sweep)
    bool refused;
    int sweeps;  // a device's sweeps whole so far
    char device[SOURCE_TEXT_CAPACITY];  // what a device said it is, or ""
};

struct Session {
    Settings settings;
    const char *text;  // the frequency's, the caller's, while its work runs
    double frequency_mhz;
    bool calculated;  // the blocks are of an accepted text
    bool shown[MOST_REPORT_BLOCKS];
    // What the blocks and the files are made of: the parts, both
    // circuits' response, and the measurement's points where they cover
    // the frequency (analysed).
    PartsReport report;
    ResponseFigures response;
    SessionSource source;
    Measurement points;
    bool analysed;
};

void StartSession(Session *session, const Settings *settings);
// New settings; calculate again to see the report with them.
void SetSessionSettings(Session *session, const Settings *settings);

// Opens a measurement of that name from the source that takes it,
// closing the one before; what the source asks to send goes to request
// (NULL where nothing can be sent back, as to a file). False when there
// is no room for it.
bool OpenSessionMeasurement(Session *session, const char *name, const TextSink *request);
// The next piece of it; false, with the refusal, once it is refused (or
// none is open: then REFUSED_NOTHING).
bool FeedSessionMeasurement(Session *session, const char *bytes, size_t length, Refusal *refusal);
// Its end; false, with the refusal, when it is refused. A device's end
// is its stop: SOURCE_CLOSED comes once it is left as found.
bool FinishSessionMeasurement(Session *session, Refusal *refusal);
void CloseSessionMeasurement(Session *session);

// A device's side (see SourceKind): its clock, its deadline (or
// SOURCE_NO_DEADLINE, and for a file always), its next event, a sweep of
// the window for the frequency last worked on, and the port failed. Each
// that can be refused returns false with the refusal; a file's measurement
// takes a tick as nothing.
bool IsDeviceMeasurement(const Session *session);
bool TickSessionMeasurement(Session *session, int64_t now_ms, Refusal *refusal);
int64_t SessionMeasurementDeadline(const Session *session);
bool NextSessionEvent(Session *session, SourceEvent *event);
bool SweepSessionMeasurement(Session *session, Refusal *refusal);
void LoseSessionMeasurement(Session *session, Refusal *refusal);
// The sweep a device is asked for at the frequency: the settings' sweep,
// or the window the fit uses, f/3 to 3f.
SourceSweep SessionDeviceSweep(const Session *session, double frequency_mhz);

// What one frequency's work hands its front end, in the work's order.
// Each step that returns false stops the work, the front end having said
// why; a NULL step is skipped.
struct WorkSteps {
    void *context;
    // The frequency's text is refused.
    void (*refused)(void *context, const Refusal *refusal);
    // Reads the measurement into the session (OpenSessionMeasurement and
    // the rest), when the front end has one to read now.
    bool (*read_measurement)(void *context, Session *session);
    // A block is refused: true to go on without it.
    bool (*block_refused)(void *context, const Refusal *refusal);
    bool (*write_files)(void *context, const Session *session);
    void (*write_report)(void *context, const Session *session);
};

// One frequency's work, in its one order: the frequency read, the
// measurement read, the blocks worked out (the parts, the response, the
// measurement's analysis), the files written, the report written. False
// when any step refused or stopped it.
bool WorkOnFrequency(Session *session, const char *text, const WorkSteps *steps);

// The report as text, block after block; as one JSON object; and each
// block's lines for the page, {"parts": [...], ...} (see
// report/view.h), in the page's words. Of the last frequency worked on.
void WriteSessionText(const TextSink *sink, const Session *session);
void WriteSessionJson(const TextSink *sink, const Session *session);
void WriteSessionLines(const TextSink *sink, const Session *session);

// The files of the last frequency worked on, each asked for by its row
// of the options (OptionRow.file) and written by its row of one table of
// writers, over the settings' sweep: the circuit as built as a
// Touchstone file (REQUEST_S2P); the plot, with the measurement's traces
// where it covers the frequency (REQUEST_SVG, in the wide layout); the
// circuit as built as a SPICE netlist that ngspice runs as it is
// (REQUEST_SPICE); and the build sheet, every block of the report on one
// printed page with the parts' figures at the settings' transmit power
// (REQUEST_SHEET). False, with nothing written, when the work does not
// write that file (the measurement, which it reads), when nothing is
// built (no core suits the frequency) or, for the plot, when there is no
// room for the sweep's levels.
bool SessionBuilt(const Session *session);
bool SessionWritesFile(RequestFile file);
bool WriteSessionFile(const TextSink *sink, const Session *session, RequestFile file);
// The plot in either layout: the page shows the narrow one on a phone.
bool WriteSessionPlot(const TextSink *sink, const Session *session, PlotLayout layout);
// The analysis of the measurement at the last frequency worked on, for
// the plot's fitted boards; NULL when its points were not analysed.
const MeasuredFigures *SessionMeasuredFigures(const Session *session);

// The measurement's points as a Touchstone file, as VNA programs write a
// sweep measured from port 1: S12 and S22 as zeros. False, with nothing
// written, when it has no whole sweep.
bool WriteSessionSweep(const TextSink *sink, const Session *session);

// ---- Watching a device: what each sweep changed

// Room for a step of the advice in words.
const size_t WATCH_TEXT_CAPACITY = 256;

enum WatchMove {
    WATCH_FIRST,   // no sweep before
    WATCH_STEADY,  // within the uncertainty of the sweep before
    WATCH_UP,
    WATCH_DOWN,
};

struct WatchArm {
    bool known;
    double resonance_mhz;
    double uncertainty_percent;
    WatchMove move;
    double moved_percent;  // of the resonance before
    double anchor_mhz;  // where it was when the step shown was chosen
};

struct Watch {
    int sweeps;
    double frequency_mhz;  // the design frequency the arms are held to
    WatchArm arms[ARMS];  // the bridge's, then the shunt's
    // The next step of the advice, in the report's words; it changes only
    // when an arm moved beyond its uncertainty from its anchor, so that
    // the noise of one sweep does not make it flicker.
    char step[WATCH_TEXT_CAPACITY];
    bool step_changed;
    double sweep_seconds;  // the sweep's own time, the device's
    double advice_ms;  // from the sweep's last point to its advice
};

void StartWatch(Watch *watch);
// The session's analysis of its last sweep as the watch's next, with its
// times.
void WatchSweep(Watch *watch, const Session *session, double sweep_seconds, double advice_ms);
// "sweep 3: L1 13.725 MHz ± 1.2 % down 0.4 %, L2 ... steady; next: L1:
// spread by 5 % (14.080 MHz); swept in 0.84 s, advised in 6.1 ms", and
// its new line.
void WriteWatchLine(const TextSink *sink, const Watch *watch);
// The watch's members, from "sweep" on, for a JSON object the caller opens.
void WriteWatchMembers(const TextSink *sink, const Watch *watch);
// What a terminal shows of it, redrawn at each sweep: the line, then the
// measurement's block.
void WriteWatchScreen(const TextSink *sink, const Watch *watch, const Session *session);

#endif
