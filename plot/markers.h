// The markers: their lines across the frequency panels, the model's
// frequencies above them, their dots where they meet the curves, and the
// readout table of their levels and SWR.
#ifndef VANTREL_PLOT_MARKERS_H
#define VANTREL_PLOT_MARKERS_H

#include "plot/layout.h"

namespace plot {

// The marker's x, or false when it is left out.
bool MarkerX(const PlotFrame *frame, const PlotMarker *marker, double *x);
// Whether any marker of a set is shown, and of its band's edges alone.
bool AnyMarkerShown(const PlotFrame *frame, const PlotData *data, int set, bool edges_only);
// The table's rows: its head, and each set's heading and markers shown.
int ReadoutRows(const PlotFrame *frame, const PlotData *data);
void WriteMarkerLines(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data);
// The table's head, then each marker's group: its frequency above the
// panels (the model's), its dots and its row of the table.
void WriteMarkers(SvgOut *out, const PlotFrame *frame, const PlotData *data);

}  // namespace plot

#endif
