// The Smith chart of S11: the circles of constant resistance and
// reactance that cross it and rings of constant return loss every 10 dB
// inside its rim, each source's curve cut at the rim, the rim over them
// carrying the chart's scale, its title and its caption.
#ifndef VANTREL_PLOT_SMITH_H
#define VANTREL_PLOT_SMITH_H

#include "plot/layout.h"

namespace plot {

void WriteSmithChart(SvgOut *out, const PlotFrame *frame, const PlotData *data);

}  // namespace plot

#endif
