// Writes the SPICE netlist of the diplexer as built for one frequency on
// standard output, as the command will, so that ngspice can run it and
// the tests compare it with the command's own .s2p of the same circuit:
//
//   spice_probe MHZ [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS]
//               [--bare]
//
// --bare leaves the parts report out: the elements' comments then name
// each part's place alone.
#include "circuit_probe.h"

#include "spice/spice.h"

#include <stdio.h>

int main(int argc, char **argv)
{
    SetBinaryOutput();
    CircuitOptions options;
    bool bare = false;
    const ProbeOption own[] = {
        {"--bare", PROBE_FLAG, &bare},
    };
    if (!ReadProbeCommandLine(argc, argv, &options, NULL, 0, own, sizeof own / sizeof own[0])) {
        fputs("usage: spice_probe MHZ [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS] [--bare]\n", stderr);
        return 2;
    }
    static PartsReport report;
    DiplexerCircuit built;
    if (!BuildProbeCircuit("spice_probe", &options, &report, &built))
        return 1;
    Sweep sweep = ProbeSweep(&options);
    static SpiceNetlist netlist;
    MakeDiplexerNetlist(&built, bare ? NULL : &report, &netlist);
    TextSink sink = {WriteToFile, stdout};
    WriteSpiceNetlist(&sink, &netlist, &sweep);
    return 0;
}
