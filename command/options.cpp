#include "options.h"

#include "console.h"

#include <string.h>

const char STANDARD_STREAM[] = "-";

namespace {

const char END_OF_OPTIONS[] = "--";
const char OPTION_START[] = "--";
const char VALUE_MARK = '=';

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

// "vantrel-parts: " and the words of a refused value, and the hint;
// false, for the readers below.
bool RefuseSetting(const Refusal *refusal)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, refusal, WriteShortened);
    EndUsageError();
    return false;
}

// A value of the settings: the resistor, the coils' Q, the sweep, the turns.
bool ReadSettingValue(CommandLine *line, const char *option, char *value)
{
    Refusal refusal;
    return ReadSetting(&line->settings, option, value, &refusal) || RefuseSetting(&refusal);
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
    {"--resistor", true, ReadSettingValue},
    {"--coil-q", true, ReadSettingValue},
    {"--sweep", true, ReadSettingValue},
    {"--s2p", true, ReadS2p},
    {"--svg", true, ReadSvg},
    {"--measured", true, ReadMeasured},
    {"--turns", true, ReadSettingValue},
    {"--port-delay", true, ReadSettingValue},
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
    if (line->settings.turns[0] != 0 && line->measured_path == NULL)
        return Refuse("--turns is for --measured", "", "");
    if (line->settings.has_port_delay && line->measured_path == NULL)
        return Refuse("--port-delay is for --measured", "", "");
    if (line->settings.has_sweep && line->s2p_path == NULL && line->svg_path == NULL)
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
    line->settings = DefaultSettings();
    line->s2p_path = NULL;
    line->svg_path = NULL;
    line->measured_path = NULL;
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
