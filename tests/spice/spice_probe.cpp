// Writes the SPICE netlist of the diplexer as built for one frequency on
// standard output, as the command will, so that ngspice can run it and
// the tests compare it with the command's own .s2p of the same circuit:
//
//   spice_probe MHZ [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS]
//               [--bare]
//
// --bare leaves the parts report out: the elements' comments then name
// each part's place alone.
#include "design/parts.h"
#include "session/circuits.h"
#include "spice/spice.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Options {
    double mhz;
    double resistor_ohms;
    double coil_q;
    bool linear;
    double start_mhz;
    double stop_mhz;
    int points;
    bool bare;
};

bool ReadOptions(int argc, char **argv, Options *options)
{
    if (argc < 2)
        return false;
    options->mhz = strtod(argv[1], NULL);
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--resistor") == 0 && i + 1 < argc) {
            options->resistor_ohms = strtod(argv[++i], NULL);
        } else if (strcmp(argv[i], "--coil-q") == 0 && i + 1 < argc) {
            options->coil_q = strtod(argv[++i], NULL);
        } else if (strcmp(argv[i], "--sweep") == 0 && i + 3 < argc) {
            options->linear = true;
            options->start_mhz = strtod(argv[++i], NULL);
            options->stop_mhz = strtod(argv[++i], NULL);
            options->points = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--bare") == 0) {
            options->bare = true;
        } else {
            return false;
        }
    }
    return true;
}

void WriteToFile(void *context, const char *text, size_t length)
{
    fwrite(text, 1, length, static_cast<FILE *>(context));
}

}  // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The same bytes as on the host: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Options options = {};
    options.resistor_ohms = DEFAULT_RESISTOR_OHMS;
    options.coil_q = LOSSLESS_COIL_Q;
    if (!ReadOptions(argc, argv, &options)) {
        fputs("usage: spice_probe MHZ [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS] [--bare]\n", stderr);
        return 2;
    }
    static PartsReport report;
    ChooseParts(options.mhz, &report);
    DiplexerCircuit built;
    if (!AsBuiltCircuit(&report, options.resistor_ohms, options.coil_q, &built)) {
        fputs("spice_probe: no core covers the frequency\n", stderr);
        return 1;
    }
    Sweep sweep = options.linear
                      ? LinearSweep(options.start_mhz * HZ_PER_MHZ, options.stop_mhz * HZ_PER_MHZ, options.points)
                      : DefaultSweep(options.mhz * HZ_PER_MHZ);
    static SpiceNetlist netlist;
    MakeDiplexerNetlist(&built, options.bare ? NULL : &report, &netlist);
    TextSink sink = {WriteToFile, stdout};
    WriteSpiceNetlist(&sink, &netlist, &sweep);
    return 0;
}
