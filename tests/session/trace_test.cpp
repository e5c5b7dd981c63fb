// The points of a measured trace the plot keeps: a notch of a single
// point among 100,001 survives in either element, every point's level
// lies within what the points kept near it span, the points kept are
// the measurement's own in its order, each once, a measurement no longer
// than the columns keep is kept whole, and the points just beyond the
// axis are kept to draw the curve into the frame.
#include "session/traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

const int COLUMNS = 2048;
const int MOST_POINTS = 100001;
// What the columns keep at most: six a column, and a column beyond each
// end of the axis.
const int COLUMNS_KEEP = 6 * (COLUMNS + 2);

// A measurement of count points evenly from low_hz to high_hz, |S11| and
// |S21| from their own functions of the point's index, their phases
// turning.
struct Points {
    std::vector<TouchstonePoint> points;
    Measurement measurement;
};

template <typename S11, typename S21>
void MakePoints(Points *made, int count, double low_hz, double high_hz, int ports, S11 s11_level, S21 s21_level)
{
    made->points.assign(count, TouchstonePoint());
    for (int i = 0; i < count; ++i) {
        TouchstonePoint *point = &made->points[i];
        point->frequency_hz = low_hz + (high_hz - low_hz) * i / (count - 1);
        double s11 = s11_level(i), s21 = ports == 2 ? s21_level(i) : 0;
        point->s.m[0][0] = MakeComplex(s11 * std::cos(0.001 * i), s11 * std::sin(0.001 * i));
        point->s.m[1][0] = MakeComplex(s21 * std::cos(0.002 * i), -s21 * std::sin(0.002 * i));
        point->s.m[0][1] = point->s.m[1][0];
        point->s.m[1][1] = point->s.m[0][0];
    }
    made->measurement = {"board.s2p", made->points.data(), (size_t)count, ports, false, 0, 50};
}

std::vector<size_t> Choose(const Points *made, double low_hz, double high_hz)
{
    std::vector<size_t> kept(MostTracePoints((int)made->points.size(), COLUMNS));
    int count = ChooseTracePoints(&made->measurement, low_hz, high_hz, COLUMNS, kept.data());
    EXPECT_LE(count, (int)kept.size());
    kept.resize(count);
    return kept;
}

enum Element { S11, S21 };

// A point's level in dB, by the C++ library: the test's own account.
double LevelDb(const TouchstonePoint &point, Element element)
{
    Complex s = element == S11 ? point.s.m[0][0] : point.s.m[1][0];
    return 20 * std::log10(std::hypot(s.re, s.im));
}

double Mhz(const TouchstonePoint &point)
{
    return point.frequency_hz / 1e6;
}

void ExpectTheMeasurementsOwnInItsOrder(const Points *made, const std::vector<size_t> &kept)
{
    for (size_t k = 0; k < kept.size(); ++k) {
        ASSERT_LT(kept[k], made->points.size());
        if (k > 0) {
            ASSERT_LT(kept[k - 1], kept[k]) << "kept point " << k << " out of order or twice";
        }
    }
}

TEST(Traces, ANotchOfOnePointSurvives)
{
    // One point far under its neighbours, in |S11| of a one-port and in
    // either element of a two-port.
    const int notch = 61234;
    auto flat = [](int) { return 0.5; };
    auto notched = [&](int i) { return i == notch ? 1e-6 : 0.5; };
    struct Case {
        int ports;
        bool in_s11;
    } cases[] = {{1, true}, {2, true}, {2, false}};
    for (const Case &c : cases) {
        Points made;
        if (c.in_s11)
            MakePoints(&made, MOST_POINTS, 7e6, 28e6, c.ports, notched, flat);
        else
            MakePoints(&made, MOST_POINTS, 7e6, 28e6, c.ports, flat, notched);
        std::vector<size_t> kept = Choose(&made, 7e6, 28e6);
        EXPECT_LE(kept.size(), (size_t)COLUMNS_KEEP) << c.ports << " ports";
        EXPECT_NE(std::find(kept.begin(), kept.end(), (size_t)notch), kept.end()) << c.ports << " ports";
        ExpectTheMeasurementsOwnInItsOrder(&made, kept);
    }
}

// Every point's level on the axis within the levels kept within a column
// of it.
void ExpectWithinItsColumn(const Points *made, const std::vector<size_t> &kept, Element element, double low_hz,
                           double high_hz)
{
    double column = std::log10(high_hz / low_hz) / COLUMNS;
    size_t first = 0;
    for (const TouchstonePoint &point : made->points) {
        if (point.frequency_hz < low_hz || point.frequency_hz > high_hz)
            continue;
        double log_mhz = std::log10(Mhz(point)), level = LevelDb(point, element);
        while (first < kept.size() && std::log10(Mhz(made->points[kept[first]])) < log_mhz - column * 1.000001)
            ++first;
        double lowest = INFINITY, highest = -INFINITY;
        for (size_t k = first;
             k < kept.size() && std::log10(Mhz(made->points[kept[k]])) <= log_mhz + column * 1.000001; ++k) {
            lowest = std::fmin(lowest, LevelDb(made->points[kept[k]], element));
            highest = std::fmax(highest, LevelDb(made->points[kept[k]], element));
        }
        ASSERT_LE(lowest, level) << Mhz(point) << " MHz";
        ASSERT_GE(highest, level) << Mhz(point) << " MHz";
    }
}

TEST(Traces, EveryLevelWithinWhatIsKeptNearIt)
{
    std::mt19937 random(20260101);
    std::uniform_real_distribution<double> noise(0.05, 0.95);
    std::vector<double> s11(MOST_POINTS), s21(MOST_POINTS);
    for (int i = 0; i < MOST_POINTS; ++i) {
        s11[i] = noise(random);
        s21[i] = noise(random);
    }
    Points made;
    MakePoints(&made, MOST_POINTS, 0.1e6, 100e6, 2, [&](int i) { return s11[i]; }, [&](int i) { return s21[i]; });
    // One choice of points for both elements, six a column at most.
    std::vector<size_t> kept = Choose(&made, 0.1e6, 100e6);
    EXPECT_LE(kept.size(), (size_t)COLUMNS_KEEP);
    ExpectTheMeasurementsOwnInItsOrder(&made, kept);
    ExpectWithinItsColumn(&made, kept, S11, 0.1e6, 100e6);
    ExpectWithinItsColumn(&made, kept, S21, 0.1e6, 100e6);
}

TEST(Traces, NoMoreThanTheColumnsKeepAreKeptWhole)
{
    // Over an axis inside the measurement's span too, where the points
    // beyond it would be one column each side.
    auto level = [](int i) { return 0.01 + 0.002 * (i % 7); };
    struct Case {
        int points;
        double low_hz, high_hz;
        bool whole;
    } cases[] = {{401, 7.1e6, 28.4e6, true},
                 {401, 10e6, 20e6, true},
                 {COLUMNS_KEEP, 0.1e6, 100e6, true},
                 {COLUMNS_KEEP, 10e6, 20e6, true},
                 {COLUMNS_KEEP + 1, 10e6, 20e6, false}};
    for (const Case &c : cases) {
        Points made;
        MakePoints(&made, c.points, 4.7e6, 42.6e6, 2, level, level);
        std::vector<size_t> kept = Choose(&made, c.low_hz, c.high_hz);
        ExpectTheMeasurementsOwnInItsOrder(&made, kept);
        if (c.whole)
            EXPECT_EQ(kept.size(), made.points.size()) << c.points << " points";
        else
            EXPECT_LT(kept.size(), made.points.size() / 2) << c.points << " points";
    }
}

TEST(Traces, ThePointsJustBeyondTheAxisAreKept)
{
    // A sweep asked for inside the measurement's: the curve runs into the
    // frame from the last point below it and out to the first above.
    Points made;
    auto wave = [](int i) { return 0.3 + 0.2 * std::sin(0.01 * i); };
    MakePoints(&made, 20001, 5e6, 30e6, 2, wave, wave);
    std::vector<size_t> kept = Choose(&made, 10e6, 20e6);
    size_t below = 0, above = 0;
    for (size_t i = 0; i < made.points.size(); ++i) {
        if (made.points[i].frequency_hz < 10e6)
            below = i;
        if (made.points[i].frequency_hz > 20e6 && above == 0)
            above = i;
    }
    EXPECT_NE(std::find(kept.begin(), kept.end(), below), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), above), kept.end());
    ExpectTheMeasurementsOwnInItsOrder(&made, kept);
    ExpectWithinItsColumn(&made, kept, S11, 10e6, 20e6);
}

}  // namespace
