// The response as an SVG plot: |S21| and |S11| in dB over a logarithmic
// frequency axis, the circuit as built in solid lines, the ideal one in
// thin dashed lines, a measurement (when there is one) dotted, and a
// marker at the design frequency. Pure: plain data in, text out.
//
// The frame's rectangle carries its axes: data-mhz="LOW HIGH" and
// data-db="0 -60". A point (x, y) inside it stands for
//   mhz = LOW * (HIGH / LOW)^((x - frame x) / frame width)
//   dB  = -60 * (y - frame y) / frame height
// and every coordinate is rounded to a tenth of a user unit.
#ifndef VANTREL_RF_PLOT_H
#define VANTREL_RF_PLOT_H

#include "num/sink.h"

// One curve: count points, each a frequency in MHz (increasing) and a
// level in dB (20 log10 |S|). Its parts below -60 dB or above 0 dB, or
// outside the frequency axis, are cut off at the frame; a NaN level
// leaves a gap. count 0 leaves the curve and its legend entry out.
struct PlotCurve {
    const double *mhz;
    const double *db;
    int count;
};

struct PlotData {
    // The frequency axis; 0 < low_mhz < high_mhz.
    double low_mhz;
    double high_mhz;
    // The design frequency's marker, left out when off the axis.
    double marker_mhz;
    // Texts in UTF-8, escaped as they are written: the heading (the
    // frequency), the line under it (the parts), and the words a screen
    // reader says for the whole plot.
    const char *title;
    const char *subtitle;  // or NULL
    const char *description;
    PlotCurve s21_built;
    PlotCurve s11_built;
    PlotCurve s21_ideal;
    PlotCurve s11_ideal;
    PlotCurve s21_measured;
    PlotCurve s11_measured;
};

// Writes the whole SVG document. Returns false, having written nothing,
// when the frequency axis is not as above.
bool WriteResponsePlot(const TextSink *sink, const PlotData *data);

#endif
