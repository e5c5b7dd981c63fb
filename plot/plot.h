// The response as an SVG plot. On one logarithmic frequency axis, three
// panels one above another: |S21| and |S11| in dB; the passband, |S21|
// from 0 to -4 dB, where a tenth of a decibel of loss shows; and S21's
// group delay in ns. Then S11 on a Smith chart, and a table that reads
// the levels and the SWR out at the markers: the design frequency and
// the band's edges, the model's and the measurement's. Each network a
// plot shows is a source with a style of its own: the circuit as built
// in solid lines, the ideal one in thin dashed lines, a measurement
// dotted in colours of its own, the board its fit gives in thin lines of
// darker such colours, and that board with the advice followed
// dash-dotted. Pure: plain data in, text out, the same bytes on every
// target.
//
// Each frequency panel is a group (data-panel="main", "passband" or
// "delay") whose frame rectangle carries its axes: data-mhz="LOW HIGH"
// and data-db="TOP BOTTOM" ("0 -60", "0 -4"), or on the delay panel
// data-ns="TOP BOTTOM". A point (x, y) inside it stands for
//   mhz   = LOW * (HIGH / LOW)^((x - frame x) / frame width)
//   level = TOP + (BOTTOM - TOP) * (y - frame y) / frame height
// The Smith chart's group (data-panel="smith") has its rim, a circle
// (cx, cy, r) whose data-gamma is |S11| there; a point (x, y) inside it
// stands for
//   S11 = data-gamma * ((x - cx) - j (y - cy)) / r
// Every coordinate is rounded to a tenth of a user unit.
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

// One curve on a frequency panel: count points, each a frequency in MHz
// (increasing) and a level on the panel's axis (dB, 20 log10 |S|; ns on
// the delay panel). Its parts outside the panel's levels or the
// frequency axis are cut off at the frame; a NaN level leaves a gap.
struct PlotCurve {
    const double *mhz;
    const double *level;
    int count;
};

// One curve on the Smith chart: count values of S11, their real and
// imaginary parts. Its parts beyond the rim are cut off there; a NaN
// leaves a gap.
struct PlotLocus {
    const double *re;
    const double *im;
    int count;
};

// The networks a plot shows, in the order they are drawn: the model, the
// measurement over it, and the board its fit gives over that.
enum PlotSource {
    PLOT_BUILT,
    PLOT_IDEAL,
    PLOT_MEASURED,
    PLOT_FITTED,    // the measured board as the fit gives it, the bench taken out
    PLOT_FOLLOWED,  // that board with the advice followed
    PLOT_SOURCE_COUNT,
};

// One network's curves; a count of 0 leaves a curve out, and a network
// with none is left out of the legend.
struct PlotTrace {
    PlotCurve s21;    // |S21| in dB, on the main and the passband panels
    PlotCurve s11;    // |S11| in dB, on the main panel
    PlotCurve delay;  // S21's group delay in ns
    PlotLocus smith;  // S11
};

// A marker: a line across the frequency panels, the network's levels
// there as dots on its curves (|S21| on the passband panel, |S11| on the
// main one and on the Smith chart), and a row of the readout table with
// the frequency, both levels and the SWR. A level beyond its panel has
// no dot.
struct PlotMarker {
    double mhz;  // left out when not > 0 or off the axis
    const char *label;  // the frequency as the report writes it
    double s21_db;
    double s11_db;
    double s11_re;  // the Smith chart's dot; NaN leaves it out
    double s11_im;
    // The readouts; NULL leaves one out.
    const char *s21_text;
    const char *s11_text;
    const char *swr_text;
};

// The design frequency's marker, then the band's lower and upper edge.
const int PLOT_DESIGN_MARKER = 0;
const int PLOT_LOW_EDGE_MARKER = 1;
const int PLOT_HIGH_EDGE_MARKER = 2;
const int PLOT_MARKER_COUNT = 3;

// Whose markers: the model's, on the circuit as built (the ideal one
// when there is none built), and the measurement's, at f and at its own
// band's edges. Only the model's frequencies stand above the panels; the
// measurement's design frequency is the model's.
enum PlotMarkerSet {
    PLOT_MODEL_MARKERS,
    PLOT_MEASURED_MARKERS,
    PLOT_MARKER_SET_COUNT,
};

struct PlotData {
    PlotLayout layout;
    // The frequency axis; 0 < low_mhz < high_mhz.
    double low_mhz;
    double high_mhz;
    PlotMarker markers[PLOT_MARKER_SET_COUNT][PLOT_MARKER_COUNT];
    // Texts in UTF-8, escaped as they are written: the heading (the
    // frequency), the line under it (the parts; the narrow layout wraps it
    // at its spaces over up to three lines), and the figures a screen
    // reader says after the plot's own words for what each panel shows.
    const char *title;
    const char *subtitle;  // or NULL
    const char *description;
    PlotTrace traces[PLOT_SOURCE_COUNT];
};

// Writes the whole SVG document. Returns false, having written nothing,
// when the frequency axis is not as above.
bool WriteResponsePlot(const TextSink *sink, const PlotData *data);

#endif
