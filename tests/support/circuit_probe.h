// What the probes that build the diplexer of one frequency share (the
// build sheet's, the netlist's and the Touchstone file's and plot's):
// their command line, the circuit as built and its sweep, and standard
// output written as the command writes it.
#ifndef VANTREL_TESTS_CIRCUIT_PROBE_H
#define VANTREL_TESTS_CIRCUIT_PROBE_H

#include "circuit/circuit.h"
#include "design/parts.h"

#include <stddef.h>

// The circuit's part of every probe's command line:
// MHZ [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS].
struct CircuitOptions {
    double mhz;
    double resistor_ohms;
    double coil_q;
    bool linear;  // the sweep given; else the default around the frequency
    double start_mhz;
    double stop_mhz;
    int points;
};

enum ProbeOptionKind {
    PROBE_FLAG,    // sets a bool
    PROBE_NUMBER,  // reads the double after it
    PROBE_TEXT,    // takes the text after it
};

// One of a probe's own options, and the variable it sets.
struct ProbeOption {
    const char *name;
    ProbeOptionKind kind;
    void *value;
};

// "MHZ ARGUMENTS... OPTIONS...": the frequency, as many arguments after
// it as the probe takes (its files), then the circuit's options and the
// probe's own in any order. False on an option neither knows, one
// without its value, or too few arguments.
bool ReadProbeCommandLine(int argc, char **argv, CircuitOptions *circuit, const char **arguments,
                          int argument_count, const ProbeOption *own, size_t own_count);

// The parts chosen for the frequency and the circuit as built of them;
// false, having said so on standard error in the probe's name, when no
// core covers the frequency.
bool BuildProbeCircuit(const char *probe, const CircuitOptions *circuit, PartsReport *report,
                       DiplexerCircuit *built);

// The sweep given, or the default around the frequency.
Sweep ProbeSweep(const CircuitOptions *circuit);

// Standard output in the same bytes as on the host: on Windows no CR
// before each LF.
void SetBinaryOutput();

// A TextSink's writer to the FILE its context is.
void WriteToFile(void *context, const char *text, size_t length);

// A blank and the double's bits in hexadecimal on standard output, which
// the tests read without trusting any number formatter.
void PutBits(double value);

#endif
