#include "options.h"

#include "console.h"

#include <string.h>

const char STANDARD_STREAM[] = "-";

namespace {

const char END_OF_OPTIONS[] = "--";

// A negative number is a frequency (refused later), not an option.
bool IsOption(const char *argument)
{
    return argument[0] == '-' && (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z')
                                  || (argument[1] >= 'A' && argument[1] <= 'Z'));
}

// "vantrel-parts: BEFORE TEXT AFTER", the text shortened, and the hint.
void RefuseCommandLine(const char *before, const char *text, const char *after)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    fputs(before, stderr);
    WriteShortened(&err, text);
    fputs(after, stderr);
    EndUsageError();
}

}  // namespace

CommandVerdict ReadCommandLine(int argc, char **argv, CommandLine *line)
{
    line->json = false;
    line->frequencies = argv + 1;
    line->frequency_count = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        char *a = argv[i];
        if (options_ended || !IsOption(a)) {
            // Gathered in order at argv's start: never ahead of i.
            line->frequencies[line->frequency_count++] = a;
            continue;
        }
        if (strcmp(a, END_OF_OPTIONS) == 0) {
            options_ended = true;
        } else if (strcmp(a, "--help") == 0) {
            return COMMAND_HELP;
        } else if (strcmp(a, "--version") == 0) {
            return COMMAND_VERSION;
        } else if (strcmp(a, "--json") == 0) {
            line->json = true;
        } else {
            RefuseCommandLine("unknown option ", a, "");
            return COMMAND_USAGE_ERROR;
        }
    }
    return COMMAND_RUN;
}
