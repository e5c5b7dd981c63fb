#include "plot/curves.h"

#include "plot/palette.h"

namespace plot {

namespace {

// A polyline being written: its first point is held back until a second,
// different one comes, so a lone point never makes an empty line.
struct Polyline {
    bool has_first;
    bool started;
    int first_x;
    int first_y;
    int last_x;
    int last_y;
};

void PutPolylinePoint(SvgOut *out, int x, int y)
{
    PutTenths(out, x);
    Put(out, ",");
    PutTenths(out, y);
}

void AddPolylinePoint(SvgOut *out, Polyline *line, FramePoint point)
{
    int x = TenthsOf(point.x);
    int y = TenthsOf(point.y);
    if (!line->has_first) {
        line->has_first = true;
        line->first_x = line->last_x = x;
        line->first_y = line->last_y = y;
        return;
    }
    if (x == line->last_x && y == line->last_y)
        return;
    if (!line->started) {
        line->started = true;
        Put(out, "<polyline points=\"");
        PutPolylinePoint(out, line->first_x, line->first_y);
    }
    Put(out, " ");
    PutPolylinePoint(out, x, y);
    line->last_x = x;
    line->last_y = y;
}

void EndPolyline(SvgOut *out, Polyline *line)
{
    if (line->started)
        Put(out, "\"/>\n");
    line->has_first = false;
    line->started = false;
}

// Liang and Barsky's cut of the segment a-b by the frame: the part inside
// runs from a + t0 (b - a) to a + t1 (b - a). False when none is inside.
bool CutSegment(const Panel *panel, FramePoint a, FramePoint b, double *t0, double *t1)
{
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    const double toward[] = {-dx, dx, -dy, dy};
    const double room[] = {a.x - panel->left, panel->right - a.x, a.y - panel->top, panel->bottom - a.y};
    double enter = 0;
    double leave = 1;
    for (int side = 0; side < 4; ++side) {
        if (toward[side] == 0) {
            if (room[side] < 0)
                return false;
            continue;
        }
        double t = room[side] / toward[side];
        if (toward[side] < 0) {
            if (t > enter)
                enter = t;
        } else if (t < leave) {
            leave = t;
        }
    }
    *t0 = enter;
    *t1 = leave;
    return enter <= leave;
}

// The point at t on a-b, the ends themselves exactly. A crossing may miss
// the frame's edge in the last bit, which the rounding to tenths absorbs.
FramePoint PointOnSegment(FramePoint a, FramePoint b, double t)
{
    if (t == 0)
        return a;
    if (t == 1)
        return b;
    FramePoint point = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    return point;
}

void PutTraceName(SvgOut *out, bool through, const SourceStyle *style)
{
    Put(out, through ? "s21-" : "s11-");
    Put(out, style->name);
}

void PutLineId(SvgOut *out, const char *panel, bool through, const SourceStyle *style)
{
    Put(out, panel);
    Put(out, "-");
    PutTraceName(out, through, style);
    Put(out, "-line");
}

// A halo is the same polylines drawn first, by reference, in its style.
void WriteCurveStart(SvgOut *out, const char *panel, bool through, const SourceStyle *style)
{
    Put(out, "<g data-trace=\"");
    PutTraceName(out, through, style);
    Put(out, "\" fill=\"none\"");
    if (style->halo != NULL) {
        Put(out, ">\n<use href=\"#");
        PutLineId(out, panel, through, style);
        Put(out, "\" ");
        Put(out, style->halo);
        Put(out, "/>\n<g");
    }
    Put(out, " stroke=\"");
    Put(out, through ? style->s21_colour : style->s11_colour);
    Put(out, "\" ");
    Put(out, style->stroke);
    if (style->halo != NULL) {
        Put(out, "><g id=\"");
        PutLineId(out, panel, through, style);
        Put(out, "\"");
    }
    Put(out, ">\n");
}

void WriteCurveEnd(SvgOut *out, const SourceStyle *style)
{
    Put(out, style->halo != NULL ? "</g></g>\n</g>\n" : "</g>\n");
}

}  // namespace

const SourceStyle SOURCE_STYLES[PLOT_SOURCE_COUNT] = {
    {"built", "as built", S21_COLOUR, S11_COLOUR, BUILT_STYLE, NULL, "as built in solid lines"},
    {"ideal", "ideal", S21_IDEAL_COLOUR, S11_IDEAL_COLOUR, IDEAL_STYLE, NULL, "ideal in dashed lines"},
    {"measured", "measured", S21_MEASURED_COLOUR, S11_MEASURED_COLOUR, MEASURED_STYLE, MEASURED_HALO,
     "measured in dotted lines"},
    {"fitted", "fitted", S21_FITTED_COLOUR, S11_FITTED_COLOUR, FITTED_STYLE, NULL,
     "the board as its fit gives it in thin lines"},
    {"followed", "if followed", S21_FITTED_COLOUR, S11_FITTED_COLOUR, FOLLOWED_STYLE, NULL,
     "that board with the advice followed in dash-dotted lines"},
};

bool HasThroughCurve(const PlotTrace *trace)
{
    return trace->s21.count > 0 || trace->delay.count > 0;
}

bool HasReturnCurve(const PlotTrace *trace)
{
    return trace->s11.count > 0 || trace->smith.count > 0;
}

// A curve as polylines, one for each stretch inside the frame.
void WriteCurve(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotCurve *curve, bool through,
                const SourceStyle *style)
{
    WriteCurveStart(out, panel->name, through, style);
    Polyline line = {};
    bool has_previous = false;
    FramePoint previous = {0, 0};
    for (int i = 0; i < curve->count; ++i) {
        double mhz = curve->mhz[i];
        double level = curve->level[i];
        if (!(mhz > 0) || level != level) {
            EndPolyline(out, &line);
            has_previous = false;
            continue;
        }
        FramePoint point = MapToPanel(frame, panel, mhz, level);
        double t0;
        double t1;
        if (has_previous && CutSegment(panel, previous, point, &t0, &t1)) {
            if (t0 > 0)
                EndPolyline(out, &line);
            AddPolylinePoint(out, &line, PointOnSegment(previous, point, t0));
            AddPolylinePoint(out, &line, PointOnSegment(previous, point, t1));
            if (t1 < 1)
                EndPolyline(out, &line);
        } else {
            EndPolyline(out, &line);
        }
        previous = point;
        has_previous = true;
    }
    EndPolyline(out, &line);
    WriteCurveEnd(out, style);
}

// The rim holds every curve (see LayOutFrame) but one beyond the whole
// chart, a reflection of more than 1, which no passive board gives: such
// a point leaves a gap.
void WriteLocus(SvgOut *out, const SmithChart *chart, const PlotLocus *locus, const SourceStyle *style)
{
    WriteCurveStart(out, "smith", false, style);
    Polyline line = {};
    for (int i = 0; i < locus->count; ++i) {
        double re = locus->re[i], im = locus->im[i];
        if (re * re + im * im <= chart->gamma * chart->gamma)
            AddPolylinePoint(out, &line, MapToSmith(chart, re, im));
        else
            EndPolyline(out, &line);
    }
    EndPolyline(out, &line);
    WriteCurveEnd(out, style);
}

}  // namespace plot
