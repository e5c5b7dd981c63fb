// The arms de-embedded from the circuit model's own S, and the whole
// analysis on a sweep of it: what the model put in must come back.
#include "measure/measure.h"
#include "circuit/circuit.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

const double DESIGN_MHZ = 9;
const double PI = 3.14159265358979323846;

struct CircuitCase {
    const char *name;
    double resistor_ohms;
    double l1_factor, c1_factor, l2_factor, c2_factor;
    double coil_q;
};

const CircuitCase CASES[] = {
    {"as drawn", 51, 1, 1, 1, 1, LOSSLESS_COIL_Q},
    {"every part off", 51, 1.07, 0.95, 0.92, 1.04, LOSSLESS_COIL_Q},
    {"lossy coils", 47, 1.02, 0.99, 0.97, 1.03, 60},
    {"smallest resistors", MIN_RESISTOR_OHMS, 1.1, 0.9, 1.05, 0.95, 200},
    {"largest resistors", MAX_RESISTOR_OHMS, 0.9, 1.1, 0.95, 1.05, 20},
};

DiplexerCircuit MakeCase(const CircuitCase &c)
{
    double w = 2 * PI * DESIGN_MHZ * HZ_PER_MHZ;
    double henries = 50 / w, farads = 1 / (50 * w);
    DiplexerCircuit circuit = {c.resistor_ohms, c.resistor_ohms, henries * c.l1_factor, farads * c.c1_factor,
                               henries * c.l2_factor, farads * c.c2_factor, c.coil_q};
    return circuit;
}

double Distance(Complex a, Complex b)
{
    return Magnitude(Subtract(a, b));
}

// Y = (I - S)(I + S)^-1 / z0, written (2 (I + S)^-1 - I) / z0.
Matrix2 SToY(const Matrix2 &s, double z0)
{
    Matrix2 sum = s;
    sum.m[0][0].re += 1;
    sum.m[1][1].re += 1;
    Complex determinant = Subtract(Multiply(sum.m[0][0], sum.m[1][1]), Multiply(sum.m[0][1], sum.m[1][0]));
    Matrix2 adjugate = {{{sum.m[1][1], Scale(sum.m[0][1], -1)}, {Scale(sum.m[1][0], -1), sum.m[0][0]}}};
    Matrix2 inverse;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
            inverse.m[i][j] = Divide(adjugate.m[i][j], determinant);
    }
    Matrix2 y;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            Complex twice = Scale(inverse.m[i][j], 2);
            if (i == j)
                twice.re -= 1;
            y.m[i][j] = Scale(twice, 1 / z0);
        }
    }
    return y;
}

// The arms as first derived, from Y: Zb = (1/(Y11 + Y12) - R) / 2 and
// 1/Za = -Zb / (R^2 + 2 R Zb) - Y12.
Arms ArmsFromY(const Matrix2 &s, double r)
{
    Matrix2 y = SToY(s, NETWORK_REFERENCE_OHMS);
    Complex zb = Scale(Subtract(Reciprocal(Add(y.m[0][0], y.m[0][1])), MakeComplex(r, 0)), 0.5);
    Complex t = Add(MakeComplex(r * r, 0), Scale(zb, 2 * r));
    Complex ya = Subtract(Scale(Divide(zb, t), -1), y.m[0][1]);
    Arms arms = {Reciprocal(ya), Reciprocal(zb)};
    return arms;
}

TEST(DeembedArms, GivesTheModelsArmsBack)
{
    for (const CircuitCase &c : CASES) {
        SCOPED_TRACE(c.name);
        DiplexerCircuit circuit = MakeCase(c);
        // Half a decade either side, through both resonances.
        for (int k = -200; k <= 200; ++k) {
            double f = DESIGN_MHZ * HZ_PER_MHZ * pow(10, k / 400.0);
            Matrix2 s = SymmetrizeS(CircuitS(&circuit, f), false);
            Arms arms = DeembedArms(s, c.resistor_ohms);
            Complex za = BridgeImpedance(&circuit, f), yb = ShuntAdmittance(&circuit, f);
            // Near resonance the bridge is a fraction of an ohm seen through
            // S near 1, so its error is held in ohms, not relative to it.
            EXPECT_LT(Distance(arms.bridge_impedance, za) / (Magnitude(za) + 1), 1e-9) << f;
            EXPECT_LT(Distance(arms.shunt_admittance, yb) / (Magnitude(yb) + 1e-3), 1e-9) << f;
            // The form from Y agrees where it is defined: away from the
            // resonances, where it divides by zero.
            if (Magnitude(za) > 1 && Magnitude(yb) > 1e-3) {
                Arms from_y = ArmsFromY(s, c.resistor_ohms);
                EXPECT_LT(Distance(from_y.bridge_impedance, za) / Magnitude(za), 1e-9) << f;
                EXPECT_LT(Distance(from_y.shunt_admittance, yb) / Magnitude(yb), 1e-9) << f;
            }
        }
    }
}

TEST(AnalyseMeasurement, FitsTheModelsParts)
{
    const size_t count = 401;
    static TouchstonePoint points[count];
    for (const CircuitCase &c : CASES) {
        SCOPED_TRACE(c.name);
        DiplexerCircuit circuit = MakeCase(c);
        for (size_t i = 0; i < count; ++i) {
            points[i].frequency_hz = DESIGN_MHZ * HZ_PER_MHZ * (0.5 + 1.5 * i / (count - 1));
            points[i].s = CircuitS(&circuit, points[i].frequency_hz);
        }
        Measurement measurement = {"model.s2p", points, count, 2, false, 0, 50};
        MeasuredDesign design = {DESIGN_MHZ, c.resistor_ohms, circuit.l1_henries * 1e6, circuit.c1_farads * 1e12,
                                 {12, 12}, 0, false, {0, 0}, false, 0, 0};
        MeasuredFigures figures;
        ASSERT_EQ(AnalyseMeasurement(&measurement, &design, &figures), MEASURED_ANALYSED);
        ASSERT_TRUE(figures.has_arms);
        // The fit takes a board's parasitics at their physical sizes until
        // the file says otherwise, so on the bare circuit each resonance
        // comes within its uncertainty, and within 1 %, of the circuit's.
        const ArmFigures *arms[2] = {&figures.bridge, &figures.shunt};
        double truth[2] = {BridgeResonanceHz(&circuit) / HZ_PER_MHZ, ShuntResonanceHz(&circuit) / HZ_PER_MHZ};
        for (int k = 0; k < 2; ++k) {
            double error_percent = fabs(arms[k]->resonance_mhz / truth[k] - 1) * 100;
            // The leads' prior is a resistor's of about 50 ohms; at the
            // range's ends a nanohenry weighs more than it.
            if (c.resistor_ohms >= 20 && c.resistor_ohms <= 200) {
                EXPECT_LT(error_percent, arms[k]->resonance_uncertainty_percent) << k;
            }
            EXPECT_LT(error_percent, 1.0) << k;
            EXPECT_GE(arms[k]->resonance_uncertainty_percent, 0.5) << k;
        }
        EXPECT_NEAR(figures.bridge.microhenries / (circuit.l1_henries * 1e6), 1, 0.03);
        EXPECT_NEAR(figures.shunt.microhenries / (circuit.l2_henries * 1e6), 1, 0.03);
    }
}

}  // namespace
