#include "plot/markers.h"

#include "num/elementary.h"
#include "num/ieee.h"
#include "plot/palette.h"

#include <string.h>

namespace plot {

namespace {

// Where a frequency stands off its marker line.
const double LABEL_GAP = 6;
const double DOT_RADIUS = 3;
// Between two rows of the markers' frequencies above the frame.
const double MARKER_ROW_GAP = 3;
// The average width of a character of a sans-serif font, in font sizes;
// a marker's frequency goes a row up where it would run into the next.
const double CHARACTER_WIDTH = 0.6;
const char MHZ_SUFFIX[] = " MHz";

const char *const MARKER_NAMES[PLOT_MARKER_COUNT] = {"design", "low-edge", "high-edge"};

// Each set's look: its name (data-source), its heading in the table, the
// colours of its dots and of its readouts, and its band edges' lines.
struct MarkerLook {
    const char *name;
    const char *s21_dot;
    const char *s11_dot;
    const char *s21_text;
    const char *s11_text;
    const char *edge_line;
};

const MarkerLook MARKER_LOOKS[PLOT_MARKER_SET_COUNT] = {
    {"model", S21_COLOUR, S11_COLOUR, S21_IDEAL_COLOUR, S11_IDEAL_COLOUR, MARKER_COLOUR},
    {"measured", S21_MEASURED_COLOUR, S11_MEASURED_COLOUR, S21_FITTED_COLOUR, S11_FITTED_COLOUR,
     S21_MEASURED_COLOUR},
};

// The count as an int: an unsigned one would take the x87 unit on i686.
double TextWidth(const char *text, int size)
{
    return text == NULL ? 0 : (int)strlen(text) * size * CHARACTER_WIDTH;
}

// A band edge's frequency stands on the far side of its line from the
// design frequency's, a row higher where the two would meet.
bool EdgeLabelFits(const PlotMarker *markers, int index, double x, double design_x, bool has_design, int size)
{
    if (!has_design)
        return true;
    double design_half = (TextWidth(markers[PLOT_DESIGN_MARKER].label, size) + TextWidth(MHZ_SUFFIX, size)) / 2;
    if (index == PLOT_LOW_EDGE_MARKER)
        return x + LABEL_GAP < design_x - design_half;
    return x - LABEL_GAP > design_x + design_half;
}

// <text data-readout="name" x y text-anchor fill>, name NULL for none.
void StartText(SvgOut *out, const char *name, double x, double y, const char *anchor, const char *colour)
{
    Put(out, "<text");
    if (name != NULL) {
        Put(out, " data-readout=\"");
        Put(out, name);
        Put(out, "\"");
    }
    PutAttribute(out, "x", x);
    PutAttribute(out, "y", y);
    Put(out, " text-anchor=\"");
    Put(out, anchor);
    Put(out, "\" fill=\"");
    Put(out, colour);
    Put(out, "\">");
}

void WriteText(SvgOut *out, const char *name, double x, double y, const char *anchor, const char *colour,
               const char *text, const char *suffix)
{
    StartText(out, name, x, y, anchor, colour);
    PutEscaped(out, text);
    PutEscaped(out, suffix);
    Put(out, "</text>\n");
}

void WriteMarkerLabel(SvgOut *out, const PlotGeometry *g, int index, double x, const char *label, int row)
{
    const char *anchor[PLOT_MARKER_COUNT] = {"middle", "end", "start"};
    WriteText(out, NULL, x, g->main_top - LABEL_GAP - row * (g->marker_size + MARKER_ROW_GAP), anchor[index],
              FRAME_COLOUR, label, index == PLOT_DESIGN_MARKER ? MHZ_SUFFIX : NULL);
}

void WriteDot(SvgOut *out, const char *name, FramePoint at, const char *colour)
{
    Put(out, "<circle data-readout=\"");
    Put(out, name);
    Put(out, "\"");
    PutAttribute(out, "cx", at.x);
    PutAttribute(out, "cy", at.y);
    PutAttribute(out, "r", DOT_RADIUS);
    Put(out, " fill=\"");
    Put(out, colour);
    Put(out, "\" stroke=\"#fff\"/>\n");
}

// A dot where the marker meets a curve on a panel, when that is inside.
void WritePanelDot(SvgOut *out, const Panel *panel, const char *name, double x, double db, const char *text,
                   const char *colour)
{
    if (text == NULL || !(db <= panel->top_db && db >= panel->bottom_db))
        return;
    FramePoint at = {x, PanelYOfLevel(panel, db)};
    WriteDot(out, name, at, colour);
}

void WriteSmithDot(SvgOut *out, const SmithChart *chart, const PlotMarker *marker, const char *colour)
{
    double re = marker->s11_re, im = marker->s11_im;
    if (marker->s11_text == NULL || !(re * re + im * im <= chart->gamma * chart->gamma))
        return;
    WriteDot(out, "smith", MapToSmith(chart, re, im), colour);
}

int ShownMarkers(const PlotFrame *frame, const PlotData *data, int set)
{
    int shown = 0;
    for (const PlotMarker &marker : data->markers[set]) {
        double x;
        shown += MarkerX(frame, &marker, &x) ? 1 : 0;
    }
    return shown;
}

double RowY(const PlotFrame *frame, int row)
{
    return frame->table_top + row * frame->geometry->table_row;
}

// The table's head and the sets' headings; returns the row each set's
// markers start at (or would, when none is shown).
void WriteTableHead(SvgOut *out, const PlotFrame *frame, const PlotData *data, int first_rows[PLOT_MARKER_SET_COUNT])
{
    const PlotGeometry *g = frame->geometry;
    const char *const heads[] = {"|S21|", "|S11|", "SWR"};
    const char *const headings[PLOT_MARKER_SET_COUNT] = {
        data->traces[PLOT_BUILT].s21.count > 0 || data->traces[PLOT_BUILT].s11.count > 0 ? "As built" : "Ideal",
        "Measured"};
    Put(out, "<g data-table=\"head\"");
    PutFontSize(out, g->marker_size);
    Put(out, " font-weight=\"bold\">\n");
    for (int k = 0; k < 3; ++k)
        WriteText(out, NULL, g->table_columns[k], RowY(frame, 0), "end", FRAME_COLOUR, heads[k], NULL);
    int row = 1;
    for (int set = 0; set < PLOT_MARKER_SET_COUNT; ++set) {
        first_rows[set] = row + 1;
        int shown = ShownMarkers(frame, data, set);
        if (shown > 0)
            WriteText(out, NULL, g->table_left, RowY(frame, row), "start", FRAME_COLOUR, headings[set], NULL);
        row += shown > 0 ? 1 + shown : 0;
    }
    Put(out, "</g>\n");
}

// The marker's row: its frequency, then its readouts right-aligned.
void WriteTableRow(SvgOut *out, const PlotFrame *frame, const PlotMarker *marker, const MarkerLook *look, int row)
{
    const PlotGeometry *g = frame->geometry;
    double y = RowY(frame, row);
    WriteText(out, "mhz", g->table_left + g->table_indent, y, "start", FRAME_COLOUR, marker->label, MHZ_SUFFIX);
    const char *const names[] = {"s21", "s11", "swr"};
    const char *const texts[] = {marker->s21_text, marker->s11_text, marker->swr_text};
    const char *const colours[] = {look->s21_text, look->s11_text, look->s11_text};
    for (int k = 0; k < 3; ++k)
        if (texts[k] != NULL)
            WriteText(out, names[k], g->table_columns[k], y, "end", colours[k], texts[k], NULL);
}

}  // namespace

bool MarkerX(const PlotFrame *frame, const PlotMarker *marker, double *x)
{
    if (!(marker->mhz > 0) || !(marker->mhz <= LARGEST_FINITE))
        return false;
    *x = FrameXOfLog(frame, Log10(marker->mhz));
    return IsInsideFrame(&frame->main, *x);
}

bool AnyMarkerShown(const PlotFrame *frame, const PlotData *data, int set, bool edges_only)
{
    for (int i = edges_only ? PLOT_LOW_EDGE_MARKER : 0; i < PLOT_MARKER_COUNT; ++i) {
        double x;
        if (MarkerX(frame, &data->markers[set][i], &x))
            return true;
    }
    return false;
}

int ReadoutRows(const PlotFrame *frame, const PlotData *data)
{
    int rows = 1;
    for (int set = 0; set < PLOT_MARKER_SET_COUNT; ++set) {
        int shown = ShownMarkers(frame, data, set);
        rows += shown > 0 ? 1 + shown : 0;
    }
    return rows;
}

// The model's lines, grey, the band's edges dashed; the measurement's
// band edges dashed in its colour (its design frequency is the model's).
void WriteMarkerLines(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data)
{
    for (int set = 0; set < PLOT_MARKER_SET_COUNT; ++set) {
        for (int i = set == PLOT_MODEL_MARKERS ? 0 : PLOT_LOW_EDGE_MARKER; i < PLOT_MARKER_COUNT; ++i) {
            double x;
            if (!MarkerX(frame, &data->markers[set][i], &x))
                continue;
            Put(out, "<path data-marker=\"");
            Put(out, MARKER_NAMES[i]);
            Put(out, "\" data-source=\"");
            Put(out, MARKER_LOOKS[set].name);
            Put(out, "\" fill=\"none\" stroke=\"");
            Put(out, i == PLOT_DESIGN_MARKER ? MARKER_COLOUR : MARKER_LOOKS[set].edge_line);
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
}

void WriteMarkers(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    const PlotGeometry *g = frame->geometry;
    int rows[PLOT_MARKER_SET_COUNT];
    WriteTableHead(out, frame, data, rows);
    const PlotMarker *model = data->markers[PLOT_MODEL_MARKERS];
    double design_x = 0;
    bool has_design = MarkerX(frame, &model[PLOT_DESIGN_MARKER], &design_x);
    for (int set = 0; set < PLOT_MARKER_SET_COUNT; ++set) {
        const MarkerLook *look = &MARKER_LOOKS[set];
        for (int i = 0; i < PLOT_MARKER_COUNT; ++i) {
            const PlotMarker *marker = &data->markers[set][i];
            double x;
            if (!MarkerX(frame, marker, &x))
                continue;
            Put(out, "<g data-marker=\"");
            Put(out, MARKER_NAMES[i]);
            Put(out, "\" data-source=\"");
            Put(out, look->name);
            Put(out, "\" data-mhz=\"");
            PutNumber(out, marker->mhz);
            Put(out, "\"");
            PutFontSize(out, g->marker_size);
            Put(out, ">\n");
            if (set == PLOT_MODEL_MARKERS) {
                bool fits = i == PLOT_DESIGN_MARKER || EdgeLabelFits(model, i, x, design_x, has_design, g->marker_size);
                WriteMarkerLabel(out, g, i, x, marker->label, fits ? 0 : 1);
            }
            WritePanelDot(out, &frame->passband, "s21", x, marker->s21_db, marker->s21_text, look->s21_dot);
            WritePanelDot(out, &frame->main, "s11", x, marker->s11_db, marker->s11_text, look->s11_dot);
            WriteSmithDot(out, &frame->smith, marker, look->s11_dot);
            WriteTableRow(out, frame, marker, look, rows[set]++);
            Put(out, "</g>\n");
        }
    }
}

}  // namespace plot
