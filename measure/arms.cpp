// The measurement's arms as the bench model fits them: the window, the
// fit from the design's values and from the straight-line fit, the arms'
// own L and C, resonances and uncertainties, the warnings, the advice on
// each coil and capacitor, and the board as it would be with the advice
// followed.
#include "stages.h"

#include "design/parts.h"
#include "num/decibels.h"
#include "num/elementary.h"
#include "num/ieee.h"
#include "num/units.h"
#include "measure/bench_model.h"
#include "measure/course.h"

#include <math.h>

namespace {

// The fit's window, from f / 3 to 3 f, where the arms shape the
// response; a sweep with fewer than READABLE_FEWEST_POINTS from f / 2 to
// 2 f cannot show them well enough to advise on.
const double WINDOW_FACTOR = 3;
const double READABLE_FACTOR = 2;
const size_t READABLE_FEWEST_POINTS = 10;
const double UNCERTAINTY_FLOOR_PERCENT = 0.5;
// A coil's Q is told when the uncertainty of 1/Q (its spread widened as
// the resonance's is) lies within a third of it; else only its least.
const double Q_TOLD_WITHIN = 1.0 / 3;
// The posterior's spread alone falls short of the real resonance on a
// few in a hundred modelled bench boards (the priors' tails and the noise
// estimate's own spread are not in it); widened by this much it covers 98
// % of them on every bench but a mismatched port 2 read forward only,
// which leaves room for boards unlike those.
const double COVERAGE_FACTOR = 1.3;
// The parts' L, C and sqrt(L / C) alike; a port's delay, which the file
// tells only along a shallow valley where the line is long (S21 tells the
// two ports' sum, S11 and S22 each port's weakly), as a normal
// variable's 95 %.
const double PARTS_COVERAGE_FACTOR = 1.4;
const double DELAY_COVERAGE_FACTOR = 2;
// The window's halves disagree when their fits lie more than this many
// of the noise's spreads apart; the figure's uncertainty then takes in
// this share of how far apart they are.
const double HALVES_AGREE_SPREADS = 2;
const double HALVES_WIDENING = 1;
// A fitted loss below zero by more than this many of its spreads is no
// chance of the noise.
const double NEGATIVE_LOSS_SPREADS = 2;
// |S|^2 has a noise of about 2 |S| sigma, so a power this many noises
// above 1 (four of its spreads) is a gain; at a few points, the file's.
const double GAIN_NOISES = 8;
const size_t GAINING_FEWEST_POINTS = 3;
// Newton's steps to the shunt arm's resonance: each squares the error of
// one that is already within a few percent.
const int RESONANCE_STEPS = 6;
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

bool IsPositiveFinite(double x)
{
    return IsFinite(x) && x > 0;
}

// The linear fit's arms as a start for the bench model: its L and C
// against the nominal ones, the priors' means elsewhere; false when an
// arm does not come out as a positive L and C.
bool LinearStart(const LinearArms *model, double w0, const BenchSetting *setting, double p[BENCH_PARAMETERS])
{
    double l1 = model->bridge_inductive / w0, c1 = 1 / (model->bridge_capacitive * w0);
    double c2 = model->shunt_capacitive / w0, l2 = 1 / (model->shunt_inductive * w0);
    if (!IsPositiveFinite(l1) || !IsPositiveFinite(c1) || !IsPositiveFinite(l2) || !IsPositiveFinite(c2))
        return false;
    NominalBenchStart(setting, p);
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
    double l_gradient[BENCH_PARAMETERS];  // of ln L, the arm's L
};

double InverseQ(const double *p, int loss, double u)
{
    return p[loss] / u + p[loss + 1] * u + p[loss + 2];
}

// L1 with its self-capacitance Cs across it, in series with C1 and its
// leads Le: the reactance, loss aside, crosses zero where
//   G(x) = x L C / (1 - x L Cs) + x Le C - 1 = 0, x = w^2,
// found by Newton's steps from w^2 = 1 / ((L + Le) (C + Cs)); the
// gradient of ln w by implicit differentiation. The arm's L and C are
// those of the same reactance and slope at its resonance: the slope
// dX/dw = 2 L there gives L = L1 / s^2 + Le, s = 1 - x L1 Cs, and C is the
// one that resonates with that L.
FittedArm BridgeOfFit(const BenchFit *fit, const BenchSetting *setting)
{
    const double *p = fit->p;
    FittedArm arm = {};
    double l = p[BENCH_L1] * setting->nominal_henries, le = p[BENCH_ESL1] * BENCH_LEADS_UNIT_HENRIES;
    double c = p[BENCH_C1] * setting->nominal_farads;
    double cs = p[BENCH_SELF1] * BENCH_SELF_UNIT * setting->nominal_farads;
    double x = 1 / ((l + le) * (c + cs));
    double self = 0, slope = 0;
    for (int i = 0; i <= RESONANCE_STEPS; ++i) {
        self = 1 - x * l * cs;
        slope = l * c / (self * self) + le * c;
        if (i == RESONANCE_STEPS)
            break;
        x -= (x * l * c / self + x * le * c - 1) / slope;
    }
    arm.henries = l / (self * self) + le;
    arm.farads = 1 / (x * arm.henries);
    arm.capacitor_farads = c;
    arm.fixed_share = le / arm.henries;
    double scale = -1 / (2 * x * slope);
    arm.gradient[BENCH_L1] = scale * x * c / (self * self) * setting->nominal_henries;
    arm.gradient[BENCH_C1] = scale * (x * l / self + x * le) * setting->nominal_farads;
    arm.gradient[BENCH_SELF1] = scale * x * x * l * l * c / (self * self) * BENCH_SELF_UNIT * setting->nominal_farads;
    arm.gradient[BENCH_ESL1] = scale * x * c * BENCH_LEADS_UNIT_HENRIES;
    // dL = dL1 / s^2 - 2 L1 ds / s^3 + dLe, ds = -(dx L1 Cs + x dL1 Cs + x L1 dCs),
    // dx = 2 x d ln w.
    const int parameters[4] = {BENCH_L1, BENCH_C1, BENCH_SELF1, BENCH_ESL1};
    const double d_l[4] = {setting->nominal_henries, 0, 0, 0};
    const double d_cs[4] = {0, 0, BENCH_SELF_UNIT * setting->nominal_farads, 0};
    const double d_le[4] = {0, 0, 0, BENCH_LEADS_UNIT_HENRIES};
    for (int k = 0; k < 4; ++k) {
        double dx = 2 * x * arm.gradient[parameters[k]];
        double ds = -(dx * l * cs + x * d_l[k] * cs + x * l * d_cs[k]);
        double dl = d_l[k] / (self * self) - 2 * l * ds / (self * self * self) + d_le[k];
        arm.l_gradient[parameters[k]] = dl / arm.henries;
    }
    return arm;
}

// L2 with its self-capacitance Cs across C2 in series with its leads Le:
// the susceptance, loss aside, crosses zero where
//   F(x) = x L2 (C2 / (1 - x Le C2) + Cs) - 1 = 0, x = w^2,
// found by Newton's steps from w^2 = 1 / (L2 (C2 + Cs)); the gradient of
// ln w = ln x / 2 by implicit differentiation, -dF/dp / (2 x dF/dx). The
// arm's L and C are those of the same susceptance and slope at its
// resonance: dB/dw = 2 C there gives C = Cs + C2 / t^2, t = 1 - x Le C2,
// and L is the one that resonates with that C.
FittedArm ShuntOfFit(const BenchFit *fit, const BenchSetting *setting)
{
    const double *p = fit->p;
    FittedArm arm = {};
    double l = p[BENCH_L2] * setting->nominal_henries, le = p[BENCH_ESL2] * BENCH_LEADS_UNIT_HENRIES;
    double c = p[BENCH_C2] * setting->nominal_farads;
    double cs = p[BENCH_SELF2] * BENCH_SELF_UNIT * setting->nominal_farads;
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
    arm.farads = cs + c / (lead * lead);
    arm.henries = 1 / (x * arm.farads);
    arm.capacitor_farads = c;
    arm.fixed_share = 0;
    double scale = -1 / (2 * x * slope);
    arm.gradient[BENCH_L2] = scale * x * (c / lead + cs) * setting->nominal_henries;
    arm.gradient[BENCH_C2] = scale * x * l / (lead * lead) * setting->nominal_farads;
    arm.gradient[BENCH_ESL2] = scale * x * l * x * c * c / (lead * lead) * BENCH_LEADS_UNIT_HENRIES;
    arm.gradient[BENCH_SELF2] = scale * x * l * BENCH_SELF_UNIT * setting->nominal_farads;
    // dC = dCs + dC2 / t^2 - 2 C2 dt / t^3, dt = -(dx Le C2 + x dLe C2 + x Le dC2);
    // ln L = -ln x - ln C.
    const int parameters[4] = {BENCH_L2, BENCH_C2, BENCH_SELF2, BENCH_ESL2};
    const double d_c[4] = {0, setting->nominal_farads, 0, 0};
    const double d_cs[4] = {0, 0, BENCH_SELF_UNIT * setting->nominal_farads, 0};
    const double d_le[4] = {0, 0, 0, BENCH_LEADS_UNIT_HENRIES};
    for (int k = 0; k < 4; ++k) {
        double g = arm.gradient[parameters[k]];
        double dx = 2 * x * g;
        double dt = -(dx * le * c + x * d_le[k] * c + x * le * d_c[k]);
        double dc = d_cs[k] + d_c[k] / (lead * lead) - 2 * c * dt / (lead * lead * lead);
        arm.l_gradient[parameters[k]] = -2 * g - dc / arm.farads;
    }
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
        bool forward = SquaredMagnitude(s.m[0][0]) + SquaredMagnitude(s.m[1][0]) > 1 + margin;
        bool reverse = !setting->forward_only && SquaredMagnitude(s.m[1][1]) + SquaredMagnitude(s.m[0][1]) > 1 + margin;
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

// A figure's uncertainty, in percent, from its relative gradient: the
// posterior's spread, scaled by the square root of the fit's chi2 per
// degree of freedom where that is above 1 (the model or the noise
// estimate falls short) and by a factor for the share it is to cover;
// widened by what the window's two halves disagree on beyond what the
// noise lets them (the model then leaves something out that one half
// shows more than the other); with a floor for what no fit of a file can
// promise.
double ScaledUncertaintyPercent(const BenchFit *fit, const double *gradient, double factor)
{
    double variance = BenchVariance(fit, gradient);
    if (fit->reduced_chi2 > 1)
        variance *= fit->reduced_chi2;
    double percent = __builtin_sqrt(variance > 0 ? variance : 0) * PERCENT * factor;
    double apart, spread, beyond = 0;
    if (BenchHalves(fit, gradient, &apart, &spread) && Absolute(apart) > HALVES_AGREE_SPREADS * spread)
        beyond = apart * PERCENT * HALVES_WIDENING;
    return __builtin_sqrt(percent * percent + beyond * beyond + UNCERTAINTY_FLOOR_PERCENT * UNCERTAINTY_FLOOR_PERCENT);
}

double UncertaintyPercent(const BenchFit *fit, const FittedArm *arm)
{
    return ScaledUncertaintyPercent(fit, arm->gradient, COVERAGE_FACTOR);
}

// The uncertainties of the arm's L, C and sqrt(L / C): ln L is the
// winding's and the leads' (the bridge's) or the winding's (the shunt's),
// and ln C = -2 ln w - ln L, w the resonance.
void DescribeArmUncertainties(ArmFigures *arm, const FittedArm *fitted, const BenchFit *fit)
{
    const double *l_gradient = fitted->l_gradient;
    double c_gradient[BENCH_PARAMETERS], z_gradient[BENCH_PARAMETERS];
    for (int k = 0; k < BENCH_PARAMETERS; ++k) {
        c_gradient[k] = -2 * fitted->gradient[k] - l_gradient[k];
        z_gradient[k] = (l_gradient[k] - c_gradient[k]) / 2;
    }
    arm->microhenries_uncertainty_percent = ScaledUncertaintyPercent(fit, l_gradient, PARTS_COVERAGE_FACTOR);
    arm->picofarads_uncertainty_percent = ScaledUncertaintyPercent(fit, c_gradient, PARTS_COVERAGE_FACTOR);
    arm->impedance_uncertainty_percent = ScaledUncertaintyPercent(fit, z_gradient, PARTS_COVERAGE_FACTOR);
}

// The coil's Q, or its least value where the fit cannot tell 1/Q to a
// third of itself: one over the largest 1/Q within its uncertainty.
void DescribeCoilQ(ArmFigures *arm, const BenchFit *fit, int loss, double u)
{
    double inverse_q = InverseQ(fit->p, loss, u);
    double gradient[BENCH_PARAMETERS] = {};
    gradient[loss] = 1 / u;
    gradient[loss + 1] = u;
    gradient[loss + 2] = 1;
    double spread = RelativeUncertainty(fit, gradient) * COVERAGE_FACTOR;
    double largest = inverse_q + spread;
    arm->coil_q_bound_only = !(spread < inverse_q * Q_TOLD_WITHIN);
    arm->coil_q_least = largest > 0 ? 1 / largest : __builtin_inf();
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
    arm->impedance_error_percent = ErrorPercent(arm->impedance_ohms, REFERENCE_OHMS);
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
                    sum[row][column] = Add(sum[row][column], Subtract(points[i].s.m[row][column], origin->s.m[row][column]));
            }
        }
        double per_point = 1 / (double)(int)(end - first);
        out[b].frequency_hz = origin->frequency_hz + df * per_point;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column)
                out[b].s.m[row][column] = Add(origin->s.m[row][column], Scale(sum[row][column], per_point));
        }
    }
    return BENCH_MOST_POINTS;
}

// The points with the lines of the delays given (in units of 100 ps) and
// a flat loss (dB, half at each port) taken out: each S_ij turned back by
// the lines at its ports.
void TakeOutLines(const TouchstonePoint *points, size_t count, const double delays[2], double loss_db,
                  TouchstonePoint *out)
{
    double gain = Exp10(loss_db / 2 / DB_PER_DECADE_OF_MAGNITUDE);
    for (size_t i = 0; i < count; ++i) {
        out[i] = points[i];
        double w = TWO_PI * points[i].frequency_hz * BENCH_DELAY_UNIT_SECONDS;
        Complex turn[2];
        for (int k = 0; k < 2; ++k) {
            double degrees = w * delays[k] * (180 / PI);
            turn[k] = Scale(MakeComplex(CosDegrees(degrees), SinDegrees(degrees)), gain);
        }
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column)
                out[i].s.m[row][column] = Multiply(points[i].s.m[row][column], Multiply(turn[row], turn[column]));
        }
    }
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
    setting.resistors_free = false;
    setting.flat_loss_free = false;
    setting.line_delay = 0;
    return setting;
}

// A part of an arm that is open or shorted leaves the arm's reactance of
// one sign over the whole window, where a board's arms cross zero near f
// however far off they are: the bridge's reactance and the shunt's
// susceptance, de-embedded at f/2, f and 2f. An arm open or shorted
// whole shows an impedance (or admittance) of many times z0 at all three.
// Only with the other arm as a board's: a file that is no board at all
// (an open, a short, a cable) leaves both arms strange.
const double FAULT_FACTOR = 2;
const double FAULT_MAGNITUDE = 4;

struct ArmSigns {
    int large;  // |Z| (|Y|) above FAULT_MAGNITUDE z0 (1/z0)
    int small;  // below z0 (1/z0) over FAULT_MAGNITUDE
    int above;  // reactance (susceptance) above zero
    int below;
    bool crosses;  // below zero at f/2, above at 2f, as a board's arm
};

void CountSigns(ArmSigns *signs, Complex normalised, int k)
{
    signs->large += Magnitude(normalised) > FAULT_MAGNITUDE;
    signs->small += Magnitude(normalised) < 1 / FAULT_MAGNITUDE;
    signs->above += normalised.im > 0;
    signs->below += normalised.im < 0;
    if (k == 0)
        signs->crosses = normalised.im < 0;
    if (k == 2)
        signs->crosses = signs->crosses && normalised.im > 0 && signs->large == 0;
}

bool FindFault(const Measurement *measurement, const MeasuredDesign *design, MeasuredFigures *figures)
{
    double f = design->frequency_mhz * HZ_PER_MHZ;
    const TouchstonePoint *points = measurement->points;
    size_t count = measurement->point_count;
    const double at[3] = {f / FAULT_FACTOR, f, f * FAULT_FACTOR};
    if (!(at[0] >= points[0].frequency_hz && at[2] <= points[count - 1].frequency_hz))
        return false;
    ArmSigns bridge = {0, 0, 0, 0, false}, shunt = {0, 0, 0, 0, false};
    for (int k = 0; k < 3; ++k) {
        Matrix2 s = SymmetrizeS(InterpolateS(points, count, at[k]), measurement->forward_only);
        Arms arms = DeembedArms(s, design->resistor_ohms);
        CountSigns(&bridge, Scale(arms.bridge_impedance, 1 / REFERENCE_OHMS), k);
        CountSigns(&shunt, Scale(arms.shunt_admittance, REFERENCE_OHMS), k);
    }
    // Of each arm: open or shorted whole (its impedance, or admittance,
    // many times z0 or a small part of it everywhere), then its one part:
    // for the bridge its capacitor shorted (the coil alone) or its coil
    // shorted; for the shunt its coil open (the capacitor alone) or its
    // capacitor open.
    static const char *const BRIDGE_PARTS[] = {"L1 or C1", "L1 or C1", "C1", "L1"};
    static const char *const SHUNT_PARTS[] = {"L2 or C2", "L2 or C2", "L2", "C2"};
    const ArmSigns *faulty = shunt.crosses ? &bridge : bridge.crosses ? &shunt : NULL;
    if (faulty == NULL)
        return false;
    int fault = faulty->large == 3 ? 0 : faulty->small == 3 ? 1 : faulty->above == 3 ? 2 : faulty->below == 3 ? 3 : -1;
    if (fault < 0)
        return false;
    bool in_bridge = faulty == &bridge;
    figures->fault_part = in_bridge ? BRIDGE_PARTS[fault] : SHUNT_PARTS[fault];
    // The bridge's impedance without bound, or the shunt's admittance
    // with none, is an arm open; the rest shorted, but for the shunt's
    // coil or capacitor alone, which is the other part open.
    figures->fault_open = in_bridge ? fault == 0 : fault != 0;
    return true;
}

// The through loss flat over the band with both ports matched at f: an
// attenuator on a port, which no board gives (its through path is all
// but lossless at f). The peak of |S21|^2 below ATTENUATOR_POWER, with a
// return loss at f above ATTENUATOR_MATCHED_DB.
const double ATTENUATOR_POWER = 0.7;
const double ATTENUATOR_MATCHED_POWER = 0.03;

bool ShowsAttenuator(const TouchstonePoint *points, size_t count, double design_hz, double *loss_db)
{
    double peak = 0;
    for (size_t i = 0; i < count; ++i) {
        double power = SquaredMagnitude(points[i].s.m[1][0]);
        if (power > peak)
            peak = power;
    }
    Matrix2 s = InterpolateS(points, count, design_hz);
    *loss_db = LossDb(peak);
    return peak < ATTENUATOR_POWER && SquaredMagnitude(s.m[0][0]) < ATTENUATOR_MATCHED_POWER;
}

// Resistors that fit this far from the value given are other resistors.
const double RESISTORS_OTHER_PERCENT = 10;
// A coil whose winding reads this far from what its turns give on the
// design's core is not that core or those turns.
const double COIL_FAR_PERCENT = 20;

// A resistor fitted this far from the value given, against a prior of 5
// %, is held there by the prior rather than told by the file: the fit is
// tried again with the resistors free.
const double RESISTOR_PRESSED = 0.1;

bool ResistorsPressTheirPrior(const BenchFit *fit)
{
    return Absolute(fit->p[BENCH_RESISTOR1] - 1) > RESISTOR_PRESSED
           || Absolute(fit->p[BENCH_RESISTOR2] - 1) > RESISTOR_PRESSED;
}

void InsertFirstWarning(MeasuredFigures *figures, MeasuredWarning warning)
{
    for (int i = figures->warning_count; i > 0; --i)
        figures->warnings[i] = figures->warnings[i - 1];
    figures->warnings[0] = warning;
    ++figures->warning_count;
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

// An arm's advice in the terms of its own lines, from its plan: the turns
// and stretch, what its capacitor becomes, and where the arm then
// resonates; left alone where the plan changes nothing and the arm lies
// within what the measurement can tell.
void DescribePlan(ArmFigures *arm, const ArmPlan *plan, int k, const BenchFit *fit, const BenchSetting *setting,
                  const CourseSetting *course, const MeasuredDesign *design)
{
    arm->turns_now = design->turns[k] > 0 ? design->turns[k] : 0;
    arm->turns_advised = plan->turns;
    arm->inductance_change_percent = plan->stretch_percent;
    arm->advice_allowed = course->allowed;
    arm->capacitor_advice = plan->capacitor;
    arm->capacitor_advice_picofarads = plan->capacitor == CAPACITOR_NONE ? NOT_A_NUMBER
                                                                       : plan->capacitor_pf[0] + plan->capacitor_pf[1];
    arm->capacitor_advice_pair[0] = plan->capacitor_pf[0];
    arm->capacitor_advice_pair[1] = plan->capacitor_pf[1];
    arm->capacitor_resonance_mhz = NOT_A_NUMBER;
    arm->advised_resonance_mhz = NOT_A_NUMBER;
    if (!course->allowed) {
        arm->advice = ADVICE_NONE;
        return;
    }
    static BenchFit changed;
    changed = *fit;
    ApplyArmPlan(setting, k, design->turns[k], plan, changed.p);
    FittedArm after = k == 0 ? BridgeOfFit(&changed, setting) : ShuntOfFit(&changed, setting);
    double resonance = 1 / (TWO_PI * sqrt(after.henries * after.farads)) / HZ_PER_MHZ;
    arm->advised_resonance_mhz = resonance;
    if (plan->capacitor != CAPACITOR_NONE)
        arm->capacitor_resonance_mhz = resonance;
    if (plan->rewind_factor > 0)
        arm->advice = ADVICE_NONE;  // wound again to an inductance: no turns to count
    else if (plan->turns != design->turns[k])
        arm->advice = plan->turns > design->turns[k] ? ADVICE_ADD_TURNS : ADVICE_REMOVE_TURNS;
    else if (plan->stretch_percent != 0)
        arm->advice = plan->stretch_percent > 0 ? ADVICE_SQUEEZE : ADVICE_SPREAD;
    else
        arm->advice = ADVICE_LEAVE;
}

// A line longer than this (in units of 100 ps) is tried on each port.
const double LONG_LINE_DELAY = 5;
const double LINE_SHARES[] = {0.5, 0.05, 0.95, 0.25, 0.75};
const int MOST_STARTS = 2 + sizeof LINE_SHARES / sizeof LINE_SHARES[0];

// A port's delay is all of what lies between the calibration and the
// board: its lead's, its line's and its track's.
const int PORT_DELAYS[2][3] = {{BENCH_LEAD_DELAY1, BENCH_DELAY1, BENCH_TRACK_DELAY1},
                               {BENCH_LEAD_DELAY2, BENCH_DELAY2, BENCH_TRACK_DELAY2}};

double PortDelayOfFit(const BenchFit *fit, int port)
{
    return fit->p[PORT_DELAYS[port][0]] + fit->p[PORT_DELAYS[port][1]] + fit->p[PORT_DELAYS[port][2]];
}

// What a port's calibration left that is beyond a bench's usual and
// beyond doubt: a line longer than BENCH_LINE_PS, a line's loss above
// BENCH_LINE_DB at 100 MHz (a pad aside, which has its own warning), a
// mismatch above BENCH_MISMATCH at f; each more than BENCH_SPREADS of its
// spreads from none.
const double BENCH_LINE_PS = 500;
const double BENCH_LINE_DB = 0.05;
const double BENCH_MISMATCH = 0.05;  // -26 dB
const double BENCH_SPREADS = 3;
const int BENCH_LOSSES[2][2] = {{BENCH_FLAT_LOSS1, BENCH_SKIN_LOSS1}, {BENCH_FLAT_LOSS2, BENCH_SKIN_LOSS2}};
const int BENCH_MISMATCHES[2][2] = {{BENCH_SERIES1, BENCH_SHUNT1}, {BENCH_SERIES2, BENCH_SHUNT2}};

// A mismatch that grows with f turns S21's phase as a line does: one of
// BENCH_MISMATCH at f (a series reactance of twice that over z0) as much
// as a line of this delay, which no file can tell from one.
double LumpDelayPs(double design_hz)
{
    return BENCH_MISMATCH / (TWO_PI * design_hz) * PICO_PER_UNIT;
}

double SpreadOf(const BenchFit *fit, const double *gradient)
{
    double variance = BenchVariance(fit, gradient);
    if (fit->reduced_chi2 > 1)
        variance *= fit->reduced_chi2;
    return __builtin_sqrt(variance > 0 ? variance : 0);
}

bool DescribeBench(const BenchFit *fit, const BenchSetting *setting, const MeasuredDesign *design,
                   MeasuredFigures *figures)
{
    bool shown = false;
    for (int port = 0; port < 2; ++port) {
        double gradient[BENCH_PARAMETERS] = {};
        for (int k = 0; k < 3; ++k)
            gradient[PORT_DELAYS[port][k]] = BENCH_DELAY_UNIT_PS;
        double delay = PortDelayOfFit(fit, port) * BENCH_DELAY_UNIT_PS;
        double spread = SpreadOf(fit, gradient), lump = LumpDelayPs(setting->design_hz);
        if (!design->delays_given && delay > BENCH_LINE_PS
            && delay > BENCH_SPREADS * __builtin_sqrt(spread * spread + lump * lump)) {
            figures->bench_line_ps[port] = delay;
            shown = true;
        }
        double loss[BENCH_PARAMETERS] = {};
        loss[BENCH_LOSSES[port][1]] = 1;
        if (!setting->flat_loss_free)
            loss[BENCH_LOSSES[port][0]] = 1;
        double db = fit->p[BENCH_LOSSES[port][1]] + (setting->flat_loss_free ? 0 : fit->p[BENCH_LOSSES[port][0]]);
        if (db > BENCH_LINE_DB && db > BENCH_SPREADS * SpreadOf(fit, loss)) {
            figures->bench_line_db[port] = db;
            shown = true;
        }
        // The mismatch's reflection at f, to first order j (x - y) / 2.
        double x = fit->p[BENCH_MISMATCHES[port][0]], y = fit->p[BENCH_MISMATCHES[port][1]];
        double mismatch[BENCH_PARAMETERS] = {};
        mismatch[BENCH_MISMATCHES[port][0]] = 0.5;
        mismatch[BENCH_MISMATCHES[port][1]] = -0.5;
        double reflection = Absolute(x - y) / 2;
        if (reflection > BENCH_MISMATCH && reflection > BENCH_SPREADS * SpreadOf(fit, mismatch)) {
            figures->bench_mismatch_db[port] = LevelDb(reflection * reflection);
            shown = true;
        }
    }
    return shown;
}

bool ArmIsPhysical(const FittedArm *arm)
{
    return IsPositiveFinite(arm->henries) && IsPositiveFinite(arm->farads);
}

}  // namespace

void AddMeasuredWarning(MeasuredFigures *figures, MeasuredWarning warning)
{
    for (int i = 0; i < figures->warning_count; ++i) {
        if (figures->warnings[i] == warning)
            return;
    }
    figures->warnings[figures->warning_count++] = warning;
}

// The bench model fitted over the window, the arms from it, the warnings
// and the advice.
void AnalyseArms(const Measurement *measurement, const MeasuredDesign *design, MeasuredFigures *figures)
{
    double design_hz = design->frequency_mhz * HZ_PER_MHZ;
    const TouchstonePoint *points = measurement->points;
    size_t count = measurement->point_count;
    bool forward_only = measurement->forward_only;
    figures->design_resistor_ohms = design->resistor_ohms;
    figures->attenuator_db = NOT_A_NUMBER;
    figures->turns_assumed = design->turns_assumed;
    Window window = WindowAround(points, count, design_hz, WINDOW_FACTOR);
    figures->window_points = window.count;
    figures->readable_points = WindowAround(points, count, design_hz, READABLE_FACTOR).count;
    figures->window_from_mhz = NOT_A_NUMBER;
    figures->window_to_mhz = NOT_A_NUMBER;
    figures->port_delay_ps[0] = figures->port_delay_ps[1] = NOT_A_NUMBER;
    figures->noise = figures->reduced_chi2 = figures->asymmetry_ratio = NOT_A_NUMBER;
    figures->better_reference_ohms = NOT_A_NUMBER;
    for (int k = 0; k < 2; ++k)
        figures->bench_line_ps[k] = figures->bench_line_db[k] = figures->bench_mismatch_db[k] = NOT_A_NUMBER;
    if (window.count > 0) {
        figures->window_from_mhz = points[window.first].frequency_hz / HZ_PER_MHZ;
        figures->window_to_mhz = points[window.first + window.count - 1].frequency_hz / HZ_PER_MHZ;
    }
    if (figures->readable_points < READABLE_FEWEST_POINTS)
        AddMeasuredWarning(figures, WARNING_FEW_POINTS);
    if (window.count < MEASURED_FEWEST_FITTED_POINTS)
        return;
    // Static, as the points renormalised above.
    static TouchstonePoint averaged[BENCH_MOST_POINTS];
    Measurement within = *measurement;
    within.points = averaged;
    within.point_count = AverageWindow(points + window.first, window.count, averaged);
    within.forward_only = forward_only;
    BenchSetting setting = SettingOfPoints(within.points, within.point_count, forward_only, design);
    // A pad on a port: its flat loss is the bench's, fitted with the rest.
    double attenuator_db;
    if (ShowsAttenuator(within.points, within.point_count, design_hz, &attenuator_db)) {
        figures->attenuator_db = attenuator_db;
        AddMeasuredWarning(figures, WARNING_ATTENUATOR);
        setting.flat_loss_free = true;
    }
    // The lines' delay as S21's phase shows it against the model's, the
    // arms as their straight lines have them (else the design's), and the
    // arms' straight lines again on the points with the lines (and a pad)
    // taken out.
    // Of the two, the one that comes nearer the points with its delay.
    double nominal[BENCH_PARAMETERS], reference[BENCH_PARAMETERS];
    NominalBenchStart(&setting, nominal);
    LinearArms linear = FitLinearArms(&within, design->resistor_ohms, design_hz);
    bool linear_known = LinearStart(&linear, TWO_PI * design_hz, &setting, reference);
    if (!setting.delays_given) {
        double delay = EstimateLineDelay(&setting, nominal);
        if (linear_known) {
            double other = EstimateLineDelay(&setting, reference);
            nominal[BENCH_DELAY1] = nominal[BENCH_DELAY2] = delay / 2;
            reference[BENCH_DELAY1] = reference[BENCH_DELAY2] = other / 2;
            if (BenchDistance(&setting, reference) < BenchDistance(&setting, nominal))
                delay = other;
        }
        setting.line_delay = delay > 0 ? delay : 0;
    }
    // A long line is taken as shared between the ports for the straight
    // lines and the start from them.
    double delays[2];
    bool long_line = !setting.delays_given && setting.line_delay > LONG_LINE_DELAY;
    NominalBenchStart(&setting, nominal);
    for (int k = 0; k < 2; ++k) {
        int parameter = k == 0 ? BENCH_DELAY1 : BENCH_DELAY2;
        delays[k] = setting.delays_given ? design->delay_ps[k] / BENCH_DELAY_UNIT_PS
                                         : long_line ? setting.line_delay / 2 : nominal[parameter];
    }
    static TouchstonePoint straightened[BENCH_MOST_POINTS];
    Measurement unturned = within;
    unturned.points = straightened;
    TakeOutLines(within.points, within.point_count, delays, setting.flat_loss_free ? attenuator_db : 0, straightened);
    linear = FitLinearArms(&unturned, design->resistor_ohms, design_hz);
    double starts[MOST_STARTS][BENCH_PARAMETERS];
    int start_count = 0;
    NominalBenchStart(&setting, starts[start_count++]);
    if (LinearStart(&linear, TWO_PI * design_hz, &setting, starts[start_count])) {
        starts[start_count][BENCH_DELAY1] = delays[0];
        starts[start_count][BENCH_DELAY2] = delays[1];
        ++start_count;
    }
    // A long line may be on either port: S21 tells the whole delay (or a
    // mismatch turns its phase alike, as the starts without it have it),
    // and the split is a valley of its own for each way of sharing it.
    if (long_line) {
        for (double share : LINE_SHARES) {
            double *start = starts[start_count++];
            for (int k = 0; k < BENCH_PARAMETERS; ++k)
                start[k] = starts[0][k];
            start[BENCH_DELAY1] = setting.line_delay * share;
            start[BENCH_DELAY2] = setting.line_delay * (1 - share);
        }
    }
    if (setting.flat_loss_free) {
        for (int k = 0; k < start_count; ++k)
            starts[k][BENCH_FLAT_LOSS1] = starts[k][BENCH_FLAT_LOSS2] = attenuator_db / 2;
    }
    if (FindFault(&within, design, figures)) {
        AddMeasuredWarning(figures, WARNING_OPEN_OR_SHORT);
        return;
    }
    static BenchFit fit;
    if (!FitBench(&setting, starts, start_count, &fit)) {
        AddMeasuredWarning(figures, WARNING_NOT_THIS_CIRCUIT);
        return;
    }
    // Resistors of other values: a fit far from the noise that fits once
    // they are let free, with them far from the value given.
    double file_ohms = measurement->file_reference_ohms;
    bool file_at_fifty = !(file_ohms > 0) || file_ohms == REFERENCE_OHMS;
    // A file from port 1 alone takes the board as symmetric and cannot
    // tell the resistors apart.
    if ((PoorFit(&fit) || ResistorsPressTheirPrior(&fit)) && file_at_fifty && !forward_only) {
        static BenchFit free_fit;
        BenchSetting free_setting = setting;
        free_setting.resistors_free = true;
        if (FitBench(&free_setting, starts, start_count, &free_fit) && !PoorFit(&free_fit)) {
            double r1 = Absolute(free_fit.p[BENCH_RESISTOR1] - 1) * PERCENT;
            double r2 = Absolute(free_fit.p[BENCH_RESISTOR2] - 1) * PERCENT;
            if (r1 > RESISTORS_OTHER_PERCENT || r2 > RESISTORS_OTHER_PERCENT) {
                fit = free_fit;
                setting = free_setting;
                InsertFirstWarning(figures, WARNING_RESISTORS_OTHER);
            }
        }
    }
    FittedArm bridge = BridgeOfFit(&fit, &setting), shunt = ShuntOfFit(&fit, &setting);
    if (!ArmIsPhysical(&bridge) || !ArmIsPhysical(&shunt)) {
        AddMeasuredWarning(figures, WARNING_NOT_THIS_CIRCUIT);
        return;
    }
    figures->has_arms = true;
    figures->port_delay_ps[0] = design->delays_given ? design->delay_ps[0] : PortDelayOfFit(&fit, 0) * BENCH_DELAY_UNIT_PS;
    figures->port_delay_ps[1] = design->delays_given ? design->delay_ps[1] : PortDelayOfFit(&fit, 1) * BENCH_DELAY_UNIT_PS;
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
    DescribeArmUncertainties(&figures->bridge, &bridge, &fit);
    DescribeArmUncertainties(&figures->shunt, &shunt, &fit);
    DescribeCoilQ(&figures->bridge, &fit, BENCH_LOSS1_A, u1);
    DescribeCoilQ(&figures->shunt, &fit, BENCH_LOSS2_A, u2);
    for (int port = 0; port < 2; ++port) {
        double gradient[BENCH_PARAMETERS] = {};
        for (int k = 0; k < 3; ++k)
            gradient[PORT_DELAYS[port][k]] = BENCH_DELAY_UNIT_PS;
        double spread = DELAY_COVERAGE_FACTOR * SpreadOf(&fit, gradient);
        double lump = LumpDelayPs(design_hz);
        figures->port_delay_uncertainty_ps[port] = design->delays_given ? 0 : __builtin_sqrt(spread * spread + lump * lump);
    }

    if (DescribeBench(&fit, &setting, design, figures))
        AddMeasuredWarning(figures, WARNING_BENCH);

    bool poor = PoorFit(&fit);
    if (poor && file_ohms > 0 && file_ohms != REFERENCE_OHMS) {
        static BenchFit as_fifty;
        if (FitAsFifty(&setting, starts, start_count, file_ohms, &as_fifty) && !PoorFit(&as_fifty)) {
            AddMeasuredWarning(figures, WARNING_REFERENCE_IMPEDANCE);
            figures->better_reference_ohms = REFERENCE_OHMS;
            poor = false;
        }
    }
    if (poor)
        AddMeasuredWarning(figures, WARNING_NOT_THIS_CIRCUIT);
    double off1 = Absolute(figures->bridge.resonance_error_percent);
    double off2 = Absolute(figures->shunt.resonance_error_percent);
    if (off1 > FAR_PERCENT || off2 > FAR_PERCENT || !(off1 == off1) || !(off2 == off2)) {
        AddMeasuredWarning(figures, WARNING_RESONATES_FAR);
        figures->far_resonance_mhz = off1 >= off2 ? figures->bridge.resonance_mhz : figures->shunt.resonance_mhz;
    }
    // Each coil's winding against what the turns wound give on the
    // design's core; not where an arm resonates far, as a board read at
    // another frequency does, which is no fault of its cores.
    if (design->wound_microhenries > 0 && !PoorFit(&fit) && !HasWarning(figures, WARNING_RESONATES_FAR)) {
        const double windings[2] = {fit.p[BENCH_L1] * setting.nominal_henries,
                                    fit.p[BENCH_L2] * setting.nominal_henries};
        for (int k = 0; k < 2; ++k) {
            double ratio = design->wound_turns > 0 ? (double)design->turns[k] / design->wound_turns : 1;
            double expected = design->wound_microhenries / MICRO_PER_UNIT * ratio * ratio;
            figures->coil_far_percent[k] = ErrorPercent(windings[k], expected);
            figures->coil_far[k] = Absolute(figures->coil_far_percent[k]) > COIL_FAR_PERCENT;
            if (figures->coil_far[k])
                AddMeasuredWarning(figures, WARNING_COIL_FAR);
        }
    }
    if (negative1 || negative2 || ShowsGain(&setting, fit.noise)) {
        AddMeasuredWarning(figures, WARNING_NEGATIVE_LOSS);
        // A loss the file hides says nothing of how good the coil is.
        if (!IsFinite(figures->bridge.coil_q))
            figures->bridge.coil_q = NOT_A_NUMBER;
        if (!IsFinite(figures->shunt.coil_q))
            figures->shunt.coil_q = NOT_A_NUMBER;
    }
    figures->resistors_ohms[0] = fit.p[BENCH_RESISTOR1] * design->resistor_ohms;
    figures->resistors_ohms[1] = fit.p[BENCH_RESISTOR2] * design->resistor_ohms;
    if (!forward_only && !HasWarning(figures, WARNING_RESISTORS_OTHER)
        && Absolute(fit.p[BENCH_RESISTOR1] / fit.p[BENCH_RESISTOR2] - 1) * PERCENT > RESISTORS_DIFFER_PERCENT)
        AddMeasuredWarning(figures, WARNING_RESISTORS_DIFFER);
    if (fit.asymmetric_count > 0) {
        figures->asymmetry_ratio = fit.asymmetric_chi2 / fit.asymmetric_count;
        if (figures->asymmetry_ratio > ASYMMETRIC_CHI2)
            AddMeasuredWarning(figures, WARNING_ASYMMETRIC);
    }
    bool allowed = !HasWarning(figures, WARNING_FEW_POINTS) && !HasWarning(figures, WARNING_NOT_THIS_CIRCUIT)
                   && !HasWarning(figures, WARNING_COIL_FAR)
                   && !HasWarning(figures, WARNING_RESONATES_FAR) && !HasWarning(figures, WARNING_ASYMMETRIC)
                   && !HasWarning(figures, WARNING_REFERENCE_IMPEDANCE);
    figures->turns_assumed = design->turns_assumed;
    CourseSetting course_setting;
    course_setting.bench = &setting;
    course_setting.p = fit.p;
    course_setting.design_mhz = design->frequency_mhz;
    course_setting.chosen_pf = design->chosen_picofarads;
    course_setting.allowed = allowed;
    ArmFigures *arms[2] = {&figures->bridge, &figures->shunt};
    const FittedArm *fitted[2] = {&bridge, &shunt};
    for (int k = 0; k < 2; ++k) {
        course_setting.turns[k] = design->turns[k];
        course_setting.resonance_mhz[k] = arms[k]->resonance_mhz;
        course_setting.uncertainty_percent[k] = arms[k]->resonance_uncertainty_percent;
        course_setting.effective_pf[k] = fitted[k]->farads * PICO_PER_UNIT;
        // ln C's gradient, for the capacitor's own spread.
        int capacitor = k == 0 ? BENCH_C1 : BENCH_C2;
        double gradient[BENCH_PARAMETERS] = {};
        gradient[capacitor] = 1 / fit.p[capacitor];
        course_setting.capacitor_sigma_percent[k] = RelativeUncertainty(&fit, gradient) * PERCENT;
    }
    static Course course;
    PlanCourse(&course_setting, &course);
    KeepFittedBoard(&course_setting, &course, &figures->fitted_board);
    for (int k = 0; k < 2; ++k)
    {
        DescribePlan(arms[k], &course.plans[k], k, &fit, &setting, &course_setting, design);
        arms[k]->within_uncertainty = course.left_alone[k];
    }
    figures->has_course = !HasWarning(figures, WARNING_NOT_THIS_CIRCUIT)
                          && !HasWarning(figures, WARNING_REFERENCE_IMPEDANCE);
    figures->board_now = course.now;
    figures->board_after = course.after;
    figures->step_count = course.step_count;
    for (int i = 0; i < course.step_count; ++i)
        figures->steps[i] = course.steps[i];
}
