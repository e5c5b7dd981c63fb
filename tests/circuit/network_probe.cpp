// Prints what the network model computes, every number with 17 digits,
// for tests/circuit/network_test.py to hold against its own analyses of the
// circuit, and to compare the host's texts with the 32-bit build's.
//
//   network_probe s R1 R2 L1 C1 L2 C2 Q     (frequencies in Hz on stdin)
//       "f s11re s11im s21re s21im s12re s12im s22re s22im" per frequency
//   network_probe figures MHZ R Q
//       "set name value" lines: the report's parts, each circuit, its figures
//   network_probe report MHZ R Q [--no-as-built]
//       the response's text block, a line "--", then its JSON member; the
//       option drops the as-built set, which every frequency has today
//   network_probe sweep default HZ | sweep linear START STOP POINTS
//       one frequency in Hz per line
//   network_probe levels MHZ R Q
//       "mhz s21db s11db" of the as-built circuit over the default sweep
//
// A number is decimal text, or "b:" and the 16 hex digits of its bits, so
// that no C library's reading of decimals comes between the test and the
// model. Q 0 means lossless coils.
#include "design/parts.h"
#include "report/report.h"
#include "circuit/circuit.h"
#include "session/circuits.h"
#include "circuit/circuit.h"

#include <stdint.h>
#include <stdio.h>
#include <string>
#include <stdlib.h>
#include <string.h>

namespace {

double ReadNumber(const char *text)
{
    if (strncmp(text, "b:", 2) == 0) {
        uint64_t bits = strtoull(text + 2, NULL, 16);
        double value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    return strtod(text, NULL);
}

void WriteToStdout(void *, const char *text, size_t length)
{
    fwrite(text, 1, length, stdout);
}

void AppendToString(void *context, const char *text, size_t length)
{
    ((std::string *)context)->append(text, length);
}

// The view's JSON members alone, without the braces of their object, for
// the test to put in an object of its own.
void WriteJsonMembers(const View *view)
{
    std::string json;
    TextSink sink = {AppendToString, &json};
    const View *views[] = {view};
    WriteViewsJson(&sink, views, 1);
    fwrite(json.data() + 1, 1, json.size() - 2, stdout);
}

void PrintS(double hz, const Matrix2 &s)
{
    printf("%.17g", hz);
    // Touchstone's order: S11, S21, S12, S22.
    const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int n = 0; n < 4; ++n)
        printf(" %.17g %.17g", s.m[order[n][0]][order[n][1]].re, s.m[order[n][0]][order[n][1]].im);
    printf("\n");
}

int PrintSAtFrequencies(char **argv)
{
    DiplexerCircuit circuit;
    circuit.r1_ohms = ReadNumber(argv[0]);
    circuit.r2_ohms = ReadNumber(argv[1]);
    circuit.l1_henries = ReadNumber(argv[2]);
    circuit.c1_farads = ReadNumber(argv[3]);
    circuit.l2_henries = ReadNumber(argv[4]);
    circuit.c2_farads = ReadNumber(argv[5]);
    circuit.coil_q = ReadNumber(argv[6]);
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        if (line[0] == '\n')
            continue;
        line[strcspn(line, "\r\n")] = '\0';
        double hz = ReadNumber(line);
        PrintS(hz, CircuitS(&circuit, hz));
    }
    return 0;
}

void PrintCircuit(const char *set, const DiplexerCircuit *c)
{
    printf("%s circuit %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", set, c->r1_ohms, c->r2_ohms, c->l1_henries,
           c->c1_farads, c->l2_henries, c->c2_farads, c->coil_q);
}

void PrintFigures(const char *set, const CircuitFigures *f)
{
    printf("%s through_loss_db %.17g\n", set, f->through_loss_db);
    printf("%s return_loss_db %.17g\n", set, f->return_loss_db);
    printf("%s peak_s21_squared %.17g\n", set, f->peak_s21_squared);
    printf("%s peak_hz %.17g\n", set, f->peak_hz);
    printf("%s band_low_hz %.17g\n", set, f->band_low_hz);
    printf("%s band_high_hz %.17g\n", set, f->band_high_hz);
    printf("%s worst_return_loss_db %.17g\n", set, f->worst_return_loss_db);
    printf("%s worst_return_loss_hz %.17g\n", set, f->worst_return_loss_hz);
}

void Compute(char **argv, PartsReport *report, ResponseFigures *response)
{
    ChooseParts(ReadNumber(argv[0]), report);
    ComputeResponse(report, ReadNumber(argv[1]), ReadNumber(argv[2]), response);
}

int PrintAllFigures(char **argv)
{
    static PartsReport report;
    static ResponseFigures response;
    Compute(argv, &report, &response);
    printf("report microhenries %.17g\n", report.microhenries);
    printf("report picofarads %.17g\n", report.picofarads);
    printf("report has_as_built %d\n", report.has_as_built ? 1 : 0);
    if (report.has_as_built) {
        printf("report coil_microhenries %.17g\n", report.coils[report.as_built.coil].microhenries);
        printf("report pair_picofarads %.17g\n", report.e12_pair.total);
    }
    printf("response frequency_hz %.17g\n", response.frequency_hz);
    PrintCircuit("ideal", &response.ideal);
    PrintFigures("ideal", &response.ideal_figures);
    if (response.has_as_built) {
        PrintCircuit("as_built", &response.as_built);
        PrintFigures("as_built", &response.as_built_figures);
    }
    return 0;
}

int PrintReport(int argc, char **argv)
{
    static PartsReport report;
    static ResponseFigures response;
    Compute(argv, &report, &response);
    if (argc == 4 && strcmp(argv[3], "--no-as-built") == 0)
        response.has_as_built = false;
    TextSink sink = {WriteToStdout, NULL};
    static View view;
    StartView(&view, "response");
    BuildResponseView(&view, &response);
    WriteViewText(&sink, &view);
    printf("--\n");
    WriteJsonMembers(&view);
    printf("\n");
    return 0;
}

int PrintSweep(int argc, char **argv)
{
    Sweep sweep;
    if (argc == 2 && strcmp(argv[0], "default") == 0)
        sweep = DefaultSweep(ReadNumber(argv[1]));
    else if (argc == 4 && strcmp(argv[0], "linear") == 0)
        sweep = LinearSweep(ReadNumber(argv[1]), ReadNumber(argv[2]), atoi(argv[3]));
    else
        return 2;
    for (int k = 0; k < sweep.points; ++k)
        printf("%.17g\n", SweepFrequency(&sweep, k));
    return 0;
}

int PrintLevels(char **argv)
{
    static PartsReport report;
    static ResponseFigures response;
    Compute(argv, &report, &response);
    if (!response.has_as_built)
        return 1;
    Sweep sweep = DefaultSweep(response.frequency_hz);
    static double mhz[DEFAULT_SWEEP_POINTS], s21[DEFAULT_SWEEP_POINTS], s11[DEFAULT_SWEEP_POINTS];
    // In two pieces, as a caller streaming a long sweep would ask for it.
    int half = sweep.points / 2;
    SweepLevelsDb(&response.as_built, &sweep, 0, half, mhz, s21, s11);
    SweepLevelsDb(&response.as_built, &sweep, half, sweep.points - half, mhz + half, s21 + half, s11 + half);
    for (int k = 0; k < sweep.points; ++k)
        printf("%.17g %.17g %.17g\n", mhz[k], s21[k], s11[k]);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 9 && strcmp(argv[1], "s") == 0)
        return PrintSAtFrequencies(argv + 2);
    if (argc == 5 && strcmp(argv[1], "figures") == 0)
        return PrintAllFigures(argv + 2);
    if ((argc == 5 || argc == 6) && strcmp(argv[1], "report") == 0)
        return PrintReport(argc - 2, argv + 2);
    if (argc >= 3 && strcmp(argv[1], "sweep") == 0)
        return PrintSweep(argc - 2, argv + 2);
    if (argc == 5 && strcmp(argv[1], "levels") == 0)
        return PrintLevels(argv + 2);
    fprintf(stderr, "usage: network_probe s|figures|report|sweep|levels ...\n");
    return 2;
}
