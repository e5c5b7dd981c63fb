// What the command and the page share beyond the report itself: the
// settings a user gives (the resistor, the coils' Q, the sweep, the turns
// wound and the ports' delays), each read and checked by one table of
// ranges, and one frequency's work with them: the report, the response
// and a measurement's analysis. Refusals come back as values, a code and
// what the words are made of, for each front end to show in its place.
#ifndef VANTREL_SESSION_SESSION_H
#define VANTREL_SESSION_SESSION_H

#include "report/report.h"

#include "design/parts.h"
#include "num/sink.h"
#include "measure/measure.h"
#include "circuit/circuit.h"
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

// ---- The settings and their ranges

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
};

Settings DefaultSettings();

// What a value may be, the words that say it is not, and the help's text
// for its option; one row a range, used by the command's parser and its
// --help and by the page.
enum RangeName {
    RANGE_RESISTOR,
    RANGE_COIL_Q,
    RANGE_SWEEP_MHZ,
    RANGE_SWEEP_POINTS,
    RANGE_TURNS,
    RANGE_PORT_DELAY,
    RANGE_COUNT,
};

struct ValueRange {
    const char *option;  // "--resistor"
    double lowest;
    bool lowest_included;
    double highest;
    bool highest_included;
    bool whole;  // a whole number
    int most_values;  // parted by commas ("11,12"), MOST_SETTING_VALUES at most
    const char *words;  // after the value: " is out of range: 1 to 1000 ohms"
    // The help's entry for the option, its synopsis and what it does in
    // lines parted by new lines (the page shows the lines as its hint).
    // The synopsis is NULL where the command has no such option yet (the
    // ports' delay), both where another row's say it (the sweep's points).
    const char *synopsis;  // "--resistor OHMS"
    const char *description;
    // Of a range of more values: each value's name in a refusal ("N2"),
    // and the forms the option takes ("N or N1,N2").
    const char *value_names[MOST_SETTING_VALUES];
    const char *values_form;
};

// The help's entry of a row: the synopsis, and the description in its
// column (on the next line when the synopsis is too wide for its own).
void WriteUsageEntry(const TextSink *sink, const ValueRange *range);

extern const ValueRange VALUE_RANGES[RANGE_COUNT];

bool InRange(double value, const ValueRange *range);

// The table as a JSON array, a row an object of its fields.
void WriteRangesJson(const TextSink *sink);

// ---- Refusals as values

enum RefusalCode {
    REFUSED_NOTHING,
    REFUSED_FREQUENCY,       // verdict and value
    REFUSED_NOT_A_NUMBER,    // range and value
    REFUSED_OUT_OF_RANGE,    // range and value
    REFUSED_NOT_WHOLE,       // range and value
    REFUSED_TOO_MANY_VALUES, // range and value
    REFUSED_SWEEP_FORM,      // value: not START:STOP:POINTS
    REFUSED_START_NOT_BELOW_STOP,  // value (START) and other (STOP)
    REFUSED_UNKNOWN_SETTING, // value: the option's name
    REFUSED_FILE,            // file, line and reason: the reader's refusal
    REFUSED_SWEEP_NOT_COVERED,  // file
};

struct Refusal {
    RefusalCode code;
    FrequencyVerdict verdict;
    const ValueRange *range;
    const char *part;  // of the option's value: "START", or ""
    const char *value;  // the text refused, the caller's
    const char *other;
    const char *file;
    TouchstoneError file_error;  // the line and the reader's reason
};

// The words of a refusal: "--resistor: 0 is out of range: 1 to 1000
// ohms", "board.s2p:7: reason", "not a number". What the words quote of
// the user's texts is written by quote, so a console may shorten it.
typedef void (*QuoteWriter)(const TextSink *sink, const char *text);
void WriteRefusalWords(const TextSink *sink, const Refusal *refusal, QuoteWriter quote);

// Reads "--option" and its value as the command line gives them into the
// settings; false with the refusal. The value is trimmed in place.
bool ReadSetting(Settings *settings, const char *option, char *value, Refusal *refusal);
// Whether an option is one of the settings.
bool IsSettingOption(const char *option);

// ---- One frequency's work

struct Session {
    Settings settings;
    bool calculated;  // the report and the response are of an accepted text
    PartsReport report;
    ResponseFigures response;
    // The measurement open, read into the reader; analysed at the
    // report's frequency when analysed.
    const char *file;
    bool file_read;
    TouchstoneReader reader;
    Measurement measurement;
    bool analysed;
    MeasuredFigures measured;
};

void StartSession(Session *session, const Settings *settings);

// The parts and the response for a frequency's text; false with the
// refusal when it is not one.
bool CalculateSession(Session *session, const char *text, Refusal *refusal);

// The measurement read into the reader (named file), analysed at the
// report's frequency: the turns are the settings' or else the report's
// choice. False with the refusal when its sweep does not cover it.
bool AnalyseSessionMeasurement(Session *session, Refusal *refusal);

// The blocks of the report: the response, and the measurement when it has
// been analysed.
ReportAddenda SessionAddenda(const Session *session);

// The sweep of the files: the settings', or the default around the
// report's frequency.
Sweep SessionSweep(const Session *session);

#endif
