// The measured arms: de-embedding at each frequency and straight-line fits
// over the window, which start the bench model's fit; then the arms, their
// uncertainty, the warnings and the advice from that fit. Every pass
// reads the points again rather than keeping the arms, so a long file
// costs no memory beyond its points.
#include "arms.h"

#include "calc/diplexer.h"
#include "calc/parts.h"
#include "rf/fit_arms.h"
#include "rf/math.h"

#include <math.h>

namespace {

const double PI = 3.14159265358979323846;
const double TWO_PI = 2 * PI;
const double REFERENCE_OHMS = TOUCHSTONE_REFERENCE_OHMS;

const double MICRO_PER_UNIT = 1e6;
const double PICO_PER_UNIT = 1e12;
const double PERCENT = 100;
const double DECIBELS_PER_DECADE_OF_POWER = 10;
const double NOT_A_NUMBER = __builtin_nan("");
// The shunt coil's loss bends its arm's susceptance a little (by 1/Q^2);
// each round takes that out with the loss found in the round before, and
// the error shrinks by about 1/Q^2 a round.
const int LOSS_ROUNDS = 4;
// Log10 is within a few units in the last place, so a reflection whose
// power is this much below one already seen has the larger loss beyond
// doubt, and cannot be the worst: it is not taken to decibels.
const double NEAR_THE_LARGEST_POWER = 1 - 1e-9;
// The fit's window, from f / 3 to 3 f, where the arms shape the
// response; a sweep with fewer than READABLE_FEWEST_POINTS from f / 2 to
// 2 f cannot show them well enough to advise on.
const double WINDOW_FACTOR = 3;
const double READABLE_FACTOR = 2;
const size_t READABLE_FEWEST_POINTS = 10;
const double UNCERTAINTY_FLOOR_PERCENT = 0.5;
// The posterior's spread alone covers the real resonance on about 94 %
// of modelled bench boards (the priors' tails and the noise estimate's
// own spread are not in it); widened by this much it covers 98 %, which
// leaves room for boards unlike those.
const double COVERAGE_FACTOR = 1.4;
// A fitted loss below zero by more than this many of its spreads is no
// chance of the noise.
const double NEGATIVE_LOSS_SPREADS = 2;
// |S|^2 has a noise of about 2 |S| sigma, so a power this many noises
// above 1 (four of its spreads) is a gain; at a few points, the file's.
const double GAIN_NOISES = 8;
const size_t GAINING_FEWEST_POINTS = 3;
const double LEAVE_WITHIN_UNCERTAINTIES = 2;
const double CAPACITOR_TOLERANCE_PERCENT = 5;
const double NANO_PER_UNIT = 1e-9;
const double PS_PER_DELAY_UNIT = 100;
// Newton's steps to the shunt arm's resonance: each squares the error of
// one that is already within a few percent.
const int RESONANCE_STEPS = 6;
const double SELF_UNIT = BENCH_SELF_UNIT;
// |S12|^2 and |S22|^2 below this everywhere: not measured, whatever the
// exporter wrote.
const double NEAR_ZERO_POWER = 1e-12;
// A fit whose residuals are this many times the noise's power, or whose
// parasitics lie this far (in chi2) from their physical sizes, is not of
// this circuit: a board's parasitics leave under 10. A full file whose
// S11 - S22 and S21 - S12 leave this many times their noise's power is
// not of a symmetric board.
const double NOT_THIS_CIRCUIT_CHI2 = MEASURED_RESIDUAL_CHI2;
const double NOT_THIS_CIRCUIT_PRIOR_CHI2 = 60;
const double ASYMMETRIC_CHI2 = 4;
// Resistors of 5 % that differ by more than this make the board lopsided.
const double RESISTORS_DIFFER_PERCENT = 8;
// An arm resonating this far from f is not this board, or not at this
// frequency.
const double FAR_PERCENT = 30;

bool IsFinite(double x)
{
    return x - x == 0;
}

double Absolute(double x)
{
    return x < 0 ? -x : x;
}

// The complex steps of the passes over the points, written here so that a
// pass inlines them and keeps only the parts of a result it uses: a fit of
// the reactances never works out the real parts of the arms.
Complex Pair(double re, double im)
{
    Complex c = {re, im};
    return c;
}

Complex Plus(Complex a, Complex b)
{
    return Pair(a.re + b.re, a.im + b.im);
}

Complex Minus(Complex a, Complex b)
{
    return Pair(a.re - b.re, a.im - b.im);
}

Complex Times(Complex a, double factor)
{
    return Pair(a.re * factor, a.im * factor);
}

Complex OnePlus(Complex z)
{
    return Pair(1 + z.re, z.im);
}

Complex OneMinus(Complex z)
{
    return Pair(1 - z.re, -z.im);
}

// a / b, or NaN where b is zero (an arm that is a dead short or open), as
// a times b's conjugate over |b|^2, one division for both parts. The arms'
// divisors are the resistors and the reference weighted by reflections of
// about one, so |b|^2 is far from overflowing and Divide's scaling is not
// needed; only a divisor within 1e-154 of zero, as good as a dead short,
// underflows, and its arm is not finite, so the fit leaves it out.
Complex DivideOrNan(Complex a, Complex b)
{
    double power = b.re * b.re + b.im * b.im;
    double inverse = 1 / power;
    bool zero = power == 0;
    double re = (a.re * b.re + a.im * b.im) * inverse;
    double im = (a.im * b.re - a.re * b.im) * inverse;
    return Pair(zero ? NOT_A_NUMBER : re, zero ? NOT_A_NUMBER : im);
}

Complex Average(Complex a, Complex b)
{
    return Times(Plus(a, b), 0.5);
}

Matrix2 SymmetricS(const Matrix2 &s, bool forward_only)
{
    Complex reflection = forward_only ? s.m[0][0] : Average(s.m[0][0], s.m[1][1]);
    Complex transmission = forward_only ? s.m[1][0] : Average(s.m[1][0], s.m[0][1]);
    Matrix2 symmetric = {{{reflection, transmission}, {transmission, reflection}}};
    return symmetric;
}

// Inlined into each pass over the points, which then computes only the
// parts of the arms it uses.
__attribute__((always_inline)) inline Arms ArmsOfSymmetricS(const Matrix2 &symmetric_s, double resistor_ohms)
{
    double r = resistor_ohms, z0 = REFERENCE_OHMS;
    Complex even = Plus(symmetric_s.m[0][0], symmetric_s.m[1][0]);
    Complex odd = Minus(symmetric_s.m[0][0], symmetric_s.m[1][0]);
    // Za = 2 R z0 (1 + Go) / (R (1 - Go) - z0 (1 + Go)), zero where the
    // bridge shorts the ports (Go = -1).
    Complex bridge = DivideOrNan(Times(OnePlus(odd), 2 * r * z0), Minus(Times(OneMinus(odd), r), Times(OnePlus(odd), z0)));
    // 1/Zb = 2 (1 - Ge) / (z0 (1 + Ge) - R (1 - Ge)), zero where the shunt
    // arm is open (Ge = 1).
    Complex shunt = DivideOrNan(Times(OneMinus(even), 2), Minus(Times(OnePlus(even), z0), Times(OneMinus(even), r)));
    Arms arms = {bridge, shunt};
    return arms;
}

double Power(Complex z)
{
    return z.re * z.re + z.im * z.im;
}

// -20 log10 |z|, from |z|^2 so no square root is taken.
double LossDbOfPower(double power)
{
    if (power == 0)
        return __builtin_inf();
    return -DECIBELS_PER_DECADE_OF_POWER * Log10(power);
}

double LossDb(Complex z)
{
    return LossDbOfPower(Power(z));
}

// A weighted straight line y = a + b x: the weight, the weighted means,
// and the sums of the weighted products about the means, so no large sums
// cancel.
struct LineFit {
    double weight;
    double mean_x;
    double mean_y;
    double sxx;
    double sxy;
};

const LineFit EMPTY_LINE = {0, 0, 0, 0, 0};

bool TakesPart(double x, double y, double weight)
{
    return IsFinite(x) && IsFinite(y) && IsFinite(weight) && weight > 0;
}

// Two sets of points as one (Chan, Golub and LeVeque's pairing): the means
// meet at their weighted middle, and each sum gains what the distance
// between the two means adds.
void JoinLines(LineFit *line, const LineFit *other)
{
    double weight = line->weight + other->weight;
    double share = other->weight / weight;
    double dx = other->mean_x - line->mean_x;
    double dy = other->mean_y - line->mean_y;
    double pairing = line->weight * share;
    line->mean_x += share * dx;
    line->mean_y += share * dy;
    line->sxx += other->sxx + pairing * dx * dx;
    line->sxy += other->sxy + pairing * dx * dy;
    line->weight = weight;
}

bool LineIsDetermined(const LineFit *line)
{
    return line->sxx > 0 && IsFinite(line->sxy / line->sxx);
}

double LineSlope(const LineFit *line)
{
    return line->sxy / line->sxx;
}

double LineValue(const LineFit *line, double x)
{
    return line->mean_y + LineSlope(line) * (x - line->mean_x);
}

// The arms' reactive parts in variables normalised to the design
// frequency: with u = f / f0 and x = u^2,
//   u Im(Za)   = x w0 L1 - 1 / (w0 C1)    (ohms)
//   u Im(1/Zb) = x w0 C2 - 1 / (w0 L2)    (siemens)
// so each arm's two unknowns come out alike in size (50 ohms, or 1/50 S,
// at the design values) and the fit is well conditioned.
struct ArmModel {
    double bridge_inductive;   // w0 L1
    double bridge_capacitive;  // 1 / (w0 C1)
    double shunt_capacitive;   // w0 C2
    double shunt_inductive;    // 1 / (w0 L2)
    // The four above are a fit's, so they can weigh the points of the next.
    bool weighted;
    // The coils' series resistance r in ohms against u: the bridge's is
    // Re(Za); the shunt's is Re of the coil's impedance once C2 is taken
    // out of the arm. A straight line holds a resistance that is constant
    // as well as one that grows with frequency at constant Q.
    bool has_losses;
    LineFit bridge_loss;
    LineFit shunt_loss;
};

// What every point of a pass is worked out with, found once for the pass.
struct PassSetting {
    const TouchstonePoint *points;
    size_t point_count;
    bool forward_only;
    double resistor_ohms;
    double design_hz;
    double per_design_hz;        // 1 / design_hz
    double bridge_spread_scale;  // (R + z0) / (2 R z0)
    double shunt_spread_scale;   // (R + z0) / 2
};

PassSetting SettingFor(const Measurement *measurement, double resistor_ohms, double design_hz)
{
    PassSetting setting;
    setting.points = measurement->points;
    setting.point_count = measurement->point_count;
    setting.forward_only = measurement->forward_only;
    setting.resistor_ohms = resistor_ohms;
    setting.design_hz = design_hz;
    setting.per_design_hz = 1 / design_hz;
    setting.bridge_spread_scale = (resistor_ohms + REFERENCE_OHMS) / (2 * resistor_ohms * REFERENCE_OHMS);
    setting.shunt_spread_scale = (resistor_ohms + REFERENCE_OHMS) / 2;
    return setting;
}

struct PointArms {
    double u;
    double per_u;  // 1 / u, so that a pass divides by u once
    double x;
    Arms arms;
};

__attribute__((always_inline)) inline PointArms ArmsAtPoint(const PassSetting *setting, size_t i)
{
    const TouchstonePoint *point = &setting->points[i];
    PointArms at;
    at.u = point->frequency_hz * setting->per_design_hz;
    at.per_u = setting->design_hz / point->frequency_hz;
    at.x = at.u * at.u;
    at.arms = ArmsOfSymmetricS(SymmetricS(point->s, setting->forward_only), setting->resistor_ohms);
    return at;
}

// How much a point tells: the inverse of the variance that the same noise
// on S11 and S21 gives the quantity fitted. Noise dG on the odd mode's
// reflection moves Za by (Za (R + z0) + 2 R z0)^2 / (4 R^2 z0) dG, and on
// the even mode's it moves 1/Zb by (Yb (R + z0) + 2)^2 / (4 z0) dG. Each
// spread is that factor's magnitude squared over its value at resonance,
// taken from the lossless model, whose arms carry none of the noise:
// 1 + k^2 with k the bridge's reactance times (R + z0) / (2 R z0), or the
// shunt's susceptance times (R + z0) / 2.
double Spread(double value, double scale)
{
    double k = value * scale;
    return 1 + k * k;
}

double ModelBridgeReactance(const ArmModel *model, const PointArms *at)
{
    return (at->x * model->bridge_inductive - model->bridge_capacitive) * at->per_u;
}

double ModelShuntSusceptance(const ArmModel *model, const PointArms *at)
{
    return (at->x * model->shunt_capacitive - model->shunt_inductive) * at->per_u;
}

// What the shunt coil's loss adds to u Im(1/Zb): its admittance is
// 1 / (r + j w L2), whose susceptance is that of L2 alone divided by
// 1 + e, e = (r / (w L2))^2, so it is -1 / (w0 L2) + e / (1 + e) / (w0 L2)
// in the fit's variables. Nothing until the losses have been fitted.
bool ShuntLossBends(const ArmModel *model)
{
    return model->has_losses && LineIsDetermined(&model->shunt_loss);
}

double ShuntLossBend(const ArmModel *model, double loss_slope, const PointArms *at)
{
    const LineFit *loss = &model->shunt_loss;
    double r = loss->mean_y + loss_slope * (at->u - loss->mean_x);
    double ratio = r * model->shunt_inductive * at->per_u;
    double e = ratio * ratio;
    return model->shunt_inductive * e / (1 + e);
}

// A pass takes the points a block at a time: first what each point gives
// the two lines, every point apart from the others, so the processor
// works on many at once; then each line sums the block about its first
// point, which lies near all the others, and joins it.
const size_t BLOCK_POINTS = 64;

struct LinePoints {
    double x[BLOCK_POINTS];
    double y[BLOCK_POINTS];
    double weight[BLOCK_POINTS];
};

void SetLinePoint(LinePoints *points, size_t i, double x, double y, double weight)
{
    points->x[i] = x;
    points->y[i] = y;
    points->weight[i] = weight;
}

void AddLinePoints(LineFit *line, const LinePoints *points, size_t count)
{
    size_t first = 0;
    while (first < count && !TakesPart(points->x[first], points->y[first], points->weight[first]))
        ++first;
    if (first == count)
        return;
    double x0 = points->x[first], y0 = points->y[first];
    double weight = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = first; i < count; ++i) {
        double x = points->x[i], y = points->y[i], w = points->weight[i];
        if (!TakesPart(x, y, w))
            continue;
        double dx = x - x0, dy = y - y0;
        weight += w;
        sx += w * dx;
        sy += w * dy;
        sxx += w * dx * dx;
        sxy += w * dx * dy;
    }
    LineFit block = {weight, x0 + sx / weight, y0 + sy / weight, sxx - sx * sx / weight, sxy - sx * sy / weight};
    JoinLines(line, &block);
}

size_t BlockLength(size_t first, size_t count)
{
    return count - first < BLOCK_POINTS ? count - first : BLOCK_POINTS;
}

void FitReactances(const PassSetting *setting, ArmModel *model)
{
    LineFit bridge = EMPTY_LINE, shunt = EMPTY_LINE;
    bool bends = ShuntLossBends(model);
    double loss_slope = bends ? LineSlope(&model->shunt_loss) : 0;
    for (size_t first = 0; first < setting->point_count; first += BLOCK_POINTS) {
        size_t length = BlockLength(first, setting->point_count);
        LinePoints bridge_points, shunt_points;
        for (size_t i = 0; i < length; ++i) {
            PointArms at = ArmsAtPoint(setting, first + i);
            double bridge_weight = 1, shunt_weight = 1;
            if (model->weighted) {
                double b = Spread(ModelBridgeReactance(model, &at), setting->bridge_spread_scale);
                double s = Spread(ModelShuntSusceptance(model, &at), setting->shunt_spread_scale);
                bridge_weight = 1 / (at.x * b * b);
                shunt_weight = 1 / (at.x * s * s);
            }
            double bend = bends ? ShuntLossBend(model, loss_slope, &at) : 0;
            SetLinePoint(&bridge_points, i, at.x, at.u * at.arms.bridge_impedance.im, bridge_weight);
            SetLinePoint(&shunt_points, i, at.x, at.u * at.arms.shunt_admittance.im - bend, shunt_weight);
        }
        AddLinePoints(&bridge, &bridge_points, length);
        AddLinePoints(&shunt, &shunt_points, length);
    }
    // u Im = slope x + intercept: slope w0 L, intercept -1 / (w0 C).
    model->bridge_inductive = LineSlope(&bridge);
    model->bridge_capacitive = -LineValue(&bridge, 0);
    model->shunt_capacitive = LineSlope(&shunt);
    model->shunt_inductive = -LineValue(&shunt, 0);
    model->weighted = true;
}

// The coil's series resistance in the shunt arm: the arm less C2.
double ShuntCoilResistance(const ArmModel *model, const PointArms *at)
{
    Complex coil = Minus(at->arms.shunt_admittance, Pair(0, at->u * model->shunt_capacitive));
    return DivideOrNan(Pair(1, 0), coil).re;
}

void FitLosses(const PassSetting *setting, ArmModel *model)
{
    LineFit bridge = EMPTY_LINE, shunt = EMPTY_LINE;
    for (size_t first = 0; first < setting->point_count; first += BLOCK_POINTS) {
        size_t length = BlockLength(first, setting->point_count);
        LinePoints bridge_points, shunt_points;
        for (size_t i = 0; i < length; ++i) {
            PointArms at = ArmsAtPoint(setting, first + i);
            double b = Spread(ModelBridgeReactance(model, &at), setting->bridge_spread_scale);
            double s = Spread(ModelShuntSusceptance(model, &at), setting->shunt_spread_scale);
            SetLinePoint(&bridge_points, i, at.u, at.arms.bridge_impedance.re, 1 / (b * b));
            // The coil's impedance is near j w L2, and its noise is that of
            // 1/Zb times |w L2|^2, which grows as x.
            SetLinePoint(&shunt_points, i, at.u, ShuntCoilResistance(model, &at), 1 / (at.x * at.x * s * s));
        }
        AddLinePoints(&bridge, &bridge_points, length);
        AddLinePoints(&shunt, &shunt_points, length);
    }
    model->bridge_loss = bridge;
    model->shunt_loss = shunt;
    model->has_losses = true;
}

// A first lossless fit with every point alike, which gives the weights;
// the weighted fit; then the losses and the rounds that take the shunt
// coil's loss out of its susceptance.
ArmModel FitArms(const Measurement *measurement, double resistor_ohms, double design_hz)
{
    ArmModel model;
    model.weighted = false;
    model.has_losses = false;
    PassSetting setting = SettingFor(measurement, resistor_ohms, design_hz);
    FitReactances(&setting, &model);
    FitReactances(&setting, &model);
    for (int round = 0; round < LOSS_ROUNDS; ++round) {
        FitLosses(&setting, &model);
        FitReactances(&setting, &model);
    }
    FitLosses(&setting, &model);
    return model;
}

bool IsPositiveFinite(double x)
{
    return IsFinite(x) && x > 0;
}

// The linear fit's arms as a start for the bench model: its L and C
// against the nominal ones, the priors' means elsewhere; false when an
// arm does not come out as a positive L and C.
bool LinearStart(const ArmModel *model, double w0, const BenchSetting *setting, double p[BENCH_PARAMETERS])
{
    double l1 = model->bridge_inductive / w0, c1 = 1 / (model->bridge_capacitive * w0);
    double c2 = model->shunt_capacitive / w0, l2 = 1 / (model->shunt_inductive * w0);
    if (!IsPositiveFinite(l1) || !IsPositiveFinite(c1) || !IsPositiveFinite(l2) || !IsPositiveFinite(c2))
        return false;
    NominalBenchStart(p);
    p[BENCH_L1] = l1 / setting->nominal_henries;
    p[BENCH_C1] = c1 / setting->nominal_farads;
    p[BENCH_L2] = l2 / setting->nominal_henries;
    p[BENCH_C2] = c2 / setting->nominal_farads;
    return true;
}

// What the fit says of one arm: its own L and C (the coil's winding and
// self-capacitance, the capacitor and its leads, without the board's
// strays) and the resonance's relative gradient by the parameters.
struct FittedArm {
    double henries;
    double farads;
    double capacitor_farads;
    double fixed_share;  // of the inductance, that turns do not scale
    double gradient[BENCH_PARAMETERS];
};

double InverseQ(const double *p, int loss, double u)
{
    return p[loss] / u + p[loss + 1] * u + p[loss + 2];
}

// L1 with its self-capacitance Cs across it, in series with C1 and its
// leads Le: the reactance, loss aside, crosses zero where
//   G(x) = x L C / (1 - x L Cs) + x Le C - 1 = 0, x = w^2,
// found by Newton's steps from w^2 = 1 / ((L + Le) (C + Cs)); the
// gradient of ln w by implicit differentiation. The arm's L is the coil's
// and the leads', its C the one that resonates with that L.
FittedArm BridgeOfFit(const BenchFit *fit, const BenchSetting *setting)
{
    const double *p = fit->p;
    FittedArm arm = {};
    double l = p[BENCH_L1] * setting->nominal_henries, le = p[BENCH_ESL1] * NANO_PER_UNIT;
    double c = p[BENCH_C1] * setting->nominal_farads;
    double cs = p[BENCH_SELF1] * SELF_UNIT * setting->nominal_farads;
    double x = 1 / ((l + le) * (c + cs));
    double self = 0, slope = 0;
    for (int i = 0; i <= RESONANCE_STEPS; ++i) {
        self = 1 - x * l * cs;
        slope = l * c / (self * self) + le * c;
        if (i == RESONANCE_STEPS)
            break;
        x -= (x * l * c / self + x * le * c - 1) / slope;
    }
    arm.henries = l + le;
    arm.farads = 1 / (x * arm.henries);
    arm.capacitor_farads = c;
    arm.fixed_share = le / arm.henries;
    double scale = -1 / (2 * x * slope);
    arm.gradient[BENCH_L1] = scale * x * c / (self * self) * setting->nominal_henries;
    arm.gradient[BENCH_C1] = scale * (x * l / self + x * le) * setting->nominal_farads;
    arm.gradient[BENCH_SELF1] = scale * x * x * l * l * c / (self * self) * SELF_UNIT * setting->nominal_farads;
    arm.gradient[BENCH_ESL1] = scale * x * c * NANO_PER_UNIT;
    return arm;
}

// L2 with its self-capacitance Cs across C2 in series with its leads Le:
// the susceptance, loss aside, crosses zero where
//   F(x) = x L2 (C2 / (1 - x Le C2) + Cs) - 1 = 0, x = w^2,
// found by Newton's steps from w^2 = 1 / (L2 (C2 + Cs)); the gradient of
// ln w = ln x / 2 by implicit differentiation, -dF/dp / (2 x dF/dx). The
// arm's C is the one that resonates with L2 there.
FittedArm ShuntOfFit(const BenchFit *fit, const BenchSetting *setting)
{
    const double *p = fit->p;
    FittedArm arm = {};
    double l = p[BENCH_L2] * setting->nominal_henries, le = p[BENCH_ESL2] * NANO_PER_UNIT;
    double c = p[BENCH_C2] * setting->nominal_farads;
    double cs = p[BENCH_SELF2] * SELF_UNIT * setting->nominal_farads;
    double x = 1 / (l * (c + cs));
    double slope = 0, lead = 0;
    for (int i = 0; i < RESONANCE_STEPS; ++i) {
        lead = 1 - x * le * c;
        double effective = c / lead + cs;
        double value = x * l * effective - 1;
        slope = l * effective + x * l * c * le * c / (lead * lead);
        x -= value / slope;
    }
    lead = 1 - x * le * c;
    slope = l * (c / lead + cs) + x * l * c * le * c / (lead * lead);
    arm.henries = l;
    arm.farads = 1 / (x * l);
    arm.capacitor_farads = c;
    arm.fixed_share = 0;
    double scale = -1 / (2 * x * slope);
    arm.gradient[BENCH_L2] = scale * x * (c / lead + cs) * setting->nominal_henries;
    arm.gradient[BENCH_C2] = scale * x * l / (lead * lead) * setting->nominal_farads;
    arm.gradient[BENCH_ESL2] = scale * x * l * x * c * c / (lead * lead) * NANO_PER_UNIT;
    arm.gradient[BENCH_SELF2] = scale * x * l * SELF_UNIT * setting->nominal_farads;
    return arm;
}

double RelativeUncertainty(const BenchFit *fit, const double *gradient);

// Whether the file shows more power out than in, |S11|^2 + |S21|^2 > 1
// (and |S12|^2 + |S22|^2 for a full file), beyond its noise at many
// points: a gain that only a coil loss below zero could give.
bool ShowsGain(const BenchSetting *setting, double noise)
{
    size_t gaining = 0;
    double margin = GAIN_NOISES * noise;
    for (size_t i = 0; i < setting->count; ++i) {
        const Matrix2 &s = setting->points[i].s;
        bool forward = Power(s.m[0][0]) + Power(s.m[1][0]) > 1 + margin;
        bool reverse = !setting->forward_only && Power(s.m[1][1]) + Power(s.m[0][1]) > 1 + margin;
        if (forward || reverse)
            ++gaining;
    }
    return gaining >= GAINING_FEWEST_POINTS;
}

// The coil's Q at u = f / f0: infinite (beyond any VNA) when its fitted
// loss is zero or below it by no more than the fit can tell; NaN, and
// negative, when the loss is below zero beyond doubt, as a file showing
// gain gives it.
double CoilQOfFit(const BenchFit *fit, int loss, double u, bool *negative)
{
    double inverse_q = InverseQ(fit->p, loss, u);
    double gradient[BENCH_PARAMETERS] = {};
    gradient[loss] = 1 / u;
    gradient[loss + 1] = u;
    gradient[loss + 2] = 1;
    double spread = RelativeUncertainty(fit, gradient);
    *negative = !(inverse_q >= -NEGATIVE_LOSS_SPREADS * spread);
    if (*negative)
        return NOT_A_NUMBER;
    return inverse_q > 0 ? 1 / inverse_q : __builtin_inf();
}

// The resonance's uncertainty: the posterior's spread, scaled by the
// square root of the fit's chi2 per degree of freedom where that is
// above 1 (the model or the noise estimate falls short), with a floor
// for what no fit of a file can promise.
double UncertaintyPercent(const BenchFit *fit, const FittedArm *arm)
{
    double variance = BenchVariance(fit, arm->gradient);
    if (fit->reduced_chi2 > 1)
        variance *= fit->reduced_chi2;
    double percent = __builtin_sqrt(variance > 0 ? variance : 0) * PERCENT * COVERAGE_FACTOR;
    return __builtin_sqrt(percent * percent + UNCERTAINTY_FLOOR_PERCENT * UNCERTAINTY_FLOOR_PERCENT);
}

void DescribeArm(ArmFigures *arm, const FittedArm *fitted, const MeasuredDesign *design)
{
    double henries = fitted->henries, farads = fitted->farads;
    arm->microhenries = henries * MICRO_PER_UNIT;
    arm->picofarads = farads * PICO_PER_UNIT;
    arm->inductance_error_percent = ErrorPercent(arm->microhenries, design->ideal_microhenries);
    arm->capacitance_error_percent = ErrorPercent(arm->picofarads, design->ideal_picofarads);
    arm->resonance_mhz = 1 / (TWO_PI * sqrt(henries * farads)) / HZ_PER_MHZ;
    arm->resonance_error_percent = ErrorPercent(arm->resonance_mhz, design->frequency_mhz);
    arm->impedance_ohms = sqrt(henries / farads);
    arm->impedance_error_percent = ErrorPercent(arm->impedance_ohms, DESIGN_RESISTANCE);
    double ratio = design->frequency_mhz / arm->resonance_mhz;
    arm->needed_microhenries = arm->microhenries / (ratio * ratio);
    arm->capacitor_picofarads = fitted->capacitor_farads * PICO_PER_UNIT;
    arm->capacitor_off_percent = design->chosen_picofarads > 0
                                     ? ErrorPercent(arm->capacitor_picofarads, design->chosen_picofarads)
                                     : NOT_A_NUMBER;
    arm->capacitor_advice = CAPACITOR_NONE;
    arm->capacitor_advice_picofarads = NOT_A_NUMBER;
    arm->capacitor_resonance_mhz = NOT_A_NUMBER;
}

// The reflection as the report uses it: a one-port's own, a two-port's
// after symmetry.
Matrix2 ReportedS(const Measurement *measurement, const Matrix2 &s)
{
    if (measurement->port_count < 2)
        return s;
    return SymmetrizeS(s, measurement->forward_only);
}

void DescribeSweep(const Measurement *measurement, MeasuredFigures *figures)
{
    const TouchstonePoint *points = measurement->points;
    size_t count = measurement->point_count;
    bool full = measurement->port_count == 2 && !measurement->forward_only;
    figures->file = measurement->file;
    figures->points = count;
    figures->from_mhz = points[0].frequency_hz / HZ_PER_MHZ;
    figures->to_mhz = points[count - 1].frequency_hz / HZ_PER_MHZ;
    figures->port_count = measurement->port_count;
    figures->forward_only = measurement->port_count == 2 && measurement->forward_only;
    figures->asymmetry = full ? 0 : NOT_A_NUMBER;
    figures->worst_return_loss_db = __builtin_inf();
    figures->worst_return_loss_mhz = figures->from_mhz;
    double largest_power = 0;
    for (size_t i = 0; i < count; ++i) {
        if (full) {
            double asymmetry = Asymmetry(points[i].s);
            if (asymmetry > figures->asymmetry)
                figures->asymmetry = asymmetry;
        }
        double power = Power(ReportedS(measurement, points[i].s).m[0][0]);
        if (power > largest_power)
            largest_power = power;
        if (power < largest_power * NEAR_THE_LARGEST_POWER)
            continue;
        double loss = LossDbOfPower(power);
        // Strictly less: of equal losses the lower frequency is kept.
        if (loss < figures->worst_return_loss_db) {
            figures->worst_return_loss_db = loss;
            figures->worst_return_loss_mhz = points[i].frequency_hz / HZ_PER_MHZ;
        }
    }
}

void DescribeDesignFrequency(const Measurement *measurement, double design_hz, MeasuredFigures *figures)
{
    Matrix2 s = InterpolateS(measurement->points, measurement->point_count, design_hz);
    s = ReportedS(measurement, s);
    figures->return_loss_db = LossDb(s.m[0][0]);
    figures->through_loss_db = measurement->port_count == 2 ? LossDb(s.m[1][0]) : NOT_A_NUMBER;
}

// ---- The window, the bench model's fit and what it says ----

struct Window {
    size_t first;
    size_t count;
};

// The points from design / factor to design * factor.
Window WindowAround(const TouchstonePoint *points, size_t count, double design_hz, double factor)
{
    double low = design_hz / factor, high = design_hz * factor;
    size_t first = 0;
    while (first < count && points[first].frequency_hz < low)
        ++first;
    size_t end = first;
    while (end < count && points[end].frequency_hz <= high)
        ++end;
    Window window = {first, end - first};
    return window;
}

// The window's points as the fits take them: as they are when there are
// at most BENCH_MOST_POINTS, else that many, each the mean of a run of
// neighbours, which keeps what all the points tell (the mean's noise is
// smaller) at a fixed cost. A run spans less than a hundredth of the
// window, over which S is as good as straight.
size_t AverageWindow(const TouchstonePoint *points, size_t count, TouchstonePoint *out)
{
    if (count <= BENCH_MOST_POINTS) {
        for (size_t i = 0; i < count; ++i)
            out[i] = points[i];
        return count;
    }
    for (size_t b = 0; b < BENCH_MOST_POINTS; ++b) {
        size_t first = b * count / BENCH_MOST_POINTS, end = (b + 1) * count / BENCH_MOST_POINTS;
        // About the run's first point, so the sums stay small.
        const TouchstonePoint *origin = &points[first];
        double df = 0;
        Complex sum[2][2] = {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
        for (size_t i = first; i < end; ++i) {
            df += points[i].frequency_hz - origin->frequency_hz;
            for (int row = 0; row < 2; ++row) {
                for (int column = 0; column < 2; ++column)
                    sum[row][column] = Plus(sum[row][column], Minus(points[i].s.m[row][column], origin->s.m[row][column]));
            }
        }
        double per_point = 1 / (double)(int)(end - first);
        out[b].frequency_hz = origin->frequency_hz + df * per_point;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column)
                out[b].s.m[row][column] = Plus(origin->s.m[row][column], Times(sum[row][column], per_point));
        }
    }
    return BENCH_MOST_POINTS;
}

BenchSetting SettingOfPoints(const TouchstonePoint *points, size_t count, bool forward_only,
                             const MeasuredDesign *design)
{
    BenchSetting setting;
    setting.points = points;
    setting.count = count;
    setting.forward_only = forward_only;
    setting.design_hz = design->frequency_mhz * HZ_PER_MHZ;
    setting.resistor_ohms = design->resistor_ohms;
    setting.nominal_henries = design->ideal_microhenries / MICRO_PER_UNIT;
    setting.nominal_farads = design->ideal_picofarads / PICO_PER_UNIT;
    setting.delays_given = design->delays_given;
    setting.delay_ps[0] = design->delay_ps[0];
    setting.delay_ps[1] = design->delay_ps[1];
    return setting;
}

// A full file whose S12 and S22 are all but zero is a forward-only one
// whose exporter wrote a tiny number for "not measured".
bool ReverseAllButZero(const Measurement *measurement)
{
    if (measurement->port_count != 2 || measurement->forward_only)
        return false;
    for (size_t i = 0; i < measurement->point_count; ++i) {
        const Matrix2 &s = measurement->points[i].s;
        if (Power(s.m[0][1]) > NEAR_ZERO_POWER || Power(s.m[1][1]) > NEAR_ZERO_POWER)
            return false;
    }
    return true;
}

void AddWarning(MeasuredFigures *figures, MeasuredWarning warning)
{
    for (int i = 0; i < figures->warning_count; ++i) {
        if (figures->warnings[i] == warning)
            return;
    }
    figures->warnings[figures->warning_count++] = warning;
}

bool HasWarning(const MeasuredFigures *figures, MeasuredWarning warning)
{
    for (int i = 0; i < figures->warning_count; ++i) {
        if (figures->warnings[i] == warning)
            return true;
    }
    return false;
}

// A fit that is not of this circuit: residuals far above the noise, or
// parasitics far beyond a board's.
bool PoorFit(const BenchFit *fit)
{
    return fit->reduced_chi2 > NOT_THIS_CIRCUIT_CHI2 || fit->prior_chi2 > NOT_THIS_CIRCUIT_PRIOR_CHI2;
}

// The fit of the same points read as if the file's numbers were referred
// to 50 ohms after all, as when a file labelled R 75 holds 50-ohm data.
bool FitAsFifty(const BenchSetting *setting, const double (*starts)[BENCH_PARAMETERS], int start_count,
                double file_ohms, BenchFit *fit)
{
    // Static: too large for the page's stack of 64 KiB; one analysis runs
    // at a time.
    static TouchstonePoint raw[BENCH_MOST_POINTS];
    for (size_t i = 0; i < setting->count; ++i) {
        raw[i] = setting->points[i];
        raw[i].s = RenormalizeS(raw[i].s, REFERENCE_OHMS, file_ohms);
    }
    BenchSetting as_fifty = *setting;
    as_fifty.points = raw;
    return FitBench(&as_fifty, starts, start_count, fit);
}

double RelativeUncertainty(const BenchFit *fit, const double *gradient)
{
    double variance = BenchVariance(fit, gradient);
    if (fit->reduced_chi2 > 1)
        variance *= fit->reduced_chi2;
    return __builtin_sqrt(variance > 0 ? variance : 0);
}

// The capacitor the arm needs, when the capacitor is the part that is
// off or the coil cannot bring the arm to f: a standard value across it
// (E12) when the arm needs more, or in its place (E24) when less, from
// the resonance before the capacitor is touched; false when neither lands
// nearer f.
bool AdviseCapacitor(ArmFigures *arm, double resonance_mhz, double design_mhz)
{
    double arm_pf = arm->picofarads;
    double ratio = resonance_mhz / design_mhz;
    double change = arm_pf * (ratio * ratio - 1);
    double now_off = Absolute(ratio - 1);
    double after_pf;
    if (change > 0) {
        arm->capacitor_advice = CAPACITOR_ADD_ACROSS;
        arm->capacitor_advice_picofarads = NearestE12Capacitor(change).picofarads;
        after_pf = arm_pf + arm->capacitor_advice_picofarads;
    } else {
        double part = arm->capacitor_picofarads + change;
        if (!(part > 0))
            return false;
        arm->capacitor_advice = CAPACITOR_REPLACE;
        arm->capacitor_advice_picofarads = NearestE24Capacitor(part).picofarads;
        after_pf = arm_pf - arm->capacitor_picofarads + arm->capacitor_advice_picofarads;
    }
    double after = resonance_mhz * __builtin_sqrt(arm_pf / after_pf);
    if (!(Absolute(after / design_mhz - 1) < now_off)) {
        arm->capacitor_advice = CAPACITOR_NONE;
        arm->capacitor_advice_picofarads = NOT_A_NUMBER;
        return false;
    }
    arm->capacitor_resonance_mhz = after;
    return true;
}

// The coil's advice, and the capacitor's when the capacitor is more than
// its tolerance off the report's choice (then first, and the coil's from
// where it leaves the arm) or the coil cannot reach f, its nearest way
// landing beyond the uncertainty (then after it).
void AdviseParts(ArmFigures *arm, ArmAdviceSetting *setting, double capacitor_sigma_percent)
{
    AdviseArm(setting, arm);
    if (!setting->allowed)
        return;
    // The coil reaches f when its nearest way lands within the
    // uncertainty of it.
    double bound = setting->uncertainty_percent;
    bool capacitor_off = Absolute(arm->capacitor_off_percent) - LEAVE_WITHIN_UNCERTAINTIES * capacitor_sigma_percent
                         > CAPACITOR_TOLERANCE_PERCENT;
    if (capacitor_off) {
        if (AdviseCapacitor(arm, setting->resonance_mhz, setting->design_mhz)) {
            ArmAdviceSetting after = *setting;
            after.resonance_mhz = arm->capacitor_resonance_mhz;
            AdviseArm(&after, arm);
        }
        return;
    }
    double landed = arm->advised_resonance_mhz;
    // Without the turns, the coil's own inductance is the advice.
    if (setting->turns <= 0 || arm->advice == ADVICE_LEAVE
        || !(Absolute((landed / setting->design_mhz - 1) * PERCENT) > bound))
        return;
    // The coil cannot reach: its nearest way and the capacitor that trims
    // what it leaves, against the way that leaves the arm above f and a
    // standard value across the capacitor (finer steps) to bring it down;
    // the one that lands nearer.
    ArmFigures nearest = *arm, above = *arm;
    AdviseCapacitor(&nearest, landed, setting->design_mhz);
    ArmAdviceSetting upward = *setting;
    upward.land_above = true;
    AdviseArm(&upward, &above);
    if (above.advice != ADVICE_NONE)
        AdviseCapacitor(&above, above.advised_resonance_mhz, setting->design_mhz);
    *arm = nearest;
    if (above.capacitor_advice != CAPACITOR_NONE
        && (nearest.capacitor_advice == CAPACITOR_NONE
            || Absolute(above.capacitor_resonance_mhz - setting->design_mhz)
                   < Absolute(nearest.capacitor_resonance_mhz - setting->design_mhz)))
        *arm = above;
}

// The arm's inductance and capacitance once the advice is followed.
void AdvisedArm(const ArmFigures *arm, double fixed_share, double *henries, double *farads)
{
    double factor = 1;
    if (arm->turns_now > 0 && arm->turns_advised > 0) {
        double turns = (double)arm->turns_advised / arm->turns_now;
        factor = turns * turns;
    }
    factor *= 1 + arm->inductance_change_percent / PERCENT;
    if (arm->advice == ADVICE_NONE || arm->advice == ADVICE_LEAVE)
        factor = 1;
    *henries = arm->microhenries / MICRO_PER_UNIT * (fixed_share + (1 - fixed_share) * factor);
    double pf = arm->picofarads;
    if (arm->capacitor_advice == CAPACITOR_ADD_ACROSS)
        pf += arm->capacitor_advice_picofarads;
    else if (arm->capacitor_advice == CAPACITOR_REPLACE)
        pf += arm->capacitor_advice_picofarads - arm->capacitor_picofarads;
    *farads = pf / PICO_PER_UNIT;
}

// A Q the response model takes, from the coils' own; lossless when the
// fit shows none.
double ResponseQ(const MeasuredFigures *figures)
{
    double q1 = figures->bridge.coil_q, q2 = figures->shunt.coil_q;
    if (!IsFinite(q1) || !IsFinite(q2))
        return LOSSLESS_COIL_Q;
    double q = (q1 + q2) / 2;
    return q < MIN_COIL_Q ? MIN_COIL_Q : q > MAX_COIL_Q ? MAX_COIL_Q : q;
}

void DescribeAfterAdvice(const MeasuredDesign *design, double bridge_fixed, double shunt_fixed,
                         MeasuredFigures *figures)
{
    DiplexerCircuit circuit;
    circuit.r1_ohms = circuit.r2_ohms = design->resistor_ohms;
    AdvisedArm(&figures->bridge, bridge_fixed, &circuit.l1_henries, &circuit.c1_farads);
    AdvisedArm(&figures->shunt, shunt_fixed, &circuit.l2_henries, &circuit.c2_farads);
    circuit.coil_q = ResponseQ(figures);
    figures->after = ComputeCircuitFigures(&circuit, design->frequency_mhz * HZ_PER_MHZ);
    figures->has_after = true;
}

bool ArmIsPhysical(const FittedArm *arm)
{
    return IsPositiveFinite(arm->henries) && IsPositiveFinite(arm->farads);
}

// The bench model fitted over the window, the arms from it, the warnings
// and the advice.
void AnalyseArms(const Measurement *measurement, const MeasuredDesign *design, MeasuredFigures *figures)
{
    double design_hz = design->frequency_mhz * HZ_PER_MHZ;
    const TouchstonePoint *points = measurement->points;
    size_t count = measurement->point_count;
    bool forward_only = measurement->forward_only;
    if (ReverseAllButZero(measurement)) {
        forward_only = true;
        AddWarning(figures, WARNING_NEAR_ZERO_REVERSE);
    }
    Window window = WindowAround(points, count, design_hz, WINDOW_FACTOR);
    figures->window_points = window.count;
    figures->readable_points = WindowAround(points, count, design_hz, READABLE_FACTOR).count;
    figures->window_from_mhz = NOT_A_NUMBER;
    figures->window_to_mhz = NOT_A_NUMBER;
    figures->port_delay_ps[0] = figures->port_delay_ps[1] = NOT_A_NUMBER;
    figures->noise = figures->reduced_chi2 = figures->asymmetry_ratio = NOT_A_NUMBER;
    figures->better_reference_ohms = NOT_A_NUMBER;
    if (window.count > 0) {
        figures->window_from_mhz = points[window.first].frequency_hz / HZ_PER_MHZ;
        figures->window_to_mhz = points[window.first + window.count - 1].frequency_hz / HZ_PER_MHZ;
    }
    if (figures->readable_points < READABLE_FEWEST_POINTS)
        AddWarning(figures, WARNING_FEW_POINTS);
    if (window.count < BENCH_FEWEST_POINTS)
        return;
    // Static, as the points renormalised above.
    static TouchstonePoint averaged[BENCH_MOST_POINTS];
    Measurement within = *measurement;
    within.points = averaged;
    within.point_count = AverageWindow(points + window.first, window.count, averaged);
    within.forward_only = forward_only;
    ArmModel linear = FitArms(&within, design->resistor_ohms, design_hz);
    BenchSetting setting = SettingOfPoints(within.points, within.point_count, forward_only, design);
    double starts[2][BENCH_PARAMETERS];
    int start_count = 0;
    NominalBenchStart(starts[start_count++]);
    if (LinearStart(&linear, TWO_PI * design_hz, &setting, starts[start_count]))
        ++start_count;
    BenchFit fit;
    if (!FitBench(&setting, starts, start_count, &fit)) {
        AddWarning(figures, WARNING_NOT_THIS_CIRCUIT);
        return;
    }
    FittedArm bridge = BridgeOfFit(&fit, &setting), shunt = ShuntOfFit(&fit, &setting);
    if (!ArmIsPhysical(&bridge) || !ArmIsPhysical(&shunt)) {
        AddWarning(figures, WARNING_NOT_THIS_CIRCUIT);
        return;
    }
    figures->has_arms = true;
    figures->port_delay_ps[0] = design->delays_given ? design->delay_ps[0] : fit.p[BENCH_DELAY1] * PS_PER_DELAY_UNIT;
    figures->port_delay_ps[1] = design->delays_given ? design->delay_ps[1] : fit.p[BENCH_DELAY2] * PS_PER_DELAY_UNIT;
    figures->delays_given = design->delays_given;
    figures->noise = fit.noise;
    figures->reduced_chi2 = fit.reduced_chi2;
    figures->prior_chi2 = fit.prior_chi2;
    DescribeArm(&figures->bridge, &bridge, design);
    DescribeArm(&figures->shunt, &shunt, design);
    double u1 = figures->bridge.resonance_mhz / design->frequency_mhz;
    double u2 = figures->shunt.resonance_mhz / design->frequency_mhz;
    bool negative1, negative2;
    figures->bridge.coil_q = CoilQOfFit(&fit, BENCH_LOSS1_A, u1, &negative1);
    figures->shunt.coil_q = CoilQOfFit(&fit, BENCH_LOSS2_A, u2, &negative2);
    figures->bridge.resonance_uncertainty_percent = UncertaintyPercent(&fit, &bridge);
    figures->shunt.resonance_uncertainty_percent = UncertaintyPercent(&fit, &shunt);

    bool poor = PoorFit(&fit);
    double file_ohms = measurement->file_reference_ohms;
    if (poor && file_ohms > 0 && file_ohms != REFERENCE_OHMS) {
        BenchFit as_fifty;
        if (FitAsFifty(&setting, starts, start_count, file_ohms, &as_fifty) && !PoorFit(&as_fifty)) {
            AddWarning(figures, WARNING_REFERENCE_IMPEDANCE);
            figures->better_reference_ohms = REFERENCE_OHMS;
            poor = false;
        }
    }
    if (poor)
        AddWarning(figures, WARNING_NOT_THIS_CIRCUIT);
    double off1 = Absolute(figures->bridge.resonance_error_percent);
    double off2 = Absolute(figures->shunt.resonance_error_percent);
    if (off1 > FAR_PERCENT || off2 > FAR_PERCENT || !(off1 == off1) || !(off2 == off2)) {
        AddWarning(figures, WARNING_RESONATES_FAR);
        figures->far_resonance_mhz = off1 >= off2 ? figures->bridge.resonance_mhz : figures->shunt.resonance_mhz;
    }
    if (negative1 || negative2 || ShowsGain(&setting, fit.noise)) {
        AddWarning(figures, WARNING_NEGATIVE_LOSS);
        // A loss the file hides says nothing of how good the coil is.
        if (!IsFinite(figures->bridge.coil_q))
            figures->bridge.coil_q = NOT_A_NUMBER;
        if (!IsFinite(figures->shunt.coil_q))
            figures->shunt.coil_q = NOT_A_NUMBER;
    }
    figures->resistors_ohms[0] = fit.p[BENCH_RESISTOR1] * design->resistor_ohms;
    figures->resistors_ohms[1] = fit.p[BENCH_RESISTOR2] * design->resistor_ohms;
    if (!forward_only && Absolute(fit.p[BENCH_RESISTOR1] / fit.p[BENCH_RESISTOR2] - 1) * PERCENT > RESISTORS_DIFFER_PERCENT)
        AddWarning(figures, WARNING_RESISTORS_DIFFER);
    if (fit.asymmetric_count > 0) {
        figures->asymmetry_ratio = fit.asymmetric_chi2 / fit.asymmetric_count;
        if (figures->asymmetry_ratio > ASYMMETRIC_CHI2)
            AddWarning(figures, WARNING_ASYMMETRIC);
    }
    bool allowed = !HasWarning(figures, WARNING_FEW_POINTS) && !HasWarning(figures, WARNING_NOT_THIS_CIRCUIT)
                   && !HasWarning(figures, WARNING_RESONATES_FAR) && !HasWarning(figures, WARNING_ASYMMETRIC)
                   && !HasWarning(figures, WARNING_NEAR_ZERO_REVERSE)
                   && !HasWarning(figures, WARNING_REFERENCE_IMPEDANCE);
    const FittedArm *fitted[2] = {&bridge, &shunt};
    ArmFigures *arms[2] = {&figures->bridge, &figures->shunt};
    int capacitor_parameter[2] = {BENCH_C1, BENCH_C2};
    for (int k = 0; k < 2; ++k) {
        ArmAdviceSetting advice = {design->frequency_mhz, arms[k]->resonance_mhz,
                                   arms[k]->resonance_uncertainty_percent, design->turns[k],
                                   fitted[k]->fixed_share, allowed, false};
        double gradient[BENCH_PARAMETERS] = {};
        gradient[capacitor_parameter[k]] = 1 / fit.p[capacitor_parameter[k]];
        AdviseParts(arms[k], &advice, RelativeUncertainty(&fit, gradient) * PERCENT);
    }
    DescribeAfterAdvice(design, bridge.fixed_share, shunt.fixed_share, figures);
}

Complex Interpolate(Complex a, Complex b, double t)
{
    return Add(a, Scale(Subtract(b, a), t));
}

}  // namespace

Matrix2 SymmetrizeS(const Matrix2 &s, bool forward_only)
{
    return SymmetricS(s, forward_only);
}

double Asymmetry(const Matrix2 &s)
{
    double reflection = Magnitude(Subtract(s.m[0][0], s.m[1][1]));
    double transmission = Magnitude(Subtract(s.m[1][0], s.m[0][1]));
    return reflection > transmission ? reflection : transmission;
}

Arms DeembedArms(const Matrix2 &symmetric_s, double resistor_ohms)
{
    return ArmsOfSymmetricS(symmetric_s, resistor_ohms);
}

Matrix2 InterpolateS(const TouchstonePoint *points, size_t count, double frequency_hz)
{
    // The last point at or below the frequency, but never the last of all,
    // so there is always one above it.
    size_t low = 0, high = count - 1;
    while (high - low > 1) {
        size_t middle = low + (high - low) / 2;
        if (points[middle].frequency_hz <= frequency_hz)
            low = middle;
        else
            high = middle;
    }
    const TouchstonePoint *a = &points[low], *b = &points[low + 1];
    double t = (frequency_hz - a->frequency_hz) / (b->frequency_hz - a->frequency_hz);
    Matrix2 s;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column)
            s.m[row][column] = Interpolate(a->s.m[row][column], b->s.m[row][column], t);
    }
    return s;
}

Measurement MeasurementFromReader(const TouchstoneReader *reader, const char *file)
{
    Measurement measurement = {file, reader->points, reader->point_count, reader->ports, reader->forward_only, 0,
                               reader->file_reference_ohms};
    return measurement;
}

MeasuredVerdict AnalyseMeasurement(const Measurement *measurement, const MeasuredDesign *design,
                                   MeasuredFigures *figures)
{
    size_t count = measurement->point_count;
    if (count < MIN_MEASURED_POINTS)
        return MEASURED_TOO_FEW_POINTS;
    double design_hz = design->frequency_mhz * HZ_PER_MHZ;
    const TouchstonePoint *points = measurement->points;
    if (!(design_hz >= points[0].frequency_hz && design_hz <= points[count - 1].frequency_hz))
        return MEASURED_FREQUENCY_OUTSIDE_SWEEP;
    MeasuredFigures result = {};
    result.frequency_mhz = design->frequency_mhz;
    DescribeSweep(measurement, &result);
    DescribeDesignFrequency(measurement, design_hz, &result);
    result.has_arms = false;
    result.repeated_frequencies = measurement->repeated_frequencies;
    if (measurement->repeated_frequencies > 0)
        AddWarning(&result, WARNING_REPEATED_FREQUENCY);
    if (measurement->port_count == 2)
        AnalyseArms(measurement, design, &result);
    *figures = result;
    return MEASURED_ANALYSED;
}
