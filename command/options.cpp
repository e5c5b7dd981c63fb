#include "options.h"

#include "console.h"

#include <string.h>

const char STANDARD_STREAM[] = "-";

namespace {

const char END_OF_OPTIONS[] = "--";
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

// "vantrel-parts: " and the words of a refused value, and the hint.
bool RefuseOption(const Refusal *refusal)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, refusal, WriteShortened);
    EndUsageError();
    return false;
}

// The row for "--name" or "--name=value"; NULL for an unknown option.
// --help and --version are words alone.
const OptionRow *FindOptionRow(const OptionTable *table, const char *argument, char **inline_value)
{
    *inline_value = NULL;
    const char *mark = strchr(argument, VALUE_MARK);
    size_t length = mark != NULL ? (size_t)(mark - argument) : strlen(argument);
    const OptionRow *row = FindOption(table, argument, length);
    if (row == NULL || (mark != NULL && (row->kind == OPTION_HELP || row->kind == OPTION_VERSION)))
        return NULL;
    if (mark != NULL)
        *inline_value = (char *)mark + 1;
    return row;
}

bool IsStandardStream(const char *path)
{
    return path != NULL && strcmp(path, STANDARD_STREAM) == 0;
}

bool WritesFile(const OptionRow *row)
{
    return row->file != REQUEST_NO_FILE && SessionWritesFile(row->file);
}

// What a sweep given is for: a file the work writes of the circuit, or the
// device it sweeps (whose own file, --save, needs the device first).
bool TakesSweep(const OptionRow *row)
{
    return (WritesFile(row) && row->file != REQUEST_SAVE) || row->file == REQUEST_VNA;
}

// "--sweep is for --s2p, --svg, --spice, --sheet and --vna": the options
// that take it, in the table's order.
bool RefuseWithoutFile(const OptionTable *table, const char *option)
{
    int count = 0;
    for (int i = 0; i < table->count; ++i)
        count += TakesSweep(&table->rows[i]);
    StartMessage();
    fputs(option, stderr);
    fputs(" is for ", stderr);
    for (int i = 0, n = 0; i < table->count; ++i) {
        if (!TakesSweep(&table->rows[i]))
            continue;
        fputs(n == 0 ? "" : n + 1 < count ? ", " : " and ", stderr);
        fputs(table->rows[i].name, stderr);
        ++n;
    }
    EndUsageError();
    return false;
}

bool AsksForFile(const CommandLine *line, const OptionTable *table)
{
    for (int i = 0; i < table->count; ++i) {
        if (WritesFile(&table->rows[i]) && line->request.paths[table->rows[i].file] != NULL)
            return true;
    }
    return false;
}

// Standard output holds one file at most: the first two named for it.
bool RefuseTwoToStandardOutput(const CommandLine *line, const OptionTable *table)
{
    const char *first = NULL;
    for (int i = 0; i < table->count; ++i) {
        const OptionRow *row = &table->rows[i];
        if (!WritesFile(row) || !IsStandardStream(line->request.paths[row->file]))
            continue;
        if (first != NULL) {
            StartMessage();
            fputs(first, stderr);
            fputs(" and ", stderr);
            fputs(row->name, stderr);
            fputs(" cannot both write to standard output", stderr);
            EndUsageError();
            return false;
        }
        first = row->name;
    }
    return true;
}

// What no single option shows: options that contradict each other.
bool CheckTogether(const CommandLine *line, const OptionTable *table)
{
    const Request *request = &line->request;
    const char *const *paths = request->paths;
    bool measured = paths[REQUEST_MEASURED] != NULL || paths[REQUEST_VNA] != NULL;
    if (paths[REQUEST_MEASURED] != NULL && paths[REQUEST_VNA] != NULL)
        return Refuse("--measured and --vna cannot both be given: the measurement is one or the other", "", "");
    if (request->settings.turns[0] != 0 && !measured)
        return Refuse("--turns is for --measured and --vna", "", "");
    if (request->settings.has_port_delay && !measured)
        return Refuse("--port-delay is for --measured and --vna", "", "");
    if (request->settings.has_sweep && !AsksForFile(line, table) && paths[REQUEST_VNA] == NULL)
        return RefuseWithoutFile(table, "--sweep");
    if (request->settings.watts != DefaultSettings().watts && paths[REQUEST_SHEET] == NULL)
        return Refuse("--power is for --sheet", "", "");
    if (paths[REQUEST_SAVE] != NULL && paths[REQUEST_VNA] == NULL)
        return Refuse("--save is for --vna", "", "");
    if (request->watch && paths[REQUEST_VNA] == NULL)
        return Refuse("--watch is for --vna", "", "");
    if (!RefuseTwoToStandardOutput(line, table))
        return false;
    if (request->watch) {
        for (int i = 0; i < REQUEST_FILE_COUNT; ++i) {
            if (i != REQUEST_VNA && i != REQUEST_MEASURED && IsStandardStream(paths[i]))
                return Refuse("--watch writes each sweep to standard output, so no file can go there", "", "");
        }
    }
    for (int i = 0; IsStandardStream(paths[REQUEST_MEASURED]) && i < line->frequency_count; ++i) {
        if (IsStandardInput(line->frequencies[i]))
            return Refuse("standard input cannot hold both the frequencies and the measurement", "", "");
    }
    return true;
}

}  // namespace

CommandVerdict ReadCommandLine(const OptionTable *table, int argc, char **argv, CommandLine *line)
{
    line->request = DefaultRequest();
    line->frequencies = (const char **)argv + 1;
    line->frequency_count = 0;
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
        char *value;
        const OptionRow *row = FindOptionRow(table, a, &value);
        if (row == NULL) {
            Refuse("unknown option ", a, "");
            return COMMAND_USAGE_ERROR;
        }
        if (row->kind == OPTION_HELP)
            return COMMAND_HELP;
        if (row->kind == OPTION_VERSION)
            return COMMAND_VERSION;
        bool takes_value = row->kind == OPTION_VALUE;
        if (!takes_value && value != NULL) {
            Refuse(row->name, "", " takes no value");
            return COMMAND_USAGE_ERROR;
        }
        // The next argument is the value, whatever it looks like ("-").
        if (takes_value && value == NULL) {
            if (i + 1 >= argc) {
                Refuse(row->name, "", " needs a value");
                return COMMAND_USAGE_ERROR;
            }
            value = argv[++i];
        }
        Refusal refusal;
        if (!ReadOption(&line->request, row, value, &refusal)) {
            RefuseOption(&refusal);
            return COMMAND_USAGE_ERROR;
        }
    }
    return CheckTogether(line, table) ? COMMAND_RUN : COMMAND_USAGE_ERROR;
}

bool IsStandardInput(const char *frequency)
{
    return frequency == STANDARD_STREAM;
}

const char *OneFrequencyOptionName(const CommandLine *line)
{
    OptionTable table = TheOptions();
    const OptionRow *row = OneFrequencyOption(&table, &line->request);
    return row != NULL ? row->name : NULL;
}
