// The axes: the frequency ticks chosen for the axis's span, each panel's
// grid, its frame carrying the axis ranges, and the labels of both axes.
#ifndef VANTREL_PLOT_AXES_H
#define VANTREL_PLOT_AXES_H

#include "num/shortest.h"
#include "plot/layout.h"

namespace plot {

const int MOST_TICKS = 13;
const size_t TICK_LABEL_CAPACITY = SHORTEST_TEXT_CAPACITY + 8;

struct FrequencyTick {
    double log_mhz;
    char label[TICK_LABEL_CAPACITY];
};

struct FrequencyTicks {
    int count;
    bool decade_steps;  // 1-2-5 ticks, which get a finer grid between them
    FrequencyTick ticks[MOST_TICKS];
};

void ChooseFrequencyTicks(double low, double high, const TickLimits *limits, FrequencyTicks *ticks);

void WriteGrid(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data,
               const FrequencyTicks *ticks);
void WriteFrame(SvgOut *out, const Panel *panel, const PlotData *data);
void WriteFrequencyAxis(SvgOut *out, const PlotFrame *frame, const FrequencyTicks *ticks);
void WriteLevelAxis(SvgOut *out, const PlotGeometry *g, const Panel *panel, const char *title);

}  // namespace plot

#endif
