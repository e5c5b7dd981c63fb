#include "response_files.h"

#include "traces.h"

#include "report/report.h"

#include "calc/diplexer.h"
#include "res/version.h"
#include "plot/plot.h"
#include "num/shortest.h"
#include "touchstone/touchstone.h"
#include "num/text_append.h"

#include <stdlib.h>
#include <string.h>

namespace {

const char PROGRAM_NAME[] = "vantrel-parts";
const int LOSS_DECIMALS = 2;
// The plot's texts: a frequency, the parts and a sentence or two.
const size_t PLOT_TEXT_CAPACITY = 1024;

// A text built in a fixed buffer; what does not fit is dropped.
struct TextBuffer {
    char text[PLOT_TEXT_CAPACITY];
    size_t length;
};

void Append(TextBuffer *buffer, const char *text)
{
    buffer->length = AppendBounded(buffer->text, PLOT_TEXT_CAPACITY, buffer->length, text);
}

void AppendShortest(TextBuffer *buffer, double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    FormatShortest(text, value);
    Append(buffer, text);
}

void AppendLoss(TextBuffer *buffer, double db)
{
    char text[NUMBER_TEXT_CAPACITY];
    if (!(db <= LOSS_SHOWN_DB)) {
        Append(buffer, "more than ");
        AppendShortest(buffer, LOSS_SHOWN_DB);
    } else {
        // A passive circuit gains nothing, but a rounding may show -0.
        FormatFixed(text, sizeof text, db > 0 ? db : 0, LOSS_DECIMALS);
        Append(buffer, text);
    }
    Append(buffer, " dB");
}

const CoilChoice *BuiltCoil(const PartsReport *report)
{
    return &report->coils[report->as_built.coil];
}

// "Diplexer at 14 MHz".
void PlotTitle(TextBuffer *title, const PartsReport *report)
{
    Append(title, "Diplexer at ");
    AppendShortest(title, report->frequency_mhz);
    Append(title, " MHz");
}

// "As built: C1 = C2 = 227 pF, L1 = L2 = 0.569 uH (T68-6, 11 turns),
// R = 51 ohms, coil Q 100".
void PlotSubtitle(TextBuffer *subtitle, const PartsReport *report, const ResponseFigures *response)
{
    char text[NUMBER_TEXT_CAPACITY];
    Append(subtitle, "As built: C1 = C2 = ");
    FormatPicofarads(text, report->as_built.picofarads);
    Append(subtitle, text);
    Append(subtitle, " pF, L1 = L2 = ");
    FormatCoilMicrohenries(text, report->as_built.microhenries);
    Append(subtitle, text);
    Append(subtitle, " uH (");
    Append(subtitle, BuiltCoil(report)->core->name);
    Append(subtitle, ", ");
    AppendShortest(subtitle, BuiltCoil(report)->turns);
    Append(subtitle, " turns), R = ");
    AppendShortest(subtitle, response->resistor_ohms);
    Append(subtitle, " ohms");
    if (response->coil_q != LOSSLESS_COIL_Q) {
        Append(subtitle, ", coil Q ");
        AppendShortest(subtitle, response->coil_q);
    }
}

// What a screen reader says for the plot: what it shows and the figures
// that matter at the design frequency.
void PlotDescription(TextBuffer *description, const PartsReport *report, const ResponseFigures *response,
                     const Sweep *sweep, const Measurement *measurement)
{
    Append(description, "Through (|S21|) and return (|S11|) in dB from ");
    AppendShortest(description, sweep->start_hz / HZ_PER_MHZ);
    Append(description, " to ");
    AppendShortest(description, sweep->stop_hz / HZ_PER_MHZ);
    Append(description, " MHz");
    Append(description, response->has_as_built ? ", as built in solid lines and ideal in dashed lines"
                                               : ", ideal in dashed lines");
    if (measurement != NULL)
        Append(description, ", measured in dotted lines");
    Append(description, ". ");
    const CircuitFigures *figures = response->has_as_built ? &response->as_built_figures : &response->ideal_figures;
    Append(description, response->has_as_built ? "As built at " : "Ideal at ");
    AppendShortest(description, report->frequency_mhz);
    Append(description, " MHz: through loss ");
    AppendLoss(description, figures->through_loss_db);
    Append(description, ", return loss ");
    AppendLoss(description, figures->return_loss_db);
    Append(description, ".");
}

// A measured trace's frequencies and levels, as the plot's columns keep
// them (session/traces.h).
struct MeasuredTrace {
    double *mhz;
    double *db;
    int count;
};

PlotCurve Curve(const double *mhz, const double *db, int count)
{
    PlotCurve curve = {mhz, db, count};
    return curve;
}

// The markers' texts: a frequency and the two levels read out at it.
const size_t MARKER_TEXT_CAPACITY = 48;

struct MarkerTexts {
    char label[NUMBER_TEXT_CAPACITY];  // as FormatResponseMhz writes it
    char s21[MARKER_TEXT_CAPACITY];
    char s11[MARKER_TEXT_CAPACITY];
};

// A level as the response block writes a loss, with its sign: "-3.01 dB",
// "0.00 dB" for a loss that rounds to none, "< -60 dB" beyond what an
// instrument resolves.
void FormatLevel(char *text, double db)
{
    if (!(db >= -LOSS_SHOWN_DB)) {
        char bound[NUMBER_TEXT_CAPACITY];
        FormatRoundTrip(bound, LOSS_SHOWN_DB);
        strcpy(text, "< -");
        strcat(text, bound);
        strcat(text, " dB");
        return;
    }
    char digits[MARKER_TEXT_CAPACITY];
    FormatFixed(digits, sizeof digits, db < 0 ? -db : db, LOSS_DECIMALS);
    bool zero = strspn(digits, "0.") == strlen(digits);
    strcpy(text, db < 0 && !zero ? "-" : "");
    strcat(text, digits);
    strcat(text, " dB");
}

// A marker at hz with the circuit's levels there.
PlotMarker Marker(const DiplexerCircuit *circuit, double hz, bool design, MarkerTexts *texts)
{
    PlotMarker marker = {hz / HZ_PER_MHZ, texts->label, 0, 0, texts->s21, texts->s11};
    if (!(hz > 0)) {
        marker.mhz = 0;
        return marker;
    }
    if (design)
        FormatShortest(texts->label, marker.mhz);
    else
        FormatResponseMhz(texts->label, marker.mhz);
    Matrix2 s = CircuitS(circuit, hz);
    marker.s21_db = LevelDb(SquaredMagnitude(s.m[1][0]));
    marker.s11_db = LevelDb(SquaredMagnitude(s.m[0][0]));
    FormatLevel(texts->s21, marker.s21_db);
    FormatLevel(texts->s11, marker.s11_db);
    return marker;
}

}  // namespace

void WriteAsBuiltTouchstone(const TextSink *sink, const PartsReport *report, const ResponseFigures *response,
                            const Sweep *sweep)
{
    const CoilChoice *coil = BuiltCoil(report);
    const AsBuilt *built = &report->as_built;
    // The capacitors as mounted, since the file documents a build.
    TouchstoneHeader header = {VANTREL_PRODUCT,
                               PROGRAM_NAME,
                               VANTREL_VERSION_TEXT,
                               report->frequency_mhz,
                               built->capacitor_picofarads,
                               built->capacitor_picofarads,
                               built->added_picofarads,
                               built->added_picofarads,
                               built->microhenries,
                               built->microhenries,
                               coil->core->name,
                               coil->turns,
                               response->resistor_ohms,
                               response->coil_q};
    WriteTouchstoneHeader(sink, &header);
    for (int k = 0; k < sweep->points; ++k) {
        double hz = SweepFrequency(sweep, k);
        WriteTouchstoneRecord(sink, hz, CircuitS(&response->as_built, hz));
    }
}

Sweep ResponseSweep(double frequency_hz, const Measurement *measurement)
{
    if (measurement != NULL && measurement->point_count >= 2) {
        double first = measurement->points[0].frequency_hz;
        double last = measurement->points[measurement->point_count - 1].frequency_hz;
        if (first > 0 && last > first)
            return LinearSweep(first, last, DEFAULT_SWEEP_POINTS);
    }
    return DefaultSweep(frequency_hz);
}

bool WriteResponseSvg(const TextSink *sink, const PartsReport *report, const ResponseFigures *response,
                      const Sweep *sweep, const Measurement *measurement, PlotLayout layout)
{
    // The frequencies and four levels of the sweep, then each measured
    // trace's frequencies and levels, in one block.
    int points = sweep->points;
    int measured = measurement != NULL ? (int)measurement->point_count : 0;
    int kept = MostTracePoints(measured, PLOT_TRACE_COLUMNS);
    double *block = (double *)malloc(sizeof(double) * (5 * (size_t)points + 4 * (size_t)kept));
    if (block == NULL)
        return false;
    double *mhz = block;
    double *s21_built = mhz + points;
    double *s11_built = s21_built + points;
    double *s21_ideal = s11_built + points;
    double *s11_ideal = s21_ideal + points;
    double *traces = s11_ideal + points;
    MeasuredTrace s11 = {traces, traces + kept, 0};
    MeasuredTrace s21 = {traces + 2 * kept, traces + 3 * kept, 0};
    SweepLevelsDb(&response->ideal, sweep, 0, points, mhz, s21_ideal, s11_ideal);
    int built = response->has_as_built ? points : 0;
    if (built > 0)
        SweepLevelsDb(&response->as_built, sweep, 0, points, mhz, s21_built, s11_built);
    if (measured > 0)
        s11.count = ReduceTrace(measurement, TRACE_S11, sweep->start_hz, sweep->stop_hz, PLOT_TRACE_COLUMNS, s11.mhz,
                                s11.db);
    // |S21| only from a two-port.
    if (measured > 0 && measurement->port_count == 2)
        s21.count = ReduceTrace(measurement, TRACE_S21, sweep->start_hz, sweep->stop_hz, PLOT_TRACE_COLUMNS, s21.mhz,
                                s21.db);

    TextBuffer title = {"", 0};
    TextBuffer subtitle = {"", 0};
    TextBuffer description = {"", 0};
    PlotTitle(&title, report);
    if (response->has_as_built)
        PlotSubtitle(&subtitle, report, response);
    // The markers on the circuit the figures are of: as built when it is.
    const DiplexerCircuit *circuit = response->has_as_built ? &response->as_built : &response->ideal;
    const CircuitFigures *figures = response->has_as_built ? &response->as_built_figures : &response->ideal_figures;
    MarkerTexts texts[PLOT_MARKER_COUNT];
    PlotMarker design = Marker(circuit, response->frequency_hz, true, &texts[PLOT_DESIGN_MARKER]);
    PlotMarker low = Marker(circuit, figures->band_low_hz, false, &texts[PLOT_LOW_EDGE_MARKER]);
    PlotMarker high = Marker(circuit, figures->band_high_hz, false, &texts[PLOT_HIGH_EDGE_MARKER]);
    PlotDescription(&description, report, response, sweep, measurement);
    if (low.mhz > 0 && high.mhz > 0) {
        Append(&description, " Markers at the band's edges, ");
        Append(&description, texts[PLOT_LOW_EDGE_MARKER].label);
        Append(&description, " and ");
        Append(&description, texts[PLOT_HIGH_EDGE_MARKER].label);
        Append(&description, " MHz, where |S21| is 3 dB under its peak.");
    }
    PlotData data = {layout,
                     sweep->start_hz / HZ_PER_MHZ,
                     sweep->stop_hz / HZ_PER_MHZ,
                     {design, low, high},
                     title.text,
                     response->has_as_built ? subtitle.text : NULL,
                     description.text,
                     Curve(mhz, s21_built, built),
                     Curve(mhz, s11_built, built),
                     Curve(mhz, s21_ideal, points),
                     Curve(mhz, s11_ideal, points),
                     Curve(s21.mhz, s21.db, s21.count),
                     Curve(s11.mhz, s11.db, s11.count)};
    bool written = WriteResponsePlot(sink, &data);
    free(block);
    return written;
}
