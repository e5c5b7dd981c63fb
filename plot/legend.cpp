#include "plot/legend.h"

#include "plot/markers.h"
#include "plot/palette.h"

namespace plot {

namespace {

const double LEGEND_SAMPLE = 30;
const double LEGEND_TEXT_GAP = 7;

void WriteLegendEntry(SvgOut *out, const PlotGeometry *g, int column, int row, const char *colour,
                      const char *style, const char *label)
{
    double x = g->legend_left + column * g->legend_column;
    double y = g->legend_top + row * g->legend_row;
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
    PutEscaped(out, label);
    Put(out, "</text>\n");
}

}  // namespace

// The legend lists |S21| first, as built, ideal, measured (the order the
// curves are drawn in), then |S11| (in a column of its own in the narrow
// layout), then the markers.
void WriteLegend(SvgOut *out, const PlotFrame *frame, const PlotData *data, const StyledCurve curves[CURVE_COUNT])
{
    const PlotGeometry *g = frame->geometry;
    Put(out, "<g");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    int rows[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        bool through = pass == 0;
        for (int i = 0; i < CURVE_COUNT; ++i) {
            if (curves[i].through != through || curves[i].curve->count == 0)
                continue;
            int column = g->legend_column > 0 && !through ? 1 : 0;
            const CurveStyle *style = &curves[i].style;
            WriteLegendEntry(out, g, column, rows[column]++, style->colour, style->style, style->label);
        }
    }
    bool any_marker = false;
    for (const PlotMarker &marker : data->markers) {
        double x;
        any_marker = any_marker || MarkerX(frame, &marker, &x);
    }
    if (any_marker)
        WriteLegendEntry(out, g, 0, rows[0] > rows[1] ? rows[0] : rows[1], MARKER_COLOUR,
                         EDGE_MARKER_STYLE, "f, -3 dB edges");
    Put(out, "</g>\n");
}

}  // namespace plot
