// The legend: an entry for each source's |S21| and |S11| shown, then one
// for each set of markers.
#ifndef VANTREL_PLOT_LEGEND_H
#define VANTREL_PLOT_LEGEND_H

#include "plot/curves.h"

namespace plot {

// How many rows the legend takes.
int LegendRows(const PlotFrame *frame, const PlotData *data);
void WriteLegend(SvgOut *out, const PlotFrame *frame, const PlotData *data);

}  // namespace plot

#endif
