// The bench model and its fit (bench_model.h). Every figure is made of
// +, -, *, / and sqrt in a fixed order, and the line's phase of a series
// of its own, so the host, the 32-bit build and the page give the same
// bits.
#include "bench_model.h"

#include "num/decibels.h"
#include "num/elementary.h"
#include "num/ieee.h"
#include "num/units.h"

#include <algorithm>

namespace {

const int N = BENCH_PARAMETERS;
const double G0 = 1 / REFERENCE_OHMS;
const double SECONDS_PER_PICOSECOND = 1e-12;

// Each parameter's prior: its mean and spread, a spread of 0 for none,
// in the parameter's own unit (see BenchParameter). The strays of a
// hand-built board are a pF or two, the lines the bench leaves a couple
// of hundred ps, the residual match a few hundredths, leads a few nH; a
// coil's self-resonance lies above six times f, so its self-capacitance
// is below a thirty-sixth of C. The junction's stray lies across C2 and
// the file cannot tell the two apart: its prior alone says how much of
// the capacitance there is the board's rather than the arm's. Between the
// calibration and the board: a core's loss above its band a few hundredths
// at 3f, an adapter's flat loss a few hundredths of a dB and a cable's
// skin loss a few tenths at 100 MHz, a mismatch of a few per cent at f
// (an adapter's, growing with f; -20 dB is two spreads), a track of 50
// ohms give or take 15 and a couple of hundred ps, as the lead before a
// mismatch.
struct Prior {
    BenchParameter parameter;
    double mean;
    double spread;
};

constexpr Prior PRIORS[] = {
    {BENCH_L1, 1, 0},
    {BENCH_C1, 1, 0},
    {BENCH_L2, 1, 0},
    {BENCH_C2, 1, 0},
    {BENCH_LOSS1_A, 0, 0.05},
    {BENCH_LOSS1_B, 0, 0.05},
    {BENCH_LOSS1_C, 0, 0.05},
    {BENCH_LOSS2_A, 0, 0.05},
    {BENCH_LOSS2_B, 0, 0.05},
    {BENCH_LOSS2_C, 0, 0.05},
    {BENCH_DELAY1, 1, 3},
    {BENCH_DELAY2, 1, 3},
    {BENCH_STRAY1, 1.5, 1.5},
    {BENCH_STRAY2, 1.5, 1.5},
    {BENCH_STRAY_INNER, 1.5, 1.5},
    {BENCH_STRAY_JUNCTION, 1.5, 1},
    {BENCH_SELF1, 1, 3},
    {BENCH_SELF2, 1, 3},
    {BENCH_ESL1, 3, 3},
    {BENCH_ESR1, 0.1, 0.2},
    {BENCH_ESL2, 3, 3},
    {BENCH_ESR2, 0.1, 0.2},
    {BENCH_LEADS1, 1, 1},
    {BENCH_LEADS2, 1, 1},
    {BENCH_RESISTOR1, 1, 0.05},
    {BENCH_RESISTOR2, 1, 0.05},
    {BENCH_DIRECTIVITY1_RE, 0, 0.02},
    {BENCH_DIRECTIVITY1_IM, 0, 0.02},
    {BENCH_DIRECTIVITY2_RE, 0, 0.02},
    {BENCH_DIRECTIVITY2_IM, 0, 0.02},
    {BENCH_MATCH1_RE, 0, 0.02},
    {BENCH_MATCH1_IM, 0, 0.02},
    {BENCH_MATCH2_RE, 0, 0.02},
    {BENCH_MATCH2_IM, 0, 0.02},
    {BENCH_FALLOFF1, 0, 0.002},
    {BENCH_FALLOFF2, 0, 0.002},
    {BENCH_FLAT_LOSS1, 0, 0.03},
    {BENCH_FLAT_LOSS2, 0, 0.03},
    {BENCH_SKIN_LOSS1, 0, 0.2},
    {BENCH_SKIN_LOSS2, 0, 0.2},
    {BENCH_SERIES1, 0, 0.1},
    {BENCH_SERIES2, 0, 0.1},
    {BENCH_SHUNT1, 0, 0.1},
    {BENCH_SHUNT2, 0, 0.1},
    {BENCH_TRACK_OHMS1, 1, 0.3},
    {BENCH_TRACK_OHMS2, 1, 0.3},
    {BENCH_TRACK_DELAY1, 0, 2},
    {BENCH_TRACK_DELAY2, 0, 2},
    {BENCH_LEAD_DELAY1, 0, 2},
    {BENCH_LEAD_DELAY2, 0, 2},
};

// The fit reads a parameter's prior as PRIORS[parameter].
constexpr bool PriorsInParameterOrder()
{
    if (sizeof PRIORS / sizeof PRIORS[0] != N)
        return false;
    for (int k = 0; k < N; ++k) {
        if (PRIORS[k].parameter != k)
            return false;
    }
    return true;
}
static_assert(PriorsInParameterOrder(), "one prior for each parameter, in BenchParameter's order");

// The resistors' prior when the file says they are not the ones given: as
// good as none, so the fit finds the values they are; and a pad's, in dB.
const double FREE_RESISTOR_SPREAD = 1;
const double FREE_FLAT_LOSS_SPREAD = 10;
// A file measured from port 1 alone cannot tell a mismatch at its ports
// from the arms (S22 would have told it): its priors are those of a bench
// whose port 1 is calibrated to the board and whose port 2 is a VNA's
// receiver, matched to a few per cent.
const double FORWARD_ONLY_MISMATCH_SPREAD[2] = {0.01, 0.015};

Prior PriorOf(const BenchSetting *setting, int k)
{
    Prior prior = PRIORS[k];
    if (setting->resistors_free && (k == BENCH_RESISTOR1 || k == BENCH_RESISTOR2))
        prior.spread = FREE_RESISTOR_SPREAD;
    if (setting->flat_loss_free && (k == BENCH_FLAT_LOSS1 || k == BENCH_FLAT_LOSS2))
        prior.spread = FREE_FLAT_LOSS_SPREAD;
    if (setting->forward_only && (k == BENCH_SERIES1 || k == BENCH_SHUNT1))
        prior.spread = FORWARD_ONLY_MISMATCH_SPREAD[0];
    if (setting->forward_only && (k == BENCH_SERIES2 || k == BENCH_SHUNT2))
        prior.spread = FORWARD_ONLY_MISMATCH_SPREAD[1];
    // The lines' delays where the file's S21 shows a long one: either port
    // may hold all of it, or a mismatch turn S21's phase instead.
    if (k == BENCH_DELAY1 || k == BENCH_DELAY2) {
        double whole = setting->line_delay;
        prior.spread = whole > prior.spread ? whole : prior.spread;
    }
    return prior;
}

const double MEDIAN_OF_NORMAL = 0.6744897501960817;  // of |x|, x ~ N(0, 1)
// Below this the file is as good as free of noise; the fit still needs a
// scale to weigh the priors against.
const double NOISE_FLOOR = 1e-4;
const int MOST_ROUNDS = 60;
const double FIRST_DAMPING = 1e-3;
const double DAMPING_DOWN = 0.3;
const double DAMPING_UP = 4;
// A step whose drop is this share of what it foresaw or more lets the
// damping down; below the other, up.
const double GOOD_GAIN = 0.75;
const double POOR_GAIN = 0.25;
const double MOST_DAMPING = 1e12;
// A fit is done when its next step would lower the cost by less than
// this much chi2: it is then within a third of its spread of the best
// (the coarse pass, which the whole one refines, within one).
const double SETTLED_CHI2 = 0.05;
const double COARSE_SETTLED = 0.5;
// On every point, a fit whose next step would lower the cost by less than
// this (a spread and a half from its best, along the step) takes that step
// and keeps the matrices from before it: the step moves the figures
// within their spreads, and the matrices hardly.
const double ONE_STEP_CHI2 = 1;
// A start whose coarse fit reaches the noise (its residuals' chi2 within
// this many times their count) with the parasitics within a board's
// sizes (their priors' chi2 well below what bench.cpp calls not this
// circuit) is taken without trying the rest.
const double START_GOOD = 1.5;
const double START_GOOD_PRIOR = 30;
// The rounds each start is given before the best of them goes on.
const int START_ROUNDS = 2;

// e^(-j theta): cos and sin from their series at theta / 2^k, small
// enough that twelve terms are exact to the last bit, then doubled back.
Complex ExpMinusJ(double theta)
{
    int halvings = 0;
    double t = theta;
    while (t > 0.25 || t < -0.25) {
        t *= 0.5;
        ++halvings;
    }
    double t2 = t * t;
    double cosine = 1, sine = 1, term_c = 1, term_s = 1;
    for (int k = 1; k <= 6; ++k) {
        term_c *= -t2 / ((2 * k - 1) * (2 * k));
        term_s *= -t2 / ((2 * k) * (2 * k + 1));
        cosine += term_c;
        sine += term_s;
    }
    Complex e = MakeComplex(cosine, -sine * t);
    for (int i = 0; i < halvings; ++i)
        e = e * e;
    return e;
}

// e^-z: the series at z / 2^k, small enough that thirteen terms are exact
// to the last bit, then squared back: a lossy line's loss and phase at once.
Complex ExpMinus(Complex z)
{
    int halvings = 0;
    while (Absolute(z.re) > 0.25 || Absolute(z.im) > 0.25) {
        z = z * 0.5;
        ++halvings;
    }
    Complex term = MakeComplex(1, 0), sum = term;
    for (int k = 1; k <= 12; ++k) {
        term = term * z * (-1.0 / k);
        sum = sum + term;
    }
    for (int i = 0; i < halvings; ++i)
        sum = sum * sum;
    return sum;
}

Complex Conjugate(Complex a)
{
    return MakeComplex(a.re, -a.im);
}

// atan t for |t| <= 1: the argument halved three times by
// atan t = 2 atan(t / (1 + sqrt(1 + t^2))), to below 0.1, where eight
// terms of the series are exact to the last bit.
double ArcTangent(double t)
{
    for (int i = 0; i < 3; ++i)
        t = t / (1 + __builtin_sqrt(1 + t * t));
    double t2 = t * t, term = t, sum = t;
    for (int k = 1; k <= 8; ++k) {
        term *= -t2;
        sum += term / (2 * k + 1);
    }
    return 8 * sum;
}

// The angle of a in (-pi, pi]: twice the half angle's, atan(y / (|a| + x)),
// or for x < 0 from pi less that of y / (|a| - x), which stays within 1.
double Angle(Complex a)
{
    double r = __builtin_sqrt(SquaredMagnitude(a));
    if (a.re >= 0)
        return r > 0 ? 2 * ArcTangent(a.im / (r + a.re)) : 0;
    double half = ArcTangent(a.im / (r - a.re));
    return (a.im < 0 ? -PI : PI) - 2 * half;
}

enum BenchNode { PORT1, PORT2, JUNCTION, INNER, NODES };
const int GROUND = -1;

// One two-terminal element: its nodes, its admittance, and its
// admittance's derivative by each parameter it depends on.
const int MOST_ELEMENT_PARAMETERS = 6;
struct Element {
    int a;
    int b;
    Complex y;
    int count;
    int parameter[MOST_ELEMENT_PARAMETERS];
    Complex dy[MOST_ELEMENT_PARAMETERS];
};

void Depends(Element *e, int parameter, Complex dy)
{
    e->parameter[e->count] = parameter;
    e->dy[e->count] = dy;
    ++e->count;
}

Element MakeElement(int a, int b, Complex y)
{
    Element e;
    e.a = a;
    e.b = b;
    e.y = y;
    e.count = 0;
    return e;
}

// A coil's admittance: its winding w L (g + j), g = a / u + b u + c + e u^4
// its 1/Q, u = f / f0.
Element Coil(int a, int b, const double *p, int inductance, int loss, int falloff, double w, double u,
             double nominal_henries)
{
    double l = p[inductance] * nominal_henries;
    double u4 = (u * u) * (u * u);
    double g = p[loss] / u + p[loss + 1] * u + p[loss + 2] + p[falloff] * u4;
    Complex z = MakeComplex(w * l * g, w * l);
    Complex y = ReciprocalUnscaled(z);
    Complex dz_dy = (y * y) * -1.0;  // dy/dz
    Element e = MakeElement(a, b, y);
    Depends(&e, inductance, dz_dy * MakeComplex(w * nominal_henries * g, w * nominal_henries));
    Depends(&e, loss, dz_dy * (w * l / u));
    Depends(&e, loss + 1, dz_dy * (w * l * u));
    Depends(&e, loss + 2, dz_dy * (w * l));
    Depends(&e, falloff, dz_dy * (w * l * u4));
    return e;
}

Element Capacitance(int a, int b, int parameter, double farads_per_unit, const double *p, double w)
{
    Element e = MakeElement(a, b, MakeComplex(0, w * farads_per_unit * p[parameter]));
    Depends(&e, parameter, MakeComplex(0, w * farads_per_unit));
    return e;
}

// A capacitor in series with its resistance and its leads.
Element Capacitor(int a, int b, int capacitance, int leads, int resistance, double c0, const double *p, double w)
{
    double c = p[capacitance] * c0, le = p[leads] * BENCH_LEADS_UNIT_HENRIES;
    Complex y = ReciprocalUnscaled(MakeComplex(p[resistance], w * le - 1 / (w * c)));
    Complex dy_dz = (y * y) * -1.0;
    Element e = MakeElement(a, b, y);
    Depends(&e, capacitance, MultiplyByJ(dy_dz) * (c0 / (w * c * c)));
    Depends(&e, leads, MultiplyByJ(dy_dz) * (w * BENCH_LEADS_UNIT_HENRIES));
    Depends(&e, resistance, dy_dz);
    return e;
}

// The whole circuit's elements at w.
int Elements(const BenchSetting *setting, const double *p, double w, Element *elements)
{
    double u = w / (TWO_PI * setting->design_hz);
    double c0 = setting->nominal_farads;
    int n = 0;
    // The resistors, each R + j w Lr.
    for (int port = PORT1; port <= PORT2; ++port) {
        int leads = port == PORT1 ? BENCH_LEADS1 : BENCH_LEADS2;
        int resistor = port == PORT1 ? BENCH_RESISTOR1 : BENCH_RESISTOR2;
        Complex y =
            ReciprocalUnscaled(MakeComplex(setting->resistor_ohms * p[resistor], w * p[leads] * BENCH_LEADS_UNIT_HENRIES));
        Element e = MakeElement(port, JUNCTION, y);
        Complex y2 = y * y;
        Depends(&e, leads, MultiplyByJ(y2) * (-w * BENCH_LEADS_UNIT_HENRIES));
        Depends(&e, resistor, y2 * -setting->resistor_ohms);
        elements[n++] = e;
    }
    // L1 with its self-capacitance across it.
    Element coil1 = Coil(PORT1, INNER, p, BENCH_L1, BENCH_LOSS1_A, BENCH_FALLOFF1, w, u, setting->nominal_henries);
    coil1.y = coil1.y + MakeComplex(0, w * c0 * BENCH_SELF_UNIT * p[BENCH_SELF1]);
    Depends(&coil1, BENCH_SELF1, MakeComplex(0, w * c0 * BENCH_SELF_UNIT));
    elements[n++] = coil1;
    elements[n++] = Capacitor(INNER, PORT2, BENCH_C1, BENCH_ESL1, BENCH_ESR1, c0, p, w);
    Element coil2 = Coil(JUNCTION, GROUND, p, BENCH_L2, BENCH_LOSS2_A, BENCH_FALLOFF2, w, u, setting->nominal_henries);
    coil2.y = coil2.y + MakeComplex(0, w * c0 * BENCH_SELF_UNIT * p[BENCH_SELF2]);
    Depends(&coil2, BENCH_SELF2, MakeComplex(0, w * c0 * BENCH_SELF_UNIT));
    elements[n++] = coil2;
    elements[n++] = Capacitor(JUNCTION, GROUND, BENCH_C2, BENCH_ESL2, BENCH_ESR2, c0, p, w);
    elements[n++] = Capacitance(PORT1, GROUND, BENCH_STRAY1, BENCH_STRAY_UNIT_FARADS, p, w);
    elements[n++] = Capacitance(PORT2, GROUND, BENCH_STRAY2, BENCH_STRAY_UNIT_FARADS, p, w);
    elements[n++] = Capacitance(INNER, GROUND, BENCH_STRAY_INNER, BENCH_STRAY_UNIT_FARADS, p, w);
    elements[n++] = Capacitance(JUNCTION, GROUND, BENCH_STRAY_JUNCTION, BENCH_STRAY_UNIT_FARADS, p, w);
    return n;
}

const int MOST_ELEMENTS = 12;

// The nodal matrix with both ports terminated in z0, solved for the
// ports' columns: x[node][port] = (Y + G0 at the ports)^-1 [node][port].
// Gaussian elimination with partial pivoting: the node between L1 and C1
// alone is near zero where the bridge resonates.
void SolvePorts(const Element *elements, int count, Complex x[NODES][2])
{
    Complex a[NODES][NODES + 2];
    for (int i = 0; i < NODES; ++i) {
        for (int j = 0; j < NODES + 2; ++j)
            a[i][j] = MakeComplex(0, 0);
    }
    a[PORT1][PORT1] = MakeComplex(G0, 0);
    a[PORT2][PORT2] = MakeComplex(G0, 0);
    a[PORT1][NODES] = MakeComplex(1, 0);
    a[PORT2][NODES + 1] = MakeComplex(1, 0);
    for (int k = 0; k < count; ++k) {
        const Element *e = &elements[k];
        a[e->a][e->a] = a[e->a][e->a] + e->y;
        if (e->b != GROUND) {
            a[e->b][e->b] = a[e->b][e->b] + e->y;
            a[e->a][e->b] = a[e->a][e->b] - e->y;
            a[e->b][e->a] = a[e->b][e->a] - e->y;
        }
    }
    for (int column = 0; column < NODES; ++column) {
        int pivot = column;
        for (int row = column + 1; row < NODES; ++row) {
            if (SquaredMagnitude(a[row][column]) > SquaredMagnitude(a[pivot][column]))
                pivot = row;
        }
        if (pivot != column) {
            for (int j = 0; j < NODES + 2; ++j)
                std::swap(a[pivot][j], a[column][j]);
        }
        Complex inverse = ReciprocalUnscaled(a[column][column]);
        for (int row = 0; row < NODES; ++row) {
            if (row == column)
                continue;
            Complex factor = a[row][column] * inverse;
            for (int j = column; j < NODES + 2; ++j)
                a[row][j] = a[row][j] - factor * a[column][j];
        }
    }
    for (int node = 0; node < NODES; ++node) {
        Complex inverse = ReciprocalUnscaled(a[node][node]);
        x[node][0] = a[node][NODES] * inverse;
        x[node][1] = a[node][NODES + 1] * inverse;
    }
}

// --- What lies between the calibration plane and the board ---------------

// Each port's parameters, from the VNA's side to the board's.
struct PortParameters {
    int directivity_re, directivity_im, match_re, match_im;  // the constant error box
    int lead_delay;  // the line before the mismatch
    int series, shunt;  // the mismatch
    int delay, flat_loss, skin_loss;  // the 50-ohm line
    int track_ohms, track_delay;  // the track at the board
};
const PortParameters PORT_PARAMETERS[2] = {
    {BENCH_DIRECTIVITY1_RE, BENCH_DIRECTIVITY1_IM, BENCH_MATCH1_RE, BENCH_MATCH1_IM, BENCH_LEAD_DELAY1, BENCH_SERIES1,
     BENCH_SHUNT1, BENCH_DELAY1, BENCH_FLAT_LOSS1, BENCH_SKIN_LOSS1, BENCH_TRACK_OHMS1, BENCH_TRACK_DELAY1},
    {BENCH_DIRECTIVITY2_RE, BENCH_DIRECTIVITY2_IM, BENCH_MATCH2_RE, BENCH_MATCH2_IM, BENCH_LEAD_DELAY2, BENCH_SERIES2,
     BENCH_SHUNT2, BENCH_DELAY2, BENCH_FLAT_LOSS2, BENCH_SKIN_LOSS2, BENCH_TRACK_OHMS2, BENCH_TRACK_DELAY2},
};

// A line's loss: dB to nepers, and the frequency its skin loss is given at.
const double NEPERS_PER_DB = 0.11512925464970229;  // ln 10 / 20
const double SKIN_LOSS_HZ = 100e6;

// A two-port's transmission (ABCD) matrix, normalised to z0.
struct Abcd {
    Complex a, b, c, d;
};

Abcd MakeAbcd(Complex a, Complex b, Complex c, Complex d)
{
    Abcd m = {a, b, c, d};
    return m;
}

Abcd Times(const Abcd &x, const Abcd &y)
{
    return MakeAbcd(x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c, x.c * y.b + x.d * y.d);
}

// A port's whole bench as one reciprocal two-port from the VNA (0) to the
// board (1): its S00, S11 and transmission S01 = S10, with their
// derivatives by each of the port's parameters.
const int PORT_PARAMETER_COUNT = 12;
struct PortBox {
    Complex e00, e11, e01;
    int parameter[PORT_PARAMETER_COUNT];
    Complex d00[PORT_PARAMETER_COUNT], d11[PORT_PARAMETER_COUNT], d01[PORT_PARAMETER_COUNT];
};

// The sections between the error box and the board, each an ABCD matrix
// with its derivative by each parameter of its own.
enum Section { LEAD_SECTION, SERIES_SECTION, SHUNT_SECTION, LINE_SECTION, TRACK_SECTION, SECTIONS };
const int MOST_SECTION_PARAMETERS = 3;
struct Sections {
    Abcd m[SECTIONS];
    int count[SECTIONS];
    int parameter[SECTIONS][MOST_SECTION_PARAMETERS];
    Abcd dm[SECTIONS][MOST_SECTION_PARAMETERS];
};

void SectionsOf(const double *p, const PortParameters *port, double w, double frequency_hz, double u, Sections *s)
{
    Complex zero = MakeComplex(0, 0), one = MakeComplex(1, 0);
    double rate = w * BENCH_DELAY_UNIT_SECONDS;
    // The lead, lossless and of 50 ohms: [[cos, j sin], [j sin, cos]].
    Complex lead = ExpMinusJ(rate * p[port->lead_delay]);
    Complex lead_cos = MakeComplex(lead.re, 0), lead_sin = MakeComplex(0, -lead.im);
    s->m[LEAD_SECTION] = MakeAbcd(lead_cos, lead_sin, lead_sin, lead_cos);
    s->count[LEAD_SECTION] = 1;
    s->parameter[LEAD_SECTION][0] = port->lead_delay;
    Complex by_lead_cos = MakeComplex(lead.im * rate, 0), by_lead_sin = MakeComplex(0, lead.re * rate);
    s->dm[LEAD_SECTION][0] = MakeAbcd(by_lead_cos, by_lead_sin, by_lead_sin, by_lead_cos);
    Complex series = MakeComplex(0, p[port->series] * u), shunt = MakeComplex(0, p[port->shunt] * u);
    s->m[SERIES_SECTION] = MakeAbcd(one, series, zero, one);
    s->count[SERIES_SECTION] = 1;
    s->parameter[SERIES_SECTION][0] = port->series;
    s->dm[SERIES_SECTION][0] = MakeAbcd(zero, MakeComplex(0, u), zero, zero);
    s->m[SHUNT_SECTION] = MakeAbcd(one, zero, shunt, one);
    s->count[SHUNT_SECTION] = 1;
    s->parameter[SHUNT_SECTION][0] = port->shunt;
    s->dm[SHUNT_SECTION][0] = MakeAbcd(zero, zero, MakeComplex(0, u), zero);
    // The 50-ohm line: cosh and sinh of theta = loss + j w t from
    // e^-theta, and d/dtheta of [[ch, sh], [sh, ch]] is [[sh, ch], [ch, sh]].
    double skin = __builtin_sqrt(frequency_hz / SKIN_LOSS_HZ);
    double loss_db = p[port->flat_loss] + p[port->skin_loss] * skin;
    Complex back = ExpMinus(MakeComplex(loss_db * NEPERS_PER_DB, w * p[port->delay] * BENCH_DELAY_UNIT_SECONDS));
    Complex forth = ReciprocalUnscaled(back);
    Complex ch = (forth + back) * 0.5, sh = (forth - back) * 0.5;
    s->m[LINE_SECTION] = MakeAbcd(ch, sh, sh, ch);
    s->count[LINE_SECTION] = 3;
    Abcd by_theta = MakeAbcd(sh, ch, ch, sh);
    Complex dtheta[3] = {MakeComplex(0, w * BENCH_DELAY_UNIT_SECONDS), MakeComplex(NEPERS_PER_DB, 0),
                         MakeComplex(NEPERS_PER_DB * skin, 0)};
    int line_parameters[3] = {port->delay, port->flat_loss, port->skin_loss};
    for (int k = 0; k < 3; ++k) {
        s->parameter[LINE_SECTION][k] = line_parameters[k];
        s->dm[LINE_SECTION][k] = MakeAbcd(by_theta.a * dtheta[k], by_theta.b * dtheta[k], by_theta.c * dtheta[k],
                                          by_theta.d * dtheta[k]);
    }
    // The track, lossless, of impedance z (over z0) and electrical length
    // phi = w t: [[cos, j z sin], [j sin / z, cos]].
    double z = p[port->track_ohms];
    Complex turn = ExpMinusJ(rate * p[port->track_delay]);
    double cosine = turn.re, sine = -turn.im;
    s->m[TRACK_SECTION] = MakeAbcd(MakeComplex(cosine, 0), MakeComplex(0, z * sine), MakeComplex(0, sine / z),
                                   MakeComplex(cosine, 0));
    s->count[TRACK_SECTION] = 2;
    s->parameter[TRACK_SECTION][0] = port->track_ohms;
    s->dm[TRACK_SECTION][0] = MakeAbcd(zero, MakeComplex(0, sine), MakeComplex(0, -sine / (z * z)), zero);
    s->parameter[TRACK_SECTION][1] = port->track_delay;
    s->dm[TRACK_SECTION][1] = MakeAbcd(MakeComplex(-sine * rate, 0), MakeComplex(0, z * cosine * rate),
                                       MakeComplex(0, cosine / z * rate), MakeComplex(-sine * rate, 0));
}

// S of a reciprocal two-port from its normalised ABCD (AD - BC = 1):
// with sum = A + B + C + D, S00 = (A + B - C - D) / sum,
// S11 = (-A + B - C + D) / sum, S01 = 2 / sum.
struct BoxS {
    Complex s00, s11, s01;
};

BoxS BoxOfAbcd(const Abcd &m, Complex *per_sum)
{
    Complex sum = m.a + m.b + m.c + m.d;
    *per_sum = ReciprocalUnscaled(sum);
    BoxS s = {(m.a + m.b - m.c - m.d) * *per_sum, (m.b + m.d - m.a - m.c) * *per_sum, *per_sum * 2.0};
    return s;
}

// The change of BoxOfAbcd's S by a change dm of the matrix.
BoxS BoxChange(const BoxS &s, Complex per_sum, const Abcd &dm)
{
    Complex dsum = dm.a + dm.b + dm.c + dm.d;
    BoxS d = {(dm.a + dm.b - dm.c - dm.d - s.s00 * dsum) * per_sum, (dm.b + dm.d - dm.a - dm.c - s.s11 * dsum) * per_sum,
              (s.s01 * dsum) * per_sum * -1.0};
    return d;
}

// The port's box: the error box (d, m, tracking t = 1 - |m|^2, each way
// sqrt t) before the sections, whose own S is i:
//   e00 = d + t i00 / (1 - m i00), e11 = i11 + i01^2 m / (1 - m i00),
//   e01 = sqrt(t) i01 / (1 - m i00).
template <bool DERIVATIVES>
void PortBoxOf(const double *p, const PortParameters *port, double w, double frequency_hz, double u, PortBox *box)
{
    Sections sections;
    SectionsOf(p, port, w, frequency_hz, u, &sections);
    Abcd before[SECTIONS + 1], after[SECTIONS + 1];
    Complex zero = MakeComplex(0, 0), one = MakeComplex(1, 0);
    before[0] = MakeAbcd(one, zero, zero, one);
    for (int k = 0; k < SECTIONS; ++k)
        before[k + 1] = Times(before[k], sections.m[k]);
    Complex per_sum;
    BoxS inner = BoxOfAbcd(before[SECTIONS], &per_sum);
    Complex d = MakeComplex(p[port->directivity_re], p[port->directivity_im]);
    Complex m = MakeComplex(p[port->match_re], p[port->match_im]);
    double t = 1 - SquaredMagnitude(m);
    double root = __builtin_sqrt(t);
    Complex per_den = ReciprocalUnscaled(OneMinus(m * inner.s00));
    Complex per_den2 = per_den * per_den;
    Complex i01_2 = inner.s01 * inner.s01;
    box->e00 = d + inner.s00 * per_den * t;
    box->e11 = inner.s11 + i01_2 * m * per_den;
    box->e01 = inner.s01 * per_den * root;
    if (!DERIVATIVES)
        return;
    // By the sections' S.
    Complex e00_by_i00 = per_den2 * t;
    Complex e11_by_i00 = i01_2 * m * m * per_den2, e11_by_i01 = inner.s01 * m * per_den * 2.0;
    Complex e01_by_i00 = inner.s01 * m * per_den2 * root, e01_by_i01 = per_den * root;
    int n = 0;
    after[SECTIONS] = MakeAbcd(one, zero, zero, one);
    for (int k = SECTIONS - 1; k >= 0; --k)
        after[k] = Times(sections.m[k], after[k + 1]);
    for (int k = 0; k < SECTIONS; ++k) {
        for (int j = 0; j < sections.count[k]; ++j) {
            Abcd dm = Times(Times(before[k], sections.dm[k][j]), after[k + 1]);
            BoxS di = BoxChange(inner, per_sum, dm);
            box->parameter[n] = sections.parameter[k][j];
            box->d00[n] = e00_by_i00 * di.s00;
            box->d11[n] = di.s11 + e11_by_i00 * di.s00 + e11_by_i01 * di.s01;
            box->d01[n] = e01_by_i00 * di.s00 + e01_by_i01 * di.s01;
            ++n;
        }
    }
    // By the error box: d itself, and m in the denominators (analytic) and
    // in the tracking, dt / d Re m = -2 Re m and d sqrt(t) = dt / (2 sqrt t).
    Complex e00_by_m = inner.s00 * inner.s00 * per_den2 * t, e00_by_t = inner.s00 * per_den;
    Complex e11_by_m = i01_2 * per_den2;
    Complex e01_by_m = inner.s01 * inner.s00 * per_den2 * root, e01_by_root = inner.s01 * per_den;
    box->parameter[n] = port->directivity_re;
    box->d00[n] = one;
    box->d11[n] = box->d01[n] = zero;
    ++n;
    box->parameter[n] = port->directivity_im;
    box->d00[n] = MakeComplex(0, 1);
    box->d11[n] = box->d01[n] = zero;
    ++n;
    double parts[2] = {m.re, m.im};
    int match[2] = {port->match_re, port->match_im};
    Complex unit[2] = {one, MakeComplex(0, 1)};
    for (int k = 0; k < 2; ++k) {
        double dt = -2 * parts[k];
        box->parameter[n] = match[k];
        box->d00[n] = e00_by_m * unit[k] + e00_by_t * dt;
        box->d11[n] = e11_by_m * unit[k];
        box->d01[n] = e01_by_m * unit[k] + e01_by_root * (dt / (2 * root));
        ++n;
    }
}

// The model's S11, S21 (= S12) and S22 at the measured plane at one
// frequency, and, when asked, their derivatives by every parameter.
struct PointModel {
    Complex s[3];
    Complex d[3][N];
    Complex by_board[2];  // dM11 / dS11 and dM22 / dS22 of the board's own
};

enum Entry { S11, S21, S22 };

template <bool DERIVATIVES>
void EvaluatePoint(const BenchSetting *setting, const double *p, double frequency_hz, PointModel *model)
{
    double w = TWO_PI * frequency_hz;
    double u = frequency_hz / setting->design_hz;
    Element elements[MOST_ELEMENTS];
    int count = Elements(setting, p, w, elements);
    Complex x[NODES][2];
    SolvePorts(elements, count, x);
    // The board's own S.
    Complex a = x[PORT1][0] * (2 * G0) - MakeComplex(1, 0);
    Complex b = x[PORT2][0] * (2 * G0);
    Complex c = x[PORT2][1] * (2 * G0) - MakeComplex(1, 0);
    PortBox box1, box2;
    PortBoxOf<DERIVATIVES>(p, &PORT_PARAMETERS[0], w, frequency_hz, u, &box1);
    PortBoxOf<DERIVATIVES>(p, &PORT_PARAMETERS[1], w, frequency_hz, u, &box2);
    // The board between the ports' boxes: with D = ac - b^2 and
    // Delta = 1 - m1 a - m2 c + m1 m2 D, m the boxes' board-side S11,
    //   M11 = d1 + t1 (a - m2 D) / Delta, M21 = t12 b / Delta,
    //   M22 = d2 + t2 (c - m1 D) / Delta,
    // d their VNA-side S00, t1 = e01_1^2, t2 = e01_2^2, t12 = e01_1 e01_2.
    Complex m1 = box1.e11, m2 = box2.e11;
    Complex det = a * c - b * b;
    Complex m12 = m1 * m2;
    Complex delta = MakeComplex(1, 0) - m1 * a - m2 * c + m12 * det;
    Complex per_delta = ReciprocalUnscaled(delta);
    Complex n1 = a - m2 * det, n2 = c - m1 * det;
    Complex t1 = box1.e01 * box1.e01, t2 = box2.e01 * box2.e01, t12 = box1.e01 * box2.e01;
    Complex q11 = n1 * per_delta, q21 = b * per_delta, q22 = n2 * per_delta;
    model->s[S11] = box1.e00 + q11 * t1;
    model->s[S21] = q21 * t12;
    model->s[S22] = box2.e00 + q22 * t2;
    if (!DERIVATIVES)
        return;
    // Each measured entry's derivative by a, b, c, m1 and m2.
    enum { DA, DB, DC, DM1, DM2, INPUTS };
    Complex ddelta[INPUTS] = {m12 * c - m1, m12 * b * -2.0, m12 * a - m2, m2 * det - a, m1 * det - c};
    Complex dn1[INPUTS] = {MakeComplex(1, 0) - m2 * c, m2 * b * 2.0, MakeComplex(0, 0) - m2 * a, MakeComplex(0, 0), MakeComplex(0, 0) - det};
    Complex dn2[INPUTS] = {MakeComplex(0, 0) - m1 * c, m1 * b * 2.0, MakeComplex(1, 0) - m1 * a, MakeComplex(0, 0) - det, MakeComplex(0, 0)};
    Complex per_delta2 = per_delta * per_delta;
    Complex dm[3][INPUTS];
    for (int k = 0; k < INPUTS; ++k) {
        dm[S11][k] = dn1[k] * per_delta - n1 * ddelta[k] * per_delta2;
        dm[S22][k] = dn2[k] * per_delta - n2 * ddelta[k] * per_delta2;
        dm[S21][k] = MakeComplex(0, 0) - b * ddelta[k] * per_delta2;
    }
    dm[S21][DB] = dm[S21][DB] + per_delta;
    Complex tracking[3] = {t1, t12, t2};
    for (int entry = 0; entry < 3; ++entry) {
        for (int k = 0; k < INPUTS; ++k)
            dm[entry][k] = dm[entry][k] * tracking[entry];
    }
    model->by_board[0] = dm[S11][DA];
    model->by_board[1] = dm[S22][DC];
    for (int entry = 0; entry < 3; ++entry) {
        for (int k = 0; k < N; ++k)
            model->d[entry][k] = MakeComplex(0, 0);
    }
    // The circuit's parameters, through the board's S: dS_ij / dy of an
    // element between nodes a and b is -2 G0 v_i v_j, v_i = x[a][i] - x[b][i].
    for (int k = 0; k < count; ++k) {
        const Element *e = &elements[k];
        Complex v0 = x[e->a][0], v1 = x[e->a][1];
        if (e->b != GROUND) {
            v0 = v0 - x[e->b][0];
            v1 = v1 - x[e->b][1];
        }
        Complex da = v0 * v0 * (-2 * G0);
        Complex db = v1 * v0 * (-2 * G0);
        Complex dc = v1 * v1 * (-2 * G0);
        Complex through[3];
        for (int entry = 0; entry < 3; ++entry)
            through[entry] = dm[entry][DA] * da + dm[entry][DB] * db + dm[entry][DC] * dc;
        for (int j = 0; j < e->count; ++j) {
            for (int entry = 0; entry < 3; ++entry)
                model->d[entry][e->parameter[j]] = model->d[entry][e->parameter[j]] + through[entry] * e->dy[j];
        }
    }
    // The ports' parameters, through each box's e00, e11 and e01.
    const PortBox *boxes[2] = {&box1, &box2};
    for (int port = 0; port < 2; ++port) {
        const PortBox *box = boxes[port];
        Complex by_e00[3], by_e11[3], by_e01[3];
        Complex zero = MakeComplex(0, 0);
        int match = port == 0 ? DM1 : DM2;
        for (int entry = 0; entry < 3; ++entry)
            by_e11[entry] = dm[entry][match];
        by_e00[S11] = port == 0 ? MakeComplex(1, 0) : zero;
        by_e00[S22] = port == 1 ? MakeComplex(1, 0) : zero;
        by_e00[S21] = zero;
        const Complex *own = port == 0 ? &box1.e01 : &box2.e01, *other = port == 0 ? &box2.e01 : &box1.e01;
        by_e01[S11] = port == 0 ? q11 * (*own * 2.0) : zero;
        by_e01[S22] = port == 1 ? q22 * (*own * 2.0) : zero;
        by_e01[S21] = q21 * *other;
        for (int k = 0; k < PORT_PARAMETER_COUNT; ++k) {
            int parameter = box->parameter[k];
            for (int entry = 0; entry < 3; ++entry)
                model->d[entry][parameter] = by_e00[entry] * box->d00[k] + by_e11[entry] * box->d11[k]
                                             + by_e01[entry] * box->d01[k];
        }
    }
}

// The measured entries a point is held to, each with the model entry it
// matches and its weight: a full file's S21 and S12 both match the
// model's S21, so their mean is held to it twice as firmly, and what is
// left of the two, |S21 - S12|^2 / 2, does not depend on the parameters
// (the cost's constant).
struct Measured {
    int count;
    Complex value[3];
    int entry[3];
    double weight[3];
    double constant;
};

Measured MeasuredEntries(const BenchSetting *setting, const TouchstonePoint *point)
{
    Measured m;
    m.count = 0;
    m.value[m.count] = point->s.m[0][0];
    m.weight[m.count] = 1;
    m.entry[m.count++] = S11;
    m.constant = 0;
    if (setting->forward_only) {
        m.value[m.count] = point->s.m[1][0];
        m.weight[m.count] = 1;
        m.entry[m.count++] = S21;
        return m;
    }
    m.value[m.count] = Average(point->s.m[1][0], point->s.m[0][1]);
    m.weight[m.count] = 2;
    m.entry[m.count++] = S21;
    m.value[m.count] = point->s.m[1][1];
    m.weight[m.count] = 1;
    m.entry[m.count++] = S22;
    m.constant = SquaredMagnitude(point->s.m[1][0] - point->s.m[0][1]) * 0.5;
    return m;
}

// The entries as the file has them, each on its own, for the noise.
struct Raw {
    int count;
    Complex value[4];
};

Raw RawEntries(const BenchSetting *setting, const TouchstonePoint *point)
{
    Raw r;
    r.count = setting->forward_only ? 2 : 4;
    r.value[0] = point->s.m[0][0];
    r.value[1] = point->s.m[1][0];
    r.value[2] = point->s.m[0][1];
    r.value[3] = point->s.m[1][1];
    return r;
}

const TouchstonePoint *FitPoint(const BenchSetting *setting, size_t i)
{
    return &setting->points[i];
}

// Resistors this far from the ports' 50 ohms (either way) put the arms so
// near the ports, or so far from them, that a mismatch at a port cannot be
// told from the arms: it is then held at none.
const double MISMATCH_TOLD_RESISTOR_RATIO = 2.5;

bool MismatchTold(const BenchSetting *setting)
{
    double ratio = setting->resistor_ohms / REFERENCE_OHMS;
    return ratio < MISMATCH_TOLD_RESISTOR_RATIO && ratio > 1 / MISMATCH_TOLD_RESISTOR_RATIO;
}

bool Fixed(const BenchSetting *setting, int k)
{
    // Delays given are the ports' whole lines, the mismatch at their start.
    bool lines = k == BENCH_DELAY1 || k == BENCH_DELAY2 || k == BENCH_LEAD_DELAY1 || k == BENCH_LEAD_DELAY2;
    bool mismatch = k == BENCH_SERIES1 || k == BENCH_SERIES2 || k == BENCH_SHUNT1 || k == BENCH_SHUNT2;
    return (setting->delays_given && lines) || (mismatch && !MismatchTold(setting));
}

double PriorCost(const BenchSetting *setting, const double *p)
{
    double cost = 0;
    for (int k = 0; k < N; ++k) {
        Prior prior = PriorOf(setting, k);
        if (prior.spread == 0 || Fixed(setting, k))
            continue;
        double z = (p[k] - prior.mean) / prior.spread;
        cost += z * z;
    }
    return cost;
}

// The points a pass takes: every stride-th from first, up to end.
struct Pass {
    size_t first;
    size_t end;
    size_t stride;
};

// One over each model entry's noise (S11, S21, S22): a VNA's noise grows
// with |S| (its trace noise is a share of the level), so a reflection a
// few hundredths in size is known far better than the transmission near
// 1, and each is weighed by its own.
struct Noise {
    double per[3];
};

Pass WholePass(const BenchSetting *setting)
{
    Pass pass = {0, setting->count, 1};
    return pass;
}

double DataCost(const BenchSetting *setting, const double *p, const Noise *noise, const Pass *pass)
{
    double cost = 0;
    for (size_t i = pass->first; i < pass->end; i += pass->stride) {
        const TouchstonePoint *point = FitPoint(setting, i);
        PointModel model;
        EvaluatePoint<false>(setting, p, point->frequency_hz, &model);
        Measured m = MeasuredEntries(setting, point);
        double point_cost = m.constant * (noise->per[S21] * noise->per[S21]);
        for (int k = 0; k < m.count; ++k) {
            double per = noise->per[m.entry[k]];
            point_cost += SquaredMagnitude(m.value[k] - model.s[m.entry[k]]) * m.weight[k] * (per * per);
        }
        cost += point_cost;
    }
    return cost;
}

// A symmetric matrix of the parameters as its lower triangle, row by
// row: element (i, j), j <= i, at i (i + 1) / 2 + j. Half the room of the
// square, which keeps the fit well inside the page's stack.
int Lower(int i, int j)
{
    return i * (i + 1) / 2 + j;
}

// The parameters the fit moves (all but those held), in order: every
// matrix of the fit is over these alone.
struct Active {
    int count;
    int index[N];
};

Active ActiveParameters(const BenchSetting *setting)
{
    Active active;
    active.count = 0;
    for (int k = 0; k < N; ++k) {
        if (!Fixed(setting, k))
            active.index[active.count++] = k;
    }
    return active;
}

// One point's rows of the weighted Jacobian, real and imaginary parts of
// each entry, over the active parameters, and the residuals beside them.
const int MOST_ROWS = 6;
struct Rows {
    int count;
    double j[MOST_ROWS][N];
    double r[MOST_ROWS];
};

// h += J' J and g += J' r over a point's rows: each element of h gathers
// the rows' products in one fixed order, so every build sums alike.
template <int ROWS>
void AddRows(const Rows *rows, int n, double *h, double *g)
{
    for (int a = 0; a < n; ++a) {
        double sum = 0;
        for (int q = 0; q < ROWS; ++q)
            sum += rows->j[q][a] * rows->r[q];
        g[a] += sum;
    }
    for (int row = 0; row < n; ++row) {
        double *line = &h[Lower(row, 0)];
        double at[ROWS];
        for (int q = 0; q < ROWS; ++q)
            at[q] = rows->j[q][row];
        for (int column = 0; column <= row; ++column) {
            double sum = rows->j[0][column] * at[0];
            for (int q = 1; q < ROWS; ++q)
                sum += rows->j[q][column] * at[q];
            line[column] += sum;
        }
    }
}

// The normal matrix and gradient of a pass's data over the active
// parameters.
void NormalOfData(const BenchSetting *setting, const double *p, const Noise *noise, const Active *active,
                  const Pass *pass, double h[BENCH_TRIANGLE], double g[N])
{
    int n = active->count;
    for (int i = 0; i < n; ++i)
        g[i] = 0;
    for (int i = 0; i < Lower(n, 0); ++i)
        h[i] = 0;
    static Rows rows;
    for (size_t i = pass->first; i < pass->end; i += pass->stride) {
        const TouchstonePoint *point = FitPoint(setting, i);
        PointModel model;
        EvaluatePoint<true>(setting, p, point->frequency_hz, &model);
        Measured m = MeasuredEntries(setting, point);
        rows.count = 2 * m.count;
        for (int k = 0; k < m.count; ++k) {
            double scale = noise->per[m.entry[k]] * __builtin_sqrt(m.weight[k]);
            const Complex *d = model.d[m.entry[k]];
            Complex r = (model.s[m.entry[k]] - m.value[k]) * scale;
            double *jr = rows.j[2 * k], *ji = rows.j[2 * k + 1];
            for (int a = 0; a < n; ++a) {
                Complex da = d[active->index[a]];
                jr[a] = da.re * scale;
                ji[a] = da.im * scale;
            }
            rows.r[2 * k] = r.re;
            rows.r[2 * k + 1] = r.im;
        }
        if (rows.count == 6)
            AddRows<6>(&rows, n, h, g);
        else
            AddRows<4>(&rows, n, h, g);
    }
}

// L L' = a over n parameters, L in place of a; false when a is not
// positive definite.
bool Cholesky(double a[BENCH_TRIANGLE], int n)
{
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = a[Lower(i, j)];
            for (int k = 0; k < j; ++k)
                sum -= a[Lower(i, k)] * a[Lower(j, k)];
            if (i == j) {
                if (!(sum > 0))
                    return false;
                a[Lower(i, i)] = __builtin_sqrt(sum);
            } else {
                a[Lower(i, j)] = sum / a[Lower(j, j)];
            }
        }
    }
    return true;
}

// x with L L' x = b.
void CholeskySolve(const double l[BENCH_TRIANGLE], int n, const double b[N], double x[N])
{
    double y[N];
    for (int i = 0; i < n; ++i) {
        double sum = b[i];
        for (int k = 0; k < i; ++k)
            sum -= l[Lower(i, k)] * y[k];
        y[i] = sum / l[Lower(i, i)];
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = y[i];
        for (int k = i + 1; k < n; ++k)
            sum -= l[Lower(k, i)] * x[k];
        x[i] = sum / l[Lower(i, i)];
    }
}

// The file's noise, each model entry's apart (S11, S21 with S12, S22; S22
// as S11 where the file has none): at each point, each measured part's
// distance from the cubic through its two neighbours on either side, over
// the spread that white noise gives that distance; the median of their
// sizes over that of a normal variable's. A cubic follows a response's
// curvature, which a straight line would count as noise: a file free of
// noise then reads as such in every entry, and one whose noise grows with
// |S| reads each entry's own. A sweep of few points still counts some of
// its shape, and the estimate is then on the safe side.
void EstimateNoise(const BenchSetting *setting, double noise[3])
{
    const size_t most = BENCH_MOST_POINTS * 4;
    // Static: too large for the page's stack of 64 KiB; one fit runs at a
    // time.
    static double values[3][most];
    size_t n[3] = {0, 0, 0};
    const int entry_of_raw[4] = {S11, S21, S21, S22};
    for (size_t i = 2; i + 2 < setting->count; ++i) {
        const size_t around[4] = {i - 2, i - 1, i + 1, i + 2};
        double x0 = FitPoint(setting, i)->frequency_hz, x[4], w[4];
        for (int j = 0; j < 4; ++j)
            x[j] = FitPoint(setting, around[j])->frequency_hz;
        double spread2 = 1;
        for (int j = 0; j < 4; ++j) {
            w[j] = 1;
            for (int m = 0; m < 4; ++m) {
                if (m != j)
                    w[j] *= (x0 - x[m]) / (x[j] - x[m]);
            }
            spread2 += w[j] * w[j];
        }
        double spread = __builtin_sqrt(spread2);
        Raw at = RawEntries(setting, FitPoint(setting, i));
        Raw near[4];
        for (int j = 0; j < 4; ++j)
            near[j] = RawEntries(setting, FitPoint(setting, around[j]));
        for (int k = 0; k < at.count; ++k) {
            int entry = entry_of_raw[k];
            if (n[entry] + 2 > most)
                continue;
            Complex cubic = near[0].value[k] * w[0] + near[1].value[k] * w[1] + near[2].value[k] * w[2]
                            + near[3].value[k] * w[3];
            Complex e = at.value[k] - cubic;
            values[entry][n[entry]++] = Absolute(e.re) / spread;
            values[entry][n[entry]++] = Absolute(e.im) / spread;
        }
    }
    for (int entry = 0; entry < 3; ++entry) {
        size_t count = n[entry];
        double value = NOISE_FLOOR;
        if (count > 0) {
            std::nth_element(values[entry], values[entry] + count / 2, values[entry] + count);
            value = values[entry][count / 2] / MEDIAN_OF_NORMAL;
        }
        noise[entry] = value > NOISE_FLOOR ? value : NOISE_FLOOR;
    }
    if (n[S22] == 0)
        noise[S22] = noise[S11];
}

double Cost(const BenchSetting *setting, const double *p, const Noise *noise, const Pass *pass)
{
    return DataCost(setting, p, noise, pass) + PriorCost(setting, p);
}

// The data's normal matrix over the active parameters in two halves, the
// window's points below f and from f up, each with its gradient; the
// whole cost's is their sum with the priors'.
struct Halves {
    double h[2][BENCH_TRIANGLE];
    double g[2][N];
};

void AddPriors(const BenchSetting *setting, const double *p, const Active *active, double *h, double *g)
{
    for (int a = 0; a < active->count; ++a) {
        int k = active->index[a];
        Prior prior = PriorOf(setting, k);
        if (prior.spread == 0)
            continue;
        double precision = 1 / (prior.spread * prior.spread);
        h[Lower(a, a)] += precision;
        g[a] += (p[k] - prior.mean) * precision;
    }
}

size_t FirstAtOrAbove(const BenchSetting *setting, double frequency_hz)
{
    size_t i = 0;
    while (i < setting->count && FitPoint(setting, i)->frequency_hz < frequency_hz)
        ++i;
    return i;
}

void NormalHalves(const BenchSetting *setting, const double *p, const Noise *noise, const Active *active, Halves *halves,
                  double h[BENCH_TRIANGLE], double g[N])
{
    size_t middle = FirstAtOrAbove(setting, setting->design_hz);
    Pass low = {0, middle, 1}, high = {middle, setting->count, 1};
    NormalOfData(setting, p, noise, active, &low, halves->h[0], halves->g[0]);
    NormalOfData(setting, p, noise, active, &high, halves->h[1], halves->g[1]);
    int n = active->count;
    for (int i = 0; i < Lower(n, 0); ++i)
        h[i] = halves->h[0][i] + halves->h[1][i];
    for (int a = 0; a < n; ++a)
        g[a] = halves->g[0][a] + halves->g[1][a];
    AddPriors(setting, p, active, h, g);
}

// Levenberg-Marquardt rounds from p over a pass's points, in place, until
// the undamped step would lower the cost by less than settle (p is then
// within a fraction of a spread of the pass's best) or a step taken
// lowered it by less, no step lowers it, or most_rounds are done; the
// cost at the end. The damping follows how well each step's drop was
// foreseen, so that along a curved valley, where the undamped step
// foresees far more than it gives, the steps stay short. With halves, the
// whole pass is taken in its two halves and the last round's matrices
// are kept there, with its posterior's factor in factor: at the p
// returned, or one step before it, which moved the cost by less than
// settle.
double Descend(const BenchSetting *setting, double *p, const Noise *noise, const Active *active, const Pass *pass,
               int most_rounds, double settle, Halves *halves, double factor[BENCH_TRIANGLE])
{
    double cost = Cost(setting, p, noise, pass);
    if (!IsFinite(cost))
        return cost;
    int n = active->count;
    double damping = FIRST_DAMPING;
    // Static, as the noise's values: two triangles would fill a third of
    // the page's stack.
    static double h[BENCH_TRIANGLE], l[BENCH_TRIANGLE];
    double g[N], step[N], trial[N];
    bool have_factor = false;
    for (int round = 0; round < most_rounds; ++round) {
        if (halves != NULL)
            NormalHalves(setting, p, noise, active, halves, h, g);
        else {
            NormalOfData(setting, p, noise, active, pass, h, g);
            AddPriors(setting, p, active, h, g);
        }
        for (int i = 0; i < Lower(n, 0); ++i)
            l[i] = h[i];
        have_factor = Cholesky(l, n);
        if (have_factor) {
            if (factor != NULL) {
                for (int i = 0; i < Lower(n, 0); ++i)
                    factor[i] = l[i];
            }
            CholeskySolve(l, n, g, step);
            double foreseen = 0;
            for (int a = 0; a < n; ++a)
                foreseen += g[a] * step[a];
            if (foreseen / 2 < settle)
                return cost;
            // Near enough to the best that its matrices are as good as the
            // best's: the undamped step where it lowers the cost, and done.
            if (halves != NULL && foreseen / 2 < ONE_STEP_CHI2) {
                for (int k = 0; k < N; ++k)
                    trial[k] = p[k];
                for (int a = 0; a < n; ++a)
                    trial[active->index[a]] -= step[a];
                double trial_cost = Cost(setting, trial, noise, pass);
                if (!(trial_cost < cost))
                    return cost;  // a curved valley: where it is, as near
                for (int k = 0; k < N; ++k)
                    p[k] = trial[k];
                return trial_cost;
            }
        }
        bool improved = false, settled = false;
        while (damping < MOST_DAMPING) {
            for (int i = 0; i < Lower(n, 0); ++i)
                l[i] = h[i];
            for (int i = 0; i < n; ++i)
                l[Lower(i, i)] += damping * h[Lower(i, i)];
            if (Cholesky(l, n)) {
                CholeskySolve(l, n, g, step);
                // (H + d D) s = g foresees a drop of (g.s + d s.D.s) / 2.
                double foreseen = 0;
                for (int a = 0; a < n; ++a)
                    foreseen += g[a] * step[a] + damping * h[Lower(a, a)] * step[a] * step[a];
                foreseen /= 2;
                for (int k = 0; k < N; ++k)
                    trial[k] = p[k];
                for (int a = 0; a < n; ++a)
                    trial[active->index[a]] -= step[a];
                double trial_cost = Cost(setting, trial, noise, pass);
                if (trial_cost < cost) {
                    double drop = cost - trial_cost;
                    for (int k = 0; k < N; ++k)
                        p[k] = trial[k];
                    cost = trial_cost;
                    double gain = drop / foreseen;
                    if (gain > GOOD_GAIN)
                        damping *= DAMPING_DOWN;
                    else if (gain < POOR_GAIN)
                        damping *= DAMPING_UP;
                    improved = true;
                    settled = drop < settle;
                    break;
                }
            }
            damping *= DAMPING_UP;
        }
        if (!improved || settled)
            break;
    }
    if (halves != NULL && !have_factor)
        return __builtin_inf();
    return cost;
}

// A coarse pass: every stride-th point, about COARSE_POINTS of them,
// which finds the valley from any start at a fraction of the cost.
const size_t COARSE_POINTS = 40;

Pass CoarsePass(const BenchSetting *setting)
{
    Pass pass = WholePass(setting);
    pass.stride = setting->count / COARSE_POINTS > 1 ? setting->count / COARSE_POINTS : 1;
    return pass;
}

// Each half's own fit with the priors, one Gauss-Newton step from p:
// p_half = p - (H_half + P)^-1 (g_half + g_P).
bool HalfFits(const BenchSetting *setting, const double *p, const Active *active, const Halves *halves, BenchFit *fit)
{
    int n = active->count;
    for (int half = 0; half < 2; ++half) {
        double *factor = fit->half_factor[half];
        double g[N], step[N];
        for (int i = 0; i < Lower(n, 0); ++i)
            factor[i] = fit->half_data[half][i] = halves->h[half][i];
        for (int a = 0; a < n; ++a)
            g[a] = halves->g[half][a];
        AddPriors(setting, p, active, factor, g);
        if (!Cholesky(factor, n))
            return false;
        CholeskySolve(factor, n, g, step);
        for (int k = 0; k < N; ++k)
            fit->half_shift[half][k] = 0;
        for (int a = 0; a < n; ++a)
            fit->half_shift[half][active->index[a]] = -step[a];
    }
    return true;
}

// The residuals a pass holds the model to: real and imaginary parts of each
// entry of each of its points.
double CoarseResiduals(const BenchSetting *setting, const Pass *pass)
{
    double points = (double)((pass->end - pass->first + pass->stride - 1) / pass->stride);
    return points * (setting->forward_only ? 4 : 6);
}

double VarianceOf(const double factor[BENCH_TRIANGLE], const Active *active, const double gradient[N])
{
    double g[N], x[N];
    for (int a = 0; a < active->count; ++a)
        g[a] = gradient[active->index[a]];
    CholeskySolve(factor, active->count, g, x);
    double variance = 0;
    for (int a = 0; a < active->count; ++a)
        variance += g[a] * x[a];
    return variance;
}

}  // namespace

void NominalBenchStart(const BenchSetting *setting, double p[BENCH_PARAMETERS])
{
    for (int k = 0; k < N; ++k)
        p[k] = PriorOf(setting, k).mean;
}

double EstimateLineDelay(const BenchSetting *setting, const double p[BENCH_PARAMETERS])
{
    // The phase of the measured S21 over the model's, unwrapped from point
    // to point, and its straight line in w by least squares: its slope is
    // minus the lines' delay.
    double q[N];
    for (int k = 0; k < N; ++k)
        q[k] = p[k];
    q[BENCH_DELAY1] = q[BENCH_DELAY2] = 0;
    double sum_w = 0, sum_phase = 0, sum_ww = 0, sum_wphase = 0, count = 0;
    double phase = 0;
    Complex previous = MakeComplex(1, 0);
    for (size_t i = 0; i < setting->count; ++i) {
        const TouchstonePoint *point = FitPoint(setting, i);
        PointModel model;
        EvaluatePoint<false>(setting, q, point->frequency_hz, &model);
        Complex ratio = point->s.m[1][0] * Conjugate(model.s[S21]);
        if (!(SquaredMagnitude(ratio) > 0))
            continue;
        // The step from the point before, within half a turn either way.
        Complex step = ratio * Conjugate(previous);
        phase += Angle(step);
        previous = ratio;
        double w = TWO_PI * point->frequency_hz * BENCH_DELAY_UNIT_SECONDS;
        sum_w += w;
        sum_phase += phase;
        sum_ww += w * w;
        sum_wphase += w * phase;
        count += 1;
    }
    if (count < 2)
        return 0;
    double spread = sum_ww - sum_w * sum_w / count;
    if (!(spread > 0))
        return 0;
    return -(sum_wphase - sum_w * sum_phase / count) / spread;
}

double BenchDistance(const BenchSetting *setting, const double p[BENCH_PARAMETERS])
{
    Pass whole = WholePass(setting);
    Noise unit = {{1, 1, 1}};
    return DataCost(setting, p, &unit, &whole);
}

bool FitBench(const BenchSetting *setting, const double (*starts)[BENCH_PARAMETERS], int start_count, BenchFit *fit)
{
    double entry_noise[3];
    EstimateNoise(setting, entry_noise);
    Noise noise = {{1 / entry_noise[S11], 1 / entry_noise[S21], 1 / entry_noise[S22]}};
    Active active = ActiveParameters(setting);
    // Each start is taken a few rounds down the coarse pass (all of the
    // points when there are few), the best of them on to the valley's
    // floor there, and then down on every point.
    Pass coarse = CoarsePass(setting), whole = WholePass(setting);
    double best_cost = __builtin_inf();
    double best[N];
    for (int s = 0; s < start_count; ++s) {
        double p[N];
        for (int k = 0; k < N; ++k)
            p[k] = starts[s][k];
        if (setting->delays_given) {
            p[BENCH_DELAY1] = setting->delay_ps[0] * SECONDS_PER_PICOSECOND / BENCH_DELAY_UNIT_SECONDS;
            p[BENCH_DELAY2] = setting->delay_ps[1] * SECONDS_PER_PICOSECOND / BENCH_DELAY_UNIT_SECONDS;
        }
        double cost = Descend(setting, p, &noise, &active, &coarse, START_ROUNDS, COARSE_SETTLED, NULL, NULL);
        if (cost < best_cost) {
            best_cost = cost;
            for (int k = 0; k < N; ++k)
                best[k] = p[k];
        }
        double prior_cost = PriorCost(setting, p);
        if (cost < START_GOOD * CoarseResiduals(setting, &coarse) + prior_cost && prior_cost < START_GOOD_PRIOR)
            break;
    }
    if (IsFinite(best_cost))
        best_cost = Descend(setting, best, &noise, &active, &coarse, MOST_ROUNDS, COARSE_SETTLED, NULL, NULL);
    if (!IsFinite(best_cost))
        return false;
    // Static: the two halves' matrices would fill the page's stack.
    static Halves halves;
    if (!IsFinite(Descend(setting, best, &noise, &active, &whole, MOST_ROUNDS, SETTLED_CHI2, &halves, fit->factor)))
        return false;
    for (int k = 0; k < N; ++k)
        fit->p[k] = best[k];
    fit->noise = entry_noise[S21];
    fit->chi2 = DataCost(setting, best, &noise, &whole);
    fit->prior_chi2 = PriorCost(setting, best);
    double per_point = setting->forward_only ? 4 : 8;
    fit->residual_count = per_point * (double)setting->count;
    double freedom = fit->residual_count - active.count;
    fit->reduced_chi2 = freedom > 0 ? fit->chi2 / freedom : 0;
    // The differences' share: a full file's S11 - S22 and S21 - S12 against
    // the model's, of noise sigma11^2 + sigma22^2 and 2 sigma21^2.
    fit->asymmetric_chi2 = 0;
    fit->asymmetric_count = 0;
    if (!setting->forward_only) {
        for (size_t i = 0; i < setting->count; ++i) {
            const TouchstonePoint *point = FitPoint(setting, i);
            PointModel model;
            EvaluatePoint<false>(setting, best, point->frequency_hz, &model);
            Complex reflection = (point->s.m[0][0] - point->s.m[1][1]) - (model.s[S11] - model.s[S22]);
            Complex transmission = point->s.m[1][0] - point->s.m[0][1];
            double reflection_noise = entry_noise[S11] * entry_noise[S11] + entry_noise[S22] * entry_noise[S22];
            fit->asymmetric_chi2 += SquaredMagnitude(reflection) / reflection_noise
                                    + SquaredMagnitude(transmission) * (0.5 * noise.per[S21] * noise.per[S21]);
        }
        fit->asymmetric_count = 4 * (double)setting->count;
    }
    fit->active_count = active.count;
    for (int a = 0; a < active.count; ++a)
        fit->active[a] = active.index[a];
    fit->halves_known = HalfFits(setting, best, &active, &halves, fit);
    return true;
}

double BenchVariance(const BenchFit *fit, const double gradient[BENCH_PARAMETERS])
{
    Active active;
    active.count = fit->active_count;
    for (int a = 0; a < active.count; ++a)
        active.index[a] = fit->active[a];
    return VarianceOf(fit->factor, &active, gradient);
}

bool BenchHalves(const BenchFit *fit, const double gradient[BENCH_PARAMETERS], double *difference, double *spread)
{
    if (!fit->halves_known)
        return false;
    Active active;
    active.count = fit->active_count;
    for (int a = 0; a < active.count; ++a)
        active.index[a] = fit->active[a];
    double apart = 0;
    for (int k = 0; k < N; ++k)
        apart += gradient[k] * (fit->half_shift[0][k] - fit->half_shift[1][k]);
    double variance = 0;
    for (int half = 0; half < 2; ++half) {
        double g[N], x[N];
        for (int a = 0; a < active.count; ++a)
            g[a] = gradient[active.index[a]];
        CholeskySolve(fit->half_factor[half], active.count, g, x);
        const double *h = fit->half_data[half];
        for (int i = 0; i < active.count; ++i) {
            double row = 0;
            for (int j = 0; j < active.count; ++j)
                row += h[j <= i ? Lower(i, j) : Lower(j, i)] * x[j];
            variance += x[i] * row;
        }
    }
    *difference = apart;
    *spread = __builtin_sqrt(variance > 0 ? variance : 0);
    return true;
}

void BenchBoardOnly(const double p[BENCH_PARAMETERS], double board[BENCH_PARAMETERS])
{
    for (int k = 0; k < N; ++k)
        board[k] = p[k];
    for (const PortParameters &port : PORT_PARAMETERS) {
        const int neutral[] = {port.directivity_re, port.directivity_im, port.match_re, port.match_im,
                               port.lead_delay, port.series, port.shunt, port.delay, port.flat_loss, port.skin_loss,
                               port.track_delay};
        for (int k : neutral)
            board[k] = 0;
        board[port.track_ohms] = 1;
    }
}

void BenchBoardResiduals(const BenchSetting *setting, const double p[BENCH_PARAMETERS], const TouchstonePoint *point,
                         Complex residual[2])
{
    static PointModel model;
    EvaluatePoint<true>(setting, p, point->frequency_hz, &model);
    residual[0] = DivideOrNan(point->s.m[0][0] - model.s[S11], model.by_board[0]);
    residual[1] = setting->forward_only ? MakeComplex(0, 0)
                                        : DivideOrNan(point->s.m[1][1] - model.s[S22], model.by_board[1]);
}

void BenchModelS(const BenchSetting *setting, const double p[BENCH_PARAMETERS], double frequency_hz, double s[3][2])
{
    PointModel model;
    EvaluatePoint<false>(setting, p, frequency_hz, &model);
    for (int entry = 0; entry < 3; ++entry) {
        s[entry][0] = model.s[entry].re;
        s[entry][1] = model.s[entry].im;
    }
}

void BenchModelDerivatives(const BenchSetting *setting, const double p[BENCH_PARAMETERS], double frequency_hz,
                           double d[3][BENCH_PARAMETERS][2])
{
    PointModel model;
    EvaluatePoint<true>(setting, p, frequency_hz, &model);
    for (int entry = 0; entry < 3; ++entry) {
        for (int k = 0; k < N; ++k) {
            d[entry][k][0] = model.d[entry][k].re;
            d[entry][k][1] = model.d[entry][k].im;
        }
    }
}
