// Writes the build sheet of the diplexer as built for one frequency on
// standard output, as the command will; or, with --stress, what its
// parts take, as the hexadecimal bits of each double, which the tests
// read without trusting any number formatter:
//
//   s HZ R1_WATTS R2_WATTS C1_VOLTS C2_VOLTS   (at f and at a few multiples of it)
//   r1 ...  r2 ...                             (where each resistor takes the most in the sweep)
//
//   sheet_probe MHZ [--power W] [--resistor OHMS] [--coil-q Q]
//               [--sweep START STOP POINTS] [--response] [--stress]
//
// --response adds the report's response block to the sheet.
#include "design/parts.h"
#include "session/circuits.h"
#include "report/views.h"
#include "sheet/sheet.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Where the parts' stress is printed, as multiples of the design frequency.
const double STRESS_MULTIPLES[] = {1, 0.3, 0.5, 0.9, 1.1, 2, 3, 10};

struct Options {
    double mhz;
    double watts;
    double resistor_ohms;
    double coil_q;
    bool linear;
    double start_mhz;
    double stop_mhz;
    int points;
    bool response;
    bool stress;
};

bool ReadOptions(int argc, char **argv, Options *options)
{
    if (argc < 2)
        return false;
    options->mhz = strtod(argv[1], NULL);
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--power") == 0 && i + 1 < argc) {
            options->watts = strtod(argv[++i], NULL);
        } else if (strcmp(argv[i], "--resistor") == 0 && i + 1 < argc) {
            options->resistor_ohms = strtod(argv[++i], NULL);
        } else if (strcmp(argv[i], "--coil-q") == 0 && i + 1 < argc) {
            options->coil_q = strtod(argv[++i], NULL);
        } else if (strcmp(argv[i], "--sweep") == 0 && i + 3 < argc) {
            options->linear = true;
            options->start_mhz = strtod(argv[++i], NULL);
            options->stop_mhz = strtod(argv[++i], NULL);
            options->points = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--response") == 0) {
            options->response = true;
        } else if (strcmp(argv[i], "--stress") == 0) {
            options->stress = true;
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

void PutBits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    char text[18];
    text[0] = ' ';
    for (int i = 0; i < 16; ++i)
        text[1 + i] = "0123456789abcdef"[(bits >> (60 - 4 * i)) & 0xf];
    text[17] = '\0';
    fputs(text, stdout);
}

void PutStress(const char *tag, const PartStress *stress)
{
    fputs(tag, stdout);
    const double values[] = {stress->frequency_hz, stress->r1_watts, stress->r2_watts, stress->c1_volts,
                             stress->c2_volts};
    for (double value : values)
        PutBits(value);
    fputs("\n", stdout);
}

}  // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The same bytes as on the host: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Options options = {};
    options.watts = DEFAULT_SHEET_WATTS;
    options.resistor_ohms = DEFAULT_RESISTOR_OHMS;
    options.coil_q = LOSSLESS_COIL_Q;
    if (!ReadOptions(argc, argv, &options)) {
        fputs("usage: sheet_probe MHZ [--power W] [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS]\n"
              "       [--response] [--stress]\n",
              stderr);
        return 2;
    }
    static PartsReport report;
    ChooseParts(options.mhz, &report);
    DiplexerCircuit built;
    if (!AsBuiltCircuit(&report, options.resistor_ohms, options.coil_q, &built)) {
        fputs("sheet_probe: no core covers the frequency\n", stderr);
        return 1;
    }
    double hz = options.mhz * HZ_PER_MHZ;
    Sweep sweep = options.linear
                      ? LinearSweep(options.start_mhz * HZ_PER_MHZ, options.stop_mhz * HZ_PER_MHZ, options.points)
                      : DefaultSweep(hz);
    if (options.stress) {
        for (double multiple : STRESS_MULTIPLES) {
            PartStress stress = ComputePartStress(&built, hz * multiple, options.watts);
            PutStress("s", &stress);
        }
        StressPeaks peaks = FindStressPeaks(&built, &sweep, options.watts);
        PutStress("r1", &peaks.r1);
        PutStress("r2", &peaks.r2);
        return 0;
    }
    static ResponseFigures response;
    ComputeResponse(&report, options.resistor_ohms, options.coil_q, &response);
    static View parts_view, response_view;
    BuildPartsView(&parts_view, "", &report);
    BuildResponseView(&response_view, &response);
    const View *views[] = {&parts_view, &response_view};
    SheetInput input = {&report, &built, views, options.response ? 2 : 1, &sweep, options.watts,
                        "Vantrel (a test probe)"};
    TextSink sink = {WriteToFile, stdout};
    return WriteBuildSheet(&sink, &input) ? 0 : 1;
}
