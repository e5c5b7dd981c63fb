#include "options.h"

#include "console.h"

#include "calc/diplexer.h"
#include "calc/number_grammar.h"
#include "rf/network.h"
#include "rf/response.h"

#include <string.h>

const char STANDARD_STREAM[] = "-";

namespace {

const char END_OF_OPTIONS[] = "--";
const char OPTION_START[] = "--";
const char VALUE_MARK = '=';
const char SWEEP_SEPARATOR = ':';
const int SWEEP_PARTS = 3;
const char *const SWEEP_PART_NAMES[SWEEP_PARTS] = {"START", "STOP", "POINTS"};

// A negative number is a frequency (refused later), not an option.
bool IsOption(const char *argument)
{
    return argument[0] == '-' && (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z')
                                  || (argument[1] >= 'A' && argument[1] <= 'Z'));
}

// "vantrel-parts: BEFORE TEXT AFTER" with the text shortened, and the
// hint; false, for the readers below.
bool Refuse(const char *before, const char *text, const char *after)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    fputs(before, stderr);
    WriteShortened(&err, text);
    fputs(after, stderr);
    EndUsageError();
    return false;
}

// The text without white space at either end; in place, as argv allows.
char *Trim(char *text)
{
    while (IsConversionSpace(*text))
        ++text;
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

// What a value may be, and the words that say so.
struct Range {
    double low;
    bool low_included;
    double high;  // included
    const char *words;
};

const Range RESISTOR_RANGE = {MIN_RESISTOR_OHMS, true, MAX_RESISTOR_OHMS, " is out of range: 1 to 1000 ohms"};
const Range COIL_Q_RANGE = {MIN_COIL_Q, true, MAX_COIL_Q, " is out of range: 5 to 1000"};
const Range TURNS_RANGE = {MIN_WOUND_TURNS, true, MAX_WOUND_TURNS, " is out of range: 1 to 1000"};
const Range PORT_DELAY_RANGE = {-MAX_PORT_DELAY_PS, true, MAX_PORT_DELAY_PS,
                                " is out of range: -100000 to 100000 ps"};
const Range SWEEP_MHZ_RANGE = {0, false, MAX_SWEEP_MHZ, " is out of range: above 0, up to 1000 MHz"};
const Range SWEEP_POINTS_RANGE = {MIN_SWEEP_POINTS, true, MAX_SWEEP_POINTS, " is out of range: 2 to 100001"};

bool InRange(double value, const Range &range)
{
    bool above = range.low_included ? value >= range.low : value > range.low;
    return above && value <= range.high;
}

// "--OPTION: " and the part's name, for a message about a value.
void StartValueMessage(const char *option, const char *part)
{
    StartMessage();
    const char *const pieces[] = {option, ": ", part, part[0] != '\0' ? " " : ""};
    for (const char *piece : pieces)
        fputs(piece, stderr);
}

// "vantrel-parts: --OPTION: PART TEXT WHY", and the hint.
bool RefuseValue(const char *option, const char *part, const char *text, const char *why)
{
    TextSink err = FileSink(stderr);
    StartValueMessage(option, part);
    WriteShortened(&err, text);
    fputs(why, stderr);
    EndUsageError();
    return false;
}

bool ReadBounded(const char *option, const char *part, char *text, const Range &range, double *value)
{
    text = Trim(text);
    if (!ReadNumber(text, value)) {
        TextSink err = FileSink(stderr);
        StartValueMessage(option, part);
        fputs("\"", stderr);
        WriteShortened(&err, text);
        fputs("\" is not a number", stderr);
        EndUsageError();
        return false;
    }
    return InRange(*value, range) || RefuseValue(option, part, text, range.words);
}

bool ReadWhole(const char *option, const char *part, char *text, const Range &range, int *value)
{
    double number;
    if (!ReadBounded(option, part, text, range, &number))
        return false;
    if (!IsWhole(number))
        return RefuseValue(option, part, Trim(text), " is not a whole number");
    *value = (int)number;
    return true;
}

bool ReadResistor(CommandLine *line, const char *option, char *value)
{
    return ReadBounded(option, "", value, RESISTOR_RANGE, &line->resistor_ohms);
}

bool ReadCoilQ(CommandLine *line, const char *option, char *value)
{
    return ReadBounded(option, "", value, COIL_Q_RANGE, &line->coil_q);
}

const char PAIR_SEPARATOR = ',';

// "A" for both, or "A,B": the two texts, split in place; false when there
// are more than two.
bool SplitPair(char *value, char **first, char **second)
{
    *first = value;
    char *separator = strchr(value, PAIR_SEPARATOR);
    *second = separator != NULL ? separator + 1 : NULL;
    if (separator == NULL)
        return true;
    if (strchr(*second, PAIR_SEPARATOR) != NULL)
        return false;
    *separator = '\0';
    return true;
}

bool ReadTurns(CommandLine *line, const char *option, char *value)
{
    char *first, *second;
    if (!SplitPair(value, &first, &second))
        return RefuseValue(option, "", value, " is not N or N1,N2");
    if (!ReadWhole(option, second != NULL ? "N1" : "", first, TURNS_RANGE, &line->turns[0]))
        return false;
    if (second == NULL) {
        line->turns[1] = line->turns[0];
        return true;
    }
    return ReadWhole(option, "N2", second, TURNS_RANGE, &line->turns[1]);
}

bool ReadPortDelay(CommandLine *line, const char *option, char *value)
{
    char *first, *second;
    if (!SplitPair(value, &first, &second))
        return RefuseValue(option, "", value, " is not PS or PS1,PS2");
    if (!ReadBounded(option, second != NULL ? "PS1" : "", first, PORT_DELAY_RANGE, &line->port_delay_ps[0]))
        return false;
    line->port_delay_ps[1] = line->port_delay_ps[0];
    if (second != NULL && !ReadBounded(option, "PS2", second, PORT_DELAY_RANGE, &line->port_delay_ps[1]))
        return false;
    line->has_port_delay = true;
    return true;
}

// START:STOP:POINTS, each part a number of its own.
bool ReadSweep(CommandLine *line, const char *option, char *value)
{
    int count = 0;
    for (const char *p = value; *p != '\0'; ++p)
        count += *p == SWEEP_SEPARATOR;
    if (count != SWEEP_PARTS - 1)
        return RefuseValue(option, "", value, " is not START:STOP:POINTS");
    char *parts[SWEEP_PARTS] = {value};
    for (int i = 1; i < SWEEP_PARTS; ++i) {
        char *separator = strchr(parts[i - 1], SWEEP_SEPARATOR);
        *separator = '\0';
        parts[i] = separator + 1;
    }
    SweepOption *sweep = &line->sweep;
    if (!ReadBounded(option, SWEEP_PART_NAMES[0], parts[0], SWEEP_MHZ_RANGE, &sweep->start_mhz)
        || !ReadBounded(option, SWEEP_PART_NAMES[1], parts[1], SWEEP_MHZ_RANGE, &sweep->stop_mhz)
        || !ReadWhole(option, SWEEP_PART_NAMES[2], parts[2], SWEEP_POINTS_RANGE, &sweep->points))
        return false;
    if (!(sweep->start_mhz < sweep->stop_mhz)) {
        TextSink err = FileSink(stderr);
        StartValueMessage(option, SWEEP_PART_NAMES[0]);
        WriteShortened(&err, Trim(parts[0]));
        fputs(" is not below STOP ", stderr);
        WriteShortened(&err, Trim(parts[1]));
        EndUsageError();
        return false;
    }
    line->has_sweep = true;
    return true;
}

bool ReadPath(const char *option, char *value, const char **path)
{
    if (value[0] == '\0')
        return Refuse(option, "", " needs a file name");
    *path = value;
    return true;
}

bool ReadS2p(CommandLine *line, const char *option, char *value)
{
    return ReadPath(option, value, &line->s2p_path);
}

bool ReadSvg(CommandLine *line, const char *option, char *value)
{
    return ReadPath(option, value, &line->svg_path);
}

bool ReadMeasured(CommandLine *line, const char *option, char *value)
{
    return ReadPath(option, value, &line->measured_path);
}

bool SetJson(CommandLine *line, const char *, char *)
{
    line->json = true;
    return true;
}

struct OptionRule {
    const char *name;
    bool takes_value;
    // Reads the value into the line; false when it is refused, its
    // message written.
    bool (*read)(CommandLine *line, const char *option, char *value);
};

const OptionRule OPTIONS[] = {
    {"--json", false, SetJson},
    {"--resistor", true, ReadResistor},
    {"--coil-q", true, ReadCoilQ},
    {"--sweep", true, ReadSweep},
    {"--s2p", true, ReadS2p},
    {"--svg", true, ReadSvg},
    {"--measured", true, ReadMeasured},
    {"--turns", true, ReadTurns},
    {"--port-delay", true, ReadPortDelay},
};

// The rule for "--name" or "--name=value"; NULL for an unknown option.
const OptionRule *FindOption(const char *argument, char **inline_value)
{
    *inline_value = NULL;
    if (strncmp(argument, OPTION_START, sizeof OPTION_START - 1) != 0)
        return NULL;
    const char *mark = strchr(argument, VALUE_MARK);
    size_t length = mark != NULL ? (size_t)(mark - argument) : strlen(argument);
    for (const OptionRule &rule : OPTIONS) {
        if (strlen(rule.name) == length && strncmp(argument, rule.name, length) == 0) {
            if (mark != NULL)
                *inline_value = (char *)mark + 1;
            return &rule;
        }
    }
    return NULL;
}

// What no single option shows: options that contradict each other.
bool CheckTogether(const CommandLine *line)
{
    if (line->turns[0] != 0 && line->measured_path == NULL)
        return Refuse("--turns is for --measured", "", "");
    if (line->has_port_delay && line->measured_path == NULL)
        return Refuse("--port-delay is for --measured", "", "");
    if (line->has_sweep && line->s2p_path == NULL && line->svg_path == NULL)
        return Refuse("--sweep is for --s2p and --svg", "", "");
    bool s2p_out = line->s2p_path != NULL && strcmp(line->s2p_path, STANDARD_STREAM) == 0;
    bool svg_out = line->svg_path != NULL && strcmp(line->svg_path, STANDARD_STREAM) == 0;
    if (s2p_out && svg_out)
        return Refuse("--s2p and --svg cannot both write to standard output", "", "");
    bool measured_in = line->measured_path != NULL && strcmp(line->measured_path, STANDARD_STREAM) == 0;
    for (int i = 0; measured_in && i < line->frequency_count; ++i) {
        if (IsStandardInput(line->frequencies[i]))
            return Refuse("standard input cannot hold both the frequencies and the measurement", "", "");
    }
    return true;
}

void StartCommandLine(CommandLine *line, char **argv)
{
    line->json = false;
    line->resistor_ohms = DEFAULT_RESISTOR_OHMS;
    line->coil_q = LOSSLESS_COIL_Q;
    line->has_sweep = false;
    line->sweep.start_mhz = 0;
    line->sweep.stop_mhz = 0;
    line->sweep.points = 0;
    line->s2p_path = NULL;
    line->svg_path = NULL;
    line->measured_path = NULL;
    line->turns[0] = line->turns[1] = 0;
    line->has_port_delay = false;
    line->port_delay_ps[0] = line->port_delay_ps[1] = 0;
    line->frequencies = (const char **)argv + 1;
    line->frequency_count = 0;
}

}  // namespace

CommandVerdict ReadCommandLine(int argc, char **argv, CommandLine *line)
{
    StartCommandLine(line, argv);
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        char *a = argv[i];
        if (options_ended || !IsOption(a)) {
            bool stands_for_input = !options_ended && strcmp(a, STANDARD_STREAM) == 0;
            // Gathered in order at argv's start: never ahead of i.
            line->frequencies[line->frequency_count++] = stands_for_input ? STANDARD_STREAM : a;
            continue;
        }
        if (strcmp(a, END_OF_OPTIONS) == 0) {
            options_ended = true;
            continue;
        }
        if (strcmp(a, "--help") == 0)
            return COMMAND_HELP;
        if (strcmp(a, "--version") == 0)
            return COMMAND_VERSION;
        char *value;
        const OptionRule *rule = FindOption(a, &value);
        if (rule == NULL) {
            Refuse("unknown option ", a, "");
            return COMMAND_USAGE_ERROR;
        }
        if (!rule->takes_value && value != NULL) {
            Refuse(rule->name, "", " takes no value");
            return COMMAND_USAGE_ERROR;
        }
        // The next argument is the value, whatever it looks like ("-").
        if (rule->takes_value && value == NULL) {
            if (i + 1 >= argc) {
                Refuse(rule->name, "", " needs a value");
                return COMMAND_USAGE_ERROR;
            }
            value = argv[++i];
        }
        if (!rule->read(line, rule->name, value))
            return COMMAND_USAGE_ERROR;
    }
    return CheckTogether(line) ? COMMAND_RUN : COMMAND_USAGE_ERROR;
}

bool IsStandardInput(const char *frequency)
{
    return frequency == STANDARD_STREAM;
}

bool WantsOneFrequency(const CommandLine *line)
{
    return OneFrequencyOption(line) != NULL;
}

const char *OneFrequencyOption(const CommandLine *line)
{
    return line->s2p_path != NULL ? "--s2p" : line->svg_path != NULL ? "--svg"
                                          : line->measured_path != NULL ? "--measured" : NULL;
}
