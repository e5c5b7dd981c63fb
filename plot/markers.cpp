#include "plot/markers.h"

#include "num/elementary.h"
#include "num/ieee.h"
#include "plot/palette.h"

#include <string.h>

namespace plot {

namespace {

// Where a text stands off its marker line or its dot.
const double READOUT_GAP = 6;
const double DOT_RADIUS = 3;
// Between two rows of the markers' frequencies above the frame.
const double MARKER_ROW_GAP = 3;
// The average width of a character of a sans-serif font, in font sizes;
// a marker's frequency is left out where it would run into the next.
const double CHARACTER_WIDTH = 0.6;

const char *const MARKER_NAMES[PLOT_MARKER_COUNT] = {"design", "low-edge", "high-edge"};

// The count as an int: an unsigned one would take the x87 unit on i686.
double TextWidth(const char *text, int size)
{
    return text == NULL ? 0 : (int)strlen(text) * size * CHARACTER_WIDTH;
}

// A band edge's frequency stands on the far side of its line from the
// design frequency's, a row higher where the two would meet.
bool EdgeLabelFits(const PlotData *data, int index, double x, double design_x, bool has_design, int size)
{
    if (!has_design)
        return true;
    double design_half = (TextWidth(data->markers[PLOT_DESIGN_MARKER].label, size) + TextWidth(" MHz", size)) / 2;
    if (index == PLOT_LOW_EDGE_MARKER)
        return x + READOUT_GAP < design_x - design_half;
    return x - READOUT_GAP > design_x + design_half;
}

void WriteMarkerLabel(SvgOut *out, const PlotGeometry *g, int index, double x, const char *label, int row)
{
    const char *anchor[PLOT_MARKER_COUNT] = {"middle", "end", "start"};
    Put(out, "<text");
    PutAttribute(out, "x", x);
    PutAttribute(out, "y", g->main_top - READOUT_GAP - row * (g->marker_size + MARKER_ROW_GAP));
    Put(out, " text-anchor=\"");
    Put(out, anchor[index]);
    Put(out, "\" fill=\"#333\">");
    PutEscaped(out, label);
    if (index == PLOT_DESIGN_MARKER)
        Put(out, " MHz");
    Put(out, "</text>\n");
}

struct TextPlace {
    double x;
    double y;
    const char *anchor;
};

double Clamp(double value, double lowest, double highest)
{
    return value < lowest ? lowest : value > highest ? highest : value;
}

// Where a level's text stands, for a dot at (x, y) on the panel's edge or
// inside it: |S21| of the design frequency under the peak, within the band,
// where the curve is above and falls away on either side; the others away
// from the design frequency, unless the frame's edge is nearer than the
// text is long, and for |S21| where the curve is not: above the dot
// outside the band, where |S21| is below its edge, under it inside.
TextPlace ReadoutPlace(const Panel *panel, int index, double x, double y, const char *text, int size)
{
    TextPlace place = {x, y + DigitDrop(size), "middle"};
    if (index == PLOT_DESIGN_MARKER && panel->passband) {
        place.y = y + 2 * size + READOUT_GAP;
    } else {
        double width = TextWidth(text, size) + READOUT_GAP;
        bool left = index == PLOT_LOW_EDGE_MARKER;
        if (left ? x - width < panel->left : x + width > panel->right)
            left = !left;
        place.x = left ? x - READOUT_GAP : x + READOUT_GAP;
        place.anchor = left ? "end" : "start";
        bool outside = left == (index == PLOT_LOW_EDGE_MARKER);
        if (panel->passband)
            place.y = outside ? y - READOUT_GAP : y + size + READOUT_GAP;
    }
    place.y = Clamp(place.y, panel->top + size, panel->bottom - READOUT_GAP);
    return place;
}

// One level read out: a dot where the marker meets the curve, when that is
// inside the panel, and the text beside it (see PlotMarker).
void WriteReadout(SvgOut *out, const PlotFrame *frame, const Panel *panel, int index, double x, double db,
                  const char *text, const char *name, const char *dot_colour, const char *text_colour)
{
    if (text == NULL || db != db)
        return;
    double y = PanelYOfLevel(panel, LimitLevel(db));
    if (db <= panel->top_db && db >= panel->bottom_db) {
        Put(out, "<circle data-readout=\"");
        Put(out, name);
        Put(out, "\"");
        PutAttribute(out, "cx", x);
        PutAttribute(out, "cy", y);
        PutAttribute(out, "r", DOT_RADIUS);
        Put(out, " fill=\"");
        Put(out, dot_colour);
        Put(out, "\" stroke=\"#fff\"/>\n");
    }
    TextPlace place =
        ReadoutPlace(panel, index, x, Clamp(y, panel->top, panel->bottom), text, frame->geometry->marker_size);
    Put(out, "<text data-readout=\"");
    Put(out, name);
    Put(out, "\"");
    PutAttribute(out, "x", place.x);
    PutAttribute(out, "y", place.y);
    Put(out, " text-anchor=\"");
    Put(out, place.anchor);
    Put(out, "\" fill=\"");
    Put(out, text_colour);
    Put(out, "\"");
    Put(out, TEXT_HALO);
    Put(out, ">");
    PutEscaped(out, text);
    Put(out, "</text>\n");
}

}  // namespace

bool MarkerX(const PlotFrame *frame, const PlotMarker *marker, double *x)
{
    if (!(marker->mhz > 0) || !(marker->mhz <= LARGEST_FINITE))
        return false;
    *x = FrameXOfLog(frame, Log10(marker->mhz));
    return IsInsideFrame(&frame->main, *x);
}

void WriteMarkerLines(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data)
{
    for (int i = 0; i < PLOT_MARKER_COUNT; ++i) {
        double x;
        if (!MarkerX(frame, &data->markers[i], &x))
            continue;
        Put(out, "<path data-marker=\"");
        Put(out, MARKER_NAMES[i]);
        Put(out, "\" fill=\"none\" stroke=\"");
        Put(out, MARKER_COLOUR);
        Put(out, "\" ");
        if (i != PLOT_DESIGN_MARKER) {
            Put(out, EDGE_MARKER_STYLE);
            Put(out, " ");
        }
        Put(out, "d=\"");
        PutVerticalLine(out, panel, x);
        Put(out, "\"/>\n");
    }
}

void WriteMarkers(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    const PlotGeometry *g = frame->geometry;
    double design_x = 0;
    bool has_design = MarkerX(frame, &data->markers[PLOT_DESIGN_MARKER], &design_x);
    for (int i = 0; i < PLOT_MARKER_COUNT; ++i) {
        const PlotMarker *marker = &data->markers[i];
        double x;
        if (!MarkerX(frame, marker, &x))
            continue;
        Put(out, "<g data-marker=\"");
        Put(out, MARKER_NAMES[i]);
        Put(out, "\" data-mhz=\"");
        PutNumber(out, marker->mhz);
        Put(out, "\"");
        PutFontSize(out, g->marker_size);
        Put(out, ">\n");
        bool fits = i == PLOT_DESIGN_MARKER || EdgeLabelFits(data, i, x, design_x, has_design, g->marker_size);
        WriteMarkerLabel(out, g, i, x, marker->label, fits ? 0 : 1);
        WriteReadout(out, frame, &frame->passband, i, x, marker->s21_db, marker->s21_text, "s21", S21_COLOUR,
                     S21_IDEAL_COLOUR);
        WriteReadout(out, frame, &frame->main, i, x, marker->s11_db, marker->s11_text, "s11", S11_COLOUR,
                     S11_IDEAL_COLOUR);
        Put(out, "</g>\n");
    }
}

}  // namespace plot
