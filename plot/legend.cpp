#include "plot/legend.h"

#include "plot/markers.h"
#include "plot/palette.h"

namespace plot {

namespace {

const double LEGEND_SAMPLE = 30;
const double LEGEND_TEXT_GAP = 7;

void WriteLegendEntry(SvgOut *out, const PlotFrame *frame, int column, int row, const char *colour,
                      const char *style, const char *prefix, const char *label)
{
    const PlotGeometry *g = frame->geometry;
    double x = g->legend_left + column * g->legend_column;
    double y = frame->legend_top + row * g->legend_row;
    Put(out, "<line");
    PutAttribute(out, "x1", x);
    PutAttribute(out, "y1", y);
    PutAttribute(out, "x2", x + LEGEND_SAMPLE);
    PutAttribute(out, "y2", y);
    Put(out, " stroke=\"");
    Put(out, colour);
    Put(out, "\" ");
    Put(out, style);
    Put(out, "/>\n<text");
    PutAttribute(out, "x", x + LEGEND_SAMPLE + LEGEND_TEXT_GAP);
    PutAttribute(out, "y", y + DigitDrop(g->axis_size));
    Put(out, ">");
    PutEscaped(out, prefix);
    PutEscaped(out, label);
    Put(out, "</text>\n");
}

// The entries in order: |S21| first, each source in the order the curves
// are drawn, then |S11| (in a column of its own in the narrow layout),
// then the markers, the model's and the measurement's side by side in
// two columns; each entry's row and column, or the rows taken.
struct LegendPlaces {
    int curve_rows[2];
    int marker_row;
};

LegendPlaces PlaceEntries(const PlotFrame *frame, const PlotData *data)
{
    const PlotGeometry *g = frame->geometry;
    LegendPlaces places = {{0, 0}, 0};
    for (const PlotTrace &trace : data->traces) {
        places.curve_rows[0] += HasThroughCurve(&trace) ? 1 : 0;
        int column = g->legend_column > 0 ? 1 : 0;
        places.curve_rows[column] += HasReturnCurve(&trace) ? 1 : 0;
    }
    places.marker_row = places.curve_rows[0] > places.curve_rows[1] ? places.curve_rows[0] : places.curve_rows[1];
    return places;
}

bool HasMeasuredEdges(const PlotFrame *frame, const PlotData *data)
{
    return AnyMarkerShown(frame, data, PLOT_MEASURED_MARKERS, true);
}

}  // namespace

int LegendRows(const PlotFrame *frame, const PlotData *data)
{
    LegendPlaces places = PlaceEntries(frame, data);
    bool model = AnyMarkerShown(frame, data, PLOT_MODEL_MARKERS, false);
    bool measured = HasMeasuredEdges(frame, data);
    bool side_by_side = frame->geometry->legend_column > 0;
    int marker_rows = side_by_side ? (model || measured ? 1 : 0) : (model ? 1 : 0) + (measured ? 1 : 0);
    return places.marker_row + marker_rows;
}

void WriteLegend(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    const PlotGeometry *g = frame->geometry;
    Put(out, "<g");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    int rows[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        bool through = pass == 0;
        int column = g->legend_column > 0 && !through ? 1 : 0;
        for (int source = 0; source < PLOT_SOURCE_COUNT; ++source) {
            const PlotTrace *trace = &data->traces[source];
            if (!(through ? HasThroughCurve(trace) : HasReturnCurve(trace)))
                continue;
            const SourceStyle *style = &SOURCE_STYLES[source];
            WriteLegendEntry(out, frame, column, rows[column]++, through ? style->s21_colour : style->s11_colour,
                             style->stroke, through ? "|S21| " : "|S11| ", style->label);
        }
    }
    int row = PlaceEntries(frame, data).marker_row;
    int column = 0;
    if (AnyMarkerShown(frame, data, PLOT_MODEL_MARKERS, false)) {
        WriteLegendEntry(out, frame, 0, row, MARKER_COLOUR, EDGE_MARKER_STYLE, NULL, "f, -3 dB edges");
        if (g->legend_column > 0)
            column = 1;
        else
            ++row;
    }
    if (HasMeasuredEdges(frame, data))
        WriteLegendEntry(out, frame, column, row, S21_MEASURED_COLOUR, EDGE_MARKER_STYLE, NULL, "measured edges");
    Put(out, "</g>\n");
}

}  // namespace plot
