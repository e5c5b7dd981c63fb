// The markers: their lines across the panels, their frequencies above
// them, and the levels read out where they meet the curves.
#ifndef VANTREL_PLOT_MARKERS_H
#define VANTREL_PLOT_MARKERS_H

#include "plot/layout.h"

namespace plot {

// The marker's x, or false when it is left out.
bool MarkerX(const PlotFrame *frame, const PlotMarker *marker, double *x);
void WriteMarkerLines(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data);
// Each marker's group: its frequency and its readouts.
void WriteMarkers(SvgOut *out, const PlotFrame *frame, const PlotData *data);

}  // namespace plot

#endif
