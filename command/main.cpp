// vantrel-parts: from the ideal values to parts on the bench, for one or
// more frequencies given on the command line or on standard input; for
// one, also the response's files and a measurement's analysis.
#include "console.h"
#include "measurement_file.h"
#include "options.h"
#include "output_file.h"
#include "report/report.h"
#include "session/response_files.h"
#include "word_reader.h"

#include "session/session.h"
#include "res/version.h"
#include "measure/measure.h"
#include "circuit/circuit.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

// mingw's C runtime would otherwise expand wildcards in the arguments.
int _dowildcard = 0;

namespace {

// The help, around the settings' lines, which the table of ranges holds.
const char USAGE_HEAD[] =
    "Usage: vantrel-parts [--json] FREQUENCY...\n"
    "  or:  vantrel-parts [OPTION]... FREQUENCY|-...\n"
    "For each frequency in MHz (above 0.09, up to 54), the values of a 50-ohm\n"
    "bridged-T diplexer as the Vantrel window shows them, the nearest standard\n"
    "capacitors (E12, E24 and the best pair of E12 values in parallel), the\n"
    "turns for each iron-powder toroid that suits the frequency, the\n"
    "crossover and impedance those parts really give, and the response of\n"
    "the circuit, ideal and as built: through and return loss at the\n"
    "frequency, the through path's band, and the worst return loss from a\n"
    "tenth of the frequency to ten times it.\n"
    "\n"
    "A frequency is one number in MHz, written with a full stop as decimal point,\n"
    "and may have an exponent after e or d (1.4e1, 14d0). White space may stand\n"
    "before and after it, but not its unit: \"14\", not \"14 MHz\". The band's\n"
    "lower bound is the single-precision value of 0.09, 0.0900000036 MHz, so\n"
    "0.09 itself is refused.\n"
    "\n"
    "Options may come before, between or after the frequencies; after \"--\"\n"
    "every argument is a frequency, even one that looks like an option. A lone\n"
    "\"-\" before \"--\" stands for the frequencies on standard input, separated\n"
    "by any white space or new lines; each is reported as if it had been given\n"
    "on the command line.\n"
    "\n"
    "  --json             one JSON array on standard output, an object per\n"
    "                     frequency\n";
const char USAGE_INFORMATION[] =
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "For one frequency alone:\n"
    "  --s2p FILE         the circuit as built over the sweep, as a Touchstone\n"
    "                     1.1 two-port file that VNA programs load\n"
    "  --svg FILE         a plot of the sweep: |S21| and |S11| in dB, as built\n"
    "                     and ideal, and the measurement when there is one\n";
const char USAGE_MEASURED[] =
    "  --measured FILE    a VNA's Touchstone file (.s1p or .s2p) of the built\n"
    "                     board: what it shows, each arm's coil and capacitor\n"
    "                     as measured, and the turns to wind\n";
const char USAGE_TAIL[] =
    "Every value is a number written as a frequency is; white space around\n"
    "it is allowed. Options are given as --option VALUE or --option=VALUE.\n"
    "A file of \"-\" is standard output (--measured: standard input), and then\n"
    "the report is not written; only one file can go there. A file is\n"
    "written under a temporary name in its folder and renamed once complete,\n"
    "so a failure never leaves half a file.\n"
    "\n"
    "A refused frequency is named on standard error with the reason; one of\n"
    "more than 40 characters is named by its first 40 and an ellipsis.\n"
    "\n"
    "Exit status: 0 when every frequency was calculated, 1 when any was\n"
    "refused or a file could not be read or written, 2 for a wrong command\n"
    "line.\n";

void WriteUsage()
{
    TextSink out = FileSink(stdout);
    fputs(USAGE_HEAD, stdout);
    WriteUsageEntry(&out, &VALUE_RANGES[RANGE_RESISTOR]);
    WriteUsageEntry(&out, &VALUE_RANGES[RANGE_COIL_Q]);
    fputs(USAGE_INFORMATION, stdout);
    WriteUsageEntry(&out, &VALUE_RANGES[RANGE_SWEEP_MHZ]);
    fputs(USAGE_MEASURED, stdout);
    WriteUsageEntry(&out, &VALUE_RANGES[RANGE_TURNS]);
    WriteUsageEntry(&out, &VALUE_RANGES[RANGE_PORT_DELAY]);
    fputs(USAGE_TAIL, stdout);
}

// The frequencies in turn: the arguments, with the words of standard
// input where "-" stands.
struct FrequencyList {
    const char *const *arguments;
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
        if (!IsStandardInput(argument))
            return argument;
        // A second "-" finds the stream at its end, as cat does.
        list->words = &standard_input;
    }
}

bool StandardInputFailed(const FrequencyList *list)
{
    if (list->words == NULL || list->words->error == 0)
        return false;
    ReportFileError("standard input", list->words->error, FILE_READ);
    return true;
}

// A text gathered in memory, as long as it grows.
struct GatheredText {
    char *text;
    size_t length;
    size_t capacity;
    bool failed;
};

void Gather(void *context, const char *text, size_t length)
{
    GatheredText *gathered = (GatheredText *)context;
    if (gathered->failed)
        return;
    size_t needed = gathered->length + length + 1;
    if (needed > gathered->capacity) {
        size_t capacity = gathered->capacity * 2 > needed ? gathered->capacity * 2 : needed;
        char *grown = (char *)realloc(gathered->text, capacity);
        if (grown == NULL) {
            gathered->failed = true;
            return;
        }
        gathered->text = grown;
        gathered->capacity = capacity;
    }
    memcpy(gathered->text + gathered->length, text, length);
    gathered->length += length;
    gathered->text[gathered->length] = '\0';
}

// "vantrel-parts: "ARGUMENT": reason", the argument and whatever the
// reason quotes of it shortened, so a runaway argument stays one line.
void ReportRefusal(const char *argument, FrequencyVerdict verdict)
{
    TextSink err = FileSink(stderr);
    GatheredText reason = {NULL, 0, 0, false};
    TextSink gather = {Gather, &reason};
    WriteRefusalReason(&gather, argument, verdict);
    StartMessage();
    WriteQuotedArgument(argument);
    fputs(": ", stderr);
    if (reason.text != NULL && !reason.failed)
        WriteShortenedQuotes(&err, reason.text);
    EndMessage();
    free(reason.text);
}

// Everything one frequency's report says, with the settings. Static: a
// report and its figures are large for a stack, and there is one at a
// time.
Session session;

// The report as text or as a JSON array's member; blocks counts the text
// blocks so far, for the blank line between them.
void WriteReport(const TextSink *out, bool json, const char *argument, const ReportAddenda *addenda, int *blocks)
{
    if (json) {
        WriteJsonReport(out, argument, &session.report, addenda);
        return;
    }
    if ((*blocks)++ > 0)
        WriteText(out, "\n");
    WriteTextReport(out, &session.report, addenda);
}

// Every frequency in turn, refused ones reported and skipped; returns the
// exit status.
int ReportFrequencies(const CommandLine *line, FrequencyList *list)
{
    static ReportBuffer buffer;
    TextSink out = ReportBufferSink(&buffer, stdout);
    int status = EXIT_ALL_CALCULATED;
    int blocks = 0;
    if (line->json)
        WriteJsonArrayStart(&out);
    for (int i = 0;; ++i) {
        // Each report reaches the stream before the next word of standard
        // input is waited for.
        FlushReportBuffer(&buffer);
        const char *argument = NextFrequency(list);
        if (argument == NULL)
            break;
        // Every argument has its object; a blank line only between blocks.
        if (line->json && i > 0)
            WriteJsonSeparator(&out);
        Refusal refusal;
        if (!CalculateSession(&session, argument, &refusal)) {
            // Its message on standard error after what came before it.
            FlushReportBuffer(&buffer);
            ReportRefusal(argument, refusal.verdict);
            if (line->json)
                WriteJsonRefusal(&out, argument, refusal.verdict);
            status = EXIT_SOME_REFUSED;
            continue;
        }
        ReportAddenda addenda = SessionAddenda(&session);
        WriteReport(&out, line->json, argument, &addenda, &blocks);
    }
    if (line->json)
        WriteJsonArrayEnd(&out);
    FlushReportBuffer(&buffer);
    if (StandardInputFailed(list))
        status = EXIT_SOME_REFUSED;
    return status;
}

// ---- One frequency with its files ----

// The one frequency a file option asks for, copied out of the list (a
// word of standard input would not outlive the next); NULL with the
// message written, and the exit status in status.
char *TakeOneFrequency(const CommandLine *line, FrequencyList *list, int *status)
{
    const char *first = NextFrequency(list);
    char *taken = first != NULL ? (char *)malloc(strlen(first) + 1) : NULL;
    if (taken != NULL)
        strcpy(taken, first);
    bool more = first != NULL && NextFrequency(list) != NULL;
    if (StandardInputFailed(list) || (first != NULL && taken == NULL)) {
        if (taken == NULL)
            ReportFileError("standard input", ENOMEM, FILE_READ);
        free(taken);
        *status = EXIT_SOME_REFUSED;
        return NULL;
    }
    if (first == NULL || more) {
        const char *const pieces[] = {OneFrequencyOption(line), " needs exactly one frequency",
                                      first == NULL ? "; none was given" : "; more were given"};
        free(taken);
        *status = UsageError(pieces, sizeof pieces / sizeof pieces[0]);
        return NULL;
    }
    return taken;
}

bool WritesToStandardOutput(const char *path)
{
    return path != NULL && strcmp(path, STANDARD_STREAM) == 0;
}

struct FileJob {
    const Sweep *sweep;
    const Measurement *measurement;  // or NULL
};

bool WriteTouchstoneJob(const TextSink *sink, const FileJob *job)
{
    WriteAsBuiltTouchstone(sink, &session.report, &session.response, job->sweep);
    return true;
}

bool WriteSvgJob(const TextSink *sink, const FileJob *job)
{
    return WriteResponseSvg(sink, &session.report, &session.response, job->sweep, job->measurement, PLOT_WIDE);
}

// One file, whole or not at all; false with the message written.
bool WriteOutputFile(const char *path, bool (*write)(const TextSink *, const FileJob *), const FileJob *job)
{
    OutputFile output;
    if (!OpenOutputFile(&output, path)) {
        ReportFileError(path, output.error, FILE_WRITTEN);
        return false;
    }
    TextSink sink = OutputFileSink(&output);
    if (!write(&sink, job)) {
        AbandonOutputFile(&output);
        ReportFileError(path, ENOMEM, FILE_WRITTEN);
        return false;
    }
    if (!CloseOutputFile(&output)) {
        ReportFileError(WritesToStandardOutput(path) ? "standard output" : path, output.error, FILE_WRITTEN);
        return false;
    }
    return true;
}

// The measurement read, checked against the frequency and analysed;
// false with the message written.
bool AnalyseMeasuredFile(const CommandLine *line)
{
    if (!ReadMeasurementFile(line->measured_path, session.report.frequency_mhz * HZ_PER_MHZ, &session.reader))
        return false;
    session.file = line->measured_path;
    session.file_read = true;
    Refusal refusal;
    if (AnalyseSessionMeasurement(&session, &refusal))
        return true;
    // The reader has checked both already; this is the last guard.
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, &refusal, WriteShortened);
    EndMessage();
    FreeTouchstone(&session.reader);
    return false;
}

// The files asked for, each whole; false at the first that fails.
bool WriteFiles(const CommandLine *line, const Measurement *measurement)
{
    if ((line->s2p_path != NULL || line->svg_path != NULL) && !session.response.has_as_built) {
        const char *const pieces[] = {OneFrequencyOption(line), ": no core suits the frequency, so nothing is built"};
        WriteMessage(pieces, sizeof pieces / sizeof pieces[0]);
        return false;
    }
    Sweep sweep = SessionSweep(&session);
    FileJob job = {&sweep, measurement};
    if (line->s2p_path != NULL && !WriteOutputFile(line->s2p_path, WriteTouchstoneJob, &job))
        return false;
    return line->svg_path == NULL || WriteOutputFile(line->svg_path, WriteSvgJob, &job);
}

// The one frequency: its files, then its report, which goes to standard
// output only when no file does. Nothing is written to standard output
// until the measurement is read and every file is in place, so a failure
// never leaves half a report.
int ReportOneFrequency(const CommandLine *line, FrequencyList *list)
{
    int status;
    char *argument = TakeOneFrequency(line, list, &status);
    if (argument == NULL)
        return status;
    bool report_out = !WritesToStandardOutput(line->s2p_path) && !WritesToStandardOutput(line->svg_path);
    TextSink out = FileSink(stdout);
    Refusal refusal;
    status = EXIT_ALL_CALCULATED;
    if (!CalculateSession(&session, argument, &refusal)) {
        ReportRefusal(argument, refusal.verdict);
        if (line->json && report_out) {
            WriteJsonArrayStart(&out);
            WriteJsonRefusal(&out, argument, refusal.verdict);
            WriteJsonArrayEnd(&out);
        }
        free(argument);
        return EXIT_SOME_REFUSED;
    }
    bool measured = line->measured_path != NULL;
    if (measured && !AnalyseMeasuredFile(line)) {
        free(argument);
        return EXIT_SOME_REFUSED;
    }
    if (!WriteFiles(line, measured ? &session.measurement : NULL)) {
        status = EXIT_SOME_REFUSED;
    } else if (report_out) {
        ReportAddenda addenda = SessionAddenda(&session);
        int blocks = 0;
        if (line->json)
            WriteJsonArrayStart(&out);
        WriteReport(&out, line->json, argument, &addenda, &blocks);
        if (line->json)
            WriteJsonArrayEnd(&out);
    }
    if (measured)
        FreeTouchstone(&session.reader);
    free(argument);
    return status;
}

// What was written to standard output must have reached it.
int CheckStandardOutput(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        ReportFileError("standard output", errno, FILE_WRITTEN);
        return status == EXIT_USAGE ? status : EXIT_SOME_REFUSED;
    }
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    CommandLine line;
    switch (ReadCommandLine(argc, argv, &line)) {
    case COMMAND_HELP:
        WriteUsage();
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
        const char *const pieces[] = {WantsOneFrequency(&line) ? OneFrequencyOption(&line) : "no frequency given",
                                      WantsOneFrequency(&line) ? " needs exactly one frequency; none was given" : ""};
        return UsageError(pieces, sizeof pieces / sizeof pieces[0]);
    }
    StartSession(&session, &line.settings);
    // White space in the list, a CR among it, is only white space.
    UseBinaryMode(stdin);
    StartWordReader(&standard_input, stdin);
    FrequencyList list = {line.frequencies, line.frequency_count, 0, NULL};
    int status = WantsOneFrequency(&line) ? ReportOneFrequency(&line, &list) : ReportFrequencies(&line, &list);
    EndWordReader(&standard_input);
    return CheckStandardOutput(status);
}
