#include "plot/axes.h"

#include "num/elementary.h"
#include "plot/palette.h"

namespace plot {

namespace {

const int MIN_TICKS = 3;
const int DECADE_STEPS[] = {1, 2, 5};
const int DIGITS_PER_DECADE = 9;
// The ends of a sweep such as f/10 are a rounding away from the round
// value; a tick that near an end is still shown, at the edge.
const double TICK_TOLERANCE = 1e-9;
// The powers of ten that a double holds exactly, so that DecimalValue is
// the double nearest the decimal value.
const int EXACT_POWER_LIMIT = 22;

// For logarithms of doubles, which lie within +-330.
int FloorToInt(double value)
{
    return (int)Floor(value);
}

bool WithinAxis(double low, double high, double value)
{
    return value >= low * (1 - TICK_TOLERANCE) && value <= high * (1 + TICK_TOLERANCE);
}

// m 10^e as JavaScript writes it; beyond the exact powers the text is put
// together from the digit and the exponent, which is how it reads anyway.
void FormatTickLabel(char *label, double m, int e)
{
    if (e >= -EXACT_POWER_LIMIT && e <= EXACT_POWER_LIMIT) {
        FormatShortest(label, DecimalValue(m, e));
        return;
    }
    size_t length = FormatShortest(label, m);
    label[length++] = 'e';
    label[length++] = e < 0 ? '-' : '+';
    FormatShortest(label + length, e < 0 ? -e : e);
}

void AddTick(FrequencyTicks *ticks, double log_mhz, double m, int e)
{
    FrequencyTick *tick = &ticks->ticks[ticks->count++];
    tick->log_mhz = log_mhz;
    FormatTickLabel(tick->label, m, e);
}

int CountDecadeSteps(double low, double high, int first_decade, int last_decade)
{
    int count = 0;
    for (int e = first_decade; e <= last_decade; ++e)
        for (int step : DECADE_STEPS)
            count += WithinAxis(low, high, DecimalValue(step, e)) ? 1 : 0;
    return count;
}

void ChooseDecadeSteps(double low, double high, int first_decade, int last_decade, FrequencyTicks *ticks)
{
    ticks->decade_steps = true;
    for (int e = first_decade; e <= last_decade; ++e)
        for (int step : DECADE_STEPS)
            if (WithinAxis(low, high, DecimalValue(step, e)))
                AddTick(ticks, Log10((double)step) + e, step, e);
}

// Every stride-th decade, the strides lined up on 1 MHz.
void ChooseDecades(double low, double high, int first_decade, int last_decade, int most, FrequencyTicks *ticks)
{
    int decades = 0;
    for (int e = first_decade; e <= last_decade; ++e)
        decades += WithinAxis(low, high, DecimalValue(1, e)) ? 1 : 0;
    int stride = (decades + most - 1) / most;
    for (int e = first_decade; e <= last_decade; ++e)
        if (e % stride == 0 && WithinAxis(low, high, DecimalValue(1, e)) && ticks->count < most)
            AddTick(ticks, e, 1, e);
}

// Multiples of the finest 1-2-5 step that gives at most the most ticks.
void ChooseEvenSteps(double low, double high, int most, FrequencyTicks *ticks)
{
    int e = FloorToInt(Log10(high - low)) - 2;
    for (;; ++e) {
        for (int step : DECADE_STEPS) {
            double size = DecimalValue(step, e);
            double first = -Floor(-low * (1 - TICK_TOLERANCE) / size);
            double last = Floor(high * (1 + TICK_TOLERANCE) / size);
            if (last - first + 1 > most)
                continue;
            for (double n = first; n <= last; ++n) {
                double value = DecimalValue(n * step, e);
                if (WithinAxis(low, high, value))
                    AddTick(ticks, Log10(value), n * step, e);
            }
            return;
        }
    }
}

// The lines at 3, 4, 6, 7, 8 and 9 of each decade, fainter than the ticks'.
void WriteMinorGrid(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data)
{
    Put(out, "<path fill=\"none\" stroke=\"");
    Put(out, FINE_GRID_COLOUR);
    Put(out, "\" d=\"");
    int first_decade = FloorToInt(frame->log_low) - 1;
    int last_decade = FloorToInt(frame->log_low + frame->log_span) + 1;
    for (int e = first_decade; e <= last_decade; ++e) {
        for (int digit = 3; digit <= DIGITS_PER_DECADE; ++digit) {
            double value = DecimalValue(digit, e);
            if (digit == 5 || !(value > data->low_mhz && value < data->high_mhz))
                continue;
            PutVerticalLine(out, panel, FrameXOfLog(frame, Log10((double)digit) + e));
        }
    }
    Put(out, "\"/>\n");
}

}  // namespace

// 1, 2 and 5 in each decade while that gives a readable count, whole
// decades for wider axes, and for an axis too narrow for either, evenly
// spaced round values.
void ChooseFrequencyTicks(double low, double high, const TickLimits *limits, FrequencyTicks *ticks)
{
    ticks->count = 0;
    ticks->decade_steps = false;
    // A decade more at each end, for logarithms a bit off a whole number;
    // only the ticks within the axis count.
    int first_decade = FloorToInt(Log10(low)) - 1;
    int last_decade = FloorToInt(Log10(high)) + 1;
    int count = CountDecadeSteps(low, high, first_decade, last_decade);
    if (count > limits->most)
        ChooseDecades(low, high, first_decade, last_decade, limits->most_decades, ticks);
    else if (count >= MIN_TICKS)
        ChooseDecadeSteps(low, high, first_decade, last_decade, ticks);
    else
        ChooseEvenSteps(low, high, limits->most_even, ticks);
}

// Only the lines inside the frame: its own edges are drawn over the curves.
void WriteGrid(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data,
               const FrequencyTicks *ticks)
{
    if (ticks->decade_steps)
        WriteMinorGrid(out, frame, panel, data);
    Put(out, "<path fill=\"none\" stroke=\"");
    Put(out, GRID_COLOUR);
    Put(out, "\" d=\"");
    for (int step = 1; step < panel->steps; ++step)
        PutHorizontalLine(out, panel, LevelAtStep(panel, step));
    for (int i = 0; i < ticks->count; ++i) {
        double x = FrameXOfLog(frame, ticks->ticks[i].log_mhz);
        if (x > panel->left && x < panel->right)
            PutVerticalLine(out, panel, x);
    }
    Put(out, "\"/>\n");
    // The band's edges lie 3 dB under the peak: that level stands out.
    if (panel->passband) {
        Put(out, "<path fill=\"none\" stroke=\"#8a8a8a\" d=\"");
        PutHorizontalLine(out, panel, PASSBAND_EDGE_DB);
        Put(out, "\"/>\n");
    }
}

// The frame's outline, drawn over the curves, carrying the axis ranges.
void WriteFrame(SvgOut *out, const Panel *panel, const PlotData *data)
{
    Put(out, "<rect");
    PutAttribute(out, "x", panel->left);
    PutAttribute(out, "y", panel->top);
    PutAttribute(out, "width", panel->right - panel->left);
    PutAttribute(out, "height", panel->bottom - panel->top);
    Put(out, " fill=\"none\" stroke=\"");
    Put(out, FRAME_COLOUR);
    Put(out, "\" data-mhz=\"");
    PutNumber(out, data->low_mhz);
    Put(out, " ");
    PutNumber(out, data->high_mhz);
    Put(out, "\" data-");
    Put(out, panel->unit);
    Put(out, "=\"");
    PutNumber(out, panel->top_db);
    Put(out, " ");
    PutNumber(out, panel->bottom_db);
    Put(out, "\"/>\n");
}

void WriteFrequencyAxis(SvgOut *out, const PlotFrame *frame, const FrequencyTicks *ticks)
{
    const PlotGeometry *g = frame->geometry;
    Put(out, "<g text-anchor=\"middle\"");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    for (int i = 0; i < ticks->count; ++i) {
        Put(out, "<text");
        PutAttribute(out, "x", FrameXOfLog(frame, ticks->ticks[i].log_mhz));
        PutAttribute(out, "y", frame->delay.bottom + g->frequency_label_drop);
        Put(out, ">");
        Put(out, ticks->ticks[i].label);
        Put(out, "</text>\n");
    }
    Put(out, "<text");
    PutAttribute(out, "x", g->frame_left + g->frame_width / 2);
    PutAttribute(out, "y", frame->delay.bottom + g->frequency_title_drop);
    PutFontSize(out, g->font_size);
    Put(out, ">Frequency (MHz)</text>\n</g>\n");
}

void WriteLevelAxis(SvgOut *out, const PlotGeometry *g, const Panel *panel, const char *title)
{
    Put(out, "<g text-anchor=\"end\"");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    for (int step = 0; step <= panel->steps; ++step) {
        double db = LevelAtStep(panel, step);
        Put(out, "<text");
        PutAttribute(out, "x", panel->left - g->level_label_gap);
        PutAttribute(out, "y", PanelYOfLevel(panel, db) + DigitDrop(g->axis_size));
        Put(out, ">");
        PutNumber(out, db);
        Put(out, "</text>\n");
    }
    Put(out, "</g>\n<text text-anchor=\"middle\" transform=\"translate(");
    PutCoordinate(out, g->level_title_x);
    Put(out, " ");
    PutCoordinate(out, (panel->top + panel->bottom) / 2);
    Put(out, ") rotate(-90)\">");
    Put(out, title);
    Put(out, "</text>\n");
}

}  // namespace plot
