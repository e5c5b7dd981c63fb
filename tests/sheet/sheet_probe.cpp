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
#include "circuit_probe.h"

#include "report/views.h"
#include "session/circuits.h"
#include "sheet/sheet.h"

#include <stdio.h>

namespace {

// Where the parts' stress is printed, as multiples of the design frequency.
const double STRESS_MULTIPLES[] = {1, 0.3, 0.5, 0.9, 1.1, 2, 3, 10};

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
    SetBinaryOutput();
    CircuitOptions options;
    double watts = DEFAULT_SHEET_WATTS;
    bool with_response = false;
    bool stress = false;
    const ProbeOption own[] = {
        {"--power", PROBE_NUMBER, &watts},
        {"--response", PROBE_FLAG, &with_response},
        {"--stress", PROBE_FLAG, &stress},
    };
    if (!ReadProbeCommandLine(argc, argv, &options, NULL, 0, own, sizeof own / sizeof own[0])) {
        fputs("usage: sheet_probe MHZ [--power W] [--resistor OHMS] [--coil-q Q] [--sweep START STOP POINTS]\n"
              "       [--response] [--stress]\n",
              stderr);
        return 2;
    }
    static PartsReport report;
    DiplexerCircuit built;
    if (!BuildProbeCircuit("sheet_probe", &options, &report, &built))
        return 1;
    Sweep sweep = ProbeSweep(&options);
    if (stress) {
        double hz = options.mhz * HZ_PER_MHZ;
        for (double multiple : STRESS_MULTIPLES) {
            PartStress part_stress = ComputePartStress(&built, hz * multiple, watts);
            PutStress("s", &part_stress);
        }
        StressPeaks peaks = FindStressPeaks(&built, &sweep, watts);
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
    SheetInput input = {&report, &built, views, with_response ? 2 : 1, &sweep, watts, "Vantrel (a test probe)"};
    TextSink sink = {WriteToFile, stdout};
    return WriteBuildSheet(&sink, &input) ? 0 : 1;
}
