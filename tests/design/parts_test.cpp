// Part selection against brute force over every candidate, for many ideal
// values and for the ties the rules settle, on whichever build runs it.
#include "design/parts.h"
#include "report/report.h"

#include <gtest/gtest.h>
#include <iomanip>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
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

// Whether an error in percent of the ideal brings the ideal back to the
// value, within the rounding of a few operations.
bool ErrorSays(double percent, double value, double ideal)
{
    return fabs(ideal + ideal * (percent / 100) - value) <= 1e-13 * value;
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
        ASSERT_TRUE(ErrorSays(c12.error_percent, expected12, ideal)) << c12.error_percent << " " << ideal;
        ASSERT_TRUE(ErrorSays(c24.error_percent, expected24, ideal)) << c24.error_percent << " " << ideal;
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
        ASSERT_TRUE(ErrorSays(pair.error_percent, a + b, ideal)) << pair.error_percent << " " << ideal;
    }
    CapacitorPair tie = BestE12Pair(352.0);
    EXPECT_EQ(tie.larger, 330.0);
    EXPECT_EQ(tie.smaller, 22.0);
}

// The double nearest k / 10,000, read by the C library from its exact
// decimal text: the coil's true inductance in microhenries for k = AL N^2.
double NearestTenThousandths(int64_t k)
{
    char text[40];
    snprintf(text, sizeof text, "%lld.%04lld", (long long)(k / 10000), (long long)(k % 10000));
    return strtod(text, NULL);
}

// The sign of s - 20,000 x, exactly, for a whole s below 2^53 and x > 0.
// x splits into halves of 26 bits, each of whose products with 20,000 is
// exact; s less the larger is exact when the two are near, and when they
// are not, the smaller cannot change the sign.
int CompareWithTwentyThousandTimes(int64_t s, double x)
{
    double c = 134217729.0 * x;  // 2^27 + 1
    double high = c - (c - x);
    double low = x - high;
    double r = (double)s - high * 20000;
    double b = low * 20000;
    return r > b ? 1 : r < b ? -1 : 0;
}

// The turns nearest the ideal by exact arithmetic: n + 1 turns are nearer
// than n when the ideal lies above their midpoint, AL (n^2 + (n + 1)^2) /
// 20,000; at the midpoint itself the fewer turns win. *tie tells whether
// the ideal is exactly there.
int ExactNearestTurns(int al, double ideal, bool *tie)
{
    *tie = false;
    for (int64_t n = 1;; ++n) {
        int sign = CompareWithTwentyThousandTimes(al * (n * n + (n + 1) * (n + 1)), ideal);
        if (sign >= 0) {
            *tie = sign == 0;
            return (int)n;
        }
    }
}

TEST(PartSelection, InductanceIsTheNearestDoubleOfTheExactValue)
{
    // 30 x 14^2 / 10,000 is 0.588, and T50-1's 21 turns give exactly the
    // 4.41 uH of T50-2's 30, as 28 and 40 turns give 7.84 uH.
    const ToroidCore t37_6 = {"T37-6", 6, 30, 3, 40, 375, 205, 128};
    const ToroidCore t50_1 = {"T50-1", 1, 100, 0.15, 2, 500, 303, 190};
    const ToroidCore t50_2 = {"T50-2", 2, 49, 0.25, 10, 500, 303, 190};
    EXPECT_EQ(CoilInductance(&t37_6, 14), 0.588);
    EXPECT_EQ(CoilInductance(&t50_1, 21), 4.41);
    EXPECT_EQ(CoilInductance(&t50_1, 21), CoilInductance(&t50_2, 30));
    EXPECT_EQ(CoilInductance(&t50_1, 28), CoilInductance(&t50_2, 40));
    EXPECT_EQ(CoilInductance(&t50_1, 28), 7.84);
    for (int i = 0; i < TOROID_CORE_COUNT; ++i) {
        const ToroidCore *core = &TOROID_CORES[i];
        for (int n = 1; n <= 2000; ++n)
            ASSERT_EQ(CoilInductance(core, n), NearestTenThousandths((int64_t)core->al_microhenries * n * n))
                << core->name << " " << n;
    }
    const ToroidCore huge = {"H", 0, 900000, 0, 1, 500, 303, 190};
    EXPECT_EQ(CoilInductance(&huge, MAX_TURNS), NearestTenThousandths((int64_t)900000 * MAX_TURNS * MAX_TURNS));
}

TEST(PartSelection, TurnsAgreeWithExactBruteForce)
{
    // 625 and 10,000 per 100 turns give inductances that doubles hold
    // exactly, so the midpoints between them are exact ties.
    const ToroidCore cores[] = {{"A", 0, 40, 0, 1, 500, 303, 190},    {"B", 0, 195, 0, 1, 500, 303, 190},
                                {"C", 0, 10000, 0, 1, 500, 303, 190}, {"D", 0, 625, 0, 1, 500, 303, 190},
                                {"E", 0, 3, 0, 1, 500, 303, 190}};
    int ties = 0, near_ties = 0;
    for (const ToroidCore &core : cores) {
        std::vector<double> ideals = {1e-9, 0.001};
        for (int64_t n = 1; n < 400; ++n) {
            double here = NearestTenThousandths(core.al_microhenries * n * n);
            double next = NearestTenThousandths(core.al_microhenries * (n + 1) * (n + 1));
            ideals.insert(ideals.end(), {here, (here + next) / 2, here * 1.0001, here * 0.9999});
        }
        for (double ideal : ideals) {
            bool tie, unused;
            int best = ExactNearestTurns(core.al_microhenries, ideal, &tie);
            CoilChoice coil = WindCoil(&core, ideal);
            // The choice is made on the doubles: where moving the ideal by a
            // few units in its last place changes the nearest count, and the
            // ideal is not exactly between two counts, either will do. The
            // count is the exact nearest everywhere else.
            int below = ExactNearestTurns(core.al_microhenries, ideal * (1 - 4e-16), &unused);
            int above = ExactNearestTurns(core.al_microhenries, ideal * (1 + 4e-16), &unused);
            if (!tie && below != above && coil.turns == (best == below ? above : below)) {
                ++near_ties;
                best = coil.turns;
            }
            ties += tie;
            ASSERT_EQ(coil.turns, best) << core.name << " " << std::setprecision(17) << ideal;
            ASSERT_EQ(coil.microhenries, NearestTenThousandths((int64_t)core.al_microhenries * best * best))
                << core.name << " " << ideal;
        }
    }
    EXPECT_GT(ties, 500) << "the midpoints on C and D should be exact ties";
    EXPECT_LT(near_ties, ties) << "most midpoints should be decided";
    printf("%d exact ties, %d within rounding\n", ties, near_ties);
    // No count beyond the last one.
    EXPECT_EQ(WindCoil(&cores[4], 1e12).turns, MAX_TURNS);
}

TEST(PartSelection, WireTableRunsFromThickToThinWithinItsLimits)
{
    // The bare diameters as the gauge's table publishes them, in ten-
    // thousandths of an inch, AWG 16 to 36.
    const int bare[] = {508, 453, 403, 359, 320, 285, 253, 226, 201, 179, 159,
                        142, 126, 113, 100, 89,  80,  71,  63,  56,  50};
    ASSERT_EQ(MAGNET_WIRE_COUNT, 21);
    for (int i = 0; i < MAGNET_WIRE_COUNT; ++i) {
        const MagnetWire *wire = &MAGNET_WIRES[i];
        EXPECT_EQ(wire->awg, 16 + i);
        EXPECT_NEAR(BareWireMillimetres(wire->awg), bare[i] * 0.00254, 0.00005 * 25.4) << wire->awg;
        // The limits leave room for the nominal wire, which lies between.
        EXPECT_LT(bare[i] + wire->min_increase, wire->max_overall) << wire->awg;
        double d = WireMillimetres(wire);
        EXPECT_GT(d, (bare[i] + wire->min_increase) * 0.00254 - 0.0001) << wire->awg;
        EXPECT_LT(d, wire->max_overall * 0.00254) << wire->awg;
        if (i > 0) {
            EXPECT_LT(d, WireMillimetres(wire - 1)) << wire->awg;
        }
    }
    EXPECT_EQ(BareWireMillimetres(36), 0.127);
}

TEST(PartSelection, BuiltCoilHasAWireOfAwg30OrThicker)
{
    // Coils by hand: their errors, and the gauge each takes (0 for none).
    struct Case {
        double microhenries[3];
        int awg[3];
        int built;
        bool needs_thinner_wire;
    } cases[] = {
        {{1.01, 1.02, 0.97}, {32, 30, 16}, 1, false},  // the nearest needs AWG 32
        {{1.01, 0.99, 1.02}, {30, 30, 30}, 0, false},  // a tie keeps the table's order
        {{1.01, 1.02, 0.97}, {0, 31, 36}, 0, true},    // none: the nearest of all
        {{1.05, 1.02, 0.97}, {0, 0, 29}, 2, false},
    };
    for (const Case &c : cases) {
        PartsReport report;
        memset(&report, 0, sizeof report);
        report.microhenries = 1;
        for (int i = 0; i < 3; ++i) {
            report.coils[i].microhenries = c.microhenries[i];
            report.coils[i].wire.awg = c.awg[i];
        }
        report.coil_count = 3;
        bool needs_thinner_wire;
        EXPECT_EQ(ChooseBuiltCoil(&report, &needs_thinner_wire), c.built) << c.built;
        EXPECT_EQ(needs_thinner_wire, c.needs_thinner_wire) << c.built;
    }
    PartsReport empty;
    memset(&empty, 0, sizeof empty);
    bool needs_thinner_wire;
    EXPECT_EQ(ChooseBuiltCoil(&empty, &needs_thinner_wire), -1);
}

// The sets of a weighing by brute force over the plain figures of the
// circuit built: each coil within a turn of a listed coil's count, each
// E12 total within a fifth of the ideal, read from the catalogue.
struct BruteSet {
    int coil;
    int turns;
    double picofarads;
    double worse;
    double crossover;  // |crossover error|
};

BruteSet Brute(double mhz, int coil, int turns, double microhenries, double picofarads)
{
    AsBuilt built = BuildCircuit(mhz, picofarads, microhenries);
    double crossover = fabs(built.crossover_error_percent);
    return {coil, turns, picofarads, std::max(crossover, fabs(built.impedance_error_percent)), crossover};
}

struct BruteCoil {
    BruteSet best;
    BruteSet landing;
};

// Figures nearer than this decide nothing between two different sets:
// the program compares them by another road of a few roundings.
const double CLOSE_PERCENT = 1e-9;

bool Close(double a, double b)
{
    return fabs(a - b) < CLOSE_PERCENT;
}

TEST(PartSelection, WeighedSetsAgreeWithBruteForce)
{
    std::vector<double> e12 = Catalogue(E12, 12), totals = e12;
    for (size_t a = 0; a < e12.size(); ++a) {
        for (size_t b = 0; b <= a; ++b)
            totals.push_back(e12[a] + e12[b]);
    }
    // Spread evenly in the logarithm and in the frequency: the coils
    // are coarser, and weighed more often, the higher the frequency.
    std::vector<double> frequencies;
    for (int k = 0; k <= 1500; ++k) {
        frequencies.push_back(0.0901 * pow(54 / 0.0901, k / 1500.0));
        frequencies.push_back(0.0901 + (54 - 0.0901) * k / 1500.0);
    }
    int weighed = 0, replaced = 0, undecided = 0;
    for (double mhz : frequencies) {
        static PartsReport report;
        ChooseParts(mhz, &report);
        const AsBuilt &built = report.as_built;
        const PartsSet &nearest = built.nearest;
        ASSERT_EQ(built.weighed, std::max(fabs(built.crossover_error_percent), fabs(built.impedance_error_percent)) > 1
                                     || built.replaced)
            << mhz;
        if (!built.weighed)
            continue;
        ++weighed;
        std::vector<BruteCoil> coils;
        bool close = false;
        for (int i = 0; i < report.coil_count; ++i) {
            const ToroidCore *core = report.coils[i].core;
            for (int n = report.coils[i].turns - 1; n <= report.coils[i].turns + 1; ++n) {
                WireChoice wire = ChooseWire(core, n);
                if (n < 1 || ((wire.awg == 0 || wire.awg > 30) && !(i == nearest.coil && n == nearest.turns)))
                    continue;
                double l = CoilInductance(core, n);
                std::vector<BruteSet> sets;
                for (double t : totals) {
                    if (fabs(t - report.picofarads) <= 0.2 * report.picofarads)
                        sets.push_back(Brute(mhz, i, n, l, t));
                }
                BruteCoil c = {sets[0], sets[0]};
                for (const BruteSet &s : sets) {
                    if (s.worse < c.best.worse || (s.worse == c.best.worse && s.picofarads < c.best.picofarads))
                        c.best = s;
                    if (s.crossover < c.landing.crossover
                        || (s.crossover == c.landing.crossover && s.picofarads < c.landing.picofarads))
                        c.landing = s;
                }
                for (const BruteSet &s : sets) {
                    close |= s.picofarads != c.best.picofarads && Close(s.worse, c.best.worse);
                    close |= s.picofarads != c.landing.picofarads && Close(s.crossover, c.landing.crossover);
                }
                coils.push_back(c);
            }
        }
        std::stable_sort(coils.begin(), coils.end(),
                         [](const BruteCoil &a, const BruteCoil &b) { return a.best.worse < b.best.worse; });
        double nearest_worse = std::max(fabs(nearest.crossover_error_percent), fabs(nearest.impedance_error_percent));
        double gain = nearest_worse - coils[0].best.worse;
        close |= Close(gain, 0.1);
        for (size_t i = 1; i < coils.size() && i <= 3; ++i)
            close |= Close(coils[i - 1].best.worse, coils[i].best.worse) && coils[i - 1].best.picofarads
                     != coils[i].best.picofarads;
        if (close) {
            ++undecided;
            continue;
        }
        bool replace = gain >= 0.1;
        ASSERT_EQ(built.replaced, replace) << mhz;
        replaced += replace;
        BruteCoil wound = coils[0];
        if (!replace) {
            for (const BruteCoil &c : coils) {
                if (c.best.coil == nearest.coil && c.best.turns == nearest.turns)
                    wound = c;
            }
        }
        double built_picofarads = replace ? wound.best.picofarads : nearest.picofarads;
        ASSERT_EQ(built.coil, wound.best.coil) << mhz;
        ASSERT_EQ(built.turns, wound.best.turns) << mhz;
        ASSERT_EQ(built.picofarads, built_picofarads) << mhz;
        std::vector<BruteSet> alternatives;
        for (const BruteCoil &c : coils) {
            if (alternatives.size() < 2 && !(c.best.coil == wound.best.coil && c.best.turns == wound.best.turns))
                alternatives.push_back(c.best);
        }
        if (wound.landing.picofarads != built_picofarads)
            alternatives.push_back(wound.landing);
        ASSERT_EQ(built.alternative_count, (int)alternatives.size()) << mhz;
        for (size_t i = 0; i < alternatives.size(); ++i) {
            const PartsSet &set = built.alternatives[i].set;
            EXPECT_EQ(built.alternatives[i].aim, i < alternatives.size() - 1 || wound.landing.picofarads
                                                 == built_picofarads ? AIM_BOTH : AIM_CROSSOVER) << mhz;
            EXPECT_EQ(set.coil, alternatives[i].coil) << mhz << " " << i;
            EXPECT_EQ(set.turns, alternatives[i].turns) << mhz << " " << i;
            EXPECT_EQ(set.picofarads, alternatives[i].picofarads) << mhz << " " << i;
            EXPECT_EQ(set.capacitor_picofarads + set.added_picofarads, set.picofarads) << mhz << " " << i;
        }
    }
    EXPECT_GT(weighed, 500);
    EXPECT_GT(replaced, 10);
    EXPECT_EQ(undecided, 0);
    printf("%d of %d frequencies weighed, %d built otherwise\n", weighed, (int)frequencies.size(), replaced);
}

void AppendText(void *context, const char *text, size_t length)
{
    ((std::string *)context)->append(text, length);
}

// The parts block as the text report prints it. Static: a view is large.
void WritePartsText(const TextSink *sink, const PartsReport *report)
{
    static View view;
    StartView(&view, "parts");
    BuildPartsView(&view, "", report);
    WriteViewText(sink, &view);
}

TEST(ReportTexts, LinesOnlyAnOddCoilGives)
{
    // 9 MHz as reported, then bent where no core of the table goes.
    PartsReport report;
    ChooseParts(9.0, &report);
    report.coils[1].wire.awg = 0;
    report.as_built.needs_thinner_wire = true;
    report.as_built.tune_percent = 7.5;
    report.as_built.target_turns = 16;
    std::string text;
    TextSink sink = {AppendText, &text};
    WritePartsText(&sink, &report);
    EXPECT_NE(text.find("                T50-2   AL 49 uH/100t   13 turns  0.828 uH    -6.35 %\n"
                        "                        even AWG 36 fills more than 75 % of the hole\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  as built      352 pF                  with T37-2, 15 turns, 0.900 uH\n"
                        "                which needs wire thinner than AWG 30 to fill 75 % of the hole or less\n"
                        "  to land on f  0.888 uH                raise L by 7.50 %: more than squeezing reaches\n"
                        "                                        wind 16 turns on T37-2 instead\n"),
              std::string::npos)
        << text;
    report.as_built.tune_percent = -6;
    text.clear();
    WritePartsText(&sink, &report);
    EXPECT_NE(text.find("lower L by 6.00 %: more than spreading reaches\n"), std::string::npos) << text;
}

TEST(ReportTexts, CapacitancesInNanofarads)
{
    // The pF text's own digits, the point three places on.
    const char *const cases[][2] = {
        {"22000", "22"},  {"1000", "1"},         {"100000", "100"},     {"2700", "2.7"},
        {"1056", "1.056"}, {"1061.1", "1.0611"}, {"31831.9", "31.8319"}, {"1000.0", "1"},
        {"999.9", ""},     {"330", ""},          {"1.2", ""},
    };
    for (const auto &c : cases) {
        char text[NUMBER_TEXT_CAPACITY];
        size_t n = FormatNanofarads(text, c[0]);
        EXPECT_STREQ(text, c[1]) << c[0];
        EXPECT_EQ(n, strlen(c[1])) << c[0];
    }
}

TEST(ReportTexts, CrossoverHasFourSignificantDigitsAtLeast)
{
    const struct {
        double mhz;
        const char *text;
    } cases[] = {{8.9418533952, "8.942"}, {53.16406, "53.164"}, {0.0903213, "0.09032"}, {0.1361914, "0.1362"},
                 {1, "1.000"},           {0.1, "0.1000"},       {0.99996, "1.0000"},    {0.0999996, "0.10000"}};
    for (const auto &c : cases) {
        char text[NUMBER_TEXT_CAPACITY];
        FormatCrossoverMhz(text, c.mhz);
        EXPECT_STREQ(text, c.text) << c.mhz;
    }
}

TEST(PartSelection, BandsIncludeBothEnds)
{
    const ToroidCore core = {"T", 2, 49, 0.25, 10, 500, 303, 190};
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
    // The coil to land on 14 MHz with those capacitors is 50 w / (2 pi f)^2,
    // a little smaller than the ideal 50 / w (to the single precision in
    // which the window's capacitance is computed).
    EXPECT_NEAR(built.target_microhenries, 50 * w / ((2 * PI * 14) * (2 * PI * 14)), 1e-7);
    EXPECT_NEAR(built.tune_percent, ((w / (2 * PI * 14)) * (w / (2 * PI * 14)) - 1) * 100, 1e-5);
    EXPECT_LT(built.tune_percent, 0);
}

}  // namespace
