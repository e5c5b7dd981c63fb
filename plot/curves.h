// The curves: each source's style, the order they are drawn in, and a
// curve written as polylines cut at its panel's frame or, on the Smith
// chart, within its rim, so the file holds no point it does not show.
#ifndef VANTREL_PLOT_CURVES_H
#define VANTREL_PLOT_CURVES_H

#include "plot/layout.h"

namespace plot {

// A source's look, the same for its |S21| and |S11| curves but for the
// colour, and its words for the legend and for a screen reader.
struct SourceStyle {
    const char *name;  // after "s21-" or "s11-" in data-trace, for scripts and tests
    const char *label;  // after "|S21| " or "|S11| " in the legend
    const char *s21_colour;
    const char *s11_colour;
    const char *stroke;
    const char *halo;  // or NULL
    const char *described;  // "as built in solid lines"
};

extern const SourceStyle SOURCE_STYLES[PLOT_SOURCE_COUNT];

// Whether a source has any curve of |S21| (its levels or its delay), or
// of S11 (its levels or its locus).
bool HasThroughCurve(const PlotTrace *trace);
bool HasReturnCurve(const PlotTrace *trace);

// A curve on a frequency panel, and one on the Smith chart, each as a
// group named data-trace="s21-built" (say) of polylines.
void WriteCurve(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotCurve *curve, bool through,
                const SourceStyle *style);
void WriteLocus(SvgOut *out, const SmithChart *chart, const PlotLocus *locus, const SourceStyle *style);

}  // namespace plot

#endif
