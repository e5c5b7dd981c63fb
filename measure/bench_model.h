// The board as a bench really measures it, fitted to the points where the
// arms shape the response: the arms' L and C, each coil's loss, the
// coils' and capacitors' own parasitics, the strays from each node to
// ground, the resistors' leads, and the bench's uncalibrated line and
// residual port match at each port. Fitted by Levenberg-Marquardt with
// analytic derivatives, the residuals divided by the file's own noise and
// loose priors at each parasitic's physical size, so that a fit that
// reaches the noise cannot do it with absurd values. Pure: plain values
// in and out, nothing allocated.
//
// The circuit, nodes numbered as in BenchNode:
//   port 1 --R--J--R-- port 2    R with its leads' inductance
//   port 1 --coil 1--M--C1-- port 2, the coil with its loss and
//   self-capacitance, C1 with its ESR and leads
//   J --(L2 with its loss and self-capacitance) || (C2 with its ESR and
//   leads)-- ground
//   a stray capacitance from port 1, port 2, J and M to ground
// and at each port what lies between the calibration plane and the board,
// from the VNA's side: constant error terms of a lossless error box
// (directivity d, source match m, and the tracking 1 - |m|^2 that a
// lossless box's reflection leaves); a lossless 50-ohm line; a series
// reactance then a shunt
// susceptance that grow as f (an adapter's or a connector's mismatch,
// whose reflection grows with frequency); a 50-ohm line of the port's
// delay whose loss has a flat part (a pad) and one that grows as sqrt(f)
// (a cable's skin loss); and a few cm of track of its own impedance and
// delay at the board.
#ifndef VANTREL_MEASURE_BENCH_MODEL_H
#define VANTREL_MEASURE_BENCH_MODEL_H

#include "touchstone/touchstone.h"

#include <stddef.h>

enum BenchParameter {
    BENCH_L1,  // against the nominal inductance
    BENCH_C1,  // against the nominal capacitance
    BENCH_L2,
    BENCH_C2,
    // Each coil's 1/Q = a f0/f + b f/f0 + c, f0 the design frequency.
    BENCH_LOSS1_A,
    BENCH_LOSS1_B,
    BENCH_LOSS1_C,
    BENCH_LOSS2_A,
    BENCH_LOSS2_B,
    BENCH_LOSS2_C,
    BENCH_DELAY1,  // in units of 100 ps
    BENCH_DELAY2,
    BENCH_STRAY1,  // pF, port 1 to ground
    BENCH_STRAY2,
    BENCH_STRAY_INNER,  // pF, between L1 and C1 to ground
    BENCH_STRAY_JUNCTION,  // pF, the centre junction to ground
    BENCH_SELF1,  // L1's self-capacitance, in hundredths of the nominal C
    BENCH_SELF2,  // L2's
    BENCH_ESL1,   // nH, C1's leads
    BENCH_ESR1,   // ohms, C1's series resistance
    BENCH_ESL2,   // nH, C2's leads
    BENCH_ESR2,   // ohms, C2's series resistance
    BENCH_LEADS1,  // nH, the port 1 resistor's leads
    BENCH_LEADS2,
    BENCH_RESISTOR1,  // against the resistance given
    BENCH_RESISTOR2,
    BENCH_DIRECTIVITY1_RE,
    BENCH_DIRECTIVITY1_IM,
    BENCH_DIRECTIVITY2_RE,
    BENCH_DIRECTIVITY2_IM,
    BENCH_MATCH1_RE,
    BENCH_MATCH1_IM,
    BENCH_MATCH2_RE,
    BENCH_MATCH2_IM,
    // Each coil's loss rising steeply above its core's band: its 1/Q
    // gains e u^4, u = f / f0.
    BENCH_FALLOFF1,
    BENCH_FALLOFF2,
    // Each port's line's loss in dB: flat, and at 100 MHz of a part that
    // grows as sqrt(f).
    BENCH_FLAT_LOSS1,
    BENCH_FLAT_LOSS2,
    BENCH_SKIN_LOSS1,
    BENCH_SKIN_LOSS2,
    // At each port's VNA end, the series reactance over z0 at f0, then
    // the shunt susceptance times z0 at f0, each growing as f.
    BENCH_SERIES1,
    BENCH_SERIES2,
    BENCH_SHUNT1,
    BENCH_SHUNT2,
    // At each port's board end, the track's impedance over z0 and its
    // delay in units of 100 ps.
    BENCH_TRACK_OHMS1,
    BENCH_TRACK_OHMS2,
    BENCH_TRACK_DELAY1,
    BENCH_TRACK_DELAY2,
    // Each port's lossless 50-ohm line before its mismatch, from the
    // calibration plane (100 ps): the mismatch may lie anywhere along the
    // line.
    BENCH_LEAD_DELAY1,
    BENCH_LEAD_DELAY2,
    BENCH_PARAMETERS,
};

// A symmetric matrix of the parameters, stored as its lower triangle.
const int BENCH_TRIANGLE = BENCH_PARAMETERS * (BENCH_PARAMETERS + 1) / 2;

struct BenchSetting {
    const TouchstonePoint *points;  // the window's, averaged down
    size_t count;
    bool forward_only;  // S12 and S22 are not in the data
    double design_hz;
    double resistor_ohms;
    double nominal_henries;
    double nominal_farads;
    bool delays_given;  // then the delays are held, not fitted
    double delay_ps[2];
    // The resistors as the file has them, not near the value given.
    bool resistors_free;
    // A pad's flat loss on the ports, which the board's parts cannot
    // give: its prior as good as none.
    bool flat_loss_free;
    // The lines' whole delay as the file's S21 shows it (in units of 100
    // ps): each port's prior as wide.
    double line_delay;
};

struct BenchFit {
    double p[BENCH_PARAMETERS];
    double noise;  // the file's, from its second differences
    double chi2;   // of the data, residuals in units of the noise
    double prior_chi2;  // the priors' share of the cost: a board's
                        // parasitics at their physical sizes keep it small
    double residual_count;
    double reduced_chi2;  // chi2 / (residuals - parameters), at least 0
    // The difference halves' chi2: the residuals of S11 - S22 and of
    // S21 - S12, which a symmetric board's fit leaves at the noise.
    double asymmetric_chi2;
    double asymmetric_count;
    // The posterior's inverse (the normal matrix with the priors) over the
    // parameters fitted (those not held), as its Cholesky factor's lower
    // triangle, for the variance of any figure's gradient.
    int active_count;
    int active[BENCH_PARAMETERS];
    double factor[BENCH_TRIANGLE];
    // The fits of the window's two halves, f/3 to f and f to 3f, each
    // with the priors, to first order from p: their steps from p and
    // their posteriors' factors. Halves that disagree beyond their spreads
    // show what the model leaves out.
    bool halves_known;
    double half_shift[2][BENCH_PARAMETERS];
    double half_factor[2][BENCH_TRIANGLE];
    double half_data[2][BENCH_TRIANGLE];  // each half's data's normal matrix
};

// The parameters' own units (see BenchParameter), in SI: the leads' and
// the capacitors' inductance in nH, the strays in pF, the lines' delays
// in units of 100 ps (in seconds and in ps), and a coil's
// self-capacitance in hundredths of the nominal capacitance.
const double BENCH_LEADS_UNIT_HENRIES = 1e-9;
const double BENCH_STRAY_UNIT_FARADS = 1e-12;
const double BENCH_DELAY_UNIT_SECONDS = 100e-12;
const double BENCH_DELAY_UNIT_PS = 100;
const double BENCH_SELF_UNIT = 0.01;

// The most points the fit takes (more are averaged down).
const size_t BENCH_MOST_POINTS = 240;

// The fit started from each of starts (whole parameter vectors), the
// best kept. False when no start gives a finite fit.
bool FitBench(const BenchSetting *setting, const double (*starts)[BENCH_PARAMETERS], int start_count, BenchFit *fit);

// The nominal start: the design's L and C, the priors' means elsewhere.
void NominalBenchStart(const BenchSetting *setting, double p[BENCH_PARAMETERS]);

// The lines' whole delay, both ports', in units of 100 ps: the slope of
// the phase of the measured S21 over the model's at p with no lines.
double EstimateLineDelay(const BenchSetting *setting, const double p[BENCH_PARAMETERS]);

// How far the model at p lies from the points: the sum of the squared
// differences of the entries measured, for telling starts apart.
double BenchDistance(const BenchSetting *setting, const double p[BENCH_PARAMETERS]);

// g' C g for the posterior covariance C.
double BenchVariance(const BenchFit *fit, const double gradient[BENCH_PARAMETERS]);

// How far the two halves' fits put a figure of gradient g apart (the low
// half's less the high half's, g' (p_low - p_high)) and the spread the
// noise gives that difference were the model whole: with A = H + P each
// half's posterior and H its data's, the noise moves that half's fit by
// A^-1 H A^-1 (the priors, shared, move both alike), so the spread is
// sqrt(x_low' H_low x_low + x_high' H_high x_high), x = A^-1 g; false
// when the halves are not known.
bool BenchHalves(const BenchFit *fit, const double gradient[BENCH_PARAMETERS], double *difference, double *spread);

// The parameters with the bench taken out: each port's error box, lines,
// mismatch and track neutral, so that the model's S is the board's own
// at its connectors.
void BenchBoardOnly(const double p[BENCH_PARAMETERS], double board[BENCH_PARAMETERS]);

// What the fit leaves at a point, taken back to the board's connectors:
// the measured S11 (and S22 of a full file) less the model's, over the
// model's change by the board's own S11 (S22), to first order. The
// model's board plus these is the board as the file shows it.
void BenchBoardResiduals(const BenchSetting *setting, const double p[BENCH_PARAMETERS], const TouchstonePoint *point,
                         Complex residual[2]);

// The model's S at the measured plane, for a test: S11, S21 (= S12) and
// S22 as real and imaginary parts, and their derivatives by each
// parameter.
void BenchModelS(const BenchSetting *setting, const double p[BENCH_PARAMETERS], double frequency_hz,
                 double s[3][2]);
void BenchModelDerivatives(const BenchSetting *setting, const double p[BENCH_PARAMETERS], double frequency_hz,
                           double d[3][BENCH_PARAMETERS][2]);

#endif
