// Part selection against brute force over every candidate, for many ideal
// values and for the ties the rules settle, on whichever build runs it.
#include "calc/parts.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

const double PI = 3.14159265358979323846;

// Candidates written out as the catalogue gives them, read by the C
// library: a different road to the same doubles.
std::vector<double> Catalogue(const char *const *values, int count)
{
    const char *const decades[] = {"e-1", "e0", "e1", "e2", "e3"};
    std::vector<double> out;
    for (const char *decade : decades) {
        for (int i = 0; i < count; ++i)
            out.push_back(strtod((std::string(values[i]) + decade).c_str(), NULL));
    }
    out.push_back(strtod("1e5", NULL));
    return out;
}

const char *const E12[] = {"10", "12", "15", "18", "22", "27", "33", "39", "47", "56", "68", "82"};
const char *const E24[] = {"10", "11", "12", "13", "15", "16", "18", "20", "22", "24", "27", "30",
                           "33", "36", "39", "43", "47", "51", "56", "62", "68", "75", "82", "91"};

double BruteNearest(const std::vector<double> &values, double ideal)
{
    double best = NAN;
    for (double v : values) {
        double d = fabs(v - ideal), b = fabs(best - ideal);
        if (isnan(best) || d < b || (d == b && v > best))
            best = v;
    }
    return best;
}

void BrutePair(const std::vector<double> &values, double ideal, double *a, double *b)
{
    *a = *b = NAN;
    for (double x : values) {
        for (double y : values) {
            if (x < y)
                continue;
            double d = fabs((x + y) - ideal), e = fabs((*a + *b) - ideal);
            if (isnan(*a) || d < e || (d == e && x > *a)) {
                *a = x;
                *b = y;
            }
        }
    }
}

// Ideal values: spread over the whole range and beyond it, and every
// midpoint between two candidates or two pair totals, where ties lie.
std::vector<double> IdealValues(const std::vector<double> &values)
{
    std::vector<double> ideals = {0.1, 0.5, 1.0, 1.1, 99999.0, 100000.0, 250000.0};
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int i = 0; i < 3000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        ideals.push_back(pow(10.0, (double)(state >> 11) / 9007199254740992.0 * 5.2 - 0.1));
    }
    for (size_t i = 0; i + 1 < values.size(); ++i)
        ideals.push_back((values[i] + values[i + 1]) / 2);
    // 330 + 22 and 270 + 82 are both 352; 150 + 100 and 220 + 33 are not.
    ideals.push_back(352.0);
    ideals.push_back(251.5);
    return ideals;
}

TEST(PartSelection, NearestCapacitorsAgreeWithBruteForce)
{
    std::vector<double> e12 = Catalogue(E12, 12), e24 = Catalogue(E24, 24);
    int ties = 0;
    for (double ideal : IdealValues(e24)) {
        double expected12 = BruteNearest(e12, ideal), expected24 = BruteNearest(e24, ideal);
        CapacitorChoice c12 = NearestE12Capacitor(ideal), c24 = NearestE24Capacitor(ideal);
        ASSERT_EQ(c12.picofarads, expected12) << ideal;
        ASSERT_EQ(c24.picofarads, expected24) << ideal;
        ASSERT_EQ(c24.error_percent, (expected24 - ideal) / ideal * 100) << ideal;
        for (double v : e24)
            ties += v != expected24 && fabs(v - ideal) == fabs(expected24 - ideal);
    }
    EXPECT_GT(ties, 20) << "the midpoints should include exact ties";
    EXPECT_EQ(NearestE12Capacitor(11.0).picofarads, 12.0);
    EXPECT_EQ(NearestE24Capacitor(0.01).picofarads, 1.0);
    EXPECT_EQ(NearestE24Capacitor(1e9).picofarads, 100000.0);
}

TEST(PartSelection, BestPairAgreesWithBruteForce)
{
    std::vector<double> e12 = Catalogue(E12, 12);
    std::vector<double> ideals = IdealValues(e12);
    ideals.resize(600);
    ideals.push_back(352.0);
    for (double ideal : ideals) {
        double a, b;
        BrutePair(e12, ideal, &a, &b);
        CapacitorPair pair = BestE12Pair(ideal);
        ASSERT_EQ(pair.larger, a) << ideal;
        ASSERT_EQ(pair.smaller, b) << ideal;
        ASSERT_EQ(pair.total, a + b) << ideal;
        ASSERT_EQ(pair.error_percent, ((a + b) - ideal) / ideal * 100) << ideal;
    }
    CapacitorPair tie = BestE12Pair(352.0);
    EXPECT_EQ(tie.larger, 330.0);
    EXPECT_EQ(tie.smaller, 22.0);
}

TEST(PartSelection, TurnsAgreeWithBruteForce)
{
    const ToroidCore cores[] = {{"A", 0, 40, 0, 1}, {"B", 0, 195, 0, 1}, {"C", 0, 10000, 0, 1}, {"D", 0, 3.7, 0, 1}};
    int ties = 0;
    for (const ToroidCore &core : cores) {
        std::vector<double> ideals;
        for (int n = 1; n < 400; ++n) {
            double here = core.al_microhenries * ((n / 100.0) * (n / 100.0));
            double next = core.al_microhenries * (((n + 1) / 100.0) * ((n + 1) / 100.0));
            ideals.insert(ideals.end(), {here, (here + next) / 2, here * 1.0001, here * 0.9999});
        }
        ideals.insert(ideals.end(), {1e-9, 0.001});
        for (double ideal : ideals) {
            int best = 1;
            double best_l = core.al_microhenries * 0.0001;
            for (int n = 2; n < 1000; ++n) {
                double l = core.al_microhenries * ((n / 100.0) * (n / 100.0));
                if (fabs(l - ideal) < fabs(best_l - ideal)) {
                    best = n;
                    best_l = l;
                } else if (fabs(l - ideal) == fabs(best_l - ideal)) {
                    ++ties;
                }
            }
            CoilChoice coil = WindCoil(&core, ideal);
            ASSERT_EQ(coil.turns, best) << core.name << " " << ideal;
            ASSERT_EQ(coil.microhenries, best_l) << core.name << " " << ideal;
        }
    }
    EXPECT_GT(ties, 10) << "the midpoints should include exact ties";
}

TEST(PartSelection, BandsIncludeBothEnds)
{
    const ToroidCore core = {"T", 2, 49, 0.25, 10};
    EXPECT_TRUE(CoreCoversFrequency(&core, 0.25));
    EXPECT_TRUE(CoreCoversFrequency(&core, 10));
    EXPECT_FALSE(CoreCoversFrequency(&core, 0.24999999999999997));
    EXPECT_FALSE(CoreCoversFrequency(&core, 10.000000000000002));
}

TEST(PartSelection, IdealPartsBuildTheIdealCircuit)
{
    // With 2 pi in place of 6.283 the ideal values cross over slightly
    // below the frequency asked for, at 50 ohms.
    float w = AngularFrequency(14.0);
    AsBuilt built = BuildCircuit(14.0, CapacitancePicofarads(w), InductanceMicrohenries(w));
    EXPECT_NEAR(built.crossover_mhz, w / (2 * PI), 1e-12);
    EXPECT_NEAR(built.impedance_ohms, 50.0, 1e-12);
    EXPECT_NEAR(built.crossover_error_percent, (w / (2 * PI) / 14.0 - 1) * 100, 1e-9);
}

}  // namespace
