#include "plot/layout.h"

#include "num/elementary.h"
#include "num/ieee.h"
#include "circuit/circuit.h"

namespace plot {

namespace {

// The level axes: no bench instrument resolves more than 60 dB of return
// loss, and passive parts give no gain. The passband panel reaches just
// past the band's edges, 3 dB under the peak.
const double TOP_DB = 0;
const double BOTTOM_DB = -LOSS_SHOWN_DB;
const double GRID_STEP_DB = 10;
const double PASSBAND_BOTTOM_DB = -4;
const double PASSBAND_STEP_DB = 1;
// Levels are brought into this range before the cut, so an infinite one
// (|S| = 0) is a steep line leaving the frame rather than NaN arithmetic.
const double LEVEL_LIMIT_DB = 1e4;
// About a third of a font's size, to centre digits on a line.
const double DIGIT_DROP_PER_SIZE = 0.32;

const PlotGeometry WIDE = {
    // The legend to the right of the panels.
    .width = 900,
    .height = 690,
    .font_size = 14,
    .frame_left = 72,
    .frame_width = 628,
    .main_top = 80,
    .main_height = 360,
    .passband_top = 464,
    .passband_height = 160,
    .title_x = 72,
    .title_y = 28,
    .title_size = 18,
    .subtitle_y = 50,
    .subtitle_row = 18,
    .subtitle_lines = 1,
    .subtitle_characters = 1000,
    .frequency_label_drop = 20,
    .frequency_title_drop = 48,
    .level_label_gap = 8,
    .level_title_x = 24,
    .axis_size = 13,
    .marker_size = 12,
    .legend_left = 718,
    .legend_top = 94,
    .legend_row = 24,
    .legend_column = 0,
    .ticks = {.most = 13, .most_decades = 8, .most_even = 6},
};

const PlotGeometry NARROW = {
    // A phone's: the legend under the panels, in two columns.
    .width = 320,
    .height = 636,
    .font_size = 13,
    .frame_left = 48,
    .frame_width = 262,
    .main_top = 116,
    .main_height = 240,
    .passband_top = 376,
    .passband_height = 120,
    .title_x = 8,
    .title_y = 20,
    .title_size = 15,
    .subtitle_y = 40,
    .subtitle_row = 16,
    .subtitle_lines = 3,
    .subtitle_characters = 42,
    .frequency_label_drop = 18,
    .frequency_title_drop = 40,
    .level_label_gap = 5,
    .level_title_x = 14,
    .axis_size = 13,
    .marker_size = 13,
    .legend_left = 8,
    .legend_top = 562,
    .legend_row = 20,
    .legend_column = 158,
    .ticks = {.most = 7, .most_decades = 5, .most_even = 5},
};

Panel MakePanel(const char *name, double left, double top, double width, double height, double bottom_db,
                double grid_step_db, bool passband)
{
    Panel panel = {name, left, top, left + width, top + height, TOP_DB, bottom_db, grid_step_db, passband};
    return panel;
}

const PlotGeometry *GeometryOf(PlotLayout layout)
{
    return layout == PLOT_NARROW ? &NARROW : &WIDE;
}

}  // namespace

bool LayOutFrame(const PlotData *data, PlotFrame *frame)
{
    if (!(data->low_mhz > 0 && data->high_mhz <= LARGEST_FINITE))
        return false;
    const PlotGeometry *g = GeometryOf(data->layout);
    frame->geometry = g;
    frame->log_low = Log10(data->low_mhz);
    frame->log_span = Log10(data->high_mhz) - frame->log_low;
    if (!(frame->log_span > 0))
        return false;
    frame->main = MakePanel("main", g->frame_left, g->main_top, g->frame_width, g->main_height, BOTTOM_DB,
                            GRID_STEP_DB, false);
    frame->passband = MakePanel("passband", g->frame_left, g->passband_top, g->frame_width, g->passband_height,
                                PASSBAND_BOTTOM_DB, PASSBAND_STEP_DB, true);
    return true;
}

double LimitLevel(double db)
{
    if (db < -LEVEL_LIMIT_DB)
        return -LEVEL_LIMIT_DB;
    if (db > LEVEL_LIMIT_DB)
        return LEVEL_LIMIT_DB;
    return db;
}

double FrameXOfLog(const PlotFrame *frame, double log_mhz)
{
    const PlotGeometry *g = frame->geometry;
    return g->frame_left + g->frame_width * ((log_mhz - frame->log_low) / frame->log_span);
}

double PanelYOfLevel(const Panel *panel, double db)
{
    return panel->top + (panel->bottom - panel->top) * ((panel->top_db - db) / (panel->top_db - panel->bottom_db));
}

FramePoint MapToPanel(const PlotFrame *frame, const Panel *panel, double mhz, double db)
{
    FramePoint point = {FrameXOfLog(frame, Log10(mhz)), PanelYOfLevel(panel, LimitLevel(db))};
    return point;
}

bool IsInsideFrame(const Panel *panel, double x)
{
    return x >= panel->left && x <= panel->right;
}

double DigitDrop(int size)
{
    return size * DIGIT_DROP_PER_SIZE;
}

void PutVerticalLine(SvgOut *out, const Panel *panel, double x)
{
    Put(out, "M");
    PutCoordinate(out, x);
    Put(out, " ");
    PutCoordinate(out, panel->top);
    Put(out, "V");
    PutCoordinate(out, panel->bottom);
}

void PutHorizontalLine(SvgOut *out, const Panel *panel, double db)
{
    Put(out, "M");
    PutCoordinate(out, panel->left);
    Put(out, " ");
    PutCoordinate(out, PanelYOfLevel(panel, db));
    Put(out, "H");
    PutCoordinate(out, panel->right);
}

}  // namespace plot
