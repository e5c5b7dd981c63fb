// The circuit's S-parameters by nodal analysis: the tee of the two
// resistors and the shunt arm as a Y-matrix with the centre junction
// eliminated, then the bridge arm added and the whole turned into S.
#include "circuit.h"

#include <math.h>

namespace {

double AngularFrequency(double frequency_hz)
{
    return TWO_PI * frequency_hz;
}

// A coil's impedance at w: j w L, plus w L / Q in series when it has loss.
Complex CoilImpedance(double reactance, double coil_q)
{
    double resistance = coil_q == LOSSLESS_COIL_Q ? 0 : reactance / coil_q;
    return MakeComplex(resistance, reactance);
}

// The tee (the two resistors and the shunt arm) with both ports
// terminated in z0 and the centre junction eliminated: the nodal matrix
// A = g0 I + Yt, g0 = 1/z0, Yt_ij = G_i delta_ij - G_i G_j / Ycc with
// Ycc = G1 + G2 + Yb. Its determinant and the sum u^T adj(A) u for
// u = (1, -1) are expanded so that no term is subtracted: formed from the
// entries, both would cancel to a small difference of large terms where
// the shunt arm resonates and the resistors are small.
struct TerminatedTee {
    Matrix2 a;
    Complex determinant;  // [(g0+G1)(g0+G2) Yb + g0 (G1 (g0+G2) + G2 (g0+G1))] / Ycc
    Complex bridge_sum;   // A11 + A22 + A12 + A21 = 2 g0 + (G1+G2) Yb / Ycc
};

TerminatedTee TerminateTee(const DiplexerCircuit *circuit, double frequency_hz, double z0)
{
    double g0 = 1 / z0;
    double g[2] = {1 / circuit->r1_ohms, 1 / circuit->r2_ohms};
    Complex shunt = ShuntAdmittance(circuit, frequency_hz);
    Complex centre = shunt;
    centre.re += g[0] + g[1];
    TerminatedTee tee;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            if (i == j) {
                // G_i - G_i^2 / Ycc = G_i (G_other + Yb) / Ycc.
                Complex rest = shunt;
                rest.re += g[1 - i];
                tee.a.m[i][i] = Divide(Scale(rest, g[i]), centre);
                tee.a.m[i][i].re += g0;
            } else {
                tee.a.m[i][j] = Divide(MakeComplex(-g[i] * g[j], 0), centre);
            }
        }
    }
    double loaded = (g0 + g[0]) * (g0 + g[1]);
    double through_resistors = g0 * (g[0] * (g0 + g[1]) + g[1] * (g0 + g[0]));
    Complex determinant = Scale(shunt, loaded);
    determinant.re += through_resistors;
    tee.determinant = Divide(determinant, centre);
    tee.bridge_sum = Divide(Scale(shunt, g[0] + g[1]), centre);
    tee.bridge_sum.re += 2 * g0;
    return tee;
}

}  // namespace

DiplexerCircuit MakeDiplexer(double resistor_ohms, double microhenries, double picofarads, double coil_q)
{
    DiplexerCircuit circuit;
    circuit.r1_ohms = resistor_ohms;
    circuit.r2_ohms = resistor_ohms;
    circuit.l1_henries = microhenries * HENRIES_PER_MICROHENRY;
    circuit.c1_farads = picofarads * FARADS_PER_PICOFARAD;
    circuit.l2_henries = circuit.l1_henries;
    circuit.c2_farads = circuit.c1_farads;
    circuit.coil_q = coil_q;
    return circuit;
}

Complex BridgeImpedance(const DiplexerCircuit *circuit, double frequency_hz)
{
    double w = AngularFrequency(frequency_hz);
    Complex coil = CoilImpedance(w * circuit->l1_henries, circuit->coil_q);
    coil.im -= 1 / (w * circuit->c1_farads);
    return coil;
}

Complex ShuntAdmittance(const DiplexerCircuit *circuit, double frequency_hz)
{
    double w = AngularFrequency(frequency_hz);
    double reactance = w * circuit->l2_henries;
    // A lossless coil's admittance is -j / (w L) exactly, without a
    // division of complex numbers.
    Complex coil = circuit->coil_q == LOSSLESS_COIL_Q ? MakeComplex(0, -1 / reactance)
                                                      : Reciprocal(CoilImpedance(reactance, circuit->coil_q));
    coil.im += w * circuit->c2_farads;
    return coil;
}

// The bridge adds (1/Za) J to A, J = [1 -1; -1 1] = u u^T, so
//   det(A + J/Za) = det A + u^T adj(A) u / Za
//   adj(A + J/Za) = adj A + K / Za,   K = adj J = [1 1; 1 1]
// and, multiplied by Za, (A + J/Za)^-1 = (Za adj A + K) / (Za det A +
// u^T adj(A) u), finite for any Za. With Y the two-port's whole
// admittance, I + z0 Y = z0 (A + J/Za), and
// S = (I - z0 Y)(I + z0 Y)^-1 = 2 (I + z0 Y)^-1 - I = 2 g0 (A + J/Za)^-1 - I.
Matrix2 CircuitS(const DiplexerCircuit *circuit, double frequency_hz)
{
    double z0 = NETWORK_REFERENCE_OHMS;
    TerminatedTee tee = TerminateTee(circuit, frequency_hz, z0);
    Complex bridge = BridgeImpedance(circuit, frequency_hz);
    Complex denominator = Add(Multiply(bridge, tee.determinant), tee.bridge_sum);
    Matrix2 s;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            // adj(A)_ij: the other diagonal entry, or minus the other
            // off-diagonal one.
            Complex adjugate = i == j ? tee.a.m[1 - i][1 - j] : Scale(tee.a.m[i][j], -1);
            Complex numerator = Multiply(bridge, adjugate);
            numerator.re += 1;
            s.m[i][j] = Scale(Divide(numerator, denominator), 2 / z0);
            if (i == j)
                s.m[i][j].re -= 1;
        }
    }
    return s;
}

double BridgeResonanceHz(const DiplexerCircuit *circuit)
{
    return 1 / (TWO_PI * sqrt(circuit->l1_henries * circuit->c1_farads));
}

double ShuntResonanceHz(const DiplexerCircuit *circuit)
{
    return 1 / (TWO_PI * sqrt(circuit->l2_henries * circuit->c2_farads));
}
