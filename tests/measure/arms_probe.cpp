// Runs the measurement analysis on points in a plain text file and prints
// every figure with 17 digits, then the report's text and JSON blocks, for
// tests/measure/arms_test.py to hold against its own model of the circuit.
//
//   arms_probe FILE FREQUENCY_MHZ [--ports 1|2] [--forward-only]
//              [--resistor OHMS] [--turns N[,N2]] [--name NAME] [--arms]
//              [--touchstone] [--chosen PF] [--port-delay PS[,PS2]]
//              [--bench-model P1,P2,...]
//
// A line of FILE is "f_hz s11re s11im s21re s21im s12re s12im s22re s22im",
// or "f_hz s11re s11im" for one port. --touchstone reads FILE with the
// program's Touchstone reader instead. --arms prints the de-embedded arms
// at every point and nothing else. --chosen is the report's capacitor the
// measurement is held against. --bench-model prints the bench model's S
// and its derivatives for the parameters given at every point's
// frequency, and nothing else.
#include "design/parts.h"
#include "report/report.h"
#include "measure/measure.h"
#include "measure/bench_model.h"

#include <stdio.h>
#include <string>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const double DEFAULT_RESISTOR_OHMS = 51;
const int TWO_PORT_VALUES = 9;
const int ONE_PORT_VALUES = 3;

struct Options {
    const char *file;
    double frequency_mhz;
    int ports;
    bool forward_only;
    double resistor_ohms;
    int turns[2];
    const char *name;
    double chosen_picofarads;
    bool delays_given;
    double delay_ps[2];
    double reference_ohms;  // the file's R, for --touchstone
    bool arms;
    bool touchstone;
    const char *bench_model;  // the parameters, comma-separated, or NULL
};

bool ReadPlainPoints(const Options *options, std::vector<TouchstonePoint> *points)
{
    FILE *file = fopen(options->file, "r");
    if (!file)
        return false;
    char line[4096];
    int wanted = options->ports == 1 ? ONE_PORT_VALUES : TWO_PORT_VALUES;
    while (fgets(line, sizeof line, file)) {
        double v[TWO_PORT_VALUES] = {0};
        char *p = line, *end = NULL;
        int n = 0;
        for (; n < wanted; ++n, p = end) {
            v[n] = strtod(p, &end);
            if (end == p)
                break;
        }
        if (n == 0)
            continue;
        if (n != wanted) {
            fclose(file);
            return false;
        }
        TouchstonePoint point = {};
        point.frequency_hz = v[0];
        point.s.m[0][0] = MakeComplex(v[1], v[2]);
        if (wanted == TWO_PORT_VALUES) {
            point.s.m[1][0] = MakeComplex(v[3], v[4]);
            point.s.m[0][1] = MakeComplex(v[5], v[6]);
            point.s.m[1][1] = MakeComplex(v[7], v[8]);
        }
        points->push_back(point);
    }
    fclose(file);
    return true;
}

bool ReadTouchstonePoints(const Options *options, std::vector<TouchstonePoint> *points, Options *found)
{
    FILE *file = fopen(options->file, "rb");
    if (!file)
        return false;
    TouchstoneReader reader;
    StartTouchstone(&reader, TouchstonePortsFromName(options->file));
    char piece[4096];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(piece, 1, sizeof piece, file)) > 0)
        ok = FeedTouchstone(&reader, piece, n);
    fclose(file);
    ok = ok && FinishTouchstone(&reader);
    if (!ok) {
        fprintf(stderr, "arms_probe: %s:%ld: %s\n", options->file, reader.error.line, reader.error.reason);
    } else {
        points->assign(reader.points, reader.points + reader.point_count);
        found->ports = reader.ports;
        found->forward_only = reader.forward_only;
        found->reference_ohms = reader.file_reference_ohms;
    }
    FreeTouchstone(&reader);
    return ok;
}

void WriteToFile(void *context, const char *text, size_t length)
{
    fwrite(text, 1, length, (FILE *)context);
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

void PrintArm(const char *name, const ArmFigures *arm)
{
    const struct {
        const char *key;
        double value;
    } rows[] = {
        {"microhenries", arm->microhenries},
        {"inductance_error_percent", arm->inductance_error_percent},
        {"picofarads", arm->picofarads},
        {"capacitance_error_percent", arm->capacitance_error_percent},
        {"resonance_mhz", arm->resonance_mhz},
        {"resonance_error_percent", arm->resonance_error_percent},
        {"impedance_ohms", arm->impedance_ohms},
        {"impedance_error_percent", arm->impedance_error_percent},
        {"coil_q", arm->coil_q},
        {"coil_q_bound_only", (double)arm->coil_q_bound_only},
        {"coil_q_least", arm->coil_q_least},
        {"needed_microhenries", arm->needed_microhenries},
        {"inductance_change_percent", arm->inductance_change_percent},
        {"turns_now", (double)arm->turns_now},
        {"turns_advised", (double)arm->turns_advised},
        {"advised_resonance_mhz", arm->advised_resonance_mhz},
        {"resonance_uncertainty_percent", arm->resonance_uncertainty_percent},
        {"advice", (double)arm->advice},
        {"capacitor_picofarads", arm->capacitor_picofarads},
        {"capacitor_advice", (double)arm->capacitor_advice},
        {"capacitor_advice_picofarads", arm->capacitor_advice_picofarads},
        {"capacitor_resonance_mhz", arm->capacitor_resonance_mhz},
    };
    for (const auto &row : rows)
        printf("%s.%s %.17g\n", name, row.key, row.value);
}

void PrintFigures(const MeasuredFigures *figures)
{
    printf("points %.17g\n", (double)figures->points);
    printf("from_mhz %.17g\n", figures->from_mhz);
    printf("to_mhz %.17g\n", figures->to_mhz);
    printf("forward_only %d\n", figures->forward_only ? 1 : 0);
    printf("asymmetry %.17g\n", figures->asymmetry);
    printf("return_loss_db %.17g\n", figures->return_loss_db);
    printf("through_loss_db %.17g\n", figures->through_loss_db);
    printf("worst_return_loss_db %.17g\n", figures->worst_return_loss_db);
    printf("worst_return_loss_mhz %.17g\n", figures->worst_return_loss_mhz);
    printf("has_arms %d\n", figures->has_arms ? 1 : 0);
    printf("window_from_mhz %.17g\n", figures->window_from_mhz);
    printf("window_to_mhz %.17g\n", figures->window_to_mhz);
    printf("window_points %.17g\n", (double)figures->window_points);
    printf("port_delay1_ps %.17g\n", figures->port_delay_ps[0]);
    printf("port_delay2_ps %.17g\n", figures->port_delay_ps[1]);
    printf("noise %.17g\n", figures->noise);
    printf("reduced_chi2 %.17g\n", figures->reduced_chi2);
    printf("resistor1_ohms %.17g\n", figures->resistors_ohms[0]);
    printf("resistor2_ohms %.17g\n", figures->resistors_ohms[1]);
    printf("asymmetry_ratio %.17g\n", figures->asymmetry_ratio);
    printf("warnings %d\n", figures->warning_count);
    if (figures->has_arms) {
        PrintArm("bridge", &figures->bridge);
        PrintArm("shunt", &figures->shunt);
    }
}

void PrintArms(const Options *options, const std::vector<TouchstonePoint> &points)
{
    for (const TouchstonePoint &point : points) {
        Arms arms = DeembedArms(SymmetrizeS(point.s, options->forward_only), options->resistor_ohms);
        printf("%.17g %.17g %.17g %.17g %.17g\n", point.frequency_hz, arms.bridge_impedance.re,
               arms.bridge_impedance.im, arms.shunt_admittance.re, arms.shunt_admittance.im);
    }
}

// The bench model's S11, S21 and S22 at every point's frequency, for
// the parameters given, against the design's nominal parts, and their
// derivatives by every parameter.
int PrintBenchModel(const Options *options, const std::vector<TouchstonePoint> &points)
{
    double p[BENCH_PARAMETERS];
    const char *text = options->bench_model;
    for (int k = 0; k < BENCH_PARAMETERS; ++k) {
        char *end;
        p[k] = strtod(text, &end);
        if (end == text)
            return 2;
        text = *end == ',' ? end + 1 : end;
    }
    PartsReport report;
    ChooseParts(options->frequency_mhz, &report);
    BenchSetting setting = {points.data(), points.size(), options->forward_only, options->frequency_mhz * 1e6,
                            options->resistor_ohms, report.microhenries * 1e-6, report.picofarads * 1e-12,
                            false, {0, 0}, false, false, 0};
    for (const TouchstonePoint &point : points) {
        double s[3][2];
        BenchModelS(&setting, p, point.frequency_hz, s);
        printf("%.17g %.17g %.17g %.17g %.17g %.17g %.17g", point.frequency_hz, s[0][0], s[0][1], s[1][0], s[1][1],
               s[2][0], s[2][1]);
        // Then each entry's derivative by each parameter, entry by entry.
        static double d[3][BENCH_PARAMETERS][2];
        BenchModelDerivatives(&setting, p, point.frequency_hz, d);
        for (int entry = 0; entry < 3; ++entry) {
            for (int k = 0; k < BENCH_PARAMETERS; ++k)
                printf(" %.17g %.17g", d[entry][k][0], d[entry][k][1]);
        }
        printf("\n");
    }
    return 0;
}

const char *VerdictName(MeasuredVerdict verdict)
{
    switch (verdict) {
    case MEASURED_ANALYSED:
        return "analysed";
    case MEASURED_TOO_FEW_POINTS:
        return "too_few_points";
    case MEASURED_FREQUENCY_OUTSIDE_SWEEP:
        return "outside_sweep";
    }
    return "?";
}

int Analyse(const Options *options, const std::vector<TouchstonePoint> &points)
{
    PartsReport report;
    ChooseParts(options->frequency_mhz, &report);
    printf("ideal_microhenries %.17g\n", report.microhenries);
    printf("ideal_picofarads %.17g\n", report.picofarads);
    Measurement measurement = {options->name, points.data(), points.size(), options->ports, options->forward_only, 0,
                               options->reference_ohms};
    MeasuredDesign design = {options->frequency_mhz, options->resistor_ohms, report.microhenries,
                             report.picofarads, {options->turns[0], options->turns[1]},
                             options->chosen_picofarads, options->delays_given,
                             {options->delay_ps[0], options->delay_ps[1]}, false, 0, 0};
    MeasuredFigures figures;
    MeasuredVerdict verdict = AnalyseMeasurement(&measurement, &design, &figures);
    printf("verdict %s\n", VerdictName(verdict));
    if (verdict != MEASURED_ANALYSED)
        return 0;
    PrintFigures(&figures);
    TextSink out = {WriteToFile, stdout};
    printf("--- text\n");
    static View view;
    StartView(&view, "measured");
    // The command's words, as the text the tests compare with is.
    const SettingNames names = {"--turns N"};
    BuildMeasuredView(&view, &figures, &names);
    WriteViewText(&out, &view);
    printf("--- json\n");
    WriteJsonMembers(&view);
    printf("\n");
    return 0;
}

// "N" for both, or "N1,N2".
void ReadPair(const char *text, int *first, int *second)
{
    char *end;
    *first = (int)strtol(text, &end, 10);
    *second = *end == ',' ? (int)strtol(end + 1, NULL, 10) : *first;
}

bool ReadOptions(int argc, char **argv, Options *options)
{
    if (argc < 3)
        return false;
    *options = Options{argv[1], strtod(argv[2], NULL), 2, false, DEFAULT_RESISTOR_OHMS, {0, 0}, argv[1], 0, false,
                       {0, 0}, 50, false, false, NULL};
    for (int i = 3; i < argc; ++i) {
        const char *option = argv[i];
        bool has_value = i + 1 < argc;
        if (strcmp(option, "--forward-only") == 0)
            options->forward_only = true;
        else if (strcmp(option, "--arms") == 0)
            options->arms = true;
        else if (strcmp(option, "--touchstone") == 0)
            options->touchstone = true;
        else if (strcmp(option, "--ports") == 0 && has_value)
            options->ports = atoi(argv[++i]);
        else if (strcmp(option, "--resistor") == 0 && has_value)
            options->resistor_ohms = strtod(argv[++i], NULL);
        else if (strcmp(option, "--turns") == 0 && has_value)
            ReadPair(argv[++i], &options->turns[0], &options->turns[1]);
        else if (strcmp(option, "--bench-model") == 0 && has_value)
            options->bench_model = argv[++i];
        else if (strcmp(option, "--chosen") == 0 && has_value)
            options->chosen_picofarads = strtod(argv[++i], NULL);
        else if (strcmp(option, "--port-delay") == 0 && has_value) {
            int first, second;
            ReadPair(argv[++i], &first, &second);
            options->delays_given = true;
            options->delay_ps[0] = first;
            options->delay_ps[1] = second;
        }
        else if (strcmp(option, "--name") == 0 && has_value)
            options->name = argv[++i];
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ReadOptions(argc, argv, &options)) {
        fprintf(stderr, "usage: arms_probe FILE FREQUENCY_MHZ [--ports N] [--forward-only] [--resistor OHMS] "
                        "[--turns N[,N2]] [--name NAME] [--arms] [--touchstone] [--chosen PF] "
                        "[--port-delay PS[,PS2]] [--bench-model P1,P2,...]\n");
        return 2;
    }
    std::vector<TouchstonePoint> points;
    bool read = options.touchstone ? ReadTouchstonePoints(&options, &points, &options)
                                   : ReadPlainPoints(&options, &points);
    if (!read) {
        fprintf(stderr, "arms_probe: cannot read %s\n", options.file);
        return 1;
    }
    if (options.arms) {
        PrintArms(&options, points);
        return 0;
    }
    if (options.bench_model != NULL)
        return PrintBenchModel(&options, points);
    return Analyse(&options, points);
}
