// The plot's geometry held to figures worked out by hand: the frame is
// x 72..700 and y 72..492, so on an axis from 1 to 100 MHz a decade is 314
// units and 10 dB is 70 units. Well-formedness, the read-back of a real
// response and the size are checked on the probe's files by plot_test.py.
#include "rf/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

void AppendToString(void *context, const char *text, size_t length)
{
    static_cast<std::string *>(context)->append(text, length);
}

struct Point {
    double mhz;
    double db;
};

PlotData EmptyPlot(double low_mhz, double high_mhz)
{
    PlotData data = {};
    data.low_mhz = low_mhz;
    data.high_mhz = high_mhz;
    data.marker_mhz = 10;
    data.title = "Title";
    data.description = "Description";
    return data;
}

std::string Plot(const PlotData &data)
{
    std::string svg;
    TextSink sink = {AppendToString, &svg};
    EXPECT_TRUE(WriteResponsePlot(&sink, &data));
    return svg;
}

// The points of each polyline of a trace, the lines joined by " | ".
std::string TracePoints(const std::string &svg, const std::string &trace)
{
    size_t start = svg.find("data-trace=\"" + trace + "\"");
    if (start == std::string::npos)
        return "(no trace)";
    size_t end = svg.find("</g>", start);
    std::string lines;
    const std::string key = "points=\"";
    for (size_t at = svg.find(key, start); at < end; at = svg.find(key, at)) {
        at += key.size();
        if (!lines.empty())
            lines += " | ";
        lines += svg.substr(at, svg.find('"', at) - at);
    }
    return lines;
}

// The texts inside the group that opens with the given tag.
std::vector<std::string> GroupTexts(const std::string &svg, const std::string &group)
{
    std::vector<std::string> texts;
    size_t start = svg.find(group);
    size_t end = svg.find("</g>", start);
    for (size_t at = svg.find("<text", start); at < end; at = svg.find("<text", at)) {
        at = svg.find('>', at) + 1;
        texts.push_back(svg.substr(at, svg.find('<', at) - at));
    }
    return texts;
}

struct CurveCase {
    const char *name;
    std::vector<Point> points;
    const char *expected;
};

const double INF = std::numeric_limits<double>::infinity();
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

TEST(Plot, CutsCurvesAtTheFrame)
{
    const CurveCase cases[] = {
        {"inside", {{1, -30}, {10, -40}}, "72,282 386,352"},
        // Halfway to -90 dB is -60, the frame's floor.
        {"leaves below", {{1, -30}, {10, -90}}, "72,282 229,492"},
        {"comes up", {{1, -90}, {10, -30}}, "229,492 386,282"},
        {"dips below and back", {{1, -30}, {10, -90}, {100, -30}}, "72,282 229,492 | 543,492 700,282"},
        {"wholly below", {{1, -70}, {100, -80}}, ""},
        {"exactly on the floor", {{1, -60}, {100, -60}}, "72,492 700,492"},
        // |S| = 0 is a near-vertical line to the floor and back.
        {"infinitely deep", {{1, -30}, {10, -INF}, {100, -30}}, "72,282 72.9,492 | 699.1,492 700,282"},
        {"above 0 dB", {{1, -30}, {10, 30}}, "72,282 229,72"},
        {"below the axis's low end", {{0.1, -30}, {10, -30}}, "72,282 386,282"},
        {"beyond its high end", {{10, -30}, {1000, -30}}, "386,282 700,282"},
        // log10(50) = 0.69897: 72 + 628 x 0.849485 = 605.48.
        {"a NaN leaves a gap", {{1, -30}, {10, -30}, {20, NOT_A_NUMBER}, {50, -30}, {100, -30}},
         "72,282 386,282 | 605.5,282 700,282"},
        {"a lone point draws nothing", {{10, -30}}, ""},
    };
    for (const CurveCase &c : cases) {
        std::vector<double> mhz;
        std::vector<double> db;
        for (const Point &p : c.points) {
            mhz.push_back(p.mhz);
            db.push_back(p.db);
        }
        PlotData data = EmptyPlot(1, 100);
        data.s21_built = {mhz.data(), db.data(), (int)mhz.size()};
        EXPECT_EQ(TracePoints(Plot(data), "s21-built"), c.expected) << c.name;
    }
}

struct TickCase {
    double low_mhz;
    double high_mhz;
    std::vector<std::string> labels;
};

TEST(Plot, LabelsFrequenciesInOneTwoFiveSteps)
{
    const TickCase cases[] = {
        // The default sweep of 14 MHz, and its ends a rounding off f/10.
        {1.4, 140, {"2", "5", "10", "20", "50", "100"}},
        {1.0000000000000002, 99.99999999999999, {"1", "2", "5", "10", "20", "50", "100"}},
        {0.14, 14, {"0.2", "0.5", "1", "2", "5", "10"}},
        {0.009, 0.9, {"0.01", "0.02", "0.05", "0.1", "0.2", "0.5"}},
        // Too many for 1-2-5: whole decades, every other one when many.
        {0.001, 1000, {"0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
        {1e-9, 1000, {"1e-8", "0.000001", "0.0001", "0.01", "1", "100"}},
        {1e-30, 1e-10, {"1e-30", "1e-27", "1e-24", "1e-21", "1e-18", "1e-15", "1e-12"}},
        // Too narrow for 1-2-5: round values evenly spaced.
        {1.1, 9.9, {"2", "4", "6", "8"}},
        {13.9, 14.1, {"13.9", "13.95", "14", "14.05", "14.1"}},
        // 4.017 / 0.001 is a rounding above 4017.
        {4.017, 4.022, {"4.017", "4.018", "4.019", "4.02", "4.021", "4.022"}},
        {7.0001, 7.0002, {"7.0001", "7.00012", "7.00014", "7.00016", "7.00018", "7.0002"}},
    };
    for (const TickCase &c : cases) {
        std::vector<std::string> texts = GroupTexts(Plot(EmptyPlot(c.low_mhz, c.high_mhz)), "<g text-anchor=\"middle\"");
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Frequency (MHz)");
        texts.pop_back();
        EXPECT_EQ(texts, c.labels) << c.low_mhz << " to " << c.high_mhz;
    }
}

TEST(Plot, LabelsLevelsEveryTenDecibels)
{
    std::vector<std::string> expected = {"0", "-10", "-20", "-30", "-40", "-50", "-60"};
    EXPECT_EQ(GroupTexts(Plot(EmptyPlot(1, 100)), "<g text-anchor=\"end\""), expected);
}

TEST(Plot, EscapesTextsIntoWellFormedXml)
{
    PlotData data = EmptyPlot(1, 100);
    // Markup characters, a byte that is no UTF-8, a control character, a
    // surrogate's encoding, and two characters that are fine.
    data.title = "R&D <5> \"q\" 'a' \xff\x01\xed\xa0\x80 \xc3\xa9\xe2\x88\x92";
    std::string svg = Plot(data);
    const std::string escaped = "R&amp;D &lt;5&gt; &quot;q&quot; &apos;a&apos; "
                                "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xc3\xa9\xe2\x88\x92";
    EXPECT_NE(svg.find("<title id=\"plot-title\">" + escaped + "</title>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("font-weight=\"bold\">" + escaped + "</text>"), std::string::npos);
}

TEST(Plot, NamesOnlyTheCurvesItDraws)
{
    std::vector<double> mhz = {1, 100};
    std::vector<double> db = {-10, -20};
    PlotData data = EmptyPlot(1, 100);
    data.s11_built = {mhz.data(), db.data(), 2};
    data.s21_measured = {mhz.data(), db.data(), 2};
    std::string svg = Plot(data);
    std::vector<std::string> expected = {"|S21| measured", "|S11| as built"};
    EXPECT_EQ(GroupTexts(svg, "<g font-size=\"13\">"), expected);
    EXPECT_EQ(svg.find("data-trace=\"s21-built\""), std::string::npos);
}

TEST(Plot, MarksTheDesignFrequencyOnlyOnTheAxis)
{
    PlotData data = EmptyPlot(1, 100);
    EXPECT_NE(Plot(data).find("<path data-marker=\"10\" stroke=\"#555\" d=\"M386 72V492\"/>"), std::string::npos);
    data.marker_mhz = 100.5;
    EXPECT_EQ(Plot(data).find("data-marker"), std::string::npos);
}

TEST(Plot, RefusesAnAxisThatIsNotOne)
{
    const double axes[][2] = {{0, 10}, {-1, 10}, {10, 10}, {10, 1}, {1, INF}, {NOT_A_NUMBER, 10}};
    for (const auto &axis : axes) {
        std::string svg;
        TextSink sink = {AppendToString, &svg};
        PlotData data = EmptyPlot(axis[0], axis[1]);
        EXPECT_FALSE(WriteResponsePlot(&sink, &data)) << axis[0] << " to " << axis[1];
        EXPECT_EQ(svg, "");
    }
}

}  // namespace
