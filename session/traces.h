// A measured trace as the plot draws it: a measurement's points reduced,
// before any logarithm is taken, to what the plot's columns can show, so
// that a file of 100,001 points costs the plot a few thousand levels and
// no notch of a single point is lost. The same arithmetic on every
// target, so the plot is the same bytes on each.
#ifndef VANTREL_SESSION_TRACES_H
#define VANTREL_SESSION_TRACES_H

#include "measure/measure.h"

// The element of S a trace is of.
enum TraceElement {
    TRACE_S11,
    TRACE_S21,
};

// Room for the points a trace of that many points keeps over that many
// columns: four a column and a column beyond each end of the axis.
int MostTracePoints(int points, int columns);

// The measurement's trace over the axis from low_hz to high_hz, cut into
// columns equal steps of the frequency's logarithm, with the points
// below and above the axis a column each: of each column's points the
// first and the last, and those of the lowest and the highest |S|,
// compared by |S|^2, in the measurement's order. Writes their
// frequencies in MHz and levels in dB (20 log10 |S|) to mhz and db, with
// room for MostTracePoints; returns how many.
int ReduceTrace(const Measurement *measurement, TraceElement element, double low_hz, double high_hz, int columns,
                double *mhz, double *db);

#endif
