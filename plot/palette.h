// The plot's colours and strokes, shared by the curves, the markers, the
// readout table (its texts in the darker colours, which read on white)
// and the legend. Okabe and Ito's blue and vermillion for the model, which
// people with any common colour blindness tell apart; the ideal curves,
// thin and dashed on top of the built ones, in the same colours at 60 % of
// their brightness, so they show even where the two coincide. A
// measurement takes the same palette's bluish green and reddish purple,
// dotted, on top of the model; the board its fit gives is drawn over the
// measured dots in those colours at 60 % of their brightness, thin and
// solid, and that board with the advice followed dash-dotted.
#ifndef VANTREL_PLOT_PALETTE_H
#define VANTREL_PLOT_PALETTE_H

namespace plot {

const char S21_COLOUR[] = "#0072B2";
const char S11_COLOUR[] = "#D55E00";
const char S21_IDEAL_COLOUR[] = "#00446B";
const char S11_IDEAL_COLOUR[] = "#803800";
const char S21_MEASURED_COLOUR[] = "#009E73";
const char S11_MEASURED_COLOUR[] = "#CC79A7";
const char S21_FITTED_COLOUR[] = "#005F45";
const char S11_FITTED_COLOUR[] = "#7A4964";
const char BUILT_STYLE[] = "stroke-width=\"2.2\" stroke-linejoin=\"round\"";
const char IDEAL_STYLE[] = "stroke-width=\"1.3\" stroke-dasharray=\"7 4\"";
const char MEASURED_STYLE[] = "stroke-width=\"2.6\" stroke-dasharray=\"0.1 4.6\" stroke-linecap=\"round\"";
const char FITTED_STYLE[] = "stroke-width=\"1.2\"";
const char FOLLOWED_STYLE[] = "stroke-width=\"1.6\" stroke-dasharray=\"9 3 2 3\"";
// White dots under the measured ones, so they stand out on the lines.
const char MEASURED_HALO[] =
    "stroke=\"#fff\" stroke-width=\"4.8\" stroke-dasharray=\"0.1 4.6\" stroke-linecap=\"round\"";
const char MARKER_COLOUR[] = "#555";
const char EDGE_MARKER_STYLE[] = "stroke-dasharray=\"4 3\"";
// The grid: the frequency panels' ticks and levels, and their finer lines
// between the ticks; on the Smith chart the circles of constant
// resistance and reactance, and the rings of constant return loss.
const char GRID_COLOUR[] = "#cfcfcf";
const char FINE_GRID_COLOUR[] = "#ebebeb";
const char FRAME_COLOUR[] = "#333";

}  // namespace plot

#endif
