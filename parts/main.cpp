// vantrel-parts: from the ideal values to parts on the bench, for one or
// more frequencies given on the command line.
#include "report.h"

#include "res/version.h"

#include <stdio.h>
#include <string.h>

// mingw's C runtime would otherwise expand wildcards in the arguments.
int _dowildcard = 0;

namespace {

const char PROGRAM[] = "vantrel-parts";
const int EXIT_ALL_CALCULATED = 0;
const int EXIT_SOME_REFUSED = 1;
const int EXIT_USAGE = 2;

const char USAGE[] =
    "Usage: vantrel-parts [--json] FREQUENCY...\n"
    "For each frequency in MHz (above 0.09, up to 54), the values of a 50-ohm\n"
    "bridged-T diplexer as the Vantrel window shows them, the nearest standard\n"
    "capacitors (E12, E24 and the best pair of E12 values in parallel), the\n"
    "turns for each iron-powder toroid that suits the frequency, and the\n"
    "crossover and impedance those parts really give.\n"
    "\n"
    "A frequency is written with a full stop as decimal point and may have an\n"
    "exponent after e or d (1.4e1, 14d0).\n"
    "\n"
    "  --json      one JSON array on standard output, an object per frequency\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when every frequency was calculated, 1 when any was\n"
    "refused, 2 for a wrong command line.\n";

void WriteToFile(void *context, const char *text, size_t length)
{
    fwrite(text, 1, length, (FILE *)context);
}

// A negative number is a frequency (refused later), not an option.
bool IsOption(const char *argument)
{
    return argument[0] == '-' && (argument[1] == '-' || (argument[1] >= 'a' && argument[1] <= 'z')
                                  || (argument[1] >= 'A' && argument[1] <= 'Z'));
}

// Plain fputs throughout: the reports format their own numbers, and
// mingw's printf would bring its x87 floating-point code into the exe.
void WriteLine(FILE *file, const char *const *pieces, int count)
{
    for (int i = 0; i < count; ++i)
        fputs(pieces[i], file);
    fputs("\n", file);
}

int UsageError(const char *what, const char *argument)
{
    const char *const pieces[] = {PROGRAM, ": ", what, argument, "\nTry '", PROGRAM, " --help' for more information."};
    WriteLine(stderr, pieces, sizeof pieces / sizeof pieces[0]);
    return EXIT_USAGE;
}

void ReportRefusal(const char *argument, FrequencyVerdict verdict)
{
    TextSink err = {WriteToFile, stderr};
    const char *const pieces[] = {PROGRAM, ": \"", argument, "\": "};
    for (const char *piece : pieces)
        fputs(piece, stderr);
    WriteRefusalReason(&err, argument, verdict);
    fputs("\n", stderr);
}

// Every frequency in turn, refused ones reported and skipped; returns the
// exit status.
int ReportFrequencies(char *const *frequencies, int count, bool json)
{
    TextSink out = {WriteToFile, stdout};
    int status = EXIT_ALL_CALCULATED;
    int blocks = 0;
    if (json)
        WriteJsonArrayStart(&out);
    for (int i = 0; i < count; ++i) {
        const char *argument = frequencies[i];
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
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    bool json = false;
    int first = argc;
    // Options come first; from the first frequency on, or after "--",
    // every argument is a frequency.
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (strcmp(a, "--") == 0 || !IsOption(a)) {
            first = strcmp(a, "--") == 0 ? i + 1 : i;
            break;
        }
        if (strcmp(a, "--help") == 0) {
            fputs(USAGE, stdout);
            return EXIT_ALL_CALCULATED;
        }
        if (strcmp(a, "--version") == 0) {
            const char *const pieces[] = {PROGRAM, " ", VANTREL_VERSION_TEXT};
            WriteLine(stdout, pieces, sizeof pieces / sizeof pieces[0]);
            return EXIT_ALL_CALCULATED;
        }
        if (strcmp(a, "--json") != 0)
            return UsageError("unknown option ", a);
        json = true;
    }
    if (first >= argc)
        return UsageError("no frequency given", "");
    return ReportFrequencies(argv + first, argc - first, json);
}
