// The plot's geometry held to figures worked out by hand: in the wide
// layout the main frame is x 72..700 and y 80..440, the passband panel
// y 464..624 and the delay panel y 648..808, so on an axis from 1 to 100
// MHz a decade is 314 units, 10 dB is 60 units in the main frame and 1 dB
// 40 units in the passband panel; the Smith chart's rim is centred at
// (202, 1048), 130 units across its radius.
// Well-formedness, the read-back of a real response and the size are
// checked on the probe's and the command's files by plot_test.py.
#include "plot/plot.h"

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

const double INF = std::numeric_limits<double>::infinity();
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

PlotData EmptyPlot(double low_mhz, double high_mhz)
{
    PlotData data = {};
    data.low_mhz = low_mhz;
    data.high_mhz = high_mhz;
    data.markers[PLOT_MODEL_MARKERS][PLOT_DESIGN_MARKER] = {10,   "10", NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER,
                                                          NOT_A_NUMBER, NULL, NULL,         NULL};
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

// The part of the document that draws one panel.
std::string PanelOf(const std::string &svg, const std::string &panel)
{
    size_t start = svg.find("<g data-panel=\"" + panel + "\">");
    if (start == std::string::npos)
        return "";
    // It ends after its level axis's title.
    size_t end = svg.find("</g>\n", svg.find("rotate(-90)", start));
    return svg.substr(start, end - start);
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

TEST(Plot, CutsCurvesAtTheFrame)
{
    const CurveCase cases[] = {
        {"inside", {{1, -30}, {10, -40}}, "72,260 386,320"},
        // Halfway to -90 dB is -60, the frame's floor.
        {"leaves below", {{1, -30}, {10, -90}}, "72,260 229,440"},
        {"comes up", {{1, -90}, {10, -30}}, "229,440 386,260"},
        {"dips below and back", {{1, -30}, {10, -90}, {100, -30}}, "72,260 229,440 | 543,440 700,260"},
        {"wholly below", {{1, -70}, {100, -80}}, ""},
        {"exactly on the floor", {{1, -60}, {100, -60}}, "72,440 700,440"},
        // |S| = 0 is a near-vertical line to the floor and back: -1e4 dB
        // stands in for it, so 30 / 9970 of a decade, 0.94 units.
        {"infinitely deep", {{1, -30}, {10, -INF}, {100, -30}}, "72,260 72.9,440 | 699.1,440 700,260"},
        {"above 0 dB", {{1, -30}, {10, 30}}, "72,260 229,80"},
        {"below the axis's low end", {{0.1, -30}, {10, -30}}, "72,260 386,260"},
        {"beyond its high end", {{10, -30}, {1000, -30}}, "386,260 700,260"},
        // log10(50) = 0.69897: 72 + 628 x 0.849485 = 605.48.
        {"a NaN leaves a gap", {{1, -30}, {10, -30}, {20, NOT_A_NUMBER}, {50, -30}, {100, -30}},
         "72,260 386,260 | 605.5,260 700,260"},
        {"a lone point draws nothing", {{10, -30}}, ""},
        // The edges themselves are inside.
        {"exactly on the top", {{1, 0}, {100, 0}}, "72,80 700,80"},
        {"from corner to corner", {{1, 0}, {100, -60}}, "72,80 700,440"},
        {"along the axis's ends", {{1, -60}, {1, 0}}, "72,440 72,80"},
    };
    for (const CurveCase &c : cases) {
        std::vector<double> mhz;
        std::vector<double> db;
        for (const Point &p : c.points) {
            mhz.push_back(p.mhz);
            db.push_back(p.db);
        }
        PlotData data = EmptyPlot(1, 100);
        data.traces[PLOT_BUILT].s21 = {mhz.data(), db.data(), (int)mhz.size()};
        EXPECT_EQ(TracePoints(Plot(data), "s21-built"), c.expected) << c.name;
    }
}

// The frequency axis's labels, without its title.
std::vector<std::string> FrequencyLabels(const PlotData &data)
{
    std::vector<std::string> texts = GroupTexts(Plot(data), "<g text-anchor=\"middle\"");
    EXPECT_FALSE(texts.empty());
    if (texts.empty() || texts.back() != "Frequency (MHz)")
        return {"(no title)"};
    texts.pop_back();
    return texts;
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
        // The edges of each rule: thirteen 1-2-5 ticks, and fourteen.
        {0.1, 1000, {"0.1", "0.2", "0.5", "1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"}},
        {0.1, 2000, {"0.1", "1", "10", "100", "1000"}},
        // Three 1-2-5 ticks, and two, which leave it to evenly spaced ones.
        {1, 5, {"1", "2", "5"}},
        {1.5, 9, {"2", "4", "6", "8"}},
        // Eight whole decades all shown, nine every other one.
        {0.0001, 1000, {"0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
        {0.00001, 1000, {"0.0001", "0.01", "1", "100"}},
        // Too many for 1-2-5: whole decades, every other one when many.
        {0.001, 1000, {"0.001", "0.01", "0.1", "1", "10", "100", "1000"}},
        {1e-9, 1000, {"1e-8", "0.000001", "0.0001", "0.01", "1", "100"}},
        {1e-30, 1e-10, {"1e-30", "1e-27", "1e-24", "1e-21", "1e-18", "1e-15", "1e-12"}},
        // Too narrow for 1-2-5: round values evenly spaced.
        {1.1, 9.9, {"2", "4", "6", "8"}},
        {13.9, 14.1, {"13.9", "13.95", "14", "14.05", "14.1"}},
        // Halves would be seven, one more than the axis takes.
        {13, 16, {"13", "14", "15", "16"}},
        // 4.017 / 0.001 is a rounding above 4017.
        {4.017, 4.022, {"4.017", "4.018", "4.019", "4.02", "4.021", "4.022"}},
        {7.0001, 7.0002, {"7.0001", "7.00012", "7.00014", "7.00016", "7.00018", "7.0002"}},
    };
    for (const TickCase &c : cases)
        EXPECT_EQ(FrequencyLabels(EmptyPlot(c.low_mhz, c.high_mhz)), c.labels) << c.low_mhz << " to " << c.high_mhz;
}

TEST(Plot, TheNarrowLayoutTakesFewerFrequencyLabels)
{
    const TickCase cases[] = {
        // Thirteen 1-2-5 ticks in the wide layout; seven at most here.
        {0.1, 1000, {"0.1", "1", "10", "100", "1000"}},
        {1.4, 140, {"2", "5", "10", "20", "50", "100"}},
        // Thirteen decades, every third.
        {1e-9, 1000, {"1e-9", "0.000001", "0.001", "1", "1000"}},
        {7.0001, 7.0002, {"7.0001", "7.00015", "7.0002"}},
    };
    for (const TickCase &c : cases) {
        PlotData data = EmptyPlot(c.low_mhz, c.high_mhz);
        data.layout = PLOT_NARROW;
        EXPECT_EQ(FrequencyLabels(data), c.labels) << c.low_mhz << " to " << c.high_mhz;
    }
    EXPECT_EQ(FrequencyLabels(EmptyPlot(0.1, 1000)).size(), 13u);
}

TEST(Plot, LabelsLevelsEveryTenDecibelsAndThePassbandEveryOne)
{
    std::string svg = Plot(EmptyPlot(1, 100));
    std::vector<std::string> main = {"0", "-10", "-20", "-30", "-40", "-50", "-60"};
    EXPECT_EQ(GroupTexts(PanelOf(svg, "main"), "<g text-anchor=\"end\""), main);
    std::vector<std::string> passband = {"0", "-1", "-2", "-3", "-4"};
    EXPECT_EQ(GroupTexts(PanelOf(svg, "passband"), "<g text-anchor=\"end\""), passband);
}

// The grid's lines between the frame's edges, never on them: the first and
// last levels and the ticks at the axis's ends are the frame itself.
TEST(Plot, DrawsTheGridInsideTheFramesOnly)
{
    const std::string ticks = "M166.5 TOPVBOTTOMM291.5 TOPVBOTTOMM386 TOPVBOTTOMM480.5 TOPVBOTTOMM605.5 TOPVBOTTOM";
    struct GridCase {
        const char *panel;
        const char *levels;
        const char *top;
        const char *bottom;
    } cases[] = {
        {"main", "M72 140H700M72 200H700M72 260H700M72 320H700M72 380H700", "80", "440"},
        {"passband", "M72 504H700M72 544H700M72 584H700", "464", "624"},
    };
    std::string svg = Plot(EmptyPlot(1, 100));
    for (const GridCase &c : cases) {
        std::string lines = ticks;
        for (size_t at; (at = lines.find("TOP")) != std::string::npos;)
            lines.replace(at, 3, c.top);
        for (size_t at; (at = lines.find("BOTTOM")) != std::string::npos;)
            lines.replace(at, 6, c.bottom);
        std::string expected = "<path fill=\"none\" stroke=\"#cfcfcf\" d=\"" + std::string(c.levels) + lines + "\"/>";
        EXPECT_NE(PanelOf(svg, c.panel).find(expected), std::string::npos) << c.panel << "\n" << PanelOf(svg, c.panel);
    }
}

// A tenth of a decibel is 4 units in the passband panel, where the main
// frame has 0.6; only |S21| is drawn there.
TEST(Plot, ShowsATenthOfADecibelInThePassband)
{
    std::vector<double> mhz = {1, 10, 100};
    std::vector<double> db = {-4.5, -0.1, -3.5};
    PlotData data = EmptyPlot(1, 100);
    data.traces[PLOT_BUILT].s21 = {mhz.data(), db.data(), 3};
    data.traces[PLOT_BUILT].s11 = {mhz.data(), db.data(), 3};
    data.traces[PLOT_MEASURED].s21 = {mhz.data(), db.data(), 3};
    std::string svg = Plot(data);
    std::string passband = PanelOf(svg, "passband");
    // From -4.5 dB at 1 MHz the line meets the floor, -4 dB, 0.5 / 4.4 of
    // a decade on: 72 + 314 x 0.113636 = 107.7.
    EXPECT_EQ(TracePoints(passband, "s21-built"), "107.7,624 386,468 700,604");
    EXPECT_EQ(TracePoints(passband, "s21-measured"), "107.7,624 386,468 700,604");
    EXPECT_EQ(TracePoints(passband, "s11-built"), "(no trace)");
    EXPECT_EQ(TracePoints(PanelOf(svg, "main"), "s21-built"), "72,107 386,80.6 700,101");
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

// Each byte of what XML does not allow becomes U+FFFD; the characters
// next to the ends of what it allows stay.
TEST(Plot, ReplacesEachByteOfWhatXmlDoesNotAllow)
{
    const std::string replaced = "\xef\xbf\xbd";
    const struct {
        const char *text;
        std::string written;
    } cases[] = {
        {"\xef\xbf\xbe|\xef\xbf\xbf", replaced + replaced + replaced + "|" + replaced + replaced + replaced},  // U+FFFE, U+FFFF
        {"\xef\xbf\xbc\xef\xbf\xbd", "\xef\xbf\xbc\xef\xbf\xbd"},  // U+FFFC and U+FFFD themselves
        {"\xc0\x80|\xe0\x9f\xbf", replaced + replaced + "|" + replaced + replaced + replaced},  // overlong forms
        {"\xf4\x8f\xbf\xbf|\xf4\x90\x80\x80", "\xf4\x8f\xbf\xbf|" + replaced + replaced + replaced + replaced},  // U+10FFFF, past it
        {"\t\x1f\x7f", "\t" + replaced + "\x7f"},  // a tab, a control character, DEL
        {"a\xe2\x88", "a" + replaced + replaced},  // cut short at the end
    };
    for (const auto &c : cases) {
        PlotData data = EmptyPlot(1, 100);
        data.title = c.text;
        EXPECT_NE(Plot(data).find("<title id=\"plot-title\">" + c.written + "</title>"), std::string::npos) << c.text;
    }
}

TEST(Plot, NamesOnlyTheCurvesItDraws)
{
    std::vector<double> mhz = {1, 100};
    std::vector<double> db = {-10, -20};
    PlotData data = EmptyPlot(1, 100);
    data.traces[PLOT_BUILT].s11 = {mhz.data(), db.data(), 2};
    data.traces[PLOT_MEASURED].s21 = {mhz.data(), db.data(), 2};
    std::string svg = Plot(data);
    std::vector<std::string> expected = {"|S21| measured", "|S11| as built", "f, -3 dB edges"};
    EXPECT_EQ(GroupTexts(svg, "<g font-size=\"13\">"), expected);
    EXPECT_EQ(svg.find("data-trace=\"s21-built\""), std::string::npos);
    data.markers[PLOT_MODEL_MARKERS][PLOT_DESIGN_MARKER].mhz = 0;
    expected.pop_back();
    EXPECT_EQ(GroupTexts(Plot(data), "<g font-size=\"13\">"), expected);
}

// Okabe and Ito's blue and vermillion for the model, the same darker for
// the ideal, a measurement in bluish green and reddish purple, drawn after
// every curve of the model in both panels, and its fitted board, as it is
// and with the advice followed, in those colours darker over it.
TEST(Plot, DrawsTheMeasurementInColoursOfItsOwnOnTop)
{
    std::vector<double> mhz = {1, 100};
    std::vector<double> db = {-1, -2};
    PlotData data = EmptyPlot(1, 100);
    PlotCurve curve = {mhz.data(), db.data(), 2};
    for (PlotTrace &trace : data.traces)
        trace.s21 = trace.s11 = curve;
    std::string svg = Plot(data);
    const struct {
        const char *trace;
        const char *colour;
    } colours[] = {{"s21-built", "#0072B2"},     {"s11-built", "#D55E00"},     {"s21-ideal", "#00446B"},
                   {"s11-ideal", "#803800"},     {"s21-measured", "#009E73"},  {"s11-measured", "#CC79A7"},
                   {"s21-fitted", "#005F45"},    {"s11-fitted", "#7A4964"},    {"s21-followed", "#005F45"},
                   {"s11-followed", "#7A4964"}};
    for (const auto &c : colours) {
        size_t at = svg.find("data-trace=\"" + std::string(c.trace) + "\"");
        ASSERT_NE(at, std::string::npos) << c.trace;
        size_t stroke = svg.find(" stroke=\"#", svg.find("<g stroke=", at) < svg.find("</g>", at) ? svg.find("<g stroke=", at) : at);
        EXPECT_EQ(svg.substr(stroke + 9, 7), c.colour) << c.trace;
    }
    for (const char *panel : {"main", "passband"}) {
        std::string drawn = PanelOf(svg, panel);
        size_t measured = drawn.find("data-trace=\"s21-measured\"");
        ASSERT_NE(measured, std::string::npos);
        for (const char *model : {"s21-built", "s21-ideal"})
            EXPECT_LT(drawn.find("data-trace=\"" + std::string(model) + "\""), measured) << panel << " " << model;
        for (const char *fitted : {"s21-fitted", "s21-followed"})
            EXPECT_GT(drawn.find("data-trace=\"" + std::string(fitted) + "\""), measured) << panel << " " << fitted;
    }
    EXPECT_NE(svg.find("data-trace=\"s21-followed\" fill=\"none\" stroke=\"#005F45\" stroke-width=\"1.6\" "
                       "stroke-dasharray=\"9 3 2 3\""),
              std::string::npos);
}

TEST(Plot, MarksTheDesignFrequencyOnlyOnTheAxis)
{
    PlotData data = EmptyPlot(1, 100);
    std::string svg = Plot(data);
    EXPECT_NE(PanelOf(svg, "main").find("<path data-marker=\"design\" data-source=\"model\" fill=\"none\" "
                                        "stroke=\"#555\" d=\"M386 80V440\"/>"),
              std::string::npos);
    EXPECT_NE(PanelOf(svg, "passband").find("d=\"M386 464V624\"/>"), std::string::npos);
    EXPECT_NE(PanelOf(svg, "delay").find("d=\"M386 648V808\"/>"), std::string::npos);
    EXPECT_NE(svg.find("<text x=\"386\" y=\"74\" text-anchor=\"middle\" fill=\"#333\">10 MHz</text>"),
              std::string::npos);
    for (double off : {100.5, 0.99, 0.0, NOT_A_NUMBER, INF}) {
        data.markers[PLOT_MODEL_MARKERS][PLOT_DESIGN_MARKER].mhz = off;
        EXPECT_EQ(Plot(data).find("data-marker"), std::string::npos) << off;
    }
}

// Each level at a marker is a dot where the marker meets the curve, |S21|
// on the passband panel, |S11| on the main frame and the Smith chart, a
// level beyond the panel without one; and a row of the table, whose first
// row's baseline is at 918, 22 units apart, the frequency at 412 and the
// readouts' right edges at 590, 690 and 760. At 5 MHz x = 72 + 314 x
// 0.69897 = 291.5.
TEST(Plot, ReadsTheLevelsOutInATable)
{
    PlotData data = EmptyPlot(1, 100);
    PlotMarker *model = data.markers[PLOT_MODEL_MARKERS];
    model[PLOT_DESIGN_MARKER] = {10, "10", -0.1, -70, 0.0003, 0, "-0.10 dB", "< -60 dB", "1.00"};
    model[PLOT_LOW_EDGE_MARKER] = {5, "5.000", -3.1, -45, 0.005, 0.002, "-3.10 dB", "-45.00 dB", "1.01"};
    model[PLOT_HIGH_EDGE_MARKER] = {20, "20.00", -3.1, -20, 0.09, 0.03, "-3.10 dB", "-20.00 dB", "1.22"};
    PlotMarker *measured = data.markers[PLOT_MEASURED_MARKERS];
    measured[PLOT_DESIGN_MARKER] = {10, "10", -0.2, -30, 0.03, 0, "-0.20 dB", "-30.00 dB", "1.06"};
    measured[PLOT_HIGH_EDGE_MARKER] = {20, "20.00", -3.2, -25, 0.05, 0, NULL, "-25.00 dB", "1.11"};
    std::string svg = Plot(data);
    const char *const expected[] = {
        // The design frequency: the dot at -0.1 dB, 4 units under the top;
        // |S11| below -60 dB has none in the main frame, but one on the
        // chart, whose rim is at -40 dB (|S11| 0.01, 13,000 units a unit).
        "<g data-marker=\"design\" data-source=\"model\" data-mhz=\"10\" font-size=\"12\">",
        "<circle data-readout=\"s21\" cx=\"386\" cy=\"468\" r=\"3\" fill=\"#0072B2\"",
        "<circle data-readout=\"smith\" cx=\"205.9\" cy=\"1048\" r=\"3\" fill=\"#D55E00\"",
        "<text data-readout=\"mhz\" x=\"412\" y=\"962\" text-anchor=\"start\" fill=\"#333\">10 MHz</text>",
        "<text data-readout=\"s21\" x=\"590\" y=\"962\" text-anchor=\"end\" fill=\"#00446B\">-0.10 dB</text>",
        "<text data-readout=\"s11\" x=\"690\" y=\"962\" text-anchor=\"end\" fill=\"#803800\">&lt; -60 dB</text>",
        "<text data-readout=\"swr\" x=\"760\" y=\"962\" text-anchor=\"end\" fill=\"#803800\">1.00</text>",
        // The lower edge, its frequency left of its line.
        "<text x=\"291.5\" y=\"74\" text-anchor=\"end\" fill=\"#333\">5.000</text>",
        "<circle data-readout=\"s21\" cx=\"291.5\" cy=\"588\" r=\"3\"",
        "<circle data-readout=\"s11\" cx=\"291.5\" cy=\"350\" r=\"3\"",
        "<circle data-readout=\"smith\" cx=\"267\" cy=\"1022\" r=\"3\"",
        "<text data-readout=\"mhz\" x=\"412\" y=\"984\" text-anchor=\"start\" fill=\"#333\">5.000 MHz</text>",
        // The upper edge, right of its line; beyond the chart's rim.
        "<text x=\"480.5\" y=\"74\" text-anchor=\"start\" fill=\"#333\">20.00</text>",
        "<circle data-readout=\"s11\" cx=\"480.5\" cy=\"200\" r=\"3\"",
        ">-20.00 dB</text>",
        // The table's head and the sets' headings: the model is the ideal
        // circuit where none is built.
        "<text x=\"590\" y=\"918\" text-anchor=\"end\" fill=\"#333\">|S21|</text>",
        "<text x=\"760\" y=\"918\" text-anchor=\"end\" fill=\"#333\">SWR</text>",
        "<text x=\"400\" y=\"940\" text-anchor=\"start\" fill=\"#333\">Ideal</text>",
        "<text x=\"400\" y=\"1028\" text-anchor=\"start\" fill=\"#333\">Measured</text>",
        // The measurement's markers in its colours: no frequency above the
        // frame, its band's edge a dashed line of its own.
        "<g data-marker=\"design\" data-source=\"measured\" data-mhz=\"10\" font-size=\"12\">",
        "<circle data-readout=\"s21\" cx=\"386\" cy=\"472\" r=\"3\" fill=\"#009E73\"",
        "<text data-readout=\"s21\" x=\"590\" y=\"1050\" text-anchor=\"end\" fill=\"#005F45\">-0.20 dB</text>",
        "<text data-readout=\"swr\" x=\"760\" y=\"1072\" text-anchor=\"end\" fill=\"#7A4964\">1.11</text>",
        "stroke=\"#009E73\" stroke-dasharray=\"4 3\" d=\"M480.5 80V440\"/>",
    };
    for (const char *piece : expected)
        EXPECT_NE(svg.find(piece), std::string::npos) << piece;
    std::string model_design = svg.substr(svg.find("<g data-marker=\"design\" data-source=\"model\""));
    model_design = model_design.substr(0, model_design.find("</g>"));
    EXPECT_EQ(model_design.find("<circle data-readout=\"s11\""), std::string::npos);
    EXPECT_EQ(svg.find("<circle data-readout=\"smith\" cx=\"1372\""), std::string::npos);
    // The measurement's high edge has no |S21| readout, and its design
    // frequency shares the model's line.
    EXPECT_EQ(svg.find("y=\"1072\" text-anchor=\"end\" fill=\"#005F45\""), std::string::npos);
    EXPECT_EQ(svg.find("data-marker=\"design\" data-source=\"measured\" fill"), std::string::npos);
    // An edge's frequency goes a row higher where it would run into the
    // design frequency's ("10 MHz", about 36 units across at 12 units): at
    // 9 MHz x = 72 + 314 x 0.954243 = 371.6.
    model[PLOT_LOW_EDGE_MARKER].mhz = 9;
    svg = Plot(data);
    EXPECT_NE(svg.find("<text x=\"371.6\" y=\"59\" text-anchor=\"end\" fill=\"#333\">5.000</text>"),
              std::string::npos);
}

// The points of each polyline of a trace within one panel's group.
std::string PanelTrace(const std::string &svg, const std::string &panel, const std::string &trace)
{
    size_t start = svg.find("<g data-panel=\"" + panel + "\">");
    if (start == std::string::npos)
        return "(no panel)";
    return TracePoints(svg.substr(start), trace);
}

struct LocusCase {
    const char *name;
    std::vector<double> re;
    std::vector<double> im;
    const char *gamma;  // the rim's |S11|, as written
    const char *expected;
};

// The rim is the deepest whole 10 dB of return loss (down to 40 dB) whose
// |S11| holds every curve, and a point stands at centre + (re, -im) times
// 130 units over that |S11|; a NaN, or a point beyond the whole chart,
// leaves a gap.
TEST(Plot, PutsS11OnTheSmithChartWithinItsRim)
{
    const LocusCase cases[] = {
        // 0.0707: 23 dB, so the rim at 20 dB, 1,300 units a unit.
        {"zoomed", {0.05, 0, -0.05}, {0.05, 0, 0}, "0.1", "267,983 202,1048 137,1048"},
        // 0.2: 14 dB, the rim at 10 dB, |S11| sqrt(0.1).
        {"an odd 10 dB", {0, 0.2}, {0, 0}, "0.31622776601683794", "202,1048 284.2,1048"},
        // 0.03: 30.5 dB, so 30 dB; 0.009: beyond the deepest rim.
        {"thirty", {0, 0.03}, {0, 0}, "0.0316227766016838", "202,1048 325.3,1048"},
        {"deepest", {0, 0.009}, {0, 0}, "0.01", "202,1048 319,1048"},
        // A reflection beyond the whole chart leaves a gap.
        {"beyond the rim", {0, 0.5, 2, 0.5, 0}, {0, 0, 0, 0.5, 0.5}, "1", "202,1048 267,1048 | 267,983 202,983"},
        {"a NaN leaves a gap", {0, 0.5, NOT_A_NUMBER, 0.5, 0}, {0, 0, 0, 0.5, 0.5}, "1",
         "202,1048 267,1048 | 267,983 202,983"},
    };
    for (const LocusCase &c : cases) {
        PlotData data = EmptyPlot(1, 100);
        data.traces[PLOT_MEASURED].smith = {c.re.data(), c.im.data(), (int)c.re.size()};
        std::string svg = Plot(data);
        EXPECT_NE(svg.find("<circle data-gamma=\"" + std::string(c.gamma) + "\" cx=\"202\" cy=\"1048\" r=\"130\""),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(PanelTrace(svg, "smith", "s11-measured"), c.expected) << c.name;
    }
}

// Only the circles of resistance and reactance that cross the rim, under
// the three rings: on the whole chart all of r 0.2 .. 5 and x +-0.2 .. 5;
// zoomed to |S11| 0.1, r = 1 and x +-0.2, whose circles pass 0.099 from
// the centre; zoomed to 0.01, r = 1 alone.
TEST(Plot, DrawsTheSmithGridThatCrossesTheRim)
{
    const struct {
        double largest;
        int circles;
    } cases[] = {{0.9, 3 + 15}, {0.09, 3 + 3}, {0.009, 3 + 1}};
    for (const auto &c : cases) {
        std::vector<double> re = {0, c.largest}, im = {0, 0};
        PlotData data = EmptyPlot(1, 100);
        data.traces[PLOT_BUILT].smith = {re.data(), im.data(), 2};
        std::string svg = Plot(data);
        std::string grid = svg.substr(svg.find("<clipPath"), svg.find("data-trace=\"s11-built\"") - svg.find("<clipPath"));
        int circles = -1;  // the clip path's own
        for (size_t at = grid.find("<circle"); at != std::string::npos; at = grid.find("<circle", at + 1))
            ++circles;
        EXPECT_EQ(circles, c.circles) << c.largest;
    }
}

struct DelayCase {
    std::vector<double> ns;
    const char *axis;  // data-ns
    std::vector<std::string> labels;
};

// From 0 (or whole steps below it) to the model's largest delay on the
// axis rounded up to whole 1-2-5 steps, at most four on the larger side of
// 0; the measurement's delays, noise as often as not, set nothing.
TEST(Plot, ScalesTheDelayPanelToTheModel)
{
    const DelayCase cases[] = {
        {{12, 24.5, 0.2}, "30 0", {"30", "20", "10", "0"}},
        {{0.1, 0.37}, "0.4 0", {"0.4", "0.3", "0.2", "0.1", "0"}},
        {{3050, 100}, "4000 0", {"4000", "3000", "2000", "1000", "0"}},
        {{8, 8.5}, "10 0", {"10", "5", "0"}},
        {{-3, 24.5}, "30 -10", {"30", "20", "10", "0", "-10"}},
        // A model below 0 throughout, and none at all.
        {{-3, -24.5}, "0 -30", {"0", "-10", "-20", "-30"}},
        {{}, "1 0", {"1", "0.5", "0"}},
    };
    std::vector<double> mhz = {1, 10, 100};
    std::vector<double> noise = {-500, 700, 900};
    for (const DelayCase &c : cases) {
        PlotData data = EmptyPlot(1, 100);
        data.traces[PLOT_IDEAL].delay = {mhz.data(), c.ns.data(), (int)c.ns.size()};
        data.traces[PLOT_MEASURED].delay = {mhz.data(), noise.data(), 3};
        std::string svg = Plot(data);
        EXPECT_NE(PanelOf(svg, "delay").find("data-ns=\"" + std::string(c.axis) + "\""), std::string::npos) << c.axis;
        EXPECT_EQ(GroupTexts(PanelOf(svg, "delay"), "<g text-anchor=\"end\""), c.labels) << c.axis;
    }
    // 24.5 ns of 30 is 160 x 5.5 / 30 = 29.3 units under the top at 648.
    std::vector<double> ns = {24.5, 24.5};
    std::vector<double> ends = {1, 100};
    PlotData data = EmptyPlot(1, 100);
    data.traces[PLOT_BUILT].delay = {ends.data(), ns.data(), 2};
    EXPECT_EQ(PanelTrace(Plot(data), "delay", "s21-built"), "72,677.3 700,677.3");
}

// The plot's own words for what each panel shows, before the caller's.
TEST(Plot, SaysWhatEachPanelShows)
{
    std::vector<double> mhz = {1, 100}, db = {-1, -2}, ns = {24.5, 3}, re = {0.05, 0}, im = {0, 0};
    PlotData data = EmptyPlot(1, 100);
    data.traces[PLOT_BUILT].s21 = {mhz.data(), db.data(), 2};
    data.traces[PLOT_BUILT].delay = {mhz.data(), ns.data(), 2};
    data.traces[PLOT_BUILT].smith = {re.data(), im.data(), 2};
    data.traces[PLOT_FITTED].s11 = {mhz.data(), db.data(), 2};
    std::string svg = Plot(data);
    EXPECT_NE(svg.find("<desc id=\"plot-desc\">On a logarithmic axis from 1 to 100 MHz: |S21| and |S11| from 0 to -60 "
                       "dB; the passband, |S21| from 0 to -4 dB; S21's group delay from 0 to 30 ns. S11 on a Smith chart "
                       "whose rim is at -20 dB, with rings every 10 dB. Curves: as built in solid lines, the board as "
                       "its fit gives it in thin lines. A table reads |S21|, |S11| and the SWR out at the markers: f and "
                       "the band's edges, where |S21| is 3 dB under its peak. Description</desc>"),
              std::string::npos)
        << svg.substr(0, 900);
}

// The narrow layout for a phone: 320 units across, no text under 13 units
// (11 CSS pixels on a page 300 pixels wide), the parts' line wrapped at
// its spaces.
TEST(Plot, TheNarrowLayoutKeepsItsTextLarge)
{
    PlotData data = EmptyPlot(1, 100);
    data.layout = PLOT_NARROW;
    data.subtitle = "As built: C1 = C2 = 227 pF, L1 = L2 = 0.569 uH (T68-6, 11 turns), R = 51 ohms, coil Q 100";
    data.markers[PLOT_MODEL_MARKERS][PLOT_LOW_EDGE_MARKER] = {5,          "5.000",     -3.1, -45, 0, 0,
                                                             "-3.10 dB", "-45.00 dB", "1.01"};
    std::string svg = Plot(data);
    // Stacked under the frequency axis (its title 40 under the delay
    // panel's 636): the legend's one row at 636 + 40 + 34 = 710, the table's
    // four 19 apart from 744, the chart's title at 801 + 34 = 835, its rim's
    // centre 156 under that and its caption 136 + 26 further down, a text's
    // size above the bottom.
    EXPECT_NE(svg.find("viewBox=\"0 0 320 1166\" font-family=\"sans-serif\" font-size=\"13\""), std::string::npos);
    EXPECT_NE(svg.find("<line x1=\"8\" y1=\"710\""), std::string::npos);
    EXPECT_NE(svg.find("<text data-readout=\"mhz\" x=\"18\" y=\"801\""), std::string::npos);
    EXPECT_NE(svg.find("<circle data-gamma=\"0.01\" cx=\"160\" cy=\"991\" r=\"136\""), std::string::npos);
    for (size_t at = svg.find("font-size=\""); at != std::string::npos; at = svg.find("font-size=\"", at + 1))
        EXPECT_GE(std::stod(svg.substr(at + 11)), 13) << svg.substr(at, 20);
    // At most 42 characters a line, broken at the last space within them.
    const char *const lines[] = {"<text x=\"8\" y=\"40\">As built: C1 = C2 = 227 pF, L1 = L2 =</text>",
                                 "<text x=\"8\" y=\"56\">0.569 uH (T68-6, 11 turns), R = 51 ohms,</text>",
                                 "<text x=\"8\" y=\"72\">coil Q 100</text>"};
    for (const char *line : lines)
        EXPECT_NE(svg.find(line), std::string::npos) << line;
    // The frame is x 48..310, under two rows of the markers' frequencies.
    EXPECT_NE(svg.find("<rect x=\"48\" y=\"116\" width=\"262\" height=\"240\""), std::string::npos);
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
