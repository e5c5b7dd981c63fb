// Where everything stands: the two layouts' geometry, each figure a named
// field, and the one mapping from a frequency and a level to a panel's
// coordinates, and from S11 to the Smith chart's, which every element of
// the plot is placed by.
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
    double height;  // unless stacked
    int font_size;  // the document's, for the subtitle and the axis titles
    // The frequency panels' frames, one above another on the same axis.
    double frame_left;
    double frame_width;
    double main_top;
    double main_height;
    double passband_top;
    double passband_height;
    double delay_top;
    double delay_height;
    // The heading: the title, and under it the subtitle over up to
    // subtitle_lines lines of subtitle_characters (from the font's width).
    double title_x;
    double title_y;
    int title_size;
    double subtitle_y;
    double subtitle_row;
    int subtitle_lines;
    int subtitle_characters;
    // The axes' labels and titles: the frequencies below the lowest panel,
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
    // The readout table: its left edge, its first row's baseline, the
    // step to the next row, how far a marker's row is indented under its
    // set's heading, and the right edges of its |S21|, |S11| and SWR
    // columns.
    double table_left;
    double table_top;
    double table_row;
    double table_indent;
    double table_columns[3];
    // The Smith chart: its title's baseline, its rim's centre and radius,
    // and its caption's drop under the rim.
    double smith_title_y;
    double smith_x;
    double smith_y;
    double smith_radius;
    double smith_caption_drop;
    // The narrow layout puts the legend, the table and the chart one under
    // another below the frequency axis, each stack_gap after the one above
    // (see StackBelowAxis): their tops and the height follow from the rows
    // they take, and smith_y is then the rim's centre's drop under the
    // chart's title.
    bool stacked;
    double stack_gap;
    TickLimits ticks;
};

struct FramePoint {
    double x;
    double y;
};

// One frequency panel: its frame's rectangle and its levels, which are
// whole steps of a decimal step m 10^e down from its top (in dB, or ns on
// the delay panel), so each level's label is the decimal value itself.
struct Panel {
    const char *name;  // data-panel, and the prefix of its ids
    const char *unit;  // data-db or data-ns
    double left;
    double top;
    double right;
    double bottom;
    int top_steps;  // the top level, in steps
    int steps;      // from the top level down to the bottom one
    int step_digits;
    int step_exponent;
    double top_db;  // the top and bottom levels, in the panel's unit
    double bottom_db;
    bool passband;  // |S21| alone, the band's edge level marked
};

// The Smith chart's rim stands at a return loss of whole steps of
// SMITH_RING_DB, and rings inside it at each further step.
const int SMITH_RING_DB = 10;
// |S11| at a return loss of a whole SMITH_RING_DB, 10^(-db / 20).
double ReturnLossGamma(int db);

// The Smith chart's rim: |S11| = gamma there, return_loss_db under 0 dB.
struct SmithChart {
    double x;
    double y;
    double radius;
    double gamma;
    int return_loss_db;
    double title_y;
};

struct PlotFrame {
    const PlotGeometry *geometry;
    double log_low;   // log10 of the axis's low end in MHz
    double log_span;  // log10(high / low)
    Panel main;
    Panel passband;
    Panel delay;
    SmithChart smith;
    // Where the legend and the table start, and the document's height,
    // once stacked (see StackBelowAxis).
    double legend_top;
    double table_top;
    double height;
};

// The frame of data's frequency axis in its layout, the delay panel's
// levels and the Smith chart's rim chosen for data's curves; false when
// the axis is not 0 < low_mhz < high_mhz, both finite.
bool LayOutFrame(const PlotData *data, PlotFrame *frame);
// The stacked layout's legend, table and chart one under another, for
// the legend's and the table's counts of rows.
void StackBelowAxis(PlotFrame *frame, int legend_rows, int table_rows);

double FrameXOfLog(const PlotFrame *frame, double log_mhz);
double PanelYOfLevel(const Panel *panel, double level);
// Levels are brought into range first (LimitLevel), so an infinite one is
// a steep line leaving the frame rather than NaN arithmetic.
double LimitLevel(double level);
FramePoint MapToPanel(const PlotFrame *frame, const Panel *panel, double mhz, double level);
bool IsInsideFrame(const Panel *panel, double x);
// A point of the Smith chart's plane (S11's real and imaginary parts) in
// the chart's coordinates.
FramePoint MapToSmith(const SmithChart *chart, double re, double im);
// The level at a step down from a panel's top, as the decimal value.
double LevelAtStep(const Panel *panel, int step);

// m 10^e as the double nearest the decimal value, for |e| up to 22.
double DecimalValue(double m, int e);
// The whole number at or below value, in double arithmetic alone.
double Floor(double value);

// How far below a text's line its digits' middle lies, for a font size.
double DigitDrop(int size);

// Path data across a panel: a vertical line at x, a horizontal one at a
// level.
void PutVerticalLine(SvgOut *out, const Panel *panel, double x);
void PutHorizontalLine(SvgOut *out, const Panel *panel, double level);

}  // namespace plot

#endif
