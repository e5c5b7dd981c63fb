// Builds the diplexer of one frequency through the network model and
// writes its Touchstone file and plot, as the command will, so the writers
// can be tested on both builds. On standard output, every value it wrote
// or plotted as the hexadecimal bits of the double, which the tests read
// without trusting any number formatter:
//
//   p HZ S11RE S11IM S21RE S21IM S12RE S12IM S22RE S22IM
//     S21DB_BUILT S11DB_BUILT S21DB_IDEAL S11DB_IDEAL   (one per sweep point)
//   m MHZ S21DB S11DB                                     (the measured curves)
//
// The as-built S11 of each sweep point is its curve on the Smith chart.
//
//   writers_probe MHZ FILE.s2p FILE.svg [--resistor OHMS] [--coil-q Q]
//                 [--sweep START STOP POINTS] [--measured] [--title TEXT]
//                 [--narrow]
//
// --measured draws a "measurement": the as-built circuit with L1 2 % high
// and C2 3 % low, 201 points from f/2 to 2f, as a VNA's file would give.
#include "circuit_probe.h"

#include "res/version.h"
#include "plot/plot.h"
#include "session/circuits.h"
#include "num/shortest.h"
#include "touchstone/touchstone.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

const int MEASURED_POINTS = 201;
const double MEASURED_L1_FACTOR = 1.02;
const double MEASURED_C2_FACTOR = 0.97;

// The files it writes, after the frequency.
enum WrittenFile {
    S2P_FILE,
    SVG_FILE,
    WRITTEN_FILE_COUNT,
};

std::string Shortest(double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    FormatShortest(text, value);
    return text;
}

std::string PartsText(const PartsReport *report)
{
    const AsBuilt &built = report->as_built;
    const CoilChoice &coil = report->coils[built.coil];
    return "C1 = C2 = " + Shortest(built.picofarads) + " pF, L1 = L2 = " + Shortest(built.microhenries) +
           " uH (" + coil.core->name + ", " + Shortest(built.turns) + " turns)";
}

std::string LossText(const CircuitOptions *options)
{
    std::string text = Shortest(options->resistor_ohms) + "-ohm resistors, ";
    if (options->coil_q > 0)
        return text + "coils of Q " + Shortest(options->coil_q);
    return text + "lossless coils";
}

TouchstoneHeader MakeHeader(const CircuitOptions *options, const PartsReport *report)
{
    const AsBuilt &built = report->as_built;
    TouchstoneHeader header = {};
    header.product = VANTREL_PRODUCT;
    header.program = "vantrel-parts";
    header.version = VANTREL_VERSION_TEXT;
    header.frequency_mhz = options->mhz;
    header.c1_picofarads = header.c2_picofarads = built.picofarads;
    header.l1_microhenries = header.l2_microhenries = built.microhenries;
    header.core = report->coils[built.coil].core->name;
    header.turns = built.turns;
    header.resistor_ohms = options->resistor_ohms;
    header.coil_q = options->coil_q;
    return header;
}

struct Levels {
    std::vector<double> mhz;
    std::vector<double> s21_db;
    std::vector<double> s11_db;
};

Levels SweepLevels(const DiplexerCircuit *circuit, const Sweep *sweep)
{
    Levels levels;
    levels.mhz.resize(sweep->points);
    levels.s21_db.resize(sweep->points);
    levels.s11_db.resize(sweep->points);
    SweepLevelsDb(circuit, sweep, 0, sweep->points, levels.mhz.data(), levels.s21_db.data(), levels.s11_db.data());
    return levels;
}

PlotCurve CurveOf(const Levels &levels, const std::vector<double> &db)
{
    PlotCurve curve = {levels.mhz.data(), db.data(), (int)db.size()};
    return curve;
}

}  // namespace

int main(int argc, char **argv)
{
    SetBinaryOutput();
    CircuitOptions options;
    const char *files[WRITTEN_FILE_COUNT];
    bool with_measurement = false;
    bool narrow = false;
    const char *given_title = NULL;
    const ProbeOption own[] = {
        {"--measured", PROBE_FLAG, &with_measurement},
        {"--narrow", PROBE_FLAG, &narrow},
        {"--title", PROBE_TEXT, &given_title},
    };
    if (!ReadProbeCommandLine(argc, argv, &options, files, WRITTEN_FILE_COUNT, own, sizeof own / sizeof own[0])) {
        fputs("usage: writers_probe MHZ FILE.s2p FILE.svg [--resistor OHMS] [--coil-q Q]\n"
              "       [--sweep START STOP POINTS] [--measured] [--title TEXT] [--narrow]\n",
              stderr);
        return 2;
    }
    static PartsReport report;
    DiplexerCircuit built;
    if (!BuildProbeCircuit("writers_probe", &options, &report, &built))
        return 1;
    DiplexerCircuit ideal = IdealCircuit(&report, options.resistor_ohms, options.coil_q);
    Sweep sweep = ProbeSweep(&options);

    FILE *s2p = fopen(files[S2P_FILE], "wb");
    if (s2p == NULL)
        return 1;
    TextSink s2p_sink = {WriteToFile, s2p};
    TouchstoneHeader header = MakeHeader(&options, &report);
    WriteTouchstoneHeader(&s2p_sink, &header);
    Levels built_levels = SweepLevels(&built, &sweep);
    Levels ideal_levels = SweepLevels(&ideal, &sweep);
    std::vector<double> s11_re(sweep.points), s11_im(sweep.points);
    for (int k = 0; k < sweep.points; ++k) {
        double hz = SweepFrequency(&sweep, k);
        Matrix2 s = CircuitS(&built, hz);
        s11_re[k] = s.m[0][0].re;
        s11_im[k] = s.m[0][0].im;
        WriteTouchstoneRecord(&s2p_sink, hz, s);
        fputs("p", stdout);
        PutBits(hz);
        for (const Complex &value : {s.m[0][0], s.m[1][0], s.m[0][1], s.m[1][1]}) {
            PutBits(value.re);
            PutBits(value.im);
        }
        PutBits(built_levels.s21_db[k]);
        PutBits(built_levels.s11_db[k]);
        PutBits(ideal_levels.s21_db[k]);
        PutBits(ideal_levels.s11_db[k]);
        fputs("\n", stdout);
    }
    fclose(s2p);

    Levels measured_levels;
    if (with_measurement) {
        DiplexerCircuit measured = built;
        measured.l1_henries *= MEASURED_L1_FACTOR;
        measured.c2_farads *= MEASURED_C2_FACTOR;
        double hz = options.mhz * HZ_PER_MHZ;
        Sweep measured_sweep = LinearSweep(hz / 2, hz * 2, MEASURED_POINTS);
        measured_levels = SweepLevels(&measured, &measured_sweep);
        for (int k = 0; k < MEASURED_POINTS; ++k) {
            fputs("m", stdout);
            PutBits(measured_levels.mhz[k]);
            PutBits(measured_levels.s21_db[k]);
            PutBits(measured_levels.s11_db[k]);
            fputs("\n", stdout);
        }
    }

    std::string title = given_title != NULL ? given_title : "Bridged-T diplexer for " + Shortest(options.mhz) + " MHz";
    std::string subtitle = PartsText(&report) + ", " + LossText(&options);
    std::string description = "The response of the " + title + " as built (" + subtitle +
                              ") and with the ideal values: |S21| and |S11| in dB against frequency.";
    PlotData data = {};
    data.low_mhz = built_levels.mhz.front();
    data.high_mhz = built_levels.mhz.back();
    data.layout = narrow ? PLOT_NARROW : PLOT_WIDE;
    std::string marker_label = Shortest(options.mhz);
    PlotMarker &design = data.markers[PLOT_MODEL_MARKERS][PLOT_DESIGN_MARKER];
    design.mhz = options.mhz;
    design.label = marker_label.c_str();
    data.title = title.c_str();
    data.subtitle = subtitle.c_str();
    data.description = description.c_str();
    PlotTrace &built_trace = data.traces[PLOT_BUILT];
    built_trace.s21 = CurveOf(built_levels, built_levels.s21_db);
    built_trace.s11 = CurveOf(built_levels, built_levels.s11_db);
    built_trace.smith = {s11_re.data(), s11_im.data(), sweep.points};
    data.traces[PLOT_IDEAL].s21 = CurveOf(ideal_levels, ideal_levels.s21_db);
    data.traces[PLOT_IDEAL].s11 = CurveOf(ideal_levels, ideal_levels.s11_db);
    if (with_measurement) {
        data.traces[PLOT_MEASURED].s21 = CurveOf(measured_levels, measured_levels.s21_db);
        data.traces[PLOT_MEASURED].s11 = CurveOf(measured_levels, measured_levels.s11_db);
    }
    FILE *svg = fopen(files[SVG_FILE], "wb");
    if (svg == NULL)
        return 1;
    TextSink svg_sink = {WriteToFile, svg};
    bool written = WriteResponsePlot(&svg_sink, &data);
    fclose(svg);
    return written ? 0 : 1;
}
