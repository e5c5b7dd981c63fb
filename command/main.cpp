// vantrel-parts: from the ideal values to parts on the bench, for one or
// more frequencies given on the command line or on standard input; for
// one, also the response's files and a measurement's analysis.
#include "console.h"
#include "device_loop.h"
#include "measurement_file.h"
#include "options.h"
#include "output_file.h"
#include "word_reader.h"

#include "num/buffer.h"
#include "num/ieee.h"
#include "res/version.h"
#include "session/session.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

// mingw's C runtime would otherwise expand wildcards in the arguments.
int _dowildcard = 0;

namespace {

// The help, around the options' entries, which the table of options
// holds; the band's numbers are its frequencies' row's.
const char USAGE_HEAD[] =
    "Usage: vantrel-parts [--json] FREQUENCY...\n"
    "  or:  vantrel-parts [OPTION]... FREQUENCY|-...\n"
    "For each frequency in MHz ({bounds}), the values of a 50-ohm\n"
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
    "lower bound is the single-precision value of {lowest}, {exact} MHz, so\n"
    "{lowest} itself is refused.\n"
    "\n"
    "Options may come before, between or after the frequencies; after \"--\"\n"
    "every argument is a frequency, even one that looks like an option. A lone\n"
    "\"-\" before \"--\" stands for the frequencies on standard input, separated\n"
    "by any white space or new lines; each is reported as if it had been given\n"
    "on the command line.\n"
    "\n";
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
    "With --vna, what the device says it is and its warnings go to standard\n"
    "error, and a fault of the port or the device is named there with the\n"
    "port; then nothing is written. The device is left as it was found:\n"
    "its own sweep, running.\n"
    "\n"
    "Exit status: 0 when every frequency was calculated (with --watch, when\n"
    "interrupted and the device left as found), 1 when any was refused, a\n"
    "file could not be read or written or the device failed, 2 for a wrong\n"
    "command line.\n";

void WriteUsage(const OptionTable *table)
{
    TextSink out = FileSink(stdout);
    WriteOptionText(&out, USAGE_HEAD, FrequencyRow(table), COMMAND_WORDS);
    WriteOptionsUsage(&out, table);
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

// "vantrel-parts: "ARGUMENT": reason", the argument and whatever the
// reason quotes of it shortened, so a runaway argument stays one line.
void ReportRefusal(const char *argument, FrequencyVerdict verdict)
{
    TextSink err = FileSink(stderr);
    GrowingText reason;
    StartGrowingText(&reason);
    TextSink gather = GrowingTextSink(&reason);
    WriteRefusalReason(&gather, argument, verdict);
    StartMessage();
    WriteQuotedArgument(argument);
    fputs(": ", stderr);
    if (reason.text != NULL && !reason.failed)
        WriteShortenedQuotes(&err, reason.text);
    EndMessage();
    FreeGrowingText(&reason);
}

// "vantrel-parts: " and the words of a refusal.
void ReportRefusalWords(const Refusal *refusal)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, refusal, WriteShortened);
    EndMessage();
}

bool WritesToStandardOutput(const char *path)
{
    return path != NULL && strcmp(path, STANDARD_STREAM) == 0;
}

// Everything one frequency's work holds, with the settings. Static: a
// report and its figures are large for a stack, and there is one at a
// time.
Session session;

// The reports gathered in memory and handed to standard output whole: a
// report is hundreds of small pieces, and the C library's call for each
// cost more than the report's own writing.
const size_t REPORT_BUFFER_SIZE = 65536;
char report_buffer[REPORT_BUFFER_SIZE];

// What the steps of a frequency's work need of the command.
struct Command {
    const CommandLine *line;
    BufferedSink output;
    TextSink out;
    int blocks;  // text blocks so far, for the blank line between them
    bool report_out;  // no file goes to standard output
    // A device's measurement: the port's loop while it is open, and, with
    // --watch, what each sweep changed and how it is shown.
    DeviceLoop device;
    bool device_open;
    bool interrupted;
    bool stopped;  // the device left as it was found
    Watch watch;
    bool screen;
    bool output_failed;  // standard output took no more: the watch ends
    int64_t advised_us;  // when the last sweep's advice was worked out
};

// The file of that kind the command line asks the work to write, or NULL.
const char *WrittenPath(const CommandLine *line, int file)
{
    return SessionWritesFile((RequestFile)file) ? line->request.paths[file] : NULL;
}

void StartCommand(Command *command, const CommandLine *line)
{
    command->line = line;
    StartBufferedSink(&command->output, report_buffer, REPORT_BUFFER_SIZE, WriteToFile, stdout);
    command->out = BufferedTextSink(&command->output);
    command->blocks = 0;
    command->report_out = true;
    for (int file = 0; file < REQUEST_FILE_COUNT; ++file)
        command->report_out = command->report_out && !WritesToStandardOutput(WrittenPath(line, file));
    command->device_open = false;
    command->interrupted = false;
    command->stopped = true;
    StartWatch(&command->watch);
    command->screen = false;
    command->output_failed = false;
}

// The report as text or as a JSON array's member.
void WriteReport(void *context, const Session *worked)
{
    Command *command = (Command *)context;
    if (command->line->request.json) {
        WriteSessionJson(&command->out, worked);
        return;
    }
    if (command->blocks++ > 0)
        WriteText(&command->out, "\n");
    WriteSessionText(&command->out, worked);
}

// Among many frequencies, a refused one is named on standard error after
// what came before it, and has its object in the JSON.
void RefuseAmongMany(void *context, const Refusal *refusal)
{
    Command *command = (Command *)context;
    FlushBufferedSink(&command->output);
    ReportRefusal(refusal->value, refusal->verdict);
    if (command->line->request.json)
        WriteJsonRefusal(&command->out, refusal->value, refusal->verdict);
}

// Every frequency in turn, refused ones reported and skipped; returns the
// exit status.
int ReportFrequencies(const CommandLine *line, FrequencyList *list)
{
    static Command command;
    StartCommand(&command, line);
    WorkSteps steps = {&command, RefuseAmongMany, NULL, NULL, NULL, WriteReport};
    int status = EXIT_ALL_CALCULATED;
    if (line->request.json)
        WriteJsonArrayStart(&command.out);
    for (int i = 0;; ++i) {
        // Each report reaches the stream before the next word of standard
        // input is waited for.
        FlushBufferedSink(&command.output);
        const char *argument = NextFrequency(list);
        if (argument == NULL)
            break;
        // Every argument has its object; a blank line only between blocks.
        if (line->request.json && i > 0)
            WriteJsonSeparator(&command.out);
        if (!WorkOnFrequency(&session, argument, &steps))
            status = EXIT_SOME_REFUSED;
    }
    if (line->request.json)
        WriteJsonArrayEnd(&command.out);
    FlushBufferedSink(&command.output);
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
        const char *const pieces[] = {OneFrequencyOptionName(line), " needs exactly one frequency",
                                      first == NULL ? "; none was given" : "; more were given"};
        free(taken);
        *status = UsageError(pieces, sizeof pieces / sizeof pieces[0]);
        return NULL;
    }
    return taken;
}

// One file, whole or not at all; false with the message written.
bool WriteOutputFile(const char *path, RequestFile file, const Session *worked)
{
    OutputFile output;
    if (!OpenOutputFile(&output, path)) {
        ReportFileError(path, output.error, FILE_WRITTEN);
        return false;
    }
    TextSink sink = OutputFileSink(&output);
    if (!WriteSessionFile(&sink, worked, file)) {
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

// The frequency refused: its message, and its object when the report
// goes to standard output.
void RefuseOne(void *context, const Refusal *refusal)
{
    Command *command = (Command *)context;
    ReportRefusal(refusal->value, refusal->verdict);
    if (command->line->request.json && command->report_out) {
        WriteJsonArrayStart(&command->out);
        WriteJsonRefusal(&command->out, refusal->value, refusal->verdict);
        WriteJsonArrayEnd(&command->out);
    }
}

// The device's next sweep: the first opens it; one alone, or the last of
// a watch, leaves it as it was found.
bool ReadDevice(Command *command, Session *worked)
{
    const Request *request = &command->line->request;
    if (!command->device_open) {
        if (!OpenDevice(&command->device, request->paths[REQUEST_VNA], worked))
            return false;
        command->device_open = true;
    }
    DeviceOutcome outcome = RunDevice(&command->device, worked, request->watch);
    if (outcome == DEVICE_SWEPT && request->watch)
        return true;
    command->stopped = StopDevice(&command->device, worked);
    command->device_open = false;
    command->interrupted = outcome == DEVICE_INTERRUPTED;
    if (command->interrupted && !request->watch) {
        const char *const pieces[] = {worked->source.name, ": interrupted before the sweep was whole"};
        WriteMessage(pieces, sizeof pieces / sizeof pieces[0]);
    }
    return outcome == DEVICE_SWEPT && command->stopped;
}

bool ReadMeasured(void *context, Session *worked)
{
    Command *command = (Command *)context;
    const char *const *paths = command->line->request.paths;
    if (paths[REQUEST_VNA] != NULL)
        return ReadDevice(command, worked);
    return paths[REQUEST_MEASURED] == NULL || ReadMeasurementFile(paths[REQUEST_MEASURED], worked);
}

// A measurement that does not cover the frequency stops the work.
bool RefuseMeasured(void *, const Refusal *refusal)
{
    ReportRefusalWords(refusal);
    return false;
}

// The files asked for, each whole, in the order of their kinds; false
// at the first that fails.
bool WriteFiles(void *context, const Session *worked)
{
    Command *command = (Command *)context;
    command->advised_us = SerialClockUs();
    const CommandLine *line = command->line;
    bool any = false;
    for (int file = 0; file < REQUEST_FILE_COUNT; ++file)
        any = any || WrittenPath(line, file) != NULL;
    if (any && !SessionBuilt(worked)) {
        const char *const pieces[] = {OneFrequencyOptionName(line),
                                      ": no core suits the frequency, so nothing is built"};
        WriteMessage(pieces, sizeof pieces / sizeof pieces[0]);
        return false;
    }
    for (int file = 0; file < REQUEST_FILE_COUNT; ++file) {
        const char *path = WrittenPath(line, file);
        if (path != NULL && !WriteOutputFile(path, (RequestFile)file, worked))
            return false;
    }
    return true;
}

// A watched sweep: on a terminal the screen redrawn, else its line, or
// its JSON object on a line with the whole report in it, each out at once.
void WriteWatched(Command *command, const Session *worked)
{
    const DeviceLoop *device = &command->device;
    const double US_PER_MS = 1000;
    double advice_ms = ExactDouble(command->advised_us - device->swept_us) / US_PER_MS;
    WatchSweep(&command->watch, worked, device->sweep_seconds, advice_ms);
    TextSink *out = &command->out;
    if (command->line->request.json) {
        WriteText(out, "{");
        WriteWatchMembers(out, &command->watch);
        WriteText(out, ", \"report\": ");
        WriteSessionJson(out, worked);
        WriteText(out, "}\n");
    } else if (command->screen) {
        WriteText(out, SCREEN_REDRAW);
        if (device->notes.text != NULL)
            WriteText(out, device->notes.text);
        WriteWatchScreen(out, &command->watch, worked);
    } else {
        WriteWatchLine(out, &command->watch);
    }
    FlushBufferedSink(&command->output);
    command->output_failed = fflush(stdout) != 0 || ferror(stdout);
}

// Its report goes to standard output only when no file does.
void WriteOneReport(void *context, const Session *worked)
{
    Command *command = (Command *)context;
    if (command->line->request.watch) {
        WriteWatched(command, worked);
        return;
    }
    if (!command->report_out)
        return;
    if (command->line->request.json)
        WriteJsonArrayStart(&command->out);
    WriteReport(command, worked);
    if (command->line->request.json)
        WriteJsonArrayEnd(&command->out);
}

// The one frequency: its measurement, its files, then its report.
// Nothing is written to standard output until the measurement is read
// and every file is in place, so a failure never leaves half a report.
int ReportOneFrequency(const CommandLine *line, FrequencyList *list)
{
    int status;
    char *argument = TakeOneFrequency(line, list, &status);
    if (argument == NULL)
        return status;
    static Command command;
    StartCommand(&command, line);
    WorkSteps steps = {&command, RefuseOne, ReadMeasured, RefuseMeasured, WriteFiles, WriteOneReport};
    if (line->request.watch) {
        CatchInterrupts();
        command.screen = StartScreen();
        // Each sweep's work in turn, until the builder interrupts it (or
        // what reads its lines goes away, which CheckStandardOutput says).
        while (WorkOnFrequency(&session, argument, &steps) && !command.output_failed)
            continue;
        if (command.device_open)
            StopDevice(&command.device, &session);
        status = command.interrupted && command.stopped ? EXIT_ALL_CALCULATED : EXIT_SOME_REFUSED;
    } else {
        if (line->request.paths[REQUEST_VNA] != NULL)
            CatchInterrupts();
        status = WorkOnFrequency(&session, argument, &steps) ? EXIT_ALL_CALCULATED : EXIT_SOME_REFUSED;
        if (command.device_open)
            StopDevice(&command.device, &session);
    }
    FlushBufferedSink(&command.output);
    CloseSessionMeasurement(&session);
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
    OptionTable table = TheOptions();
    CommandLine line;
    switch (ReadCommandLine(&table, argc, argv, &line)) {
    case COMMAND_HELP:
        WriteUsage(&table);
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
    const char *one_frequency = OneFrequencyOptionName(&line);
    if (line.frequency_count == 0) {
        const char *const pieces[] = {one_frequency != NULL ? one_frequency : "no frequency given",
                                      one_frequency != NULL ? " needs exactly one frequency; none was given" : ""};
        return UsageError(pieces, sizeof pieces / sizeof pieces[0]);
    }
    StartSession(&session, &line.request.settings);
    // White space in the list, a CR among it, is only white space.
    UseBinaryMode(stdin);
    StartWordReader(&standard_input, stdin);
    FrequencyList list = {line.frequencies, line.frequency_count, 0, NULL};
    int status = one_frequency != NULL ? ReportOneFrequency(&line, &list) : ReportFrequencies(&line, &list);
    EndWordReader(&standard_input);
    return CheckStandardOutput(status);
}
