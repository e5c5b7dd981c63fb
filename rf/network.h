// The diplexer as a circuit: its parts in SI units and its S-parameters at
// one frequency, referred to 50 ohms at both ports. Pure: values in,
// values out.
//
// The circuit is the one in the window's picture. Two equal series
// resistors R run from the ports to a centre junction; the bridge arm, L1
// in series with C1, runs from port 1 to port 2; the shunt arm, L2 in
// parallel with C2, runs from the junction to ground. A coil of quality Q
// has a series resistance of w L / Q at each frequency.
#ifndef VANTREL_RF_NETWORK_H
#define VANTREL_RF_NETWORK_H

#include "num/complex.h"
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

#endif
