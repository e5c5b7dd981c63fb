// The response's figures from the circuit's S-parameters: losses at the
// design frequency, the through path's half-power band on the continuous
// response, and the worst return loss over the default sweep.
//
// The searches (the peak, the band's edges, which sweep point is worst)
// run on an expanded form of CircuitS's nodal analysis, which costs a
// frequency no complex division. A figure read at one point (the losses
// at f, the worst return loss and where it is) comes from CircuitS
// itself, so it is the same bits as the .s2p file and the plot show.
#include "circuit.h"

#include "num/elementary.h"

#include <math.h>

namespace {

const double DECADE = 10;
const double LN10 = 2.302585092994046;
// The scan that finds the through path's peak steps by one of these
// factors over BAND_SEARCH_FACTOR either side of the design frequency.
// The command's circuits (equal resistors, twin arms) have one peak, in a
// band more than an octave wide (2.6 to 1 at the narrowest, for every
// resistor and Q the command takes), so no coarse step straddles it. In
// any other circuit the arms resonate apart and may give two peaks close
// together, so the scan steps by a hundredth of a decade.
const double PEAK_SCAN_RATIO = 1.25;
const double FINE_PEAK_SCAN_RATIO = 1.0232929922807541;  // 10^(1/100)
// The golden section stops when its bracket is this narrow, relative; the
// peak's value is then as exact as |S21|^2 can be computed, since the
// response is flat to second order there (its curvature in ln f is below
// 10 for a band of more than an octave, so it loses at most about 10
// times the square of this, 1e-15).
const double PEAK_TOLERANCE = 1e-8;
const double GOLDEN_FRACTION = 0.38196601125010515;  // (3 - sqrt 5) / 2
// The band's edges are sought stepping out from the peak by this factor,
// within the band's width either side, and then solved; the solver falls
// back to bisection after this many steps, never needed for a smooth edge.
const double EDGE_STEP_RATIO = 1.25;
const int EDGE_SECANT_STEPS = 40;
// Half of the peak's power.
const double HALF_POWER = 0.5;
const double HALF = 0.5;

// How far the expanded form's |S11| may be from CircuitS's at a sweep
// point, beside the part that comes from the point's frequency: both are
// within about 1e-15 of the true value for every circuit of the command.
const double ESTIMATE_ERROR = 1e-12;
// Half an ulp of 1, the relative error of one rounding.
const double ROUNDING_ERROR = 1.1102230246251565e-16;
// The sweep's frequencies for the estimates are stepped (StepSweep): the
// ratio of j points is within 2 j roundings of its true value, the ratio
// of a block within 2 ESTIMATE_BLOCK, and each step rounds once more, so
// after the 125 blocks of the default sweep a point is within about 2,200
// roundings of its true frequency, and SweepFrequency's within 4 (its
// exponent's, Exp10's and the product's); twice that here.
const double FREQUENCY_DRIFT = 2 * 2200 * ROUNDING_ERROR;
// The default sweep's step in ln f.
const double SWEEP_LOG_STEP = 2 * DEFAULT_SWEEP_DECADES * LN10 / (DEFAULT_SWEEP_POINTS - 1);
// |S11| lies between 0 and 1, so it changes by at most 1 from one point
// to the next; its slope in ln f is taken to be at most this many times
// that change over the step, for a circuit's response, whose narrowest
// feature spans several steps.
const double SLOPE_SAFETY = 10;
// How far an estimate's |S11| may be from CircuitS's: its own error, and
// the greatest slope times the frequency's drift.
const double ESTIMATE_MARGIN = ESTIMATE_ERROR + SLOPE_SAFETY / SWEEP_LOG_STEP * FREQUENCY_DRIFT;
// The estimates are passed over in blocks of this many, each with its
// largest, so that the search for the few points near the largest skips
// whole blocks.
const int ESTIMATE_BLOCK = 8;
const int ESTIMATE_BLOCKS = (DEFAULT_SWEEP_POINTS + ESTIMATE_BLOCK - 1) / ESTIMATE_BLOCK;

// CircuitS's nodal analysis with every term multiplied by the centre
// junction's admittance Ycc = G1 + G2 + Yb, which leaves S11 and S21 as
// ratios over one denominator:
//   D   = Za (alpha Yb + beta) + gamma Yb + delta
//   N11 = Za (alpha11 Yb + beta11) - (G1 + G2) Yb
//   N21 = 2 g0 (Za G1 G2 + G1 + G2 + Yb)
// with alpha = (g0+G1)(g0+G2), beta = g0 (G1 (g0+G2) + G2 (g0+G1)) (the
// terminated tee's determinant), gamma = G1 + G2 + 2 g0, delta =
// 2 g0 (G1+G2), alpha11 = (g0-G1)(g0+G2), beta11 = g0^2 (G1+G2). The
// arms times w need no division: w Za = w^2 L1 (1/Q + j) - j / C1 and
// w Yb = j w^2 C2 + shunt_coil, shunt_coil = (1/Q - j) / (L2 (1 + 1/Q^2))
// the lossy coil's admittance times w; so each ratio is taken with
// numerator and denominator times w^2, written out in real arithmetic.
struct ExpandedCircuit {
    double l1_henries;
    double inverse_c1;
    double coil_loss;  // 1/Q, 0 for lossless coils
    double c2_farads;
    double shunt_coil_re;
    double shunt_coil_im;
    double alpha;
    double beta;
    double gamma;
    double delta;
    double alpha11;
    double beta11;
    double conductance_sum;      // G1 + G2
    double conductance_product;  // G1 G2
    double twice_g0;
};

ExpandedCircuit ExpandCircuit(const DiplexerCircuit *circuit)
{
    double g0 = 1 / NETWORK_REFERENCE_OHMS;
    double g1 = 1 / circuit->r1_ohms, g2 = 1 / circuit->r2_ohms;
    ExpandedCircuit form;
    form.l1_henries = circuit->l1_henries;
    form.inverse_c1 = 1 / circuit->c1_farads;
    form.coil_loss = circuit->coil_q == LOSSLESS_COIL_Q ? 0 : 1 / circuit->coil_q;
    form.c2_farads = circuit->c2_farads;
    double coil_scale = 1 / (circuit->l2_henries * (1 + form.coil_loss * form.coil_loss));
    form.shunt_coil_re = form.coil_loss * coil_scale;
    form.shunt_coil_im = -coil_scale;
    form.alpha = (g0 + g1) * (g0 + g2);
    form.beta = g0 * (g1 * (g0 + g2) + g2 * (g0 + g1));
    form.conductance_sum = g1 + g2;
    form.gamma = form.conductance_sum + 2 * g0;
    form.delta = 2 * g0 * form.conductance_sum;
    form.alpha11 = (g0 - g1) * (g0 + g2);
    form.beta11 = g0 * g0 * form.conductance_sum;
    form.conductance_product = g1 * g2;
    form.twice_g0 = 2 * g0;
    return form;
}

// w Za, w Yb and w^2 D at angular frequency w.
struct ExpandedTerms {
    double bridge_re, bridge_im;
    double shunt_re, shunt_im;
    double denominator_re, denominator_im;
};

ExpandedTerms ExpandAt(const ExpandedCircuit *form, double w)
{
    double w2 = w * w;
    double reactance = w2 * form->l1_henries;
    ExpandedTerms t;
    t.bridge_re = reactance * form->coil_loss;
    t.bridge_im = reactance - form->inverse_c1;
    t.shunt_re = form->shunt_coil_re;
    t.shunt_im = form->shunt_coil_im + w2 * form->c2_farads;
    // w (alpha Yb + beta), then times w Za, plus w^2 (gamma Yb + delta).
    double determinant_re = form->alpha * t.shunt_re + form->beta * w;
    double determinant_im = form->alpha * t.shunt_im;
    t.denominator_re = t.bridge_re * determinant_re - t.bridge_im * determinant_im +
                       (form->gamma * t.shunt_re + form->delta * w) * w;
    t.denominator_im = t.bridge_re * determinant_im + t.bridge_im * determinant_re + form->gamma * t.shunt_im * w;
    return t;
}

double ThroughSquared(const ExpandedCircuit *form, double frequency_hz)
{
    double w = TWO_PI * frequency_hz;
    ExpandedTerms t = ExpandAt(form, w);
    // w^2 N21 = 2 g0 w (G1 G2 w Za + (G1 + G2) w + w Yb).
    double numerator_re = form->conductance_product * t.bridge_re + form->conductance_sum * w + t.shunt_re;
    double numerator_im = form->conductance_product * t.bridge_im + t.shunt_im;
    double scale = form->twice_g0 * w;
    return scale * scale * (numerator_re * numerator_re + numerator_im * numerator_im) /
           (t.denominator_re * t.denominator_re + t.denominator_im * t.denominator_im);
}

double ReturnSquared(const ExpandedCircuit *form, double w)
{
    ExpandedTerms t = ExpandAt(form, w);
    // w^2 N11 = w Za (alpha11 w Yb + beta11 w) - (G1 + G2) w (w Yb).
    double factor_re = form->alpha11 * t.shunt_re + form->beta11 * w;
    double factor_im = form->alpha11 * t.shunt_im;
    double conductance = form->conductance_sum * w;
    double numerator_re = t.bridge_re * factor_re - t.bridge_im * factor_im - conductance * t.shunt_re;
    double numerator_im = t.bridge_re * factor_im + t.bridge_im * factor_re - conductance * t.shunt_im;
    return (numerator_re * numerator_re + numerator_im * numerator_im) /
           (t.denominator_re * t.denominator_re + t.denominator_im * t.denominator_im);
}

// The largest of |S21|^2 between low and high, for a function with one
// peak there: golden section on the frequency.
double GoldenPeak(const ExpandedCircuit *form, double low, double high, double *peak_hz)
{
    double a = low, b = high;
    double x1 = a + GOLDEN_FRACTION * (b - a), x2 = b - GOLDEN_FRACTION * (b - a);
    double y1 = ThroughSquared(form, x1), y2 = ThroughSquared(form, x2);
    while (b - a > PEAK_TOLERANCE * a) {
        if (y1 < y2) {
            a = x1;
            x1 = x2;
            y1 = y2;
            x2 = b - GOLDEN_FRACTION * (b - a);
            y2 = ThroughSquared(form, x2);
        } else {
            b = x2;
            x2 = x1;
            y2 = y1;
            x1 = a + GOLDEN_FRACTION * (b - a);
            y1 = ThroughSquared(form, x1);
        }
    }
    *peak_hz = y1 < y2 ? x2 : x1;
    return y1 < y2 ? y2 : y1;
}

// The peak of |S21|^2 over all frequencies within BAND_SEARCH_FACTOR of
// frequency_hz.
double FindPeak(const ExpandedCircuit *form, const DiplexerCircuit *circuit, double frequency_hz, double *peak_hz)
{
    double bridge_hz = BridgeResonanceHz(circuit), shunt_hz = ShuntResonanceHz(circuit);
    // With lossless coils and both arms resonant at one frequency, the
    // bridge is a short there and the shunt open, so the ports are joined:
    // |S21| is 1, which no passive circuit exceeds.
    if (circuit->coil_q == LOSSLESS_COIL_Q && bridge_hz == shunt_hz) {
        *peak_hz = bridge_hz;
        return ThroughSquared(form, bridge_hz);
    }
    // Otherwise the peak lies near the arms' resonances; they and a scan
    // are the candidates, the best refined within a scan step.
    bool twin_arms = circuit->r1_ohms == circuit->r2_ohms && circuit->l1_henries == circuit->l2_henries &&
                     circuit->c1_farads == circuit->c2_farads;
    double ratio = twin_arms ? PEAK_SCAN_RATIO : FINE_PEAK_SCAN_RATIO;
    double best_hz = bridge_hz;
    double best = ThroughSquared(form, bridge_hz);
    double shunt = ThroughSquared(form, shunt_hz);
    if (shunt > best) {
        best = shunt;
        best_hz = shunt_hz;
    }
    double high = frequency_hz * BAND_SEARCH_FACTOR;
    for (double hz = frequency_hz / BAND_SEARCH_FACTOR; hz <= high; hz *= ratio) {
        double level = ThroughSquared(form, hz);
        if (level > best) {
            best = level;
            best_hz = hz;
        }
    }
    double refined_hz;
    double refined = GoldenPeak(form, best_hz / ratio, best_hz * ratio, &refined_hz);
    if (refined > best) {
        best = refined;
        best_hz = refined_hz;
    }
    *peak_hz = best_hz;
    return best;
}

// The frequency between inside and outside where |S21|^2 is half_level,
// from its excess over half_level at each (at least 0 inside, below 0
// outside): regula falsi with the Illinois rule (an end kept twice in a
// row has its excess halved, so both ends close in), which converges
// faster than linearly on an edge as smooth as this; plain bisection
// after EDGE_SECANT_STEPS, so it always ends.
double SolveEdge(const ExpandedCircuit *form, double inside, double inside_excess, double outside,
                 double outside_excess, double half_level)
{
    int kept = 0;  // the end kept by the last step: 1 inside, -1 outside
    for (int step = 0;; ++step) {
        double width = inside < outside ? outside - inside : inside - outside;
        double lower = inside < outside ? inside : outside;
        double middle = inside + HALF * (outside - inside);
        if (width <= BAND_EDGE_TOLERANCE * lower)
            return middle;
        double x = middle;
        if (step < EDGE_SECANT_STEPS) {
            x = inside + (outside - inside) * (inside_excess / (inside_excess - outside_excess));
            if (x == inside || x == outside)
                x = middle;
        }
        if (x == inside || x == outside)
            return x;
        double excess = ThroughSquared(form, x) - half_level;
        if (excess < 0) {
            outside = x;
            outside_excess = excess;
            if (kept == 1)
                inside_excess *= HALF;
            kept = 1;
        } else {
            inside = x;
            inside_excess = excess;
            if (kept == -1)
                outside_excess *= HALF;
            kept = -1;
        }
    }
}

// The nearest frequency beyond peak_hz, stepping by step (below 1
// downward, above 1 upward) no further than limit_hz, where |S21|^2
// falls below half_level; NaN when it does not fall within the limit.
double FindEdge(const ExpandedCircuit *form, double peak_hz, double peak, double step, double limit_hz,
                double half_level)
{
    double inside = peak_hz, inside_excess = peak - half_level;
    for (;;) {
        double outside = inside * step;
        bool past_limit = step < 1 ? outside <= limit_hz : outside >= limit_hz;
        if (past_limit)
            outside = limit_hz;
        double excess = ThroughSquared(form, outside) - half_level;
        if (excess < 0)
            return SolveEdge(form, inside, inside_excess, outside, excess, half_level);
        if (past_limit)
            return NAN;
        inside = outside;
        inside_excess = excess;
    }
}

// The default sweep's angular frequencies for the estimates, in blocks
// of ESTIMATE_BLOCK points: a block's first is the block before's times
// the ratio of a block, and its j-th that times the ratio of j points,
// 10^(2 decades j / (points - 1)), rather than each raised to its power.
struct SweepSteps {
    double start_w;
    double block_ratio;
    double point_ratios[ESTIMATE_BLOCK];
};

SweepSteps StepSweep(const Sweep *sweep)
{
    SweepSteps steps;
    double ratio = Exp10(2 * sweep->decades / (sweep->points - 1));
    steps.start_w = TWO_PI * sweep->start_hz;
    steps.point_ratios[0] = 1;
    for (int j = 1; j < ESTIMATE_BLOCK; ++j)
        steps.point_ratios[j] = steps.point_ratios[j - 1] * ratio;
    steps.block_ratio = steps.point_ratios[ESTIMATE_BLOCK - 1] * ratio;
    return steps;
}

// The sweep's stepped angular frequencies, k = 0 .. points - 1: the last
// at the sweep's exact end, the rest from StepSweep's ratios.
void SteppedSweep(const Sweep *sweep, const SweepSteps *steps, double *w)
{
    double block_w = steps->start_w;
    for (int block = 0; block < ESTIMATE_BLOCKS; ++block) {
        for (int j = 0; j < ESTIMATE_BLOCK; ++j)
            w[block * ESTIMATE_BLOCK + j] = block_w * steps->point_ratios[j];
        block_w *= steps->block_ratio;
    }
    w[sweep->points - 1] = TWO_PI * sweep->stop_hz;
}

// |S11|^2 by the expanded form in place of each angular frequency;
// infinite where it is not a number (a circuit beyond the command's),
// which leaves every point to CircuitS. The points are independent, so
// the compiler may vectorise them.
void EstimateReturns(const ExpandedCircuit *form, double *values, int count)
{
    ExpandedCircuit local = *form;
    for (int k = 0; k < count; ++k) {
        double estimate = ReturnSquared(&local, values[k]);
        values[k] = estimate == estimate ? estimate : INFINITY;
    }
}

// Each block of ESTIMATE_BLOCK estimates' largest.
void BlockMaxima(const double *estimates, double *maxima)
{
    for (int block = 0; block < ESTIMATE_BLOCKS; ++block) {
        const double *points = estimates + block * ESTIMATE_BLOCK;
        double largest = points[0];
        for (int j = 1; j < ESTIMATE_BLOCK; ++j)
            largest = points[j] > largest ? points[j] : largest;
        maxima[block] = largest;
    }
}

// The smallest return loss over the default sweep's points, as LossDb of
// CircuitS's S11 at SweepFrequency's points gives it, the lower frequency
// on a tie. Every point is first estimated (EstimateReturns at the
// stepped frequencies w); only the points whose estimate comes within the
// estimates' error of the largest can hold the largest |S11| (so the
// smallest loss, or one that rounds to the same), and only they are
// computed exactly, in order.
double WorstReturnLoss(const DiplexerCircuit *circuit, const ExpandedCircuit *form, const Sweep *sweep,
                       const SweepSteps *steps, double *worst_hz)
{
    // The last block is filled out with zeros, never candidates.
    double estimates[ESTIMATE_BLOCKS * ESTIMATE_BLOCK];
    SteppedSweep(sweep, steps, estimates);
    EstimateReturns(form, estimates, sweep->points);
    for (int k = sweep->points; k < ESTIMATE_BLOCKS * ESTIMATE_BLOCK; ++k)
        estimates[k] = 0;
    double maxima[ESTIMATE_BLOCKS];
    BlockMaxima(estimates, maxima);
    double largest = 0;
    for (int block = 0; block < ESTIMATE_BLOCKS; ++block)
        largest = maxima[block] > largest ? maxima[block] : largest;
    double reach = sqrt(largest) - 2 * ESTIMATE_MARGIN;
    double threshold = reach > 0 ? reach * reach : -INFINITY;
    // An estimate beyond any passive circuit's, or infinite, leaves every
    // point to CircuitS.
    if (!(reach <= 1))
        threshold = -INFINITY;
    double worst = INFINITY;
    *worst_hz = sweep->start_hz;
    for (int block = 0; block < ESTIMATE_BLOCKS; ++block) {
        if (maxima[block] < threshold)
            continue;
        int end = (block + 1) * ESTIMATE_BLOCK;
        for (int k = block * ESTIMATE_BLOCK; k < end && k < sweep->points; ++k) {
            if (estimates[k] < threshold)
                continue;
            double hz = SweepFrequency(sweep, k);
            double loss = LossDb(SquaredMagnitude(CircuitS(circuit, hz).m[0][0]));
            // Strictly smaller, so a tie keeps the lower frequency.
            if (loss < worst) {
                worst = loss;
                *worst_hz = hz;
            }
        }
    }
    return worst;
}

// One circuit's figures, with the default sweep and its steps for the
// worst return loss.
CircuitFigures FiguresOnSweep(const DiplexerCircuit *circuit, double frequency_hz, const Sweep *sweep,
                              const SweepSteps *steps)
{
    CircuitFigures figures;
    Matrix2 s = CircuitS(circuit, frequency_hz);
    figures.through_loss_db = LossDb(SquaredMagnitude(s.m[1][0]));
    figures.return_loss_db = LossDb(SquaredMagnitude(s.m[0][0]));
    ExpandedCircuit form = ExpandCircuit(circuit);
    figures.peak_s21_squared = FindPeak(&form, circuit, frequency_hz, &figures.peak_hz);
    double half_level = HALF_POWER * figures.peak_s21_squared;
    figures.band_low_hz = FindEdge(&form, figures.peak_hz, figures.peak_s21_squared, 1 / EDGE_STEP_RATIO,
                                   frequency_hz / BAND_SEARCH_FACTOR, half_level);
    figures.band_high_hz = FindEdge(&form, figures.peak_hz, figures.peak_s21_squared, EDGE_STEP_RATIO,
                                    frequency_hz * BAND_SEARCH_FACTOR, half_level);
    figures.worst_return_loss_db =
        WorstReturnLoss(circuit, &form, sweep, steps, &figures.worst_return_loss_hz);
    return figures;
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

double StandingWaveRatio(double return_loss_db)
{
    double reflection = Exp10(return_loss_db / -DB_PER_DECADE_OF_MAGNITUDE);
    if (reflection >= 1)
        return INFINITY;
    return (1 + reflection) / (1 - reflection);
}

CircuitFigures ComputeCircuitFigures(const DiplexerCircuit *circuit, double frequency_hz)
{
    Sweep sweep = DefaultSweep(frequency_hz);
    SweepSteps steps = StepSweep(&sweep);
    return FiguresOnSweep(circuit, frequency_hz, &sweep, &steps);
}

void ComputeCircuitResponse(double frequency_hz, double resistor_ohms, double coil_q, const DiplexerCircuit *ideal,
                            const DiplexerCircuit *as_built, ResponseFigures *response)
{
    response->frequency_hz = frequency_hz;
    // Both circuits' worst return losses are over one sweep.
    Sweep sweep = DefaultSweep(frequency_hz);
    SweepSteps steps = StepSweep(&sweep);
    response->resistor_ohms = resistor_ohms;
    response->coil_q = coil_q;
    response->ideal = *ideal;
    response->ideal_figures = FiguresOnSweep(ideal, frequency_hz, &sweep, &steps);
    response->has_as_built = as_built != NULL;
    if (as_built) {
        response->as_built = *as_built;
        response->as_built_figures = FiguresOnSweep(as_built, frequency_hz, &sweep, &steps);
    }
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
