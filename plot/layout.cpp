#include "plot/layout.h"

#include "num/decibels.h"
#include "num/elementary.h"
#include "num/ieee.h"
#include "circuit/circuit.h"

namespace plot {

namespace {

// The level axes: no bench instrument resolves more than 60 dB of return
// loss, and passive parts give no gain. The passband panel reaches just
// past the band's edges, 3 dB under the peak.
const int MAIN_STEPS = (int)(LOSS_SHOWN_DB / 10);
const int MAIN_STEP_DB = 10;
const int PASSBAND_STEPS = 4;
// The delay panel reaches from 0 to the model's largest delay on the axis
// rounded up, in at most this many 1-2-5 steps.
const int MOST_DELAY_STEPS = 4;
const int DECADE_STEPS[] = {1, 2, 5};
// Levels are brought into this range before the cut, so an infinite one
// (|S| = 0) is a steep line leaving the frame rather than NaN arithmetic.
const double LEVEL_LIMIT_DB = 1e4;
// About a third of a font's size, to centre digits on a line.
const double DIGIT_DROP_PER_SIZE = 0.32;
// The Smith chart's rim is a return loss of a whole 10 dB, the largest
// that holds every curve, down to 40 dB (|S11| 0.01).
const int DEEPEST_RIM_DB = 40;
// Beyond 2^52 every double is a whole number already. Below it, adding and
// taking away 2^52 rounds to a whole number in plain double arithmetic (a
// conversion to a 64-bit integer would take the x87 unit on i686).
const double WHOLE_FROM = 4503599627370496.0;
const double SQRT_TENTH = 0.31622776601683794;  // the double nearest sqrt(0.1)

const PlotGeometry WIDE = {
    // The legend to the right of the panels, the Smith chart and the table
    // under them.
    .width = 900,
    .height = 1216,
    .font_size = 14,
    .frame_left = 72,
    .frame_width = 628,
    .main_top = 80,
    .main_height = 360,
    .passband_top = 464,
    .passband_height = 160,
    .delay_top = 648,
    .delay_height = 160,
    .title_x = 72,
    .title_y = 24,
    .title_size = 18,
    .subtitle_y = 44,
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
    .table_left = 400,
    .table_top = 918,
    .table_row = 22,
    .table_indent = 12,
    .table_columns = {590, 690, 760},
    .smith_title_y = 900,
    .smith_x = 202,
    .smith_y = 1048,
    .smith_radius = 130,
    .smith_caption_drop = 26,
    .stacked = false,
    .stack_gap = 0,
    .ticks = {.most = 13, .most_decades = 8, .most_even = 6},
};

const PlotGeometry NARROW = {
    // A phone's: the legend in two columns, the table and the chart, one
    // under another below the panels.
    .width = 320,
    .height = 0,
    .font_size = 13,
    .frame_left = 48,
    .frame_width = 262,
    .main_top = 116,
    .main_height = 240,
    .passband_top = 376,
    .passband_height = 120,
    .delay_top = 516,
    .delay_height = 120,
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
    .legend_top = 0,
    .legend_row = 20,
    .legend_column = 158,
    .table_left = 8,
    .table_top = 0,
    .table_row = 19,
    .table_indent = 10,
    .table_columns = {178, 258, 310},
    .smith_title_y = 0,
    .smith_x = 160,
    .smith_y = 156,
    .smith_radius = 136,
    .smith_caption_drop = 26,
    .stacked = true,
    .stack_gap = 34,
    .ticks = {.most = 7, .most_decades = 5, .most_even = 5},
};

const PlotGeometry *GeometryOf(PlotLayout layout)
{
    return layout == PLOT_NARROW ? &NARROW : &WIDE;
}

Panel MakePanel(const char *name, const char *unit, double left, double top, double width, double height,
                int top_steps, int steps, int step_digits, int step_exponent, bool passband)
{
    Panel panel = {name, unit, left, top, left + width, top + height, top_steps, steps, step_digits, step_exponent,
                   0, 0, passband};
    panel.top_db = LevelAtStep(&panel, 0);
    panel.bottom_db = LevelAtStep(&panel, steps);
    return panel;
}

// The model's delays on the axis (the measurement's may be noise): the
// largest and the least, left as they are when there is none.
void ModelDelayRange(const PlotData *data, double *largest, double *least)
{
    const PlotSource models[] = {PLOT_BUILT, PLOT_IDEAL, PLOT_FITTED, PLOT_FOLLOWED};
    bool any = false;
    for (PlotSource source : models) {
        const PlotCurve *curve = &data->traces[source].delay;
        for (int i = 0; i < curve->count; ++i) {
            double mhz = curve->mhz[i], ns = curve->level[i];
            if (!(mhz >= data->low_mhz && mhz <= data->high_mhz) || !IsFinite(ns))
                continue;
            if (!any || ns > *largest)
                *largest = ns;
            if (!any || ns < *least)
                *least = ns;
            any = true;
        }
    }
}

// From 0, or the least delay below it, to the largest, in whole steps of
// the finest 1-2-5 step that takes at most MOST_DELAY_STEPS on the larger
// side of 0.
Panel DelayPanel(const PlotGeometry *g, const PlotData *data)
{
    double largest = 0, least = 0;
    ModelDelayRange(data, &largest, &least);
    double reach = largest > -least ? largest : -least;
    if (!(reach > 0))
        largest = reach = 1;
    int e = (int)Floor(Log10(reach)) - 1;
    int digits = 1;
    for (;; ++e) {
        int i = 0;
        while (i < 3 && -Floor(-reach / DecimalValue(DECADE_STEPS[i], e)) > MOST_DELAY_STEPS)
            ++i;
        if (i < 3) {
            digits = DECADE_STEPS[i];
            break;
        }
    }
    double step = DecimalValue(digits, e);
    int top = largest > 0 ? (int)-Floor(-largest / step) : 0;
    int bottom = least < 0 ? (int)Floor(least / step) : 0;
    return MakePanel("delay", "ns", g->frame_left, g->delay_top, g->frame_width, g->delay_height, top, top - bottom,
                     digits, e, false);
}

// The rim: the deepest whole 10 dB of return loss whose |S11| holds every
// curve's, 0 dB (the whole chart) for a curve at or beyond it.
void ChooseSmithRim(const PlotData *data, SmithChart *chart)
{
    double largest = 0;
    for (const PlotTrace &trace : data->traces) {
        for (int i = 0; i < trace.smith.count; ++i) {
            double power = trace.smith.re[i] * trace.smith.re[i] + trace.smith.im[i] * trace.smith.im[i];
            if (power > largest)
                largest = power;
        }
    }
    double loss = LossDb(largest);
    int rim = DEEPEST_RIM_DB;
    if (loss < DEEPEST_RIM_DB)
        rim = loss > 0 ? (int)Floor(loss / SMITH_RING_DB) * SMITH_RING_DB : 0;
    chart->return_loss_db = rim;
    chart->gamma = ReturnLossGamma(rim);
}

}  // namespace

// Each whole 20 dB a decimal power, an odd 10 dB more the square root of
// a tenth.
double ReturnLossGamma(int db)
{
    return DecimalValue(1, -db / 20) * (db % 20 != 0 ? SQRT_TENTH : 1);
}

double DecimalValue(double m, int e)
{
    double power = 1;
    for (int i = 0; i < (e < 0 ? -e : e); ++i)
        power *= 10;
    return e < 0 ? m / power : m * power;
}

double Floor(double value)
{
    if (!(value > -WHOLE_FROM && value < WHOLE_FROM))
        return value;
    double magnitude = value < 0 ? -value : value;
    double nearest = (magnitude + WHOLE_FROM) - WHOLE_FROM;
    if (value < 0)
        nearest = -nearest;
    return nearest > value ? nearest - 1 : nearest;
}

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
    frame->main = MakePanel("main", "db", g->frame_left, g->main_top, g->frame_width, g->main_height, 0, MAIN_STEPS,
                            MAIN_STEP_DB, 0, false);
    frame->passband = MakePanel("passband", "db", g->frame_left, g->passband_top, g->frame_width,
                                g->passband_height, 0, PASSBAND_STEPS, 1, 0, true);
    frame->delay = DelayPanel(g, data);
    frame->smith.x = g->smith_x;
    frame->smith.y = g->smith_y;
    frame->smith.radius = g->smith_radius;
    frame->smith.title_y = g->smith_title_y;
    ChooseSmithRim(data, &frame->smith);
    frame->legend_top = g->legend_top;
    frame->table_top = g->table_top;
    frame->height = g->height;
    return true;
}

void StackBelowAxis(PlotFrame *frame, int legend_rows, int table_rows)
{
    const PlotGeometry *g = frame->geometry;
    if (!g->stacked)
        return;
    frame->legend_top = frame->delay.bottom + g->frequency_title_drop + g->stack_gap;
    double legend_end = frame->legend_top + (legend_rows > 0 ? legend_rows - 1 : 0) * g->legend_row;
    frame->table_top = legend_end + g->stack_gap;
    double table_end = frame->table_top + (table_rows > 0 ? table_rows - 1 : 0) * g->table_row;
    // The geometry's chart figures are then offsets from its title.
    frame->smith.title_y = table_end + g->stack_gap;
    frame->smith.y = frame->smith.title_y + g->smith_y;
    frame->height = frame->smith.y + g->smith_radius + g->smith_caption_drop + g->axis_size;
}

double LimitLevel(double level)
{
    if (level < -LEVEL_LIMIT_DB)
        return -LEVEL_LIMIT_DB;
    if (level > LEVEL_LIMIT_DB)
        return LEVEL_LIMIT_DB;
    return level;
}

double FrameXOfLog(const PlotFrame *frame, double log_mhz)
{
    const PlotGeometry *g = frame->geometry;
    return g->frame_left + g->frame_width * ((log_mhz - frame->log_low) / frame->log_span);
}

double PanelYOfLevel(const Panel *panel, double level)
{
    return panel->top
           + (panel->bottom - panel->top) * ((panel->top_db - level) / (panel->top_db - panel->bottom_db));
}

FramePoint MapToPanel(const PlotFrame *frame, const Panel *panel, double mhz, double level)
{
    FramePoint point = {FrameXOfLog(frame, Log10(mhz)), PanelYOfLevel(panel, LimitLevel(level))};
    return point;
}

bool IsInsideFrame(const Panel *panel, double x)
{
    return x >= panel->left && x <= panel->right;
}

FramePoint MapToSmith(const SmithChart *chart, double re, double im)
{
    double scale = chart->radius / chart->gamma;
    FramePoint point = {chart->x + scale * re, chart->y - scale * im};
    return point;
}

double LevelAtStep(const Panel *panel, int step)
{
    return DecimalValue((double)((panel->top_steps - step) * panel->step_digits), panel->step_exponent);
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

void PutHorizontalLine(SvgOut *out, const Panel *panel, double level)
{
    Put(out, "M");
    PutCoordinate(out, panel->left);
    Put(out, " ");
    PutCoordinate(out, PanelYOfLevel(panel, level));
    Put(out, "H");
    PutCoordinate(out, panel->right);
}

}  // namespace plot
