// What the parts take at a transmit power, from the network's own S and
// the centre junction's nodal equation.
#include "sheet.h"

#include "num/complex.h"
#include "num/units.h"

#include <math.h>

PartStress ComputePartStress(const DiplexerCircuit *circuit, double frequency_hz, double watts)
{
    double z0 = NETWORK_REFERENCE_OHMS;
    Matrix2 s = CircuitS(circuit, frequency_hz);
    // The incident wave's RMS voltage at port 1, sqrt(z0 P), none at port 2.
    double incident = sqrt(z0 * watts);
    Complex v1 = Scale(MakeComplex(1 + s.m[0][0].re, s.m[0][0].im), incident);
    Complex v2 = Scale(s.m[1][0], incident);
    double g1 = 1 / circuit->r1_ohms;
    double g2 = 1 / circuit->r2_ohms;
    Complex centre = ShuntAdmittance(circuit, frequency_hz);
    centre.re += g1 + g2;
    Complex vj = Divide(Add(Scale(v1, g1), Scale(v2, g2)), centre);
    Complex bridge_current = Add(Scale(v2, 1 / z0), Scale(Subtract(v2, vj), g2));
    double w = TWO_PI * frequency_hz;

    PartStress stress;
    stress.frequency_hz = frequency_hz;
    stress.r1_watts = SquaredMagnitude(Subtract(v1, vj)) * g1;
    stress.r2_watts = SquaredMagnitude(Subtract(v2, vj)) * g2;
    stress.c1_volts = Magnitude(bridge_current) / (w * circuit->c1_farads);
    stress.c2_volts = Magnitude(vj);
    return stress;
}

StressPeaks FindStressPeaks(const DiplexerCircuit *circuit, const Sweep *sweep, double watts)
{
    StressPeaks peaks;
    for (int k = 0; k < sweep->points; ++k) {
        PartStress stress = ComputePartStress(circuit, SweepFrequency(sweep, k), watts);
        if (k == 0 || stress.r1_watts > peaks.r1.r1_watts)
            peaks.r1 = stress;
        if (k == 0 || stress.r2_watts > peaks.r2.r2_watts)
            peaks.r2 = stress;
    }
    return peaks;
}
