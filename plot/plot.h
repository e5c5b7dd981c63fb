// The response as an SVG plot: |S21| and |S11| in dB over a logarithmic
// frequency axis, the circuit as built in solid lines, the ideal one in
// thin dashed lines, a measurement (when there is one) dotted in colours
// of its own on top; under it a passband panel, |S21| from 0 to -4 dB on
// the same axis, where a tenth of a decibel of loss shows; and markers at
// the design frequency and the band's edges with the levels read out
// beside them. Pure: plain data in, text out.
//
// Each panel is a group (data-panel="main" or "passband") whose frame
// rectangle carries its axes: data-mhz="LOW HIGH" and data-db="TOP BOTTOM"
// ("0 -60", "0 -4"). A point (x, y) inside it stands for
//   mhz = LOW * (HIGH / LOW)^((x - frame x) / frame width)
//   dB  = TOP + (BOTTOM - TOP) * (y - frame y) / frame height
// and every coordinate is rounded to a tenth of a user unit.
//
// Two layouts: a wide one (900 units across) and a narrow one (320) for
// a phone, whose smallest text is 13 units, so at the width of a phone's
// page the text stays at 11 CSS pixels or more.
#ifndef VANTREL_PLOT_PLOT_H
#define VANTREL_PLOT_PLOT_H

#include "num/sink.h"

enum PlotLayout {
    PLOT_WIDE,
    PLOT_NARROW,
};

// More columns across the frequency axis than any layout has pixels
// where a page shows it (over three to a unit of the wide frame): a
// curve of more points than that, reduced before it is drawn to each
// column's extremes, draws as the whole curve would.
const int PLOT_TRACE_COLUMNS = 2048;

// One curve: count points, each a frequency in MHz (increasing) and a
// level in dB (20 log10 |S|). Its parts outside a panel's levels or the
// frequency axis are cut off at the frame; a NaN level leaves a gap.
// count 0 leaves the curve and its legend entry out.
struct PlotCurve {
    const double *mhz;
    const double *db;
    int count;
};

// A marker: a line across both panels, its frequency above them, and the
// circuit's levels there as dots on the curves with their texts beside
// (|S21| in the passband panel, |S11| in the main one). A level beyond
// its panel has its text at the panel's edge and no dot.
struct PlotMarker {
    double mhz;  // left out when not > 0 or off the axis
    const char *label;  // the frequency as the report writes it
    double s21_db;
    double s11_db;
    const char *s21_text;
    const char *s11_text;
};

// The design frequency's marker, then the band's lower and upper edge;
// the edges' texts stand outside the band, where |S21| is below them.
const int PLOT_DESIGN_MARKER = 0;
const int PLOT_LOW_EDGE_MARKER = 1;
const int PLOT_HIGH_EDGE_MARKER = 2;
const int PLOT_MARKER_COUNT = 3;

struct PlotData {
    PlotLayout layout;
    // The frequency axis; 0 < low_mhz < high_mhz.
    double low_mhz;
    double high_mhz;
    PlotMarker markers[PLOT_MARKER_COUNT];
    // Texts in UTF-8, escaped as they are written: the heading (the
    // frequency), the line under it (the parts; the narrow layout wraps it
    // at its spaces over up to three lines), and the words a screen reader
    // says for the whole plot.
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
