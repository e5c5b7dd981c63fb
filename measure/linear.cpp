// The measured arms: de-embedding at each frequency and straight-line
// fits over the window, which start the bench model's fit
// (measure/arms.cpp). Every pass reads the points again rather than
// keeping the arms, so a long file costs no memory beyond its points.
#include "measure.h"

#include "num/ieee.h"
#include "num/units.h"
#include "measure/stages.h"

namespace {

// The shunt coil's loss bends its arm's susceptance a little (by 1/Q^2);
// each round takes that out with the loss found in the round before, and
// the error shrinks by about 1/Q^2 a round.
const int LOSS_ROUNDS = 4;

Matrix2 SymmetricS(const Matrix2 &s, bool forward_only)
{
    Complex reflection = forward_only ? s.m[0][0] : Average(s.m[0][0], s.m[1][1]);
    Complex transmission = forward_only ? s.m[1][0] : Average(s.m[1][0], s.m[0][1]);
    Matrix2 symmetric = {{{reflection, transmission}, {transmission, reflection}}};
    return symmetric;
}

// Inlined into each pass over the points, which then computes only the
// parts of the arms it uses. The arms' divisors are the resistors and the
// reference weighted by reflections of about one, so |b|^2 is far from
// overflowing and Divide's scaling is not needed; only a divisor within
// 1e-154 of zero, as good as a dead short, underflows, and its arm is not
// finite (NaN, as for a dead short or open), so the fit leaves it out.
__attribute__((always_inline)) inline Arms ArmsOfSymmetricS(const Matrix2 &symmetric_s, double resistor_ohms)
{
    double r = resistor_ohms, z0 = REFERENCE_OHMS;
    Complex even = Add(symmetric_s.m[0][0], symmetric_s.m[1][0]);
    Complex odd = Subtract(symmetric_s.m[0][0], symmetric_s.m[1][0]);
    // Za = 2 R z0 (1 + Go) / (R (1 - Go) - z0 (1 + Go)), zero where the
    // bridge shorts the ports (Go = -1).
    Complex bridge = DivideOrNan(Scale(OnePlus(odd), 2 * r * z0),
                                 Subtract(Scale(OneMinus(odd), r), Scale(OnePlus(odd), z0)));
    // 1/Zb = 2 (1 - Ge) / (z0 (1 + Ge) - R (1 - Ge)), zero where the shunt
    // arm is open (Ge = 1).
    Complex shunt = DivideOrNan(Scale(OneMinus(even), 2), Subtract(Scale(OnePlus(even), z0), Scale(OneMinus(even), r)));
    Arms arms = {bridge, shunt};
    return arms;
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
    Complex coil = Subtract(at->arms.shunt_admittance, MakeComplex(0, at->u * model->shunt_capacitive));
    return DivideOrNan(MakeComplex(1, 0), coil).re;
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

LinearArms FitLinearArms(const Measurement *measurement, double resistor_ohms, double design_hz)
{
    ArmModel model = FitArms(measurement, resistor_ohms, design_hz);
    LinearArms arms = {model.bridge_inductive, model.bridge_capacitive, model.shunt_capacitive,
                       model.shunt_inductive};
    return arms;
}
