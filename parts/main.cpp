// vantrel-parts: from the ideal values to parts on the bench, for one or
// more frequencies given on the command line or on standard input.
#include "console.h"
#include "options.h"
#include "report.h"
#include "word_reader.h"

#include "res/version.h"

#include <errno.h>
#include <string.h>

// mingw's C runtime would otherwise expand wildcards in the arguments.
int _dowildcard = 0;

namespace {

const char USAGE[] =
    "Usage: vantrel-parts [--json] FREQUENCY...\n"
    "  or:  vantrel-parts [OPTION]... -\n"
    "For each frequency in MHz (above 0.09, up to 54), the values of a 50-ohm\n"
    "bridged-T diplexer as the Vantrel window shows them, the nearest standard\n"
    "capacitors (E12, E24 and the best pair of E12 values in parallel), the\n"
    "turns for each iron-powder toroid that suits the frequency, and the\n"
    "crossover and impedance those parts really give.\n"
    "\n"
    "A frequency is written with a full stop as decimal point and may have an\n"
    "exponent after e or d (1.4e1, 14d0). Options may come before, between or\n"
    "after the frequencies; after \"--\" every argument is a frequency, even one\n"
    "that looks like an option. A lone \"-\" stands for the frequencies on\n"
    "standard input, separated by any white space or new lines; each is\n"
    "reported as if it had been given on the command line.\n"
    "\n"
    "  --json      one JSON array on standard output, an object per frequency\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "A refused frequency is named on standard error with the reason; one of\n"
    "more than 40 characters is named by its first 40 and an ellipsis.\n"
    "\n"
    "Exit status: 0 when every frequency was calculated, 1 when any was\n"
    "refused, 2 for a wrong command line.\n";

// The frequencies in turn: the arguments, with the words of standard
// input where "-" stands.
struct FrequencyList {
    char *const *arguments;
    int count;
    int next;
    WordReader *words;  // while reading standard input, else NULL
};

WordReader standard_input;

// The next frequency's text, or NULL at the end, or when standard input
// fails (then words->error is set).
const char *NextFrequency(FrequencyList *list)
{
    for (;;) {
        if (list->words != NULL) {
            const char *word = NextWord(list->words);
            if (word != NULL || list->words->error != 0)
                return word;
            list->words = NULL;
        }
        if (list->next >= list->count)
            return NULL;
        const char *argument = list->arguments[list->next++];
        if (strcmp(argument, STANDARD_STREAM) != 0)
            return argument;
        // A second "-" finds the stream at its end, as cat does.
        list->words = &standard_input;
    }
}

void ReportRefusal(const char *argument, FrequencyVerdict verdict)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteQuotedArgument(argument);
    fputs(": ", stderr);
    WriteRefusalReason(&err, argument, verdict);
    EndMessage();
}

// Every frequency in turn, refused ones reported and skipped; returns the
// exit status.
int ReportFrequencies(FrequencyList *list, bool json)
{
    TextSink out = FileSink(stdout);
    int status = EXIT_ALL_CALCULATED;
    int blocks = 0;
    if (json)
        WriteJsonArrayStart(&out);
    for (int i = 0;; ++i) {
        const char *argument = NextFrequency(list);
        if (argument == NULL)
            break;
        // Every argument has its object; a blank line only between blocks.
        if (json && i > 0)
            WriteJsonSeparator(&out);
        double frequency;
        FrequencyVerdict verdict = ReadStrictFrequency(argument, &frequency);
        if (verdict != FREQUENCY_ACCEPTED) {
            ReportRefusal(argument, verdict);
            if (json)
                WriteJsonRefusal(&out, argument, verdict);
            status = EXIT_SOME_REFUSED;
            continue;
        }
        PartsReport report;
        ChooseParts(frequency, &report);
        ReportAddenda addenda = {NULL, NULL};
        if (json) {
            WriteJsonReport(&out, argument, &report, &addenda);
        } else {
            if (blocks++ > 0)
                WriteText(&out, "\n");
            WriteTextReport(&out, &report, &addenda);
        }
    }
    if (json)
        WriteJsonArrayEnd(&out);
    if (list->words != NULL && list->words->error != 0) {
        ReportFileError("standard input", list->words->error, FILE_READ);
        status = EXIT_SOME_REFUSED;
    }
    return status;
}

// What was written to standard output must have reached it.
int CheckStandardOutput(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        ReportFileError("standard output", errno, FILE_WRITTEN);
        return EXIT_SOME_REFUSED;
    }
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    CommandLine line;
    switch (ReadCommandLine(argc, argv, &line)) {
    case COMMAND_HELP:
        fputs(USAGE, stdout);
        return CheckStandardOutput(EXIT_ALL_CALCULATED);
    case COMMAND_VERSION: {
        const char *const pieces[] = {PROGRAM, " ", VANTREL_VERSION_TEXT, "\n"};
        for (const char *piece : pieces)
            fputs(piece, stdout);
        return CheckStandardOutput(EXIT_ALL_CALCULATED);
    }
    case COMMAND_USAGE_ERROR:
        return EXIT_USAGE;
    case COMMAND_RUN:
        break;
    }
    if (line.frequency_count == 0) {
        const char *const pieces[] = {"no frequency given"};
        return UsageError(pieces, 1);
    }
    // White space in the list, a CR among it, is only white space.
    UseBinaryMode(stdin);
    StartWordReader(&standard_input, stdin);
    FrequencyList list = {line.frequencies, line.frequency_count, 0, NULL};
    int status = ReportFrequencies(&list, line.json);
    EndWordReader(&standard_input);
    return CheckStandardOutput(status);
}
