// The command line of vantrel-parts: options anywhere among the
// frequencies, as in any GNU program, until "--"; each option found, and
// its value read and checked, by the session's one table of options, so
// that a wrong command line is refused before anything is calculated.
#ifndef VANTREL_COMMAND_OPTIONS_H
#define VANTREL_COMMAND_OPTIONS_H

#include "session/session.h"

// The argument that stands for the frequencies on standard input, and,
// as a file, for standard output.
extern const char STANDARD_STREAM[];

struct CommandLine {
    // The settings, the form and the files, as the table's rows read them.
    Request request;
    // The frequencies in the order given, gathered at argv's start. A "-"
    // before "--" is STANDARD_STREAM itself (IsStandardInput); after it,
    // "-" is a frequency's text like any other.
    const char **frequencies;
    int frequency_count;
};

// Whether a frequency of the line stands for those on standard input.
bool IsStandardInput(const char *frequency);

enum CommandVerdict {
    COMMAND_RUN,
    COMMAND_HELP,
    COMMAND_VERSION,
    COMMAND_USAGE_ERROR,  // its message is on standard error
};

// Reads argv into line by the table. The first of --help, --version or a
// wrong option decides, in the order given.
CommandVerdict ReadCommandLine(const OptionTable *table, int argc, char **argv, CommandLine *line);

// The first option that asks for a file of one frequency's ("--s2p"), for
// its message; NULL when none does.
const char *OneFrequencyOptionName(const CommandLine *line);

#endif
