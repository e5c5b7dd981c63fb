// Where everything stands: the two layouts' geometry, each figure a named
// field, and the one mapping from a frequency and a level to a panel's
// coordinates, which every element of the plot is placed by.
#ifndef VANTREL_PLOT_LAYOUT_H
#define VANTREL_PLOT_LAYOUT_H

#include "plot/plot.h"
#include "plot/svg.h"

namespace plot {

// The band's edges lie 3 dB under the peak: the passband panel marks that
// level.
const double PASSBAND_EDGE_DB = -3;

// The frequency ticks' counts (see ChooseFrequencyTicks); the narrow
// layout has room for fewer labels.
struct TickLimits {
    int most;          // 1-2-5 ticks
    int most_decades;  // whole decades, whose labels run longer ("0.0001")
    int most_even;     // evenly spaced round values
};

// A layout in user units; the viewBox lets the drawing scale to any
// width.
struct PlotGeometry {
    double width;
    double height;
    int font_size;  // the document's, for the subtitle and the axis titles
    // The panels' frames, one above the other on the same frequency axis.
    double frame_left;
    double frame_width;
    double main_top;
    double main_height;
    double passband_top;
    double passband_height;
    // The heading: the title, and under it the subtitle over up to
    // subtitle_lines lines of subtitle_characters (from the font's width).
    double title_x;
    double title_y;
    int title_size;
    double subtitle_y;
    double subtitle_row;
    int subtitle_lines;
    int subtitle_characters;
    // The axes' labels and titles: the frequencies below the lower panel,
    // the levels left of each frame.
    double frequency_label_drop;
    double frequency_title_drop;
    double level_label_gap;
    double level_title_x;
    int axis_size;
    int marker_size;
    // The legend's first entry and the steps to the next; a column of 0
    // puts every entry in one column, else |S11| goes in a second one.
    double legend_left;
    double legend_top;
    double legend_row;
    double legend_column;
    TickLimits ticks;
};

struct FramePoint {
    double x;
    double y;
};

// One panel: its frame's rectangle and level range; the frequency axis is
// the same for both.
struct Panel {
    const char *name;  // data-panel, and the prefix of its ids
    double left;
    double top;
    double right;
    double bottom;
    double top_db;
    double bottom_db;
    double grid_step_db;
    bool passband;  // |S21| alone, the band's edge level marked
};

struct PlotFrame {
    const PlotGeometry *geometry;
    double log_low;   // log10 of the axis's low end in MHz
    double log_span;  // log10(high / low)
    Panel main;
    Panel passband;
};

// The frame of data's frequency axis in its layout; false when the axis
// is not 0 < low_mhz < high_mhz, both finite.
bool LayOutFrame(const PlotData *data, PlotFrame *frame);

double FrameXOfLog(const PlotFrame *frame, double log_mhz);
double PanelYOfLevel(const Panel *panel, double db);
// Levels are brought into range first (LimitLevel), so an infinite one is
// a steep line leaving the frame rather than NaN arithmetic.
double LimitLevel(double db);
FramePoint MapToPanel(const PlotFrame *frame, const Panel *panel, double mhz, double db);
bool IsInsideFrame(const Panel *panel, double x);

// How far below a text's line its digits' middle lies, for a font size.
double DigitDrop(int size);

// Path data across a panel: a vertical line at x, a horizontal one at a
// level.
void PutVerticalLine(SvgOut *out, const Panel *panel, double x);
void PutHorizontalLine(SvgOut *out, const Panel *panel, double db);

}  // namespace plot

#endif
