// The plot is written as one pass over the data: a layout's geometry and
// a panel's axis ranges make one mapping (plot/layout.h), every element
// kind has a writer of its own (the axes, the curves, the markers, the
// legend, each in its own file over the SVG primitives of plot/svg.h),
// and the curves are cut at their panel's frame, so nothing is ever drawn
// outside it and the file holds no point it does not show. This file puts
// the document together.
#include "plot.h"

#include "plot/axes.h"
#include "plot/curves.h"
#include "plot/layout.h"
#include "plot/legend.h"
#include "plot/markers.h"
#include "plot/svg.h"

#include <string.h>

namespace plot {

namespace {

void WriteDocumentStart(SvgOut *out, const PlotGeometry *g, const PlotData *data)
{
    Put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
    PutNumber(out, g->width);
    Put(out, " ");
    PutNumber(out, g->height);
    Put(out, "\" font-family=\"sans-serif\"");
    PutFontSize(out, g->font_size);
    Put(out, " role=\"img\" aria-labelledby=\"plot-title plot-desc\">\n<title id=\"plot-title\">");
    PutEscaped(out, data->title);
    Put(out, "</title>\n<desc id=\"plot-desc\">");
    PutEscaped(out, data->description);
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

// A panel's group: its grid, the markers' lines, its curves, then its
// frame over them and its level axis.
void WritePanel(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data,
                const FrequencyTicks *ticks, const StyledCurve curves[CURVE_COUNT], const char *title)
{
    Put(out, "<g data-panel=\"");
    Put(out, panel->name);
    Put(out, "\">\n");
    WriteGrid(out, frame, panel, data, ticks);
    WriteMarkerLines(out, frame, panel, data);
    for (int i = 0; i < CURVE_COUNT; ++i)
        if (curves[i].curve->count > 0 && (curves[i].through || !panel->passband))
            WriteCurve(out, frame, panel, curves[i].curve, &curves[i].style);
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
    const PlotGeometry *g = frame.geometry;
    FrequencyTicks ticks;
    ChooseFrequencyTicks(data->low_mhz, data->high_mhz, &g->ticks, &ticks);
    StyledCurve curves[CURVE_COUNT];
    ListCurves(data, curves);

    SvgOut out;
    out.sink = sink;
    out.used = 0;
    WriteDocumentStart(&out, g, data);
    WriteHeading(&out, g, data);
    WritePanel(&out, &frame, &frame.main, data, &ticks, curves, "|S| (dB)");
    WritePanel(&out, &frame, &frame.passband, data, &ticks, curves, "|S21| (dB)");
    WriteFrequencyAxis(&out, &frame, &ticks);
    WriteMarkers(&out, &frame, data);
    WriteLegend(&out, &frame, data, curves);
    Put(&out, "</svg>\n");
    Flush(&out);
    return true;
}
