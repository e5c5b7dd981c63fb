// The one table of options: each row's range, its reader, its help entry
// and its field on the page. The command's parser and help, the page's
// fields and hints, and the words of a refused value are all made from
// it, the bounds from the rows' numbers.
#include "session.h"

#include "calc/number_grammar.h"
#include "num/shortest.h"
#include "num/units.h"
#include "sheet/sheet.h"

#include <string.h>

namespace {

// What a VNA sweeps, in MHz, and the turns a coil may really have.
const double MAX_SWEEP_MHZ = 1000;
const double MIN_WOUND_TURNS = 1;
const double MAX_WOUND_TURNS = 1000;
// An uncalibrated line on a port, either way, in picoseconds: an adapter,
// a trace or a cable of some metres.
const double MAX_PORT_DELAY_PS = 100000;
// What a ham's amplifier puts out at most: the legal limit in the United
// States, and above most others.
const double MAX_SHEET_WATTS = 1500;

// The help's columns: the synopsis after two blanks, the description
// from USAGE_COLUMN on.
const char USAGE_INDENT[] = "  ";
const int USAGE_COLUMN = 21;
const int USAGE_GAP = 2;

const char SWEEP_SEPARATOR = ':';
const char VALUE_SEPARATOR = ',';
const int SWEEP_PARTS = 3;
const char *const SWEEP_PART_NAMES[SWEEP_PARTS] = {"START", "STOP", "POINTS"};

// The band's true lower bound, 0.0900000035762786865234375, to as many
// decimals as show it above the 0.09 typed.
const int EXACT_DECIMALS = 10;
// A single-precision value reads back from at most this many decimals.
const int SINGLE_MOST_DECIMALS = 12;
const char OPTION_START[] = "--";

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

bool InRange(double value, const ValueRange *range)
{
    bool above = range->lowest_included ? value >= range->lowest : value > range->lowest;
    bool below = range->highest_included ? value <= range->highest : value < range->highest;
    return above && below;
}

bool IsWhole(double value)
{
    // Within the ranges checked first, so the conversion is defined.
    return (double)(long)value == value;
}

// How many parts the text has, parted by separator.
int CountParts(const char *text, char separator)
{
    int parts = 1;
    for (const char *p = text; *p != '\0'; ++p)
        parts += *p == separator;
    return parts;
}

// The text's first count parts, each ended in place at its separator:
// the text has at least count.
void SplitParts(char *text, char separator, char **parts, int count)
{
    parts[0] = text;
    for (int i = 1; i < count; ++i) {
        char *end = strchr(parts[i - 1], separator);
        *end = '\0';
        parts[i] = end + 1;
    }
}

bool Refuse(Refusal *refusal, RefusalCode code, const OptionRow *row, const ValueRange *range, const char *part,
            const char *value)
{
    refusal->code = code;
    refusal->option = row;
    refusal->range = range;
    refusal->part = part;
    refusal->value = value;
    return false;
}

// One value of the range, trimmed in place.
bool ReadValue(const OptionRow *row, const ValueRange *range, const char *part, char *text, double *value,
               Refusal *refusal)
{
    text = Trim(text);
    if (!ReadNumber(text, value))
        return Refuse(refusal, REFUSED_NOT_A_NUMBER, row, range, part, text);
    if (!InRange(*value, range))
        return Refuse(refusal, REFUSED_OUT_OF_RANGE, row, range, part, text);
    if (range->whole && !IsWhole(*value))
        return Refuse(refusal, REFUSED_NOT_WHOLE, row, range, part, text);
    return true;
}

// Up to the row's most values parted by commas; one stands for all.
bool ReadValues(const OptionRow *row, char *text, double *values, int count, Refusal *refusal)
{
    int given = row->most_values > 1 ? CountParts(text, VALUE_SEPARATOR) : 1;
    if (given > row->most_values || given > count)
        return Refuse(refusal, REFUSED_TOO_MANY_VALUES, row, &row->ranges[0], "", Trim(text));
    char *parts[MOST_SETTING_VALUES];
    SplitParts(text, VALUE_SEPARATOR, parts, given);
    for (int i = 0; i < given; ++i) {
        const char *part = given > 1 ? row->value_names[i] : "";
        if (!ReadValue(row, &row->ranges[0], part, parts[i], &values[i], refusal))
            return false;
    }
    for (int i = given; i < count; ++i)
        values[i] = values[given - 1];
    return true;
}

bool ReadJson(Request *request, const OptionRow *, char *, Refusal *)
{
    request->json = true;
    return true;
}

bool ReadWatch(Request *request, const OptionRow *, char *, Refusal *)
{
    request->watch = true;
    return true;
}

bool ReadResistor(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    return ReadValue(row, &row->ranges[0], "", value, &request->settings.resistor_ohms, refusal);
}

bool ReadCoilQ(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    return ReadValue(row, &row->ranges[0], "", value, &request->settings.coil_q, refusal);
}

bool ReadPower(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    return ReadValue(row, &row->ranges[0], "", value, &request->settings.watts, refusal);
}

bool ReadTurns(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    double turns[ARMS];
    if (!ReadValues(row, value, turns, ARMS, refusal))
        return false;
    for (int i = 0; i < ARMS; ++i)
        request->settings.turns[i] = (int)turns[i];
    return true;
}

bool ReadPortDelay(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    Settings *settings = &request->settings;
    settings->has_port_delay = ReadValues(row, value, settings->port_delay_ps, PORTS, refusal);
    return settings->has_port_delay;
}

// START:STOP:POINTS, each part a number of its own: the first range is
// the frequencies', the second the points'.
bool ReadSweep(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    const ValueRange *mhz = &row->ranges[0];
    if (CountParts(value, SWEEP_SEPARATOR) != SWEEP_PARTS)
        return Refuse(refusal, REFUSED_SWEEP_FORM, row, mhz, "", value);
    char *parts[SWEEP_PARTS];
    SplitParts(value, SWEEP_SEPARATOR, parts, SWEEP_PARTS);
    double start, stop, points;
    if (!ReadValue(row, mhz, SWEEP_PART_NAMES[0], parts[0], &start, refusal)
        || !ReadValue(row, mhz, SWEEP_PART_NAMES[1], parts[1], &stop, refusal)
        || !ReadValue(row, &row->ranges[1], SWEEP_PART_NAMES[2], parts[2], &points, refusal))
        return false;
    if (!(start < stop)) {
        refusal->other = Trim(parts[1]);
        return Refuse(refusal, REFUSED_START_NOT_BELOW_STOP, row, mhz, SWEEP_PART_NAMES[0], Trim(parts[0]));
    }
    Settings *settings = &request->settings;
    settings->has_sweep = true;
    settings->sweep_start_mhz = start;
    settings->sweep_stop_mhz = stop;
    settings->sweep_points = (int)points;
    return true;
}

bool ReadPath(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    if (value[0] == '\0')
        return Refuse(refusal, REFUSED_NO_FILE_NAME, row, NULL, "", value);
    request->paths[row->file] = value;
    return true;
}

}  // namespace

// The groups of a row's fields, named for the table below, which is
// constant data (the page's module runs no constructors).
//
// A value's range: both bounds taken, of any number or of whole ones;
// above the lowest, up to the highest; the band the window takes, its
// bounds in single precision as the window reads them.
#define CLOSED(lowest, highest, unit, usual) {lowest, true, highest, true, false, false, unit, false, usual}
#define WHOLE(lowest, highest, usual) {lowest, true, highest, true, true, false, "", false, usual}
#define ABOVE_UP_TO(lowest, highest, unit, usual) {lowest, false, highest, true, false, false, unit, false, usual}
#define BAND {MIN_FREQUENCY_MHZ, false, MAX_FREQUENCY_MHZ, true, false, true, " MHz", true, 0}
#define NO_RANGE {0, false, 0, false, false, false, NULL, false, 0}
#define RANGES(first, second) {first, second}, 2
#define RANGE(first) {first, NO_RANGE}, 1
#define NO_RANGES {NO_RANGE, NO_RANGE}, 0
// A value of one part, or of up to most parted by commas, with their
// names and the forms the option takes.
#define ONE_VALUE 1, {NULL, NULL}, NULL
#define VALUES(most, first, second, form) most, {first, second}, form
// The help's entry: a heading before it (or NULL), the synopsis and the
// description.
#define HELP(heading, synopsis, description) heading, synopsis, description
// The help's words of an option the page has no field for, which nothing
// reads in a build without the help (the page's module): left out there.
#ifdef VANTREL_WITHOUT_HELP
#define HELP_ONLY(words) NULL
#else
#define HELP_ONLY(words) words
#endif
// The page's field: where, its label, its placeholder (or NULL), and
// whether a phone shows its keys for numbers.
#define FIELD(group, label, placeholder, number_keys) {group, label, placeholder, number_keys}
#define NO_FIELD {PAGE_NO_FIELD, NULL, NULL, false}
#define NUMBER_KEYS true
#define TEXT_KEYS false

// Each row: its name, its kind and the file it asks for; its ranges; the
// parts of its value; its reader; its help; its field. In the help's order.
const OptionRow OPTION_ROWS[] = {
    {"FREQUENCY", OPTION_FREQUENCY, REQUEST_NO_FILE, RANGE(BAND), ONE_VALUE, NULL,
     HELP(NULL, NULL, "Above {lowest} up to {highest} MHz, with a full stop as decimal point."),
     FIELD(PAGE_ENTRY, "Enter Frequency in MHz", NULL, NUMBER_KEYS)},
    {"--json", OPTION_FLAG, REQUEST_NO_FILE, NO_RANGES, ONE_VALUE, ReadJson,
     HELP(NULL, "--json", HELP_ONLY("one JSON array on standard output, an object per\nfrequency")), NO_FIELD},
    {"--resistor", OPTION_VALUE, REQUEST_NO_FILE,
     RANGE(CLOSED(MIN_RESISTOR_OHMS, MAX_RESISTOR_OHMS, " ohms", DEFAULT_RESISTOR_OHMS)), ONE_VALUE, ReadResistor,
     HELP(NULL, "--resistor OHMS", "each of the two series resistors ({bounds};\n{usual} unless given)"),
     FIELD(PAGE_CIRCUIT, "Resistors in ohms", "{usual}", NUMBER_KEYS)},
    {"--coil-q", OPTION_VALUE, REQUEST_NO_FILE, RANGE(CLOSED(MIN_COIL_Q, MAX_COIL_Q, "", 0)), ONE_VALUE, ReadCoilQ,
     HELP(NULL, "--coil-q Q", "the coils' quality ({bounds}; lossless unless given)"),
     FIELD(PAGE_CIRCUIT, "Coils' Q", "lossless", NUMBER_KEYS)},
    {"--help", OPTION_HELP, REQUEST_NO_FILE, NO_RANGES, ONE_VALUE, NULL,
     HELP(NULL, "--help", HELP_ONLY("show this help and exit")), NO_FIELD},
    {"--version", OPTION_VERSION, REQUEST_NO_FILE, NO_RANGES, ONE_VALUE, NULL,
     HELP(NULL, "--version", HELP_ONLY("show the version and exit")), NO_FIELD},
    {"--s2p", OPTION_VALUE, REQUEST_S2P, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(HELP_ONLY("\nFor one frequency alone:\n"), "--s2p FILE",
          HELP_ONLY("the circuit as built over the sweep, as a Touchstone\n1.1 two-port file that VNA programs load")),
     NO_FIELD},
    {"--svg", OPTION_VALUE, REQUEST_SVG, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(NULL, "--svg FILE",
          HELP_ONLY("a plot of the sweep: |S21| and |S11| in dB, as built\nand ideal, and the measurement when there is "
                    "one")),
     NO_FIELD},
    {"--sweep", OPTION_VALUE, REQUEST_NO_FILE,
     RANGES(ABOVE_UP_TO(0, MAX_SWEEP_MHZ, " MHz", 0), WHOLE(MIN_SWEEP_POINTS, MAX_SWEEP_POINTS, DEFAULT_SWEEP_POINTS)),
     ONE_VALUE, ReadSweep,
     HELP(NULL, "--sweep START:STOP:POINTS",
          "the sweep of the files and of the VNA ({--vna}), in\n"
          "MHz, evenly spaced as a VNA sweeps ({bounds};\n"
          "{bounds2} points); unless given, the VNA sweeps f/3\n"
          "to 3f, and the files take {usual2} points over the\n"
          "span of the measurement ({--measured}), else from a\n"
          "tenth of the frequency to ten times it on a\n"
          "logarithmic scale"),
     FIELD(PAGE_CIRCUIT, "Sweep in MHz, START:STOP:POINTS", NULL, TEXT_KEYS)},
    {"--spice", OPTION_VALUE, REQUEST_SPICE, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(NULL, "--spice FILE",
          HELP_ONLY("the circuit as built as a SPICE netlist over the\n"
                    "sweep: a subcircuit for LTspice or Qucs-S, and a\n"
                    "bench that ngspice -b FILE runs as it is")),
     NO_FIELD},
    {"--sheet", OPTION_VALUE, REQUEST_SHEET, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(NULL, "--sheet FILE",
          HELP_ONLY("a build sheet, HTML that prints on one A4 or Letter\n"
                    "page: the parts to buy and what they take at the\n"
                    "transmit power, the winding, the tuning steps and the\n"
                    "report (with --measured, the measurement's too)")),
     NO_FIELD},
    {"--power", OPTION_VALUE, REQUEST_NO_FILE,
     RANGE(ABOVE_UP_TO(0, MAX_SHEET_WATTS, " W", DEFAULT_SHEET_WATTS)), ONE_VALUE, ReadPower,
     HELP(NULL, "--power W",
          "the transmit power in W the sheet rates the\n"
          "resistors and capacitors for ({bounds}; {usual}\n"
          "unless given)"),
     FIELD(PAGE_CIRCUIT, "Transmit power in W", "{usual}", NUMBER_KEYS)},
    {"--measured", OPTION_VALUE, REQUEST_MEASURED, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(NULL, "--measured FILE",
          HELP_ONLY("a VNA's Touchstone file (.s1p or .s2p) of the built\n"
                    "board: what it shows, each arm's coil and capacitor\n"
                    "as measured, and the turns to wind")),
     FIELD(PAGE_CONTROL, "Open a measurement", NULL, TEXT_KEYS)},
    {"--vna", OPTION_VALUE, REQUEST_VNA, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(NULL, "--vna PORT",
          "in place of --measured, a VNA on a serial port\n"
          "(/dev/ttyACM0, COM3, or auto: the first found by its\n"
          "USB ids): f/3 to 3f swept and the measurement shown\n"
          "as --measured shows a file's"),
     FIELD(PAGE_CONTROL, "Connect a VNA", NULL, TEXT_KEYS)},
    {"--save", OPTION_VALUE, REQUEST_SAVE, NO_RANGES, ONE_VALUE, ReadPath,
     HELP(NULL, "--save FILE",
          HELP_ONLY("with --vna, the sweep as a Touchstone file from port 1\n"
                    "(S12 and S22 as zeros), which --measured reads back\n"
                    "to the same report")),
     NO_FIELD},
    {"--watch", OPTION_FLAG, REQUEST_NO_FILE, NO_RANGES, ONE_VALUE, ReadWatch,
     HELP(NULL, "--watch",
          HELP_ONLY("with --vna, sweep again and again until interrupted\n"
                    "(Ctrl-C), each sweep's changes on a line of their own\n"
                    "(with --json an object), on a terminal in place")),
     NO_FIELD},
    {"--turns", OPTION_VALUE, REQUEST_NO_FILE, RANGE(WHOLE(MIN_WOUND_TURNS, MAX_WOUND_TURNS, 0)),
     VALUES(ARMS, "N1", "N2", "N or N1,N2"), ReadTurns,
     HELP(NULL, "--turns N[,N2]",
          "the turns really wound on each coil, or on L1 and on\n"
          "L2 ({bounds}), for the advice; the report's choice\n"
          "unless given"),
     FIELD(PAGE_MEASUREMENT, "Turns wound on each coil", NULL, NUMBER_KEYS)},
    {"--port-delay", OPTION_VALUE, REQUEST_NO_FILE, RANGE(CLOSED(-MAX_PORT_DELAY_PS, MAX_PORT_DELAY_PS, " ps", 0)),
     VALUES(PORTS, "PS1", "PS2", "PS or PS1,PS2"), ReadPortDelay,
     HELP(NULL, "--port-delay PS[,PS2]",
          "the delay, in ps, of what the VNA's calibration left\n"
          "at both ports or at port 1 and port 2 (an adapter, a\n"
          "trace, a cable); fitted from the file unless given"),
     FIELD(PAGE_MEASUREMENT, "Port delay in ps, PS or PS1,PS2", NULL, TEXT_KEYS)},
};
const int OPTION_COUNT = sizeof OPTION_ROWS / sizeof OPTION_ROWS[0];

namespace {

// A bound as the shortest text that reads back to it: in double
// precision, or in single precision for the band's.
void WriteBound(const TextSink *sink, double value, bool single_precision)
{
    char text[NUMBER_TEXT_CAPACITY];
    if (!single_precision) {
        FormatShortest(text, value);
    } else {
        for (int decimals = 0; decimals <= SINGLE_MOST_DECIMALS; ++decimals) {
            FormatFixed(text, sizeof text, value, decimals);
            if ((float)ParseFrequencyText(text) == (float)value)
                break;
        }
    }
    WriteText(sink, text);
}

void WriteExact(const TextSink *sink, double value)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, value, EXACT_DECIMALS);
    WriteText(sink, text);
}

// A mark of a text and what stands in its place.
enum MarkValue { MARK_BOUNDS, MARK_LOWEST, MARK_HIGHEST, MARK_EXACT, MARK_USUAL };

struct Mark {
    const char *text;
    int range;
    MarkValue value;
};

const Mark MARKS[] = {
    {"{bounds}", 0, MARK_BOUNDS}, {"{bounds2}", 1, MARK_BOUNDS}, {"{lowest}", 0, MARK_LOWEST},
    {"{highest}", 0, MARK_HIGHEST}, {"{exact}", 0, MARK_EXACT}, {"{usual}", 0, MARK_USUAL},
    {"{usual2}", 1, MARK_USUAL},
};

// "{--name}" at text: the option named so, with the mark's length in
// *length; NULL when no such mark is there.
const OptionRow *MentionAt(const char *text, size_t *length)
{
    if (text[0] != '{' || strncmp(text + 1, OPTION_START, sizeof OPTION_START - 1) != 0)
        return NULL;
    const char *end = strchr(text, '}');
    if (end == NULL)
        return NULL;
    OptionTable table = TheOptions();
    *length = (size_t)(end - text) + 1;
    return FindOption(&table, text + 1, *length - 2);
}

void WriteMark(const TextSink *sink, const Mark *mark, const OptionRow *row)
{
    const ValueRange *range = &row->ranges[mark->range];
    switch (mark->value) {
    case MARK_BOUNDS:
        WriteBounds(sink, range, false, false);
        break;
    case MARK_LOWEST:
        WriteBound(sink, range->lowest, range->single_precision);
        break;
    case MARK_HIGHEST:
        WriteBound(sink, range->highest, range->single_precision);
        break;
    case MARK_EXACT:
        WriteExact(sink, range->lowest);
        break;
    case MARK_USUAL:
        WriteBound(sink, range->usual, range->single_precision);
        break;
    }
}

// A sink that puts the help's column after each new line.
void WriteIndented(void *context, const char *text, size_t length)
{
    const TextSink *sink = (const TextSink *)context;
    for (size_t i = 0; i < length; ++i) {
        sink->write(sink->context, &text[i], 1);
        for (int c = 0; text[i] == '\n' && c < USAGE_COLUMN; ++c)
            WriteText(sink, " ");
    }
}

// A sink that writes a new line as a blank: the help's lines as a hint.
void WriteOnOneLine(void *context, const char *text, size_t length)
{
    const TextSink *sink = (const TextSink *)context;
    for (size_t i = 0; i < length; ++i)
        sink->write(sink->context, text[i] == '\n' ? " " : &text[i], 1);
}

void WriteUsageEntry(const TextSink *sink, const OptionRow *row)
{
    WriteText(sink, USAGE_INDENT);
    WriteText(sink, row->synopsis);
    int column = (int)(sizeof USAGE_INDENT - 1 + strlen(row->synopsis));
    if (column + USAGE_GAP > USAGE_COLUMN) {
        WriteText(sink, "\n");
        column = 0;
    }
    for (; column < USAGE_COLUMN; ++column)
        WriteText(sink, " ");
    TextSink indented = {WriteIndented, (void *)sink};
    WriteOptionText(&indented, row->description, row, COMMAND_WORDS);
    WriteText(sink, "\n");
}

const char *const PAGE_GROUP_NAMES[] = {NULL, "entry", "circuit", "measurement", "control"};

void WriteJsonText(const TextSink *sink, const char *text, const OptionRow *row)
{
    if (text == NULL) {
        WriteText(sink, "null");
        return;
    }
    TextSink escaped = JsonEscapingSink(sink);
    TextSink one_line = {WriteOnOneLine, &escaped};
    WriteText(sink, "\"");
    WriteOptionText(&one_line, text, row, PAGE_WORDS);
    WriteText(sink, "\"");
}

void WriteFieldJson(const TextSink *sink, const OptionRow *row)
{
    const PageField *field = &row->field;
    WriteText(sink, "{");
    WriteJsonKey(sink, "id");
    WriteJsonString(sink, strncmp(row->name, OPTION_START, sizeof OPTION_START - 1) == 0
                              ? row->name + sizeof OPTION_START - 1 : row->name);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "label");
    WriteJsonString(sink, field->label);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "placeholder");
    WriteJsonText(sink, field->placeholder, row);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "group");
    WriteJsonString(sink, PAGE_GROUP_NAMES[field->group]);
    WriteText(sink, field->decimal ? ", \"decimal\": true}" : ", \"decimal\": false}");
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
    settings.watts = DEFAULT_SHEET_WATTS;
    return settings;
}

Request DefaultRequest()
{
    Request request;
    request.settings = DefaultSettings();
    request.json = false;
    request.watch = false;
    for (int i = 0; i < REQUEST_FILE_COUNT; ++i)
        request.paths[i] = NULL;
    return request;
}

OptionTable TheOptions()
{
    OptionTable table = {OPTION_ROWS, OPTION_COUNT};
    return table;
}

const OptionRow *FindOption(const OptionTable *table, const char *name, size_t length)
{
    for (int i = 0; i < table->count; ++i) {
        const OptionRow *row = &table->rows[i];
        if (row->kind != OPTION_FREQUENCY && strlen(row->name) == length && strncmp(name, row->name, length) == 0)
            return row;
    }
    return NULL;
}

const OptionRow *FrequencyRow(const OptionTable *table)
{
    for (int i = 0; i < table->count; ++i) {
        if (table->rows[i].kind == OPTION_FREQUENCY)
            return &table->rows[i];
    }
    return NULL;
}

const OptionRow *OneFrequencyOption(const OptionTable *table, const Request *request)
{
    for (int i = 0; i < table->count; ++i) {
        const OptionRow *row = &table->rows[i];
        if (row->file != REQUEST_NO_FILE && request->paths[row->file] != NULL)
            return row;
    }
    return NULL;
}

void WriteBounds(const TextSink *sink, const ValueRange *range, bool with_unit, bool exact)
{
    if (!range->lowest_included)
        WriteText(sink, "above ");
    if (exact)
        WriteExact(sink, range->lowest);
    else
        WriteBound(sink, range->lowest, range->single_precision);
    if (with_unit && range->unit_at_each_bound)
        WriteText(sink, range->unit);
    WriteText(sink, range->lowest_included ? " to " : ", ");
    if (!range->highest_included)
        WriteText(sink, "below ");
    else if (!range->lowest_included)
        WriteText(sink, "up to ");
    WriteBound(sink, range->highest, range->single_precision);
    if (with_unit)
        WriteText(sink, range->unit);
}

void WriteOptionMention(const TextSink *sink, const OptionRow *row, OptionWords words)
{
    if (words == PAGE_WORDS && row->field.label != NULL) {
        WriteText(sink, "\"");
        WriteText(sink, row->field.label);
        WriteText(sink, "\"");
        return;
    }
    // The synopsis without its optional part: "--turns N" of "--turns N[,N2]".
    const char *synopsis = row->synopsis != NULL ? row->synopsis : row->name;
    size_t length = strcspn(synopsis, "[");
    while (length > 0 && synopsis[length - 1] == ' ')
        --length;
    sink->write(sink->context, synopsis, length);
}

void WriteOptionText(const TextSink *sink, const char *text, const OptionRow *row, OptionWords words)
{
    if (text == NULL)
        return;
    const char *start = text;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p != '{')
            continue;
        size_t length;
        if (const OptionRow *named = MentionAt(p, &length)) {
            sink->write(sink->context, start, (size_t)(p - start));
            WriteOptionMention(sink, named, words);
            p += length - 1;
            start = p + 1;
            continue;
        }
        for (const Mark &mark : MARKS) {
            size_t length = strlen(mark.text);
            if (strncmp(p, mark.text, length) == 0) {
                sink->write(sink->context, start, (size_t)(p - start));
                WriteMark(sink, &mark, row);
                p += length - 1;
                start = p + 1;
                break;
            }
        }
    }
    WriteText(sink, start);
}

void WriteOptionsUsage(const TextSink *sink, const OptionTable *table)
{
    for (int i = 0; i < table->count; ++i) {
        const OptionRow *row = &table->rows[i];
        if (row->heading != NULL)
            WriteText(sink, row->heading);
        if (row->synopsis != NULL)
            WriteUsageEntry(sink, row);
    }
}

void WriteOptionsJson(const TextSink *sink, const OptionTable *table)
{
    WriteText(sink, "[");
    bool first = true;
    for (int i = 0; i < table->count; ++i) {
        const OptionRow *row = &table->rows[i];
        if (row->field.group == PAGE_NO_FIELD)
            continue;
        WriteText(sink, first ? "{" : ", {");
        first = false;
        WriteJsonKey(sink, "option");
        WriteJsonString(sink, row->name);
        WriteText(sink, ", ");
        WriteJsonKey(sink, "hint");
        WriteJsonText(sink, row->description, row);
        WriteText(sink, ", ");
        WriteJsonKey(sink, "field");
        WriteFieldJson(sink, row);
        WriteText(sink, "}");
    }
    WriteText(sink, "]");
}

bool ReadOption(Request *request, const OptionRow *row, char *value, Refusal *refusal)
{
    return row->read(request, row, value, refusal);
}

bool ReadPageSetting(Settings *settings, const char *option, char *value, Refusal *refusal)
{
    OptionTable table = TheOptions();
    const OptionRow *row = FindOption(&table, option, strlen(option));
    if (row == NULL || row->read == NULL || row->field.group == PAGE_NO_FIELD || row->field.group == PAGE_CONTROL) {
        refusal->code = REFUSED_UNKNOWN_SETTING;
        refusal->value = option;
        return false;
    }
    Request request = DefaultRequest();
    request.settings = *settings;
    if (!ReadOption(&request, row, value, refusal))
        return false;
    *settings = request.settings;
    return true;
}
