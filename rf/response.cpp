// The response's figures from the circuit's S-parameters: losses at the
// design frequency, the through path's half-power band on the continuous
// response, and the worst return loss over the default sweep.
#include "response.h"

#include "rf/math.h"

#include <math.h>

namespace {

const double DB_PER_DECADE_OF_POWER = 10;
const double DECADE = 10;
// The scan that finds the through path's peak: this many points a decade
// over BAND_SEARCH_FACTOR either side of the design frequency. The peak is
// an octave or more wide for every resistor the command takes, so it
// cannot fall between two points.
const int PEAK_SCAN_POINTS_PER_DECADE = 100;
// The golden section stops when its bracket is this narrow, relative; the
// peak's value is then as exact as |S21|^2 can be computed, since the
// response is flat to second order there.
const double PEAK_TOLERANCE = 1e-10;
const double GOLDEN_FRACTION = 0.38196601125010515;  // (3 - sqrt 5) / 2
// Half of the peak's power.
const double HALF_POWER = 0.5;

double ThroughSquared(const DiplexerCircuit *circuit, double frequency_hz)
{
    return SquaredMagnitude(CircuitS(circuit, frequency_hz).m[1][0]);
}

// The largest of |S21|^2 between low and high, for a function with one
// peak there: golden section on the frequency.
double GoldenPeak(const DiplexerCircuit *circuit, double low, double high, double *peak_hz)
{
    double a = low, b = high;
    double x1 = a + GOLDEN_FRACTION * (b - a), x2 = b - GOLDEN_FRACTION * (b - a);
    double y1 = ThroughSquared(circuit, x1), y2 = ThroughSquared(circuit, x2);
    while (b - a > PEAK_TOLERANCE * a) {
        if (y1 < y2) {
            a = x1;
            x1 = x2;
            y1 = y2;
            x2 = b - GOLDEN_FRACTION * (b - a);
            y2 = ThroughSquared(circuit, x2);
        } else {
            b = x2;
            x2 = x1;
            y2 = y1;
            x1 = a + GOLDEN_FRACTION * (b - a);
            y1 = ThroughSquared(circuit, x1);
        }
    }
    *peak_hz = y1 < y2 ? x2 : x1;
    return y1 < y2 ? y2 : y1;
}

// The frequency between inside and outside (the first above half power,
// the second below it) where |S21|^2 is half_level, by bisection on a
// logarithmic scale (the geometric midpoint).
double BisectEdge(const DiplexerCircuit *circuit, double inside, double outside, double half_level)
{
    for (;;) {
        double middle = sqrt(inside * outside);
        double width = inside < outside ? outside - inside : inside - outside;
        double lower = inside < outside ? inside : outside;
        if (width <= BAND_EDGE_TOLERANCE * lower || middle == inside || middle == outside)
            return middle;
        if (ThroughSquared(circuit, middle) < half_level)
            outside = middle;
        else
            inside = middle;
    }
}

// The nearest frequency beyond peak_hz, stepping by step (below 1
// downward, above 1 upward) no further than limit_hz, where |S21|^2
// falls below half_level; NaN when it does not fall within the limit.
double FindEdge(const DiplexerCircuit *circuit, double peak_hz, double step, double limit_hz, double half_level)
{
    double inside = peak_hz;
    for (;;) {
        double outside = inside * step;
        bool past_limit = step < 1 ? outside <= limit_hz : outside >= limit_hz;
        if (past_limit)
            outside = limit_hz;
        if (ThroughSquared(circuit, outside) < half_level)
            return BisectEdge(circuit, inside, outside, half_level);
        if (past_limit)
            return NAN;
        inside = outside;
    }
}

double ScanStep()
{
    return Exp10(1.0 / PEAK_SCAN_POINTS_PER_DECADE);
}

double WorstReturnLoss(const DiplexerCircuit *circuit, double frequency_hz, double *worst_hz)
{
    Sweep sweep = DefaultSweep(frequency_hz);
    double worst = INFINITY;
    *worst_hz = sweep.start_hz;
    for (int k = 0; k < sweep.points; ++k) {
        double hz = SweepFrequency(&sweep, k);
        double loss = LossDb(SquaredMagnitude(CircuitS(circuit, hz).m[0][0]));
        // Strictly smaller, so a tie keeps the lower frequency.
        if (loss < worst) {
            worst = loss;
            *worst_hz = hz;
        }
    }
    return worst;
}

}  // namespace

Sweep DefaultSweep(double frequency_hz)
{
    Sweep sweep;
    sweep.scale = SWEEP_LOGARITHMIC;
    sweep.centre_hz = frequency_hz;
    sweep.decades = DEFAULT_SWEEP_DECADES;
    // Exactly f / 10 and 10 f, whatever Exp10 gives for -1 and 1.
    sweep.start_hz = frequency_hz / DECADE;
    sweep.stop_hz = frequency_hz * DECADE;
    sweep.points = DEFAULT_SWEEP_POINTS;
    return sweep;
}

Sweep LinearSweep(double start_hz, double stop_hz, int points)
{
    Sweep sweep;
    sweep.scale = SWEEP_LINEAR;
    sweep.start_hz = start_hz;
    sweep.stop_hz = stop_hz;
    sweep.points = points;
    sweep.centre_hz = 0;
    sweep.decades = 0;
    return sweep;
}

double SweepFrequency(const Sweep *sweep, int k)
{
    int last = sweep->points - 1;
    if (k == 0)
        return sweep->start_hz;
    if (k == last)
        return sweep->stop_hz;
    if (sweep->scale == SWEEP_LINEAR)
        return sweep->start_hz + (sweep->stop_hz - sweep->start_hz) * k / last;
    // -1 + 2 k / 1000 as one correctly rounded quotient of integers.
    double exponent = sweep->decades * (double)(2 * k - last) / last;
    return sweep->centre_hz * Exp10(exponent);
}

double LevelDb(double squared_magnitude)
{
    if (squared_magnitude == 0)
        return -INFINITY;
    return DB_PER_DECADE_OF_POWER * Log10(squared_magnitude);
}

double LossDb(double squared_magnitude)
{
    return 0 - LevelDb(squared_magnitude);
}

double PeakThroughSquared(const DiplexerCircuit *circuit, double frequency_hz, double *peak_hz)
{
    double step = ScanStep();
    double low = frequency_hz / BAND_SEARCH_FACTOR, high = frequency_hz * BAND_SEARCH_FACTOR;
    // The arms' resonances are where a lossless circuit peaks, so they are
    // candidates beside the scan's points.
    double best_hz = BridgeResonanceHz(circuit);
    double best = ThroughSquared(circuit, best_hz);
    double shunt_hz = ShuntResonanceHz(circuit);
    double shunt = ThroughSquared(circuit, shunt_hz);
    if (shunt > best) {
        best = shunt;
        best_hz = shunt_hz;
    }
    for (double hz = low; hz <= high; hz *= step) {
        double level = ThroughSquared(circuit, hz);
        if (level > best) {
            best = level;
            best_hz = hz;
        }
    }
    double refined_hz;
    double refined = GoldenPeak(circuit, best_hz / step, best_hz * step, &refined_hz);
    if (refined > best) {
        best = refined;
        best_hz = refined_hz;
    }
    *peak_hz = best_hz;
    return best;
}

CircuitFigures ComputeCircuitFigures(const DiplexerCircuit *circuit, double frequency_hz)
{
    CircuitFigures figures;
    Matrix2 s = CircuitS(circuit, frequency_hz);
    figures.through_loss_db = LossDb(SquaredMagnitude(s.m[1][0]));
    figures.return_loss_db = LossDb(SquaredMagnitude(s.m[0][0]));
    figures.peak_s21_squared = PeakThroughSquared(circuit, frequency_hz, &figures.peak_hz);
    double half_level = HALF_POWER * figures.peak_s21_squared;
    double step = ScanStep();
    figures.band_low_hz =
        FindEdge(circuit, figures.peak_hz, 1 / step, frequency_hz / BAND_SEARCH_FACTOR, half_level);
    figures.band_high_hz =
        FindEdge(circuit, figures.peak_hz, step, frequency_hz * BAND_SEARCH_FACTOR, half_level);
    figures.worst_return_loss_db = WorstReturnLoss(circuit, frequency_hz, &figures.worst_return_loss_hz);
    return figures;
}

DiplexerCircuit IdealCircuit(const PartsReport *report, double resistor_ohms, double coil_q)
{
    return MakeDiplexer(resistor_ohms, report->microhenries, report->picofarads, coil_q);
}

bool AsBuiltCircuit(const PartsReport *report, double resistor_ohms, double coil_q, DiplexerCircuit *circuit)
{
    if (!report->has_as_built)
        return false;
    double microhenries = report->coils[report->as_built.coil].microhenries;
    *circuit = MakeDiplexer(resistor_ohms, microhenries, report->e12_pair.total, coil_q);
    return true;
}

void ComputeResponse(const PartsReport *report, double resistor_ohms, double coil_q, ResponseFigures *response)
{
    response->frequency_hz = report->frequency_mhz * HZ_PER_MHZ;
    response->resistor_ohms = resistor_ohms;
    response->coil_q = coil_q;
    response->ideal = IdealCircuit(report, resistor_ohms, coil_q);
    response->ideal_figures = ComputeCircuitFigures(&response->ideal, response->frequency_hz);
    response->has_as_built = AsBuiltCircuit(report, resistor_ohms, coil_q, &response->as_built);
    if (response->has_as_built)
        response->as_built_figures = ComputeCircuitFigures(&response->as_built, response->frequency_hz);
}

void SweepLevelsDb(const DiplexerCircuit *circuit, const Sweep *sweep, int first, int count, double *mhz,
                   double *s21_db, double *s11_db)
{
    for (int i = 0; i < count; ++i) {
        double hz = SweepFrequency(sweep, first + i);
        Matrix2 s = CircuitS(circuit, hz);
        mhz[i] = hz / HZ_PER_MHZ;
        s21_db[i] = LevelDb(SquaredMagnitude(s.m[1][0]));
        s11_db[i] = LevelDb(SquaredMagnitude(s.m[0][0]));
    }
}
