// The circuit's face: the diplexer as a circuit (its parts and its
// S-parameters) and what it does (the response figures and the sweeps).
#ifndef VANTREL_CIRCUIT_CIRCUIT_H
#define VANTREL_CIRCUIT_CIRCUIT_H

// The diplexer as a circuit: its parts in SI units and its S-parameters at
// one frequency, referred to 50 ohms at both ports. Pure: values in,
// values out.
//
// The circuit is the one in the window's picture. Two equal series
// resistors R run from the ports to a centre junction; the bridge arm, L1
// in series with C1, runs from port 1 to port 2; the shunt arm, L2 in
// parallel with C2, runs from the junction to ground. A coil of quality Q
// has a series resistance of w L / Q at each frequency.

#include "num/complex.h"
#include "num/decibels.h"
#include "num/units.h"

// Both ports' reference impedance.
const double NETWORK_REFERENCE_OHMS = REFERENCE_OHMS;

// The report's units against the SI units the model works in.
const double HENRIES_PER_MICROHENRY = 1e-6;
const double FARADS_PER_PICOFARAD = 1e-12;

// The resistors of the window's picture, and the range the command takes.
const double DEFAULT_RESISTOR_OHMS = 51;
const double MIN_RESISTOR_OHMS = 1;
const double MAX_RESISTOR_OHMS = 1000;
// The coils' quality the command takes; lossless coils are Q 0 in the model.
const double MIN_COIL_Q = 5;
const double MAX_COIL_Q = 1000;
const double LOSSLESS_COIL_Q = 0;

// Every part of the circuit, each arm's own values so nothing takes the
// two arms, or the two resistors, to be alike.
struct DiplexerCircuit {
    double r1_ohms;  // port 1 to the centre junction
    double r2_ohms;  // port 2 to the centre junction
    double l1_henries;  // the bridge arm's coil
    double c1_farads;   // the bridge arm's capacitor
    double l2_henries;  // the shunt arm's coil
    double c2_farads;   // the shunt arm's capacitor
    double coil_q;  // LOSSLESS_COIL_Q, or the quality of both coils
};

// A circuit of two equal resistors and equal arms, from the report's units.
DiplexerCircuit MakeDiplexer(double resistor_ohms, double microhenries, double picofarads, double coil_q);

// The bridge arm's impedance (L1 in series with C1, with L1's loss) at
// frequency_hz > 0. Zero at its series resonance when lossless.
Complex BridgeImpedance(const DiplexerCircuit *circuit, double frequency_hz);
// The shunt arm's admittance (L2 in parallel with C2, with L2's loss):
// the admittance, since the impedance is unbounded at the parallel
// resonance of lossless parts.
Complex ShuntAdmittance(const DiplexerCircuit *circuit, double frequency_hz);

// S of the whole circuit at frequency_hz > 0, referred to
// NETWORK_REFERENCE_OHMS at both ports: S = (I - z0 Y)(I + z0 Y)^-1, Y
// the two-port's admittance matrix from a nodal analysis of the three
// nodes (the ports and the centre junction) with the junction
// eliminated. The bridge arm enters as its impedance, since its
// admittance is unbounded at its series resonance (lossless coils), and
// nothing is taken to be symmetric.
Matrix2 CircuitS(const DiplexerCircuit *circuit, double frequency_hz);

// The arms' resonances, 1 / (2 pi sqrt(L C)), in hertz.
double BridgeResonanceHz(const DiplexerCircuit *circuit);
double ShuntResonanceHz(const DiplexerCircuit *circuit);

// ---- The response

// What the built diplexer will do: the through path's and the return's
// losses at the design frequency, the through path's band, the worst
// return loss over the sweep, and the sweeps a file or a plot is made of.
// Pure: the circuits in, plain figures out, nothing allocated.


// The default sweep: DEFAULT_SWEEP_POINTS frequencies from f / 10 to 10 f,
// evenly spaced on a logarithmic scale, f 10^(-1 + 2 k / (points - 1)).
const int DEFAULT_SWEEP_POINTS = 1001;
const double DEFAULT_SWEEP_DECADES = 1;  // on either side of f
// A linear sweep, as a VNA sweeps: the command's --sweep START:STOP:POINTS.
const int MIN_SWEEP_POINTS = 2;
const int MAX_SWEEP_POINTS = 100001;
// The band's edges are sought this far from the design frequency, a
// factor either way; an edge beyond it is missing (NaN, JSON null).
const double BAND_SEARCH_FACTOR = 1000;
// Each edge is solved to this relative accuracy, well inside the 1e-9
// the figures promise.
const double BAND_EDGE_TOLERANCE = 1e-13;
// No bench instrument resolves a loss beyond this: the reports and the
// plot show "> 60 dB" past it.
const double LOSS_SHOWN_DB = 60;

enum SweepScale {
    SWEEP_LOGARITHMIC,
    SWEEP_LINEAR,
};

// A sweep's frequencies, in hertz; both ends are exactly start_hz and
// stop_hz. 0 < start_hz < stop_hz, MIN_SWEEP_POINTS <= points.
struct Sweep {
    SweepScale scale;
    double start_hz;
    double stop_hz;
    int points;
    // The logarithmic sweep's middle (f) and its reach in decades on
    // either side, from which its points are computed; 0 for a linear one.
    double centre_hz;
    double decades;
};

// The default sweep around the design frequency.
Sweep DefaultSweep(double frequency_hz);
// start + (stop - start) k / (points - 1), k = 0 .. points - 1.
Sweep LinearSweep(double start_hz, double stop_hz, int points);
// The k-th frequency of the sweep, 0 <= k < points, in hertz. Computed
// with the core's own Exp10, so every target gives the same bits.
double SweepFrequency(const Sweep *sweep, int k);

// The standing-wave ratio of a return loss in dB: (1 + |S11|) / (1 -
// |S11|) with |S11| = 10^(-RL / 20); infinite for a return loss of 0 dB
// or less (all of the wave, or more, reflected).
double StandingWaveRatio(double return_loss_db);

// One circuit's figures. A band edge that is not found within
// BAND_SEARCH_FACTOR of the design frequency is NaN.
struct CircuitFigures {
    double through_loss_db;  // -20 log10 |S21| at the design frequency
    double return_loss_db;   // -20 log10 |S11| at the design frequency
    // The through path's band: the nearest frequencies below and above
    // the peak where |S21|^2 is half its maximum over all frequencies,
    // found stepping out from the peak a quarter at a time and then
    // solved to BAND_EDGE_TOLERANCE.
    double peak_s21_squared;  // that maximum
    double peak_hz;           // where it is
    double band_low_hz;
    double band_high_hz;
    // The smallest return loss over the default sweep's points, and the
    // point where it is (on a tie, the lower frequency).
    double worst_return_loss_db;
    double worst_return_loss_hz;
};

// Everything the response block of a report says. Frequencies in the
// figures are in hertz; the report converts them.
struct ResponseFigures {
    double frequency_hz;  // the design frequency
    double resistor_ohms;
    double coil_q;  // LOSSLESS_COIL_Q for lossless coils
    // The window's values in both arms.
    DiplexerCircuit ideal;
    CircuitFigures ideal_figures;
    // The chosen E12 pair and coil in both arms; only when the report has
    // an as-built set (a core covers the frequency).
    bool has_as_built;
    DiplexerCircuit as_built;
    CircuitFigures as_built_figures;
};

// The figures of one circuit at the design frequency.
CircuitFigures ComputeCircuitFigures(const DiplexerCircuit *circuit, double frequency_hz);

// The whole response of the ideal circuit and, unless it is NULL, the
// as-built one: resistor_ohms in MIN_RESISTOR_OHMS .. MAX_RESISTOR_OHMS,
// coil_q LOSSLESS_COIL_Q or in MIN_COIL_Q .. MAX_COIL_Q, as both circuits
// were made with.
void ComputeCircuitResponse(double frequency_hz, double resistor_ohms, double coil_q, const DiplexerCircuit *ideal,
                            const DiplexerCircuit *as_built, ResponseFigures *response);

// |S21| and |S11| in dB (20 log10 |S|, so 0 and below) at the sweep's
// points first .. first + count - 1, with their frequencies in MHz, for a
// plot: each array holds count values. Levels as LevelDb gives them.
void SweepLevelsDb(const DiplexerCircuit *circuit, const Sweep *sweep, int first, int count, double *mhz,
                   double *s21_db, double *s11_db);

#endif
