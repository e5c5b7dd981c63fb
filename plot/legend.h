// The legend: an entry for each curve shown, then one for the markers.
#ifndef VANTREL_PLOT_LEGEND_H
#define VANTREL_PLOT_LEGEND_H

#include "plot/curves.h"

namespace plot {

void WriteLegend(SvgOut *out, const PlotFrame *frame, const PlotData *data, const StyledCurve curves[CURVE_COUNT]);

}  // namespace plot

#endif
