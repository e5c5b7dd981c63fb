#include "response_files.h"

#include "traces.h"

#include "report/report.h"

#include "calc/diplexer.h"
#include "res/version.h"
#include "plot/plot.h"
#include "num/elementary.h"
#include "num/ieee.h"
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
    AppendShortest(subtitle, report->as_built.turns);
    Append(subtitle, " turns), R = ");
    AppendShortest(subtitle, response->resistor_ohms);
    Append(subtitle, " ohms");
    if (response->coil_q != LOSSLESS_COIL_Q) {
        Append(subtitle, ", coil Q ");
        AppendShortest(subtitle, response->coil_q);
    }
}

// The figures a screen reader says after the plot's own words for what
// it shows: the circuit's at the design frequency, the band's edges the
// markers stand at, and the measurement's.
void AppendFiguresAt(TextBuffer *description, const char *whose, double mhz, double through_db, double return_db)
{
    Append(description, whose);
    AppendShortest(description, mhz);
    Append(description, " MHz:");
    // A one-port file has no through path.
    if (through_db == through_db) {
        Append(description, " through loss ");
        AppendLoss(description, through_db);
        Append(description, ",");
    }
    Append(description, " return loss ");
    AppendLoss(description, return_db);
    Append(description, ".");
}

void AppendBand(TextBuffer *description, const char *whose, const char *low, const char *high)
{
    Append(description, whose);
    Append(description, low);
    Append(description, " and ");
    Append(description, high);
    Append(description, " MHz, where |S21| is 3 dB under its peak.");
}

// The markers' texts: a frequency, the two levels and the SWR read out
// at it.
const size_t MARKER_TEXT_CAPACITY = 48;

struct MarkerTexts {
    char label[NUMBER_TEXT_CAPACITY];  // as FormatResponseMhz writes it
    char s21[MARKER_TEXT_CAPACITY];
    char s11[MARKER_TEXT_CAPACITY];
    char swr[MARKER_TEXT_CAPACITY];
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

// The SWR of a reflection |S11|^2, (1 + |S11|) / (1 - |S11|), with two
// decimals as a VNA shows it; "> 100" for what no bench tells apart from
// a mismatch, and for a file's reflection of 1 or more.
const double SWR_SHOWN = 100;
const int SWR_DECIMALS = 2;

void FormatSwr(char *text, double squared_magnitude)
{
    double magnitude = __builtin_sqrt(squared_magnitude);
    double swr = (1 + magnitude) / (1 - magnitude);
    if (!(magnitude < 1 && swr < SWR_SHOWN)) {
        char bound[NUMBER_TEXT_CAPACITY];
        FormatRoundTrip(bound, SWR_SHOWN);
        strcpy(text, "> ");
        strcat(text, bound);
        return;
    }
    FormatFixed(text, MARKER_TEXT_CAPACITY, swr, SWR_DECIMALS);
}

// A marker at hz (0 for none) with a network's S there: the design
// frequency as given, an edge as the response block writes it.
PlotMarker Marker(double hz, const Matrix2 &s, bool through, bool design, MarkerTexts *texts)
{
    double mhz = hz > 0 ? hz / HZ_PER_MHZ : 0;
    if (design)
        FormatShortest(texts->label, mhz);
    else
        FormatResponseMhz(texts->label, mhz);
    double s21 = SquaredMagnitude(s.m[1][0]), s11 = SquaredMagnitude(s.m[0][0]);
    PlotMarker marker = {mhz,          texts->label, LevelDb(s21), LevelDb(s11), s.m[0][0].re, s.m[0][0].im,
                         texts->s21,   texts->s11,   texts->swr};
    FormatLevel(texts->s21, marker.s21_db);
    FormatLevel(texts->s11, marker.s11_db);
    FormatSwr(texts->swr, s11);
    if (!through)
        marker.s21_text = NULL;
    return marker;
}

// The measurement's S at hz, interpolated between the points around it;
// false when the sweep does not reach it.
bool MeasuredS(const Measurement *measurement, double hz, Matrix2 *s)
{
    double first = measurement->points[0].frequency_hz;
    double last = measurement->points[measurement->point_count - 1].frequency_hz;
    if (!(hz >= first && hz <= last && last > first))
        return false;
    *s = InterpolateS(measurement->points, measurement->point_count, hz);
    return true;
}

double MeasuredThroughPower(const Measurement *measurement, size_t k)
{
    return SquaredMagnitude(measurement->points[k].s.m[1][0]);
}

// Where |S21|^2, interpolated, crosses level between the points at
// above_hz (above it) and below_hz.
const int BAND_EDGE_STEPS = 48;

double MeasuredCrossingHz(const Measurement *measurement, double above_hz, double below_hz, double level)
{
    for (int i = 0; i < BAND_EDGE_STEPS; ++i) {
        double middle = (above_hz + below_hz) / 2;
        Matrix2 s = InterpolateS(measurement->points, measurement->point_count, middle);
        if (SquaredMagnitude(s.m[1][0]) >= level)
            above_hz = middle;
        else
            below_hz = middle;
    }
    return (above_hz + below_hz) / 2;
}

// The measured band, as the response block's: the nearest frequencies
// below and above the largest |S21|^2 of the points where it is half
// that; 0 where the sweep does not reach one.
void MeasuredBand(const Measurement *measurement, double *low_hz, double *high_hz)
{
    const TouchstonePoint *points = measurement->points;
    size_t count = measurement->point_count, peak = 0;
    *low_hz = *high_hz = 0;
    for (size_t k = 1; k < count; ++k)
        if (MeasuredThroughPower(measurement, k) > MeasuredThroughPower(measurement, peak))
            peak = k;
    double level = MeasuredThroughPower(measurement, peak) / 2;
    for (size_t k = peak; k > 0; --k) {
        if (MeasuredThroughPower(measurement, k - 1) < level) {
            *low_hz = MeasuredCrossingHz(measurement, points[k].frequency_hz, points[k - 1].frequency_hz, level);
            break;
        }
    }
    for (size_t k = peak; k + 1 < count; ++k) {
        if (MeasuredThroughPower(measurement, k + 1) < level) {
            *high_hz = MeasuredCrossingHz(measurement, points[k].frequency_hz, points[k + 1].frequency_hz, level);
            break;
        }
    }
}

// The angle of z in (-pi, pi], from +, -, *, / and sqrt alone, so every
// target gives the same bits: halved by z + |z| (written so that no
// cancellation comes where z lies left of the imaginary axis), then its
// tangent t halved by t / (1 + sqrt(1 + t^2)) until the arctangent's
// series, t - t^3/3 + t^5/5 ..., is exact to the last bit.
const double SMALL_TANGENT = 0.0625;
const int ARCTANGENT_TERMS = 10;

double Angle(Complex z)
{
    if (z.im == 0)
        return z.re < 0 ? PI : 0;
    double magnitude = Magnitude(z);
    double half_re = z.re >= 0 ? z.re + magnitude : z.im * z.im / (magnitude - z.re);
    double t = z.im / half_re;
    double factor = 2;
    while (Absolute(t) > SMALL_TANGENT) {
        t = t / (1 + __builtin_sqrt(1 + t * t));
        factor *= 2;
    }
    double t2 = t * t, power = t, sum = 0;
    for (int k = 0; k < ARCTANGENT_TERMS; ++k) {
        sum += power / (2 * k + 1);
        power *= -t2;
    }
    return factor * sum;
}

// One network's curves as the plot takes them, at count frequencies: the
// levels in dB, S11 itself, and S21's group delay in ns. The delay's
// array first holds the phase's steps from point to point.
struct TraceArrays {
    const double *mhz;
    int count;
    double *s21_db;
    double *s11_db;
    double *delay_ns;
    double *s11_re;
    double *s11_im;
    Complex last_s21;
};

// Carves a trace's arrays from the block at *next.
TraceArrays CarveTrace(double **next, const double *mhz, int count)
{
    double *p = *next;
    TraceArrays trace = {mhz, count, p, p + count, p + 2 * count, p + 3 * count, p + 4 * count, {0, 0}};
    *next = p + 5 * count;
    return trace;
}

void StoreLevels(TraceArrays *trace, int k, const Matrix2 &s)
{
    trace->s21_db[k] = LevelDb(SquaredMagnitude(s.m[1][0]));
    trace->s11_db[k] = LevelDb(SquaredMagnitude(s.m[0][0]));
    trace->s11_re[k] = s.m[0][0].re;
    trace->s11_im[k] = s.m[0][0].im;
}

// The step of S21's phase from one point to the next: the angle of
// later / earlier.
double PhaseStep(Complex earlier, Complex later)
{
    return Angle(MakeComplex(later.re * earlier.re + later.im * earlier.im,
                             later.im * earlier.re - later.re * earlier.im));
}

void StoreTracePoint(TraceArrays *trace, int k, const Matrix2 &s)
{
    StoreLevels(trace, k, s);
    trace->delay_ns[k] = k > 0 ? PhaseStep(trace->last_s21, s.m[1][0]) : 0;
    trace->last_s21 = s.m[1][0];
}

// The group delay, -d(phase) / d(omega), as scikit-rf takes it: the
// phase's change over the points either side (one side at the ends) over
// the angular frequency's.
const double NS_PER_RADIAN_MHZ = NANO_PER_UNIT / HZ_PER_MHZ;

double GroupDelayNs(double change, double lower_mhz, double upper_mhz)
{
    return -change / (TWO_PI * (upper_mhz - lower_mhz)) * NS_PER_RADIAN_MHZ;
}

void PhaseStepsToDelays(TraceArrays *trace)
{
    int n = trace->count;
    for (int k = 0; k < n; ++k) {
        int lower = k > 0 ? k - 1 : 0, upper = k + 1 < n ? k + 1 : n - 1;
        double change = 0;
        for (int i = lower + 1; i <= upper; ++i)
            change += trace->delay_ns[i];
        trace->delay_ns[k] = GroupDelayNs(change, trace->mhz[lower], trace->mhz[upper]);
    }
}

// The phase steps of a measurement, the last one taken kept, so that
// points kept side by side take each step once.
struct MeasuredSteps {
    const Measurement *measurement;
    size_t last;  // the index of the point the last step ends at; 0 for none
    double step;
};

// The step to the point at index (above 0) from the one before it.
double MeasuredStep(MeasuredSteps *steps, size_t index)
{
    if (steps->last != index) {
        const TouchstonePoint *points = steps->measurement->points;
        steps->step = PhaseStep(points[index - 1].s.m[1][0], points[index].s.m[1][0]);
        steps->last = index;
    }
    return steps->step;
}

double MeasuredMhz(const Measurement *measurement, size_t index)
{
    return measurement->points[index].frequency_hz / HZ_PER_MHZ;
}

// The group delay at a point as PhaseStepsToDelays gives it over the
// whole measurement: over the point's own neighbours in the file, kept
// or not, so a point's delay is the same whatever else is kept.
double MeasuredDelayNs(MeasuredSteps *steps, size_t index)
{
    size_t n = steps->measurement->point_count;
    size_t lower = index > 0 ? index - 1 : 0, upper = index + 1 < n ? index + 1 : n - 1;
    double change = 0;
    for (size_t i = lower + 1; i <= upper; ++i)
        change += MeasuredStep(steps, i);
    return GroupDelayNs(change, MeasuredMhz(steps->measurement, lower), MeasuredMhz(steps->measurement, upper));
}

// A network's S at a frequency: the circuit's, or the fitted board's.
typedef bool (*NetworkS)(const void *network, double hz, Matrix2 *s);

bool CircuitAt(const void *network, double hz, Matrix2 *s)
{
    *s = CircuitS(static_cast<const DiplexerCircuit *>(network), hz);
    return true;
}

bool FittedBoardAt(const void *figures, double hz, Matrix2 *s)
{
    return FittedBoardS(static_cast<const MeasuredFigures *>(figures), false, hz, s);
}

bool FollowedBoardAt(const void *figures, double hz, Matrix2 *s)
{
    return FittedBoardS(static_cast<const MeasuredFigures *>(figures), true, hz, s);
}

// A network over a sweep's first count points.
void SweepTrace(NetworkS network_s, const void *network, const Sweep *sweep, TraceArrays *trace)
{
    for (int k = 0; k < trace->count; ++k) {
        Matrix2 s = {};
        network_s(network, SweepFrequency(sweep, k), &s);
        StoreTracePoint(trace, k, s);
    }
    PhaseStepsToDelays(trace);
}

// The measurement's curves at the points kept of it (session/traces.h),
// each computed there alone; a one-port has no delay.
void MeasuredTrace(const Measurement *measurement, const size_t *kept, bool two_port, double *mhz,
                   TraceArrays *trace)
{
    MeasuredSteps steps = {measurement, 0, 0};
    for (int k = 0; k < trace->count; ++k) {
        mhz[k] = MeasuredMhz(measurement, kept[k]);
        StoreLevels(trace, k, measurement->points[kept[k]].s);
        trace->delay_ns[k] = two_port ? MeasuredDelayNs(&steps, kept[k]) : NOT_A_NUMBER;
    }
}

PlotCurve Curve(const double *mhz, const double *level, int count)
{
    PlotCurve curve = {mhz, level, count};
    return curve;
}

// The plot's curves of a trace: a one-port's without |S21| and its delay,
// and the ideal circuit's on the frequency panels alone, since on the
// chart and the delay panel it would lie under the circuit as built.
PlotTrace PlotTraceOf(const TraceArrays *trace, bool through, bool ideal)
{
    int through_count = through ? trace->count : 0;
    int delay_count = through && !ideal && trace->count >= 2 ? trace->count : 0;
    PlotTrace plotted = {Curve(trace->mhz, trace->s21_db, through_count),
                         Curve(trace->mhz, trace->s11_db, trace->count),
                         Curve(trace->mhz, trace->delay_ns, delay_count),
                         {trace->s11_re, trace->s11_im, ideal ? 0 : trace->count}};
    return plotted;
}

// The fitted boards' own sweep, evenly spaced on the plot's axis where it
// overlaps the window fitted: a model's curve, smooth, so fewer points
// than the measurement's draw it; none without a fitted board.
const int FITTED_POINTS = 241;

int FittedSweep(const Sweep *sweep, const MeasuredFigures *figures, Sweep *fitted)
{
    if (figures == NULL || !figures->fitted_board.known)
        return 0;
    double low = figures->window_from_mhz * HZ_PER_MHZ, high = figures->window_to_mhz * HZ_PER_MHZ;
    fitted->scale = SWEEP_LOGARITHMIC;
    fitted->start_hz = low > sweep->start_hz ? low : sweep->start_hz;
    fitted->stop_hz = high < sweep->stop_hz ? high : sweep->stop_hz;
    fitted->points = FITTED_POINTS;
    fitted->centre_hz = __builtin_sqrt(fitted->start_hz * fitted->stop_hz);
    fitted->decades = Log10(fitted->stop_hz / fitted->start_hz) / 2;
    return fitted->stop_hz > fitted->start_hz ? FITTED_POINTS : 0;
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
                               built->turns,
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
                      const Sweep *sweep, const Measurement *measurement, const MeasuredFigures *figures,
                      PlotLayout layout)
{
    // The sweep's frequencies and its networks' curves (the fitted boards'
    // within the window fitted), then the measurement's at the points
    // kept of it, in one block.
    int points = sweep->points;
    int measured = measurement != NULL ? (int)measurement->point_count : 0;
    Sweep fitted_sweep;
    int fitted = FittedSweep(sweep, figures, &fitted_sweep);
    int followed = figures != NULL && figures->step_count > 0 ? fitted : 0;
    int built = response->has_as_built ? points : 0;
    int room = MostTracePoints(measured, PLOT_TRACE_COLUMNS);
    size_t doubles = (size_t)points + 5 * ((size_t)points + built) + 11 * (size_t)fitted + 6 * (size_t)room;
    double *block = (double *)malloc(sizeof(double) * doubles);
    size_t *kept = (size_t *)malloc(sizeof(size_t) * (size_t)room);
    if (block == NULL || (room > 0 && kept == NULL)) {
        free(block);
        free(kept);
        return false;
    }
    int drawn = measured > 0
                    ? ChooseTracePoints(measurement, sweep->start_hz, sweep->stop_hz, PLOT_TRACE_COLUMNS, kept)
                    : 0;
    double *mhz = block;
    double *next = mhz + points;
    for (int k = 0; k < points; ++k)
        mhz[k] = SweepFrequency(sweep, k) / HZ_PER_MHZ;
    TraceArrays traces[PLOT_SOURCE_COUNT];
    traces[PLOT_IDEAL] = CarveTrace(&next, mhz, points);
    traces[PLOT_BUILT] = CarveTrace(&next, mhz, built);
    double *fitted_mhz = next;
    next += fitted;
    for (int k = 0; k < fitted; ++k)
        fitted_mhz[k] = SweepFrequency(&fitted_sweep, k) / HZ_PER_MHZ;
    traces[PLOT_FITTED] = CarveTrace(&next, fitted_mhz, fitted);
    traces[PLOT_FOLLOWED] = CarveTrace(&next, fitted_mhz, followed);
    double *measured_mhz = next;
    next += drawn;
    traces[PLOT_MEASURED] = CarveTrace(&next, measured_mhz, drawn);
    SweepTrace(CircuitAt, &response->ideal, sweep, &traces[PLOT_IDEAL]);
    SweepTrace(CircuitAt, &response->as_built, sweep, &traces[PLOT_BUILT]);
    SweepTrace(FittedBoardAt, figures, &fitted_sweep, &traces[PLOT_FITTED]);
    SweepTrace(FollowedBoardAt, figures, &fitted_sweep, &traces[PLOT_FOLLOWED]);
    bool two_port = measurement != NULL && measurement->port_count == 2;
    if (drawn > 0)
        MeasuredTrace(measurement, kept, two_port, measured_mhz, &traces[PLOT_MEASURED]);

    TextBuffer title = {"", 0};
    TextBuffer subtitle = {"", 0};
    TextBuffer description = {"", 0};
    PlotTitle(&title, report);
    if (response->has_as_built)
        PlotSubtitle(&subtitle, report, response);
    // The markers on the circuit the figures are of: as built when it is.
    const DiplexerCircuit *circuit = response->has_as_built ? &response->as_built : &response->ideal;
    const CircuitFigures *circuit_figures =
        response->has_as_built ? &response->as_built_figures : &response->ideal_figures;
    PlotData data = {};
    data.layout = layout;
    data.low_mhz = sweep->start_hz / HZ_PER_MHZ;
    data.high_mhz = sweep->stop_hz / HZ_PER_MHZ;
    MarkerTexts texts[PLOT_MARKER_SET_COUNT][PLOT_MARKER_COUNT];
    PlotMarker *model = data.markers[PLOT_MODEL_MARKERS];
    MarkerTexts *model_texts = texts[PLOT_MODEL_MARKERS];
    double model_hz[PLOT_MARKER_COUNT] = {response->frequency_hz, circuit_figures->band_low_hz,
                                          circuit_figures->band_high_hz};
    for (int i = 0; i < PLOT_MARKER_COUNT; ++i) {
        Matrix2 s = {};
        if (model_hz[i] > 0)
            s = CircuitS(circuit, model_hz[i]);
        model[i] = Marker(model_hz[i], s, true, i == PLOT_DESIGN_MARKER, &model_texts[i]);
    }
    AppendFiguresAt(&description, response->has_as_built ? "As built at " : "Ideal at ", report->frequency_mhz,
                    circuit_figures->through_loss_db, circuit_figures->return_loss_db);
    if (model[PLOT_LOW_EDGE_MARKER].mhz > 0 && model[PLOT_HIGH_EDGE_MARKER].mhz > 0)
        AppendBand(&description, " Markers at the band's edges, ", model_texts[PLOT_LOW_EDGE_MARKER].label,
                   model_texts[PLOT_HIGH_EDGE_MARKER].label);
    if (measured > 0) {
        PlotMarker *marker = data.markers[PLOT_MEASURED_MARKERS];
        MarkerTexts *marker_texts = texts[PLOT_MEASURED_MARKERS];
        double band_hz[2] = {0, 0};
        if (two_port)
            MeasuredBand(measurement, &band_hz[0], &band_hz[1]);
        double hz[PLOT_MARKER_COUNT] = {response->frequency_hz, band_hz[0], band_hz[1]};
        for (int i = 0; i < PLOT_MARKER_COUNT; ++i) {
            Matrix2 s = {};
            bool inside = MeasuredS(measurement, hz[i], &s);
            marker[i] = Marker(inside ? hz[i] : 0, s, two_port, i == PLOT_DESIGN_MARKER, &marker_texts[i]);
        }
        AppendFiguresAt(&description, " Measured at ", report->frequency_mhz,
                        two_port ? -marker[PLOT_DESIGN_MARKER].s21_db : NOT_A_NUMBER, -marker[PLOT_DESIGN_MARKER].s11_db);
        if (marker[PLOT_LOW_EDGE_MARKER].mhz > 0 && marker[PLOT_HIGH_EDGE_MARKER].mhz > 0)
            AppendBand(&description, " Its band's edges at ", marker_texts[PLOT_LOW_EDGE_MARKER].label,
                       marker_texts[PLOT_HIGH_EDGE_MARKER].label);
    }
    data.title = title.text;
    data.subtitle = response->has_as_built ? subtitle.text : NULL;
    data.description = description.text;
    for (int source = 0; source < PLOT_SOURCE_COUNT; ++source)
        data.traces[source] = PlotTraceOf(&traces[source], source != PLOT_MEASURED || two_port, source == PLOT_IDEAL);
    bool written = WriteResponsePlot(sink, &data);
    free(block);
    free(kept);
    return written;
}
