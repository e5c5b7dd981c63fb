// The response's searches held to brute force over the same model: the
// worst return loss and where it is, to the bit, against every point of
// the default sweep in order; the losses at f to the bit; the peak against
// a dense scan of CircuitS refined by golden section; each band edge by
// |S21|^2 just inside and just outside it. For the command's circuits
// across the band, the resistors and the Qs, and for circuits beyond the
// command's: arms of their own, a perfect match whose every return loss is
// rounding alone, and a band wider than the search's reach.
#include "design/parts.h"
#include "circuit/circuit.h"
#include "session/circuits.h"
#include "circuit/circuit.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>

namespace {

// The band's edges are promised to 1e-9; they are held to this.
const double EDGE_RELATIVE = 1e-11;
// The peak agrees with the dense scan's refinement to this, relative.
const double PEAK_RELATIVE = 1e-13;
const int SCAN_POINTS_PER_DECADE = 200;
const double SCAN_DECADES = 3;  // either side of f, BAND_SEARCH_FACTOR's reach
const double GOLDEN_FRACTION = 0.38196601125010515;

uint64_t Bits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

double ThroughSquared(const DiplexerCircuit *circuit, double hz)
{
    return SquaredMagnitude(CircuitS(circuit, hz).m[1][0]);
}

struct WorstReturn {
    double loss_db;
    double hz;
};

// Every point of the default sweep in order, the first smallest loss kept.
WorstReturn BruteWorstReturn(const DiplexerCircuit *circuit, double frequency_hz)
{
    Sweep sweep = DefaultSweep(frequency_hz);
    WorstReturn worst = {INFINITY, sweep.start_hz};
    for (int k = 0; k < sweep.points; ++k) {
        double hz = SweepFrequency(&sweep, k);
        double loss = LossDb(SquaredMagnitude(CircuitS(circuit, hz).m[0][0]));
        if (loss < worst.loss_db) {
            worst.loss_db = loss;
            worst.hz = hz;
        }
    }
    return worst;
}

// The largest |S21|^2 of CircuitS: a scan of SCAN_POINTS_PER_DECADE a
// decade, its best point refined by golden section between its neighbours.
double BrutePeak(const DiplexerCircuit *circuit, double frequency_hz)
{
    int points = (int)(2 * SCAN_DECADES * SCAN_POINTS_PER_DECADE) + 1;
    double best = -1, best_hz = 0;
    for (int k = 0; k < points; ++k) {
        double hz = frequency_hz * pow(10, (double)k / SCAN_POINTS_PER_DECADE - SCAN_DECADES);
        double level = ThroughSquared(circuit, hz);
        if (level > best) {
            best = level;
            best_hz = hz;
        }
    }
    double step = pow(10, 1.0 / SCAN_POINTS_PER_DECADE);
    double a = best_hz / step, b = best_hz * step;
    while (b - a > 1e-12 * a) {
        double x1 = a + GOLDEN_FRACTION * (b - a), x2 = b - GOLDEN_FRACTION * (b - a);
        if (ThroughSquared(circuit, x1) < ThroughSquared(circuit, x2))
            a = x1;
        else
            b = x2;
    }
    double refined = ThroughSquared(circuit, a + (b - a) / 2);
    return refined > best ? refined : best;
}

std::string Describe(const DiplexerCircuit *c, double frequency_hz)
{
    char text[256];
    snprintf(text, sizeof text, "f %.17g Hz, R %g/%g, L %.17g/%.17g, C %.17g/%.17g, Q %g", frequency_hz, c->r1_ohms,
             c->r2_ohms, c->l1_henries, c->l2_henries, c->c1_farads, c->c2_farads, c->coil_q);
    return text;
}

// The edge at edge_hz, with |S21|^2 below half_level on the side of
// outward (below 1 for the lower edge, above 1 for the upper).
void ExpectEdge(const DiplexerCircuit *circuit, double edge_hz, double outward, double half_level,
                const std::string &what)
{
    ASSERT_TRUE(edge_hz > 0) << what << ": no edge";
    double outside = edge_hz * (outward < 1 ? 1 - EDGE_RELATIVE : 1 + EDGE_RELATIVE);
    double inside = edge_hz * (outward < 1 ? 1 + EDGE_RELATIVE : 1 - EDGE_RELATIVE);
    EXPECT_LT(ThroughSquared(circuit, outside), half_level) << what << ": edge " << edge_hz;
    EXPECT_GT(ThroughSquared(circuit, inside), half_level) << what << ": edge " << edge_hz;
}

void ExpectFigures(const DiplexerCircuit *circuit, double frequency_hz, const CircuitFigures &figures)
{
    std::string what = Describe(circuit, frequency_hz);
    Matrix2 s = CircuitS(circuit, frequency_hz);
    EXPECT_EQ(Bits(figures.through_loss_db), Bits(LossDb(SquaredMagnitude(s.m[1][0])))) << what;
    EXPECT_EQ(Bits(figures.return_loss_db), Bits(LossDb(SquaredMagnitude(s.m[0][0])))) << what;
    WorstReturn worst = BruteWorstReturn(circuit, frequency_hz);
    EXPECT_EQ(Bits(figures.worst_return_loss_db), Bits(worst.loss_db))
        << what << ": worst return loss " << figures.worst_return_loss_db << " dB, brute force " << worst.loss_db;
    EXPECT_EQ(figures.worst_return_loss_hz, worst.hz) << what;
    double peak = BrutePeak(circuit, frequency_hz);
    EXPECT_NEAR(figures.peak_s21_squared, peak, PEAK_RELATIVE * peak) << what;
    double half_level = peak / 2;
    ExpectEdge(circuit, figures.band_low_hz, 0.5, half_level, what + ", lower edge");
    ExpectEdge(circuit, figures.band_high_hz, 2, half_level, what + ", upper edge");
    EXPECT_LT(figures.band_low_hz, figures.peak_hz) << what;
    EXPECT_GT(figures.band_high_hz, figures.peak_hz) << what;
}

// Both sets of the command's report across its band, for resistors and Qs
// from one end of their ranges to the other.
TEST(Response, CommandCircuitsAgreeWithBruteForce)
{
    const double mhz[] = {0.0901, 0.137, 0.25, 0.5, 1, 1.8, 3.5, 7.1, 10.1, 14, 18.1, 21.2, 24.9, 28.3, 40, 54};
    const double resistors[] = {MIN_RESISTOR_OHMS, 10, 50, DEFAULT_RESISTOR_OHMS, 200, MAX_RESISTOR_OHMS};
    const double qs[] = {LOSSLESS_COIL_Q, MIN_COIL_Q, 50, MAX_COIL_Q};
    static PartsReport report;
    static ResponseFigures response;
    for (double f : mhz) {
        ChooseParts(f, &report);
        ASSERT_TRUE(report.has_as_built) << f;
        for (double r : resistors) {
            for (double q : qs) {
                ComputeResponse(&report, r, q, &response);
                ExpectFigures(&response.ideal, response.frequency_hz, response.ideal_figures);
                ExpectFigures(&response.as_built, response.frequency_hz, response.as_built_figures);
            }
        }
    }
}

// Circuits the command does not build: each arm's parts, and each
// resistor, its own, so the arms resonate apart, lossless and lossy; the
// last, with 1-ohm resistors and arms 20 % apart, has two peaks close
// together, the lower one nearer the scan's best point.
TEST(Response, ArmsOfTheirOwnAgreeWithBruteForce)
{
    struct Case {
        DiplexerCircuit circuit;  // r1, r2, l1, c1, l2, c2, Q
        double frequency_hz;
    };
    const Case cases[] = {
        {{47, 68, 6.1e-07, 2.2e-10, 5.2e-07, 2.7e-10, 40}, 14e6},
        {{47, 68, 6.1e-07, 2.2e-10, 5.2e-07, 2.7e-10, LOSSLESS_COIL_Q}, 14e6},
        {{51, 51, 5.6842728843027213e-07, 2.2737091537210887e-10, 5.69e-07, 2.2737091537210887e-10,
          LOSSLESS_COIL_Q},
         14e6},
        {{1, 1000, 5.687e-07, 2.27e-10, 5.687e-07, 2.27e-10, 5}, 14e6},
        {{1.15661, 1.00047, 5.45202e-05, 1.97623e-08, 4.32017e-05, 2.0116e-08, 28.0404}, 160874.744},
    };
    for (const Case &c : cases)
        ExpectFigures(&c.circuit, c.frequency_hz, ComputeCircuitFigures(&c.circuit, c.frequency_hz));
}

// 50-ohm resistors and the window's values match the ports everywhere:
// every point's |S11| is rounding alone, so the worst of them is found
// only by computing each exactly, as the brute force does.
TEST(Response, PerfectMatchIsRoundingAlone)
{
    static PartsReport report;
    static ResponseFigures response;
    for (double f : {3.5, 14.0}) {
        ChooseParts(f, &report);
        ComputeResponse(&report, 50, LOSSLESS_COIL_Q, &response);
        EXPECT_GT(response.ideal_figures.worst_return_loss_db, 250) << f;
        ExpectFigures(&response.ideal, response.frequency_hz, response.ideal_figures);
    }
}

// Arms of 1e-30 henries and farads leave the bridge open and the shunt a
// short at every frequency: each point's |S11| is (R - 50) / (R + 50) to
// within a rounding or two, so many points tie for the worst, and the
// first of them is kept.
TEST(Response, TieKeepsTheLowerFrequency)
{
    DiplexerCircuit circuit = {51, 51, 1e-30, 1e-30, 1e-30, 1e-30, LOSSLESS_COIL_Q};
    CircuitFigures figures = ComputeCircuitFigures(&circuit, 14e6);
    Sweep sweep = DefaultSweep(14e6);
    double losses[DEFAULT_SWEEP_POINTS];
    double smallest = INFINITY;
    for (int k = 0; k < sweep.points; ++k) {
        losses[k] = LossDb(SquaredMagnitude(CircuitS(&circuit, SweepFrequency(&sweep, k)).m[0][0]));
        smallest = fmin(smallest, losses[k]);
    }
    int first = -1, ties = 0;
    for (int k = 0; k < sweep.points; ++k) {
        if (losses[k] == smallest) {
            first = first < 0 ? k : first;
            ++ties;
        }
    }
    ASSERT_GE(ties, 2);
    EXPECT_EQ(Bits(figures.worst_return_loss_db), Bits(smallest));
    EXPECT_EQ(figures.worst_return_loss_hz, SweepFrequency(&sweep, first));
    EXPECT_NEAR(figures.worst_return_loss_db, 20 * log10(101.0), 1e-12);
}

// A shunt arm of a henry and an attofarad is open at every frequency the
// search reaches, and 1-ohm resistors join the ports: |S21|^2 never falls
// to half, so neither edge is found.
TEST(Response, NoEdgeWithinReachIsNaN)
{
    DiplexerCircuit circuit = {1, 1, 5.687e-07, 2.27e-10, 1, 1e-18, 100};
    CircuitFigures figures = ComputeCircuitFigures(&circuit, 14e6);
    EXPECT_TRUE(isnan(figures.band_low_hz)) << figures.band_low_hz;
    EXPECT_TRUE(isnan(figures.band_high_hz)) << figures.band_high_hz;
    WorstReturn worst = BruteWorstReturn(&circuit, 14e6);
    EXPECT_EQ(Bits(figures.worst_return_loss_db), Bits(worst.loss_db));
    EXPECT_EQ(figures.worst_return_loss_hz, worst.hz);
}

}  // namespace
