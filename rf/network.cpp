// The circuit's S-parameters by nodal analysis: the tee of the two
// resistors and the shunt arm as a Y-matrix with the centre junction
// eliminated, then the bridge arm added and the whole turned into S.
#include "network.h"

#include <math.h>

namespace {

// Real pi: the response is physics, not the window's 6.283.
const double TWO_PI = 2 * 3.14159265358979323846;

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

Complex Determinant(const Matrix2 &a)
{
    return Subtract(Multiply(a.m[0][0], a.m[1][1]), Multiply(a.m[0][1], a.m[1][0]));
}

Matrix2 Adjugate(const Matrix2 &a)
{
    Matrix2 adjugate;
    adjugate.m[0][0] = a.m[1][1];
    adjugate.m[0][1] = Scale(a.m[0][1], -1);
    adjugate.m[1][0] = Scale(a.m[1][0], -1);
    adjugate.m[1][1] = a.m[0][0];
    return adjugate;
}

// I + factor z0 Y.
Matrix2 IdentityPlus(const Matrix2 &y, double factor)
{
    Matrix2 sum;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            sum.m[i][j] = Scale(y.m[i][j], factor);
            if (i == j)
                sum.m[i][j].re += 1;
        }
    }
    return sum;
}

// The sum of a's four entries: u^T adj(a) u for u = (1, -1), the factor
// by which a bridge between the ports changes the determinant.
Complex EntrySum(const Matrix2 &a)
{
    return Add(Add(a.m[0][0], a.m[0][1]), Add(a.m[1][0], a.m[1][1]));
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

// The nodes are port 1, port 2 and the centre junction c. Each resistor
// joins its port to c; the shunt arm joins c to ground. Eliminating c:
// Y'_ij = Y_ij - Y_ic Y_cj / Y_cc.
Matrix2 TeeAdmittance(const DiplexerCircuit *circuit, double frequency_hz)
{
    double conductance[2] = {1 / circuit->r1_ohms, 1 / circuit->r2_ohms};
    Complex centre = ShuntAdmittance(circuit, frequency_hz);
    centre.re += conductance[0] + conductance[1];
    Matrix2 y;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            // Y_ic Y_cj = (-G_i)(-G_j).
            Complex through_centre = Divide(MakeComplex(conductance[i] * conductance[j], 0), centre);
            Complex direct = MakeComplex(i == j ? conductance[i] : 0, 0);
            y.m[i][j] = Subtract(direct, through_centre);
        }
    }
    return y;
}

// With Y = Yt + (1/Za) J, J = [1 -1; -1 1], M = I + z0 Yt, P = I - z0 Yt:
//   det(I + z0 Y)  = det M + (z0/Za) EntrySum(M)        (J = u u^T)
//   adj(I + z0 Y)  = adj M + (z0/Za) K,   K = adj J = [1 1; 1 1]
//   (I - z0 Y) adj(I + z0 Y) = P adj M + (z0/Za)(P K - J adj M)
// since J K = 0. Both multiplied by Za, S is finite for any Za.
Matrix2 BridgedTeeS(const Matrix2 &tee_admittance, Complex bridge_impedance, double z0)
{
    Matrix2 m = IdentityPlus(tee_admittance, z0);
    Matrix2 p = IdentityPlus(tee_admittance, -z0);
    Matrix2 adjugate = Adjugate(m);
    Matrix2 k = {{{{1, 0}, {1, 0}}, {{1, 0}, {1, 0}}}};
    Matrix2 j = {{{{1, 0}, {-1, 0}}, {{-1, 0}, {1, 0}}}};
    Matrix2 tee_part = MultiplyMatrices(p, adjugate);
    Matrix2 p_k = MultiplyMatrices(p, k);
    Matrix2 j_adjugate = MultiplyMatrices(j, adjugate);
    Complex denominator = Add(Multiply(bridge_impedance, Determinant(m)), Scale(EntrySum(m), z0));
    Matrix2 s;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            Complex bridge_part = Scale(Subtract(p_k.m[row][column], j_adjugate.m[row][column]), z0);
            Complex numerator = Add(Multiply(bridge_impedance, tee_part.m[row][column]), bridge_part);
            s.m[row][column] = Divide(numerator, denominator);
        }
    }
    return s;
}

Matrix2 CircuitS(const DiplexerCircuit *circuit, double frequency_hz)
{
    return BridgedTeeS(TeeAdmittance(circuit, frequency_hz), BridgeImpedance(circuit, frequency_hz),
                       NETWORK_REFERENCE_OHMS);
}

double BridgeResonanceHz(const DiplexerCircuit *circuit)
{
    return 1 / (TWO_PI * sqrt(circuit->l1_henries * circuit->c1_farads));
}

double ShuntResonanceHz(const DiplexerCircuit *circuit)
{
    return 1 / (TWO_PI * sqrt(circuit->l2_henries * circuit->c2_farads));
}
