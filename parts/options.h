// The command line of vantrel-parts: options anywhere among the
// frequencies, as in any GNU program, until "--"; each option's value read
// and checked here, so that a wrong command line is refused before
// anything is calculated.
#ifndef VANTREL_PARTS_OPTIONS_H
#define VANTREL_PARTS_OPTIONS_H

// The argument that stands for the frequencies on standard input, and,
// as a file, for standard output.
extern const char STANDARD_STREAM[];

struct CommandLine {
    bool json;
    // The frequencies in the order given, "-" among them; they are argv's
    // own, gathered at its start.
    char **frequencies;
    int frequency_count;
};

enum CommandVerdict {
    COMMAND_RUN,
    COMMAND_HELP,
    COMMAND_VERSION,
    COMMAND_USAGE_ERROR,  // its message is on standard error
};

// Reads argv into line. The first of --help, --version or a wrong option
// decides, in the order given.
CommandVerdict ReadCommandLine(int argc, char **argv, CommandLine *line);

#endif
