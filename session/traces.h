// A measured trace as the plot draws it: the points of a measurement it
// keeps, chosen before any logarithm or angle is taken, so that a file of
// 100,001 points costs the plot a few thousand levels, delays and points
// of the Smith chart, and no notch of a single point is lost. The same
// arithmetic on every target, so the plot is the same bytes on each.
#ifndef VANTREL_SESSION_TRACES_H
#define VANTREL_SESSION_TRACES_H

#include "measure/measure.h"

// Room for the points a measurement of that many points keeps over that
// many columns: six a column and a column beyond each end of the axis.
int MostTracePoints(int points, int columns);

// The indices, in the measurement's order, of the points the plot draws
// over the axis from low_hz to high_hz, cut into columns equal steps of
// the frequency's logarithm, with the points below and above the axis a
// column each. Every point while there are no more than the columns keep
// (MostTracePoints); else of each column's points the first and the
// last, and those of the lowest and the highest |S11| and, of a
// two-port, |S21| (compared by |S|^2, the first of equals), each point
// once. Writes them to kept, with room for MostTracePoints; returns how
// many.
int ChooseTracePoints(const Measurement *measurement, double low_hz, double high_hz, int columns, size_t *kept);

#endif
