// A measured trace reduced to its columns' extremes: a notch of a single
// point among 100,001 survives, every point's level lies within what the
// points kept near it span, the points kept are the measurement's own in
// its order, a trace of fewer points than columns is kept whole, and the
// points just beyond the axis are kept to draw the curve into the frame.
#include "session/traces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

const int COLUMNS = 2048;
const int MOST_POINTS = 100001;

// A two-port measurement of count points evenly from low_hz to high_hz,
// |S11| from level(i) and |S21| from 1 - level(i), their phases turning.
struct Points {
    std::vector<TouchstonePoint> points;
    Measurement measurement;
};

template <typename Level>
void MakePoints(Points *made, int count, double low_hz, double high_hz, Level level)
{
    made->points.resize(count);
    for (int i = 0; i < count; ++i) {
        TouchstonePoint *point = &made->points[i];
        point->frequency_hz = low_hz + (high_hz - low_hz) * i / (count - 1);
        double s11 = level(i), s21 = 1 - level(i);
        point->s.m[0][0] = MakeComplex(s11 * std::cos(0.001 * i), s11 * std::sin(0.001 * i));
        point->s.m[1][0] = MakeComplex(s21 * std::cos(0.002 * i), -s21 * std::sin(0.002 * i));
        point->s.m[0][1] = point->s.m[1][0];
        point->s.m[1][1] = point->s.m[0][0];
    }
    made->measurement = {"board.s2p", made->points.data(), (size_t)count, 2, false, 0, 50};
}

struct Trace {
    std::vector<double> mhz;
    std::vector<double> db;
};

Trace Reduce(const Points *made, TraceElement element, double low_hz, double high_hz)
{
    Trace trace;
    int most = MostTracePoints((int)made->points.size(), COLUMNS);
    trace.mhz.resize(most);
    trace.db.resize(most);
    int count = ReduceTrace(&made->measurement, element, low_hz, high_hz, COLUMNS, trace.mhz.data(), trace.db.data());
    trace.mhz.resize(count);
    trace.db.resize(count);
    return trace;
}

// The level of a point in dB, by the C++ library: the test's own account.
double LevelDb(const TouchstonePoint *point, TraceElement element)
{
    Complex s = element == TRACE_S11 ? point->s.m[0][0] : point->s.m[1][0];
    return 20 * std::log10(std::hypot(s.re, s.im));
}

double Mhz(const TouchstonePoint *point)
{
    return point->frequency_hz / 1e6;
}

TEST(Traces, ANotchOfOnePointSurvives)
{
    const int notch = 61234;
    Points made;
    MakePoints(&made, MOST_POINTS, 7e6, 28e6, [&](int i) { return i == notch ? 1e-6 : 0.5; });
    Trace trace = Reduce(&made, TRACE_S11, 7e6, 28e6);
    EXPECT_LE(trace.mhz.size(), (size_t)MostTracePoints(MOST_POINTS, COLUMNS));
    EXPECT_LT(trace.mhz.size(), (size_t)MOST_POINTS / 10);
    bool found = false;
    for (size_t k = 0; k < trace.mhz.size(); ++k)
        found = found || (trace.mhz[k] == Mhz(&made.points[notch]) && std::fabs(trace.db[k] + 120) < 1e-9);
    EXPECT_TRUE(found);
}

// Every point's level on the axis within the levels kept within a column
// of it, the points kept the measurement's own, in its order.
void ExpectWithinItsColumn(const Points *made, const Trace &trace, TraceElement element, double low_hz,
                           double high_hz)
{
    double column = std::log10(high_hz / low_hz) / COLUMNS;
    size_t at = 0;
    for (size_t k = 0; k < trace.mhz.size(); ++k) {
        while (at < made->points.size() && Mhz(&made->points[at]) != trace.mhz[k])
            ++at;
        ASSERT_LT(at, made->points.size()) << "kept point " << k << " is none of the measurement's, in order";
        EXPECT_NEAR(trace.db[k], LevelDb(&made->points[at], element), 1e-9);
        ++at;
    }
    size_t first = 0;
    for (const TouchstonePoint &point : made->points) {
        if (point.frequency_hz < low_hz || point.frequency_hz > high_hz)
            continue;
        double log_mhz = std::log10(Mhz(&point)), level = LevelDb(&point, element);
        while (first < trace.mhz.size() && std::log10(trace.mhz[first]) < log_mhz - column * 1.000001)
            ++first;
        double lowest = INFINITY, highest = -INFINITY;
        for (size_t k = first; k < trace.mhz.size() && std::log10(trace.mhz[k]) <= log_mhz + column * 1.000001; ++k) {
            lowest = std::fmin(lowest, trace.db[k]);
            highest = std::fmax(highest, trace.db[k]);
        }
        ASSERT_LE(lowest, level + 1e-9) << Mhz(&point) << " MHz";
        ASSERT_GE(highest, level - 1e-9) << Mhz(&point) << " MHz";
    }
}

TEST(Traces, EveryLevelWithinWhatIsKeptNearIt)
{
    std::mt19937 random(20260101);
    std::uniform_real_distribution<double> noise(0.05, 0.95);
    std::vector<double> levels(MOST_POINTS);
    for (double &level : levels)
        level = noise(random);
    Points made;
    MakePoints(&made, MOST_POINTS, 0.1e6, 100e6, [&](int i) { return levels[i]; });
    for (TraceElement element : {TRACE_S11, TRACE_S21}) {
        Trace trace = Reduce(&made, element, 0.1e6, 100e6);
        // Four a column at most, where there are that many points.
        EXPECT_LE(trace.mhz.size(), (size_t)4 * COLUMNS);
        ExpectWithinItsColumn(&made, trace, element, 0.1e6, 100e6);
    }
}

TEST(Traces, FewerPointsThanColumnsAreKeptWhole)
{
    Points made;
    MakePoints(&made, 320, 4.7e6, 42.6e6, [](int i) { return 0.01 + 0.002 * (i % 7); });
    Trace trace = Reduce(&made, TRACE_S21, 4.7e6, 42.6e6);
    ASSERT_EQ(trace.mhz.size(), made.points.size());
    for (size_t k = 0; k < trace.mhz.size(); ++k) {
        EXPECT_EQ(trace.mhz[k], Mhz(&made.points[k]));
        EXPECT_NEAR(trace.db[k], LevelDb(&made.points[k], TRACE_S21), 1e-9);
    }
}

TEST(Traces, ThePointsJustBeyondTheAxisAreKept)
{
    // A sweep asked for inside the measurement's: the curve runs into the
    // frame from the last point below it and out to the first above.
    Points made;
    MakePoints(&made, 20001, 5e6, 30e6, [](int i) { return 0.3 + 0.2 * std::sin(0.01 * i); });
    Trace trace = Reduce(&made, TRACE_S11, 10e6, 20e6);
    double below = 0, above = 0;
    for (const TouchstonePoint &point : made.points) {
        if (point.frequency_hz < 10e6)
            below = Mhz(&point);
        if (point.frequency_hz > 20e6 && above == 0)
            above = Mhz(&point);
    }
    EXPECT_NE(std::find(trace.mhz.begin(), trace.mhz.end(), below), trace.mhz.end());
    EXPECT_NE(std::find(trace.mhz.begin(), trace.mhz.end(), above), trace.mhz.end());
    ExpectWithinItsColumn(&made, trace, TRACE_S11, 10e6, 20e6);
}

}  // namespace
