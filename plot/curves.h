// The curves: each one's style, the order they are drawn in, and a curve
// written as polylines cut at its panel's frame, so the file holds no
// point it does not show.
#ifndef VANTREL_PLOT_CURVES_H
#define VANTREL_PLOT_CURVES_H

#include "plot/layout.h"

namespace plot {

struct CurveStyle {
    const char *name;  // data-trace, for scripts and tests
    const char *label;
    const char *colour;
    const char *style;
    const char *halo;  // or NULL
};

struct StyledCurve {
    const PlotCurve *curve;
    CurveStyle style;
    bool through;  // an |S21| curve, which the passband panel shows too
};

const int CURVE_COUNT = 6;

// The curves in the order they are drawn: the ideal over the built, the
// measurement on top of both.
void ListCurves(const PlotData *data, StyledCurve curves[CURVE_COUNT]);

void WriteCurve(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotCurve *curve,
                const CurveStyle *style);

}  // namespace plot

#endif
