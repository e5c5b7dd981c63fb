// The command line of vantrel-parts: options anywhere among the
// frequencies, as in any GNU program, until "--"; each option's value read
// and checked here, so that a wrong command line is refused before
// anything is calculated.
#ifndef VANTREL_COMMAND_OPTIONS_H
#define VANTREL_COMMAND_OPTIONS_H

#include "session/session.h"

// The argument that stands for the frequencies on standard input, and,
// as a file, for standard output.
extern const char STANDARD_STREAM[];

struct CommandLine {
    bool json;
    // The resistor, the coils' Q, the sweep and the turns wound, read by
    // the session's table of ranges.
    Settings settings;
    // The files asked for, or NULL; STANDARD_STREAM for standard output.
    const char *s2p_path;
    const char *svg_path;
    const char *measured_path;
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

// Reads argv into line. The first of --help, --version or a wrong option
// decides, in the order given.
CommandVerdict ReadCommandLine(int argc, char **argv, CommandLine *line);

// Whether an option asks for a file that describes one frequency.
bool WantsOneFrequency(const CommandLine *line);
// The first such option's name ("--s2p"), for its message.
const char *OneFrequencyOption(const CommandLine *line);

#endif
