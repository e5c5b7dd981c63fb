// The command line of vantrel-parts: options anywhere among the
// frequencies, as in any GNU program, until "--"; each option's value read
// and checked here, so that a wrong command line is refused before
// anything is calculated.
#ifndef VANTREL_PARTS_OPTIONS_H
#define VANTREL_PARTS_OPTIONS_H

// The argument that stands for the frequencies on standard input, and,
// as a file, for standard output.
extern const char STANDARD_STREAM[];

// The top of a VNA's sweep (--sweep, in MHz) and the turns really wound
// (--turns) that the command takes; the resistor's, the coils' and the
// sweep's other bounds are the network's.
const double MAX_SWEEP_MHZ = 1000;
const int MIN_WOUND_TURNS = 1;
const int MAX_WOUND_TURNS = 1000;
// The port delay the builder may give (--port-delay), in ps either way:
// an adapter, a trace or a cable left out of the calibration.
const double MAX_PORT_DELAY_PS = 100000;

struct SweepOption {
    double start_mhz;
    double stop_mhz;
    int points;
};

struct CommandLine {
    bool json;
    double resistor_ohms;
    double coil_q;  // LOSSLESS_COIL_Q for lossless coils
    bool has_sweep;
    SweepOption sweep;
    // The files asked for, or NULL; STANDARD_STREAM for standard output.
    const char *s2p_path;
    const char *svg_path;
    const char *measured_path;
    // As really wound on L1 and on L2 (--turns N for both, N1,N2 for
    // each), or 0 for the report's choice.
    int turns[2];
    // Each port's delay to take out of the measurement, in ps, when the
    // builder knows it (--port-delay PS or PS1,PS2); else it is fitted.
    bool has_port_delay;
    double port_delay_ps[2];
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
