#include "plot/smith.h"

#include "plot/curves.h"
#include "plot/palette.h"

namespace plot {

namespace {

// The chart's usual circles, of normalised resistance r and reactance x
// (both signs): in S11's plane r's has its centre at r / (1 + r) and the
// radius 1 / (1 + r), x's its centre at 1 + j / x and the radius 1 / |x|.
const double GRID_VALUES[] = {0.2, 0.5, 1, 2, 5};
const double SIGNS[] = {1, -1};
const int RINGS = 3;

void PutCircleAttributes(SvgOut *out, double x, double y, double radius)
{
    PutAttribute(out, "cx", x);
    PutAttribute(out, "cy", y);
    PutAttribute(out, "r", radius);
}

void PutCircle(SvgOut *out, double x, double y, double radius)
{
    Put(out, "<circle");
    PutCircleAttributes(out, x, y, radius);
}

// A circle of S11's plane, centre re + j im, where it crosses the rim:
// one whose distance from the rim's centre is within the rim's radius of
// its own.
void WriteGridCircle(SvgOut *out, const SmithChart *chart, double re, double im, double radius)
{
    double distance = __builtin_sqrt(re * re + im * im);
    double off = distance - radius;
    if (!(off < chart->gamma && -off < chart->gamma))
        return;
    FramePoint centre = MapToSmith(chart, re, im);
    PutCircle(out, centre.x, centre.y, radius * chart->radius / chart->gamma);
    Put(out, "/>\n");
}

void WriteGrid(SvgOut *out, const SmithChart *chart)
{
    Put(out, "<clipPath id=\"smith-rim\">");
    PutCircle(out, chart->x, chart->y, chart->radius);
    Put(out, "/></clipPath>\n<g clip-path=\"url(#smith-rim)\" fill=\"none\" stroke=\"");
    Put(out, FINE_GRID_COLOUR);
    Put(out, "\">\n");
    for (int ring = 1; ring <= RINGS; ++ring) {
        PutCircle(out, chart->x, chart->y,
                  chart->radius * ReturnLossGamma(chart->return_loss_db + ring * SMITH_RING_DB) / chart->gamma);
        Put(out, "/>\n");
    }
    Put(out, "</g>\n<g clip-path=\"url(#smith-rim)\" fill=\"none\" stroke=\"");
    Put(out, GRID_COLOUR);
    Put(out, "\">\n<path d=\"M");
    PutCoordinate(out, chart->x - chart->radius);
    Put(out, " ");
    PutCoordinate(out, chart->y);
    Put(out, "H");
    PutCoordinate(out, chart->x + chart->radius);
    Put(out, "\"/>\n");
    for (double value : GRID_VALUES) {
        WriteGridCircle(out, chart, value / (1 + value), 0, 1 / (1 + value));
        for (double sign : SIGNS)
            WriteGridCircle(out, chart, 1, sign / value, 1 / value);
    }
    Put(out, "</g>\n");
}

void WriteRim(SvgOut *out, const SmithChart *chart)
{
    Put(out, "<circle data-gamma=\"");
    PutNumber(out, chart->gamma);
    Put(out, "\"");
    PutCircleAttributes(out, chart->x, chart->y, chart->radius);
    Put(out, " fill=\"none\" stroke=\"");
    Put(out, FRAME_COLOUR);
    Put(out, "\"/>\n");
}

// Above the chart what it shows; under it its scale.
void WriteWords(SvgOut *out, const PlotGeometry *g, const SmithChart *chart)
{
    Put(out, "<g text-anchor=\"middle\">\n<text");
    PutAttribute(out, "x", chart->x);
    PutAttribute(out, "y", chart->title_y);
    Put(out, ">S11 on a Smith chart</text>\n<text");
    PutAttribute(out, "x", chart->x);
    PutAttribute(out, "y", chart->y + chart->radius + g->smith_caption_drop);
    PutFontSize(out, g->axis_size);
    Put(out, ">rim at ");
    PutNumber(out, -chart->return_loss_db);
    Put(out, " dB, rings every ");
    PutNumber(out, SMITH_RING_DB);
    Put(out, " dB</text>\n</g>\n");
}

}  // namespace

void WriteSmithChart(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    const SmithChart *chart = &frame->smith;
    Put(out, "<g data-panel=\"smith\">\n");
    WriteGrid(out, chart);
    for (int source = 0; source < PLOT_SOURCE_COUNT; ++source) {
        const PlotLocus *locus = &data->traces[source].smith;
        if (locus->count > 0)
            WriteLocus(out, chart, locus, &SOURCE_STYLES[source]);
    }
    WriteRim(out, chart);
    WriteWords(out, frame->geometry, chart);
    Put(out, "</g>\n");
}

}  // namespace plot
