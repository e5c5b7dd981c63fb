// The plot is written as one pass over the data: a layout's geometry and
// a panel's axis ranges make one mapping (plot/layout.h), every element
// kind has a writer of its own (the axes, the curves, the Smith chart, the
// markers and their table, the legend, each in its own file over the SVG
// primitives of plot/svg.h), and the curves are cut at their panel's
// frame or the chart's rim, so nothing is ever drawn outside them and the
// file holds no point it does not show. This file puts the document
// together.
#include "plot.h"

#include "plot/axes.h"
#include "plot/curves.h"
#include "plot/layout.h"
#include "plot/legend.h"
#include "plot/markers.h"
#include "plot/smith.h"
#include "plot/svg.h"

#include <string.h>

namespace plot {

namespace {

// What each panel shows and how each source is drawn, in the plot's own
// words and figures, before the caller's.
void WriteDescription(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    Put(out, "On a logarithmic axis from ");
    PutNumber(out, data->low_mhz);
    Put(out, " to ");
    PutNumber(out, data->high_mhz);
    Put(out, " MHz: |S21| and |S11| from 0 to ");
    PutNumber(out, frame->main.bottom_db);
    Put(out, " dB; the passband, |S21| from 0 to ");
    PutNumber(out, frame->passband.bottom_db);
    Put(out, " dB; S21's group delay from ");
    PutNumber(out, frame->delay.bottom_db);
    Put(out, " to ");
    PutNumber(out, frame->delay.top_db);
    Put(out, " ns. S11 on a Smith chart whose rim is at ");
    PutNumber(out, -frame->smith.return_loss_db);
    Put(out, " dB, with rings every ");
    PutNumber(out, SMITH_RING_DB);
    Put(out, " dB. Curves: ");
    const char *separator = "";
    for (int source = 0; source < PLOT_SOURCE_COUNT; ++source) {
        const PlotTrace *trace = &data->traces[source];
        if (!HasThroughCurve(trace) && !HasReturnCurve(trace))
            continue;
        Put(out, separator);
        Put(out, SOURCE_STYLES[source].described);
        separator = ", ";
    }
    Put(out, ". A table reads |S21|, |S11| and the SWR out at the markers: f and the band's edges, where |S21| is 3 dB"
             " under its peak");
    if (AnyMarkerShown(frame, data, PLOT_MEASURED_MARKERS, false))
        Put(out, ", the model's and the measurement's");
    Put(out, ". ");
    PutEscaped(out, data->description);
}

void WriteDocumentStart(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    const PlotGeometry *g = frame->geometry;
    Put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
    PutNumber(out, g->width);
    Put(out, " ");
    PutNumber(out, frame->height);
    Put(out, "\" font-family=\"sans-serif\"");
    PutFontSize(out, g->font_size);
    Put(out, " role=\"img\" aria-labelledby=\"plot-title plot-desc\">\n<title id=\"plot-title\">");
    PutEscaped(out, data->title);
    Put(out, "</title>\n<desc id=\"plot-desc\">");
    WriteDescription(out, frame, data);
    Put(out, "</desc>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
}

// How much of text goes on a line of at most the given length: up to its
// last space within it, or all of a first word longer than the line.
size_t LineLength(const char *text, size_t characters)
{
    size_t length = strlen(text);
    if (length <= characters)
        return length;
    size_t end = 0;
    for (size_t i = 0; i <= characters; ++i)
        if (text[i] == ' ')
            end = i;
    if (end > 0)
        return end;
    const char *space = strchr(text, ' ');
    return space != NULL ? (size_t)(space - text) : length;
}

void WriteHeading(SvgOut *out, const PlotGeometry *g, const PlotData *data)
{
    Put(out, "<text");
    PutAttribute(out, "x", g->title_x);
    PutAttribute(out, "y", g->title_y);
    PutFontSize(out, g->title_size);
    Put(out, " font-weight=\"bold\">");
    PutEscaped(out, data->title);
    Put(out, "</text>\n");
    const char *rest = data->subtitle;
    for (int line = 0; rest != NULL && *rest != '\0' && line < g->subtitle_lines; ++line) {
        bool last = line + 1 == g->subtitle_lines;
        size_t length = last ? strlen(rest) : LineLength(rest, (size_t)g->subtitle_characters);
        Put(out, "<text");
        PutAttribute(out, "x", g->title_x);
        PutAttribute(out, "y", g->subtitle_y + line * g->subtitle_row);
        Put(out, ">");
        PutEscapedBytes(out, rest, length);
        Put(out, "</text>\n");
        rest += length;
        while (*rest == ' ')
            ++rest;
    }
}

// A frequency panel's group: its grid, the markers' lines, its curves,
// then its frame over them and its level axis.
void WritePanel(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data,
                const FrequencyTicks *ticks, const char *title)
{
    Put(out, "<g data-panel=\"");
    Put(out, panel->name);
    Put(out, "\">\n");
    WriteGrid(out, frame, panel, data, ticks);
    WriteMarkerLines(out, frame, panel, data);
    for (int source = 0; source < PLOT_SOURCE_COUNT; ++source) {
        const PlotTrace *trace = &data->traces[source];
        const SourceStyle *style = &SOURCE_STYLES[source];
        if (panel == &frame->delay) {
            if (trace->delay.count > 0)
                WriteCurve(out, frame, panel, &trace->delay, true, style);
            continue;
        }
        if (!panel->passband && trace->s11.count > 0)
            WriteCurve(out, frame, panel, &trace->s11, false, style);
        if (trace->s21.count > 0)
            WriteCurve(out, frame, panel, &trace->s21, true, style);
    }
    WriteFrame(out, panel, data);
    WriteLevelAxis(out, frame->geometry, panel, title);
    Put(out, "</g>\n");
}

}  // namespace

}  // namespace plot

bool WriteResponsePlot(const TextSink *sink, const PlotData *data)
{
    using namespace plot;
    PlotFrame frame;
    if (!LayOutFrame(data, &frame))
        return false;
    StackBelowAxis(&frame, LegendRows(&frame, data), ReadoutRows(&frame, data));
    const PlotGeometry *g = frame.geometry;
    FrequencyTicks ticks;
    ChooseFrequencyTicks(data->low_mhz, data->high_mhz, &g->ticks, &ticks);

    SvgOut out;
    out.sink = sink;
    out.used = 0;
    WriteDocumentStart(&out, &frame, data);
    WriteHeading(&out, g, data);
    WritePanel(&out, &frame, &frame.main, data, &ticks, "|S| (dB)");
    WritePanel(&out, &frame, &frame.passband, data, &ticks, "|S21| (dB)");
    WritePanel(&out, &frame, &frame.delay, data, &ticks, "Delay (ns)");
    WriteFrequencyAxis(&out, &frame, &ticks);
    WriteSmithChart(&out, &frame, data);
    WriteMarkers(&out, &frame, data);
    WriteLegend(&out, &frame, data);
    Put(&out, "</svg>\n");
    Flush(&out);
    return true;
}
