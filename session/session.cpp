// The settings read by one table of ranges, the words of every refusal,
// and one frequency's report, response and measurement, for the command
// and the page alike.
#include "session.h"

#include "circuits.h"
#include "response_files.h"

#include "calc/number_grammar.h"
#include "num/decimal.h"
#include "num/units.h"

#include <string.h>

namespace {

// What a VNA sweeps, in MHz, and the turns a coil may really have.
const double MAX_SWEEP_MHZ = 1000;
const int MIN_WOUND_TURNS = 1;
const int MAX_WOUND_TURNS = 1000;
// An uncalibrated line on a port, either way, in picoseconds: an adapter,
// a trace or a cable of some metres.
const double MAX_PORT_DELAY_PS = 100000;

// The help's columns: the synopsis after two blanks, the description
// from USAGE_COLUMN on.
const char USAGE_INDENT[] = "  ";
const int USAGE_COLUMN = 21;
const int USAGE_GAP = 2;

const char SWEEP_SEPARATOR = ':';
const char VALUE_SEPARATOR = ',';
const int SWEEP_PARTS = 3;
const char *const SWEEP_PART_NAMES[SWEEP_PARTS] = {"START", "STOP", "POINTS"};

}  // namespace

const ValueRange VALUE_RANGES[RANGE_COUNT] = {
    {"--resistor", MIN_RESISTOR_OHMS, true, MAX_RESISTOR_OHMS, true, false, 1, " is out of range: 1 to 1000 ohms",
     "--resistor OHMS", "each of the two series resistors (1 to 1000;\n51 unless given)", {NULL, NULL}, NULL},
    {"--coil-q", MIN_COIL_Q, true, MAX_COIL_Q, true, false, 1, " is out of range: 5 to 1000", "--coil-q Q",
     "the coils' quality (5 to 1000; lossless unless given)", {NULL, NULL}, NULL},
    {"--sweep", 0, false, MAX_SWEEP_MHZ, true, false, 1, " is out of range: above 0, up to 1000 MHz",
     "--sweep START:STOP:POINTS",
     "the sweep of both files, in MHz, evenly spaced as a\n"
     "VNA sweeps (above 0, up to 1000; 2 to 100001 points);\n"
     "unless given, 1001 points over the measurement's\n"
     "span with --measured, else from a tenth of the\n"
     "frequency to ten times it on a logarithmic scale", {NULL, NULL}, NULL},
    {"--sweep", MIN_SWEEP_POINTS, true, MAX_SWEEP_POINTS, true, true, 1, " is out of range: 2 to 100001", NULL, NULL, {NULL, NULL}, NULL},
    {"--turns", MIN_WOUND_TURNS, true, MAX_WOUND_TURNS, true, true, ARMS, " is out of range: 1 to 1000",
     "--turns N[,N2]",
     "the turns really wound on each coil, or on L1 and on\n"
     "L2 (1 to 1000), for the advice; the report's choice\n"
     "unless given",
     {"N1", "N2"}, "N or N1,N2"},
    {"--port-delay", -MAX_PORT_DELAY_PS, true, MAX_PORT_DELAY_PS, true, false, PORTS,
     " is out of range: -100000 to 100000 ps", "--port-delay PS[,PS2]",
     "the delay, in ps, of what the VNA's calibration left\n"
     "at both ports or at port 1 and port 2 (an adapter, a\n"
     "trace, a cable); fitted from the file unless given",
     {"PS1", "PS2"}, "PS or PS1,PS2"},
};

namespace {

const char *SkipSpaces(const char *text)
{
    while (IsConversionSpace(*text))
        ++text;
    return text;
}

// The text without white space at either end, in place.
char *Trim(char *text)
{
    text = (char *)SkipSpaces(text);
    char *end = text + strlen(text);
    while (end > text && IsConversionSpace(end[-1]))
        --end;
    *end = '\0';
    return text;
}

// The whole text is one number in the frequencies' grammar.
bool ReadNumber(const char *text, double *value)
{
    const char *end = SkipNumberText(text, '.');
    if (end == NULL || *end != '\0')
        return false;
    *value = ParseFrequencyText(text);
    return true;
}

bool IsWhole(double value)
{
    // Within the ranges checked first, so the conversion is defined.
    return (double)(long)value == value;
}

bool Refuse(Refusal *refusal, RefusalCode code, const ValueRange *range, const char *part, const char *value)
{
    refusal->code = code;
    refusal->range = range;
    refusal->part = part;
    refusal->value = value;
    return false;
}

// One value of the range, trimmed in place.
bool ReadValue(const ValueRange *range, const char *part, char *text, double *value, Refusal *refusal)
{
    text = Trim(text);
    if (!ReadNumber(text, value))
        return Refuse(refusal, REFUSED_NOT_A_NUMBER, range, part, text);
    if (!InRange(*value, range))
        return Refuse(refusal, REFUSED_OUT_OF_RANGE, range, part, text);
    if (range->whole && !IsWhole(*value))
        return Refuse(refusal, REFUSED_NOT_WHOLE, range, part, text);
    return true;
}

// Up to the range's most values parted by commas; one stands for all.
bool ReadValues(const ValueRange *range, char *text, double *values, int count, Refusal *refusal)
{
    int given = 1;
    for (const char *p = text; range->most_values > 1 && *p != '\0'; ++p)
        given += *p == VALUE_SEPARATOR;
    if (given > range->most_values || given > count)
        return Refuse(refusal, REFUSED_TOO_MANY_VALUES, range, "", Trim(text));
    char *parts[MOST_SETTING_VALUES] = {text};
    for (int i = 1; i < given; ++i) {
        char *separator = strchr(parts[i - 1], VALUE_SEPARATOR);
        *separator = '\0';
        parts[i] = separator + 1;
    }
    for (int i = 0; i < given; ++i) {
        if (!ReadValue(range, given > 1 ? range->value_names[i] : "", parts[i], &values[i], refusal))
            return false;
    }
    for (int i = given; i < count; ++i)
        values[i] = values[given - 1];
    return true;
}

bool ReadResistor(Settings *settings, char *value, Refusal *refusal)
{
    return ReadValue(&VALUE_RANGES[RANGE_RESISTOR], "", value, &settings->resistor_ohms, refusal);
}

bool ReadCoilQ(Settings *settings, char *value, Refusal *refusal)
{
    return ReadValue(&VALUE_RANGES[RANGE_COIL_Q], "", value, &settings->coil_q, refusal);
}

bool ReadTurns(Settings *settings, char *value, Refusal *refusal)
{
    double turns[ARMS];
    if (!ReadValues(&VALUE_RANGES[RANGE_TURNS], value, turns, ARMS, refusal))
        return false;
    for (int i = 0; i < ARMS; ++i)
        settings->turns[i] = (int)turns[i];
    return true;
}

bool ReadPortDelay(Settings *settings, char *value, Refusal *refusal)
{
    settings->has_port_delay = ReadValues(&VALUE_RANGES[RANGE_PORT_DELAY], value, settings->port_delay_ps, PORTS,
                                          refusal);
    return settings->has_port_delay;
}

// START:STOP:POINTS, each part a number of its own.
bool ReadSweep(Settings *settings, char *value, Refusal *refusal)
{
    const ValueRange *mhz = &VALUE_RANGES[RANGE_SWEEP_MHZ];
    int count = 0;
    for (const char *p = value; *p != '\0'; ++p)
        count += *p == SWEEP_SEPARATOR;
    if (count != SWEEP_PARTS - 1)
        return Refuse(refusal, REFUSED_SWEEP_FORM, mhz, "", value);
    char *parts[SWEEP_PARTS] = {value};
    for (int i = 1; i < SWEEP_PARTS; ++i) {
        char *separator = strchr(parts[i - 1], SWEEP_SEPARATOR);
        *separator = '\0';
        parts[i] = separator + 1;
    }
    double start, stop, points;
    if (!ReadValue(mhz, SWEEP_PART_NAMES[0], parts[0], &start, refusal)
        || !ReadValue(mhz, SWEEP_PART_NAMES[1], parts[1], &stop, refusal)
        || !ReadValue(&VALUE_RANGES[RANGE_SWEEP_POINTS], SWEEP_PART_NAMES[2], parts[2], &points, refusal))
        return false;
    if (!(start < stop)) {
        refusal->other = Trim(parts[1]);
        return Refuse(refusal, REFUSED_START_NOT_BELOW_STOP, mhz, SWEEP_PART_NAMES[0], Trim(parts[0]));
    }
    settings->has_sweep = true;
    settings->sweep_start_mhz = start;
    settings->sweep_stop_mhz = stop;
    settings->sweep_points = (int)points;
    return true;
}

struct SettingRule {
    const char *option;
    bool (*read)(Settings *settings, char *value, Refusal *refusal);
};

const SettingRule SETTING_RULES[] = {
    {"--resistor", ReadResistor}, {"--coil-q", ReadCoilQ},       {"--sweep", ReadSweep},
    {"--turns", ReadTurns},       {"--port-delay", ReadPortDelay},
};

const SettingRule *FindSetting(const char *option)
{
    for (const SettingRule &rule : SETTING_RULES) {
        if (strcmp(rule.option, option) == 0)
            return &rule;
    }
    return NULL;
}

// "--OPTION: PART " before the value.
void WriteValueStart(const TextSink *sink, const Refusal *refusal)
{
    WriteText(sink, refusal->range->option);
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

Settings DefaultSettings()
{
    Settings settings;
    settings.resistor_ohms = DEFAULT_RESISTOR_OHMS;
    settings.coil_q = LOSSLESS_COIL_Q;
    settings.has_sweep = false;
    settings.sweep_start_mhz = 0;
    settings.sweep_stop_mhz = 0;
    settings.sweep_points = 0;
    for (int i = 0; i < ARMS; ++i)
        settings.turns[i] = 0;
    settings.has_port_delay = false;
    for (int i = 0; i < PORTS; ++i)
        settings.port_delay_ps[i] = 0;
    return settings;
}

void WriteUsageEntry(const TextSink *sink, const ValueRange *range)
{
    WriteText(sink, USAGE_INDENT);
    WriteText(sink, range->synopsis);
    int column = (int)(sizeof USAGE_INDENT - 1 + strlen(range->synopsis));
    if (column + USAGE_GAP > USAGE_COLUMN) {
        WriteText(sink, "\n");
        column = 0;
    }
    for (; column < USAGE_COLUMN; ++column)
        WriteText(sink, " ");
    for (const char *p = range->description; *p != '\0'; ++p) {
        sink->write(sink->context, p, 1);
        for (int i = 0; *p == '\n' && i < USAGE_COLUMN; ++i)
            WriteText(sink, " ");
    }
    WriteText(sink, "\n");
}

void WriteRangesJson(const TextSink *sink)
{
    WriteText(sink, "[");
    for (int i = 0; i < RANGE_COUNT; ++i) {
        const ValueRange *range = &VALUE_RANGES[i];
        WriteText(sink, i > 0 ? ", {" : "{");
        WriteJsonKey(sink, "option");
        WriteJsonString(sink, range->option);
        WriteText(sink, ", ");
        WriteJsonNumberMember(sink, "lowest", range->lowest);
        WriteText(sink, range->lowest_included ? "\"lowest_included\": true, " : "\"lowest_included\": false, ");
        WriteJsonNumberMember(sink, "highest", range->highest);
        WriteText(sink, range->highest_included ? "\"highest_included\": true, " : "\"highest_included\": false, ");
        WriteText(sink, range->whole ? "\"whole\": true, " : "\"whole\": false, ");
        WriteJsonNumberMember(sink, "most_values", range->most_values);
        WriteJsonKey(sink, "words");
        WriteJsonString(sink, range->words);
        WriteText(sink, ", ");
        WriteJsonKey(sink, "description");
        if (range->description != NULL)
            WriteJsonString(sink, range->description);
        else
            WriteText(sink, "null");
        WriteText(sink, "}");
    }
    WriteText(sink, "]");
}

bool InRange(double value, const ValueRange *range)
{
    bool above = range->lowest_included ? value >= range->lowest : value > range->lowest;
    bool below = range->highest_included ? value <= range->highest : value < range->highest;
    return above && below;
}

bool IsSettingOption(const char *option)
{
    return FindSetting(option) != NULL;
}

bool ReadSetting(Settings *settings, const char *option, char *value, Refusal *refusal)
{
    const SettingRule *rule = FindSetting(option);
    if (rule == NULL) {
        refusal->code = REFUSED_UNKNOWN_SETTING;
        refusal->value = option;
        return false;
    }
    return rule->read(settings, value, refusal);
}

void WriteRefusalWords(const TextSink *sink, const Refusal *refusal, QuoteWriter quote)
{
    switch (refusal->code) {
    case REFUSED_NOTHING:
        break;
    case REFUSED_FREQUENCY:
        WriteRefusalReason(sink, refusal->value, refusal->verdict);
        break;
    case REFUSED_NOT_A_NUMBER:
        WriteValueStart(sink, refusal);
        WriteText(sink, "\"");
        quote(sink, refusal->value);
        WriteText(sink, "\" is not a number");
        break;
    case REFUSED_OUT_OF_RANGE:
        WriteValueStart(sink, refusal);
        quote(sink, refusal->value);
        WriteText(sink, refusal->range->words);
        break;
    case REFUSED_NOT_WHOLE:
        WriteValueStart(sink, refusal);
        quote(sink, refusal->value);
        WriteText(sink, " is not a whole number");
        break;
    case REFUSED_TOO_MANY_VALUES:
        WriteValueStart(sink, refusal);
        quote(sink, refusal->value);
        if (refusal->range->values_form != NULL) {
            WriteText(sink, " is not ");
            WriteText(sink, refusal->range->values_form);
        } else {
            WriteText(sink, " is more than one value");
        }
        break;
    case REFUSED_SWEEP_FORM:
        WriteValueStart(sink, refusal);
        quote(sink, refusal->value);
        WriteText(sink, " is not START:STOP:POINTS");
        break;
    case REFUSED_START_NOT_BELOW_STOP:
        WriteValueStart(sink, refusal);
        quote(sink, refusal->value);
        WriteText(sink, " is not below STOP ");
        quote(sink, refusal->other);
        break;
    case REFUSED_UNKNOWN_SETTING:
        WriteText(sink, "unknown option ");
        quote(sink, refusal->value);
        break;
    case REFUSED_FILE:
        WriteText(sink, refusal->file);
        WriteText(sink, ":");
        WriteLineNumber(sink, refusal->file_error.line);
        WriteText(sink, ": ");
        WriteText(sink, refusal->file_error.reason);
        break;
    case REFUSED_SWEEP_NOT_COVERED:
        WriteText(sink, refusal->file);
        WriteText(sink, ": the sweep does not cover the frequency");
        break;
    }
}

void StartSession(Session *session, const Settings *settings)
{
    session->settings = *settings;
    session->calculated = false;
    session->file = NULL;
    session->file_read = false;
    session->analysed = false;
}

bool CalculateSession(Session *session, const char *text, Refusal *refusal)
{
    session->calculated = false;
    session->analysed = false;
    double frequency;
    FrequencyVerdict verdict = ReadStrictFrequency(text, &frequency);
    if (verdict != FREQUENCY_ACCEPTED) {
        refusal->code = REFUSED_FREQUENCY;
        refusal->verdict = verdict;
        refusal->value = text;
        return false;
    }
    ChooseParts(frequency, &session->report);
    ComputeResponse(&session->report, session->settings.resistor_ohms, session->settings.coil_q, &session->response);
    session->calculated = true;
    return true;
}

bool AnalyseSessionMeasurement(Session *session, Refusal *refusal)
{
    const PartsReport *report = &session->report;
    session->analysed = false;
    TouchstoneError error;
    refusal->file = session->file;
    if (!SweepCovers(&session->reader, report->frequency_mhz * HZ_PER_MHZ, &error)) {
        refusal->code = REFUSED_FILE;
        refusal->file_error = error;
        return false;
    }
    session->measurement = MeasurementFromReader(&session->reader, session->file);
    const Settings *settings = &session->settings;
    int wound = report->has_as_built ? report->coils[report->as_built.coil].turns : 0;
    double chosen = report->has_as_built ? report->as_built.picofarads : 0;
    MeasuredDesign design = {report->frequency_mhz, settings->resistor_ohms, report->microhenries, report->picofarads,
                             {settings->turns[0] != 0 ? settings->turns[0] : wound,
                              settings->turns[1] != 0 ? settings->turns[1] : wound},
                             chosen, settings->has_port_delay, {settings->port_delay_ps[0], settings->port_delay_ps[1]},
                             settings->turns[0] == 0 && settings->turns[1] == 0 && wound > 0,
                             report->has_as_built ? report->coils[report->as_built.coil].microhenries : 0, wound};
    if (AnalyseMeasurement(&session->measurement, &design, &session->measured) != MEASURED_ANALYSED) {
        refusal->code = REFUSED_SWEEP_NOT_COVERED;
        return false;
    }
    session->analysed = true;
    return true;
}

ReportAddenda SessionAddenda(const Session *session)
{
    ReportAddenda addenda = {&session->response, session->analysed ? &session->measured : NULL};
    return addenda;
}

Sweep SessionSweep(const Session *session)
{
    const Settings *settings = &session->settings;
    if (settings->has_sweep)
        return LinearSweep(settings->sweep_start_mhz * HZ_PER_MHZ, settings->sweep_stop_mhz * HZ_PER_MHZ,
                           settings->sweep_points);
    return ResponseSweep(session->report.frequency_mhz * HZ_PER_MHZ, session->analysed ? &session->measurement : NULL);
}
