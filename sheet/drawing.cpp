// The sheet's two pictures as inline SVG: the circuit, and a coil's
// winding to scale. Coordinates are fixed decimals of the core's own
// digits and angles the core's own SinDegrees and CosDegrees, so the
// pictures are the same bytes on every target.
#include "drawing.h"

#include "report/report.h"
#include "num/elementary.h"
#include "num/shortest.h"

namespace {

// The circuit in the window's picture's arrangement: port 1 at the
// left, port 2 at the right, R1 and R2 along the middle to the centre
// junction, the bridge arm (L1, C1) above, the shunt arm (L2 beside C2)
// below, to ground.
const char SCHEMATIC_START[] =
    "<svg class=\"schematic\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 250\" width=\"56mm\" "
    "role=\"img\" aria-label=\"The circuit: R1 and R2 from the ports to the centre junction J, L1 and C1 from "
    "port 1 to port 2, L2 beside C2 from J to ground\">\n"
    "<path fill=\"none\" stroke=\"#000\" stroke-width=\"2\" d=\"M25 130H90M150 130H250M310 130H375"
    "M90 122h60v16H90zM250 122h60v16h-60zM60 130V40H100a10 10 0 0 1 20 0a10 10 0 0 1 20 0a10 10 0 0 1 20 0"
    "a10 10 0 0 1 20 0H250M250 26V54M262 26V54M262 40H340V130M200 130V155M170 155H230M170 155V165"
    "a10 10 0 0 0 0 20a10 10 0 0 0 0 20a10 10 0 0 0 0 20V225M230 155V186M215 186H245M215 196H245M230 196V225"
    "M170 225H230M200 225V235M185 235H215M190 240H210M195 245H205\"/>\n"
    // The junctions' dots, each a line of no length with round ends.
    "<path stroke=\"#000\" stroke-width=\"7\" stroke-linecap=\"round\" d=\"M60 130h0M200 130h0M340 130h0M200 155h0\"/>\n"
    "<g fill=\"#fff\" stroke=\"#000\" stroke-width=\"2\"><circle cx=\"20\" cy=\"130\" r=\"6\"/>"
    "<circle cx=\"380\" cy=\"130\" r=\"6\"/></g>\n"
    "<g font-family=\"sans-serif\" font-size=\"13\" text-anchor=\"middle\">\n"
    "<text x=\"4\" y=\"158\" text-anchor=\"start\" font-weight=\"bold\">Port 1 (P1)</text>\n"
    "<text x=\"396\" y=\"158\" text-anchor=\"end\" font-weight=\"bold\">Port 2 (P2)</text>\n"
    "<text x=\"212\" y=\"122\" text-anchor=\"start\">J</text>\n";
const char SCHEMATIC_END[] = "</g>\n</svg>\n";

// A label: where it stands and how it is anchored, then the part's name.
struct Label {
    const char *place;  // the text element's attributes
    const char *part;
};

const Label R1_LABEL = {"x=\"120\" y=\"113\"", "R1 "};
const Label R2_LABEL = {"x=\"280\" y=\"113\"", "R2 "};
const Label L1_LABEL = {"x=\"140\" y=\"20\"", "L1 "};
const Label C1_LABEL = {"x=\"256\" y=\"18\"", "C1 "};
const Label L2_LABEL = {"x=\"156\" y=\"195\" text-anchor=\"end\"", "L2 "};
const Label C2_LABEL = {"x=\"252\" y=\"195\" text-anchor=\"start\"", "C2 "};

void WriteLabelStart(const TextSink *sink, const Label *label)
{
    WriteText(sink, "<text ");
    WriteText(sink, label->place);
    WriteText(sink, ">");
    WriteText(sink, label->part);
}

void WriteValueLabel(const TextSink *sink, const Label *label, size_t (*format)(char *, double), double value,
                     const char *unit)
{
    WriteLabelStart(sink, label);
    WriteFormatted(sink, format, value);
    WriteText(sink, unit);
    WriteText(sink, "</text>\n");
}

// The colour iron-powder cores are painted in, by mix, as the makers'
// charts give it, so the builder can pick the core out of a box.
const CoreColour CORE_COLOURS[] = {
    {1, "blue", "#2a5db0"},
    {2, "red", "#c0392b"},
    {3, "grey", "#8c8c8c"},
    {6, "yellow", "#e8c619"},
    {10, "black", "#222222"},
};
const char UNKNOWN_CORE_COLOUR[] = "#b0b0b0";
const char WIRE_COLOUR[] = "#b87333";  // enamelled copper

// The turns leave this much of the round free between the first and the
// last, where the leads come out.
const double LEAD_GAP_DEGREES = 30;
const double FULL_TURN_DEGREES = 360;
// How far the drawing shows the leads beyond the core, in mm.
const double LEAD_SHOWN_MM = 6;
const int DRAWING_DECIMALS = 2;
// The drawing's size on the page for a core, in mm per mm.
const double DRAWING_SCALE = 1;



struct Point {
    double x;
    double y;
};

// A point at radius r from the drawing's centre, at an angle from
// straight down.
Point OnRadius(double centre, double r, double degrees)
{
    Point p = {centre + r * SinDegrees(degrees), centre + r * CosDegrees(degrees)};
    return p;
}

void WriteLine(const TextSink *sink, Point from, Point to)
{
    WriteText(sink, "<line x1=\"");
    WriteFixed(sink, from.x, DRAWING_DECIMALS);
    WriteText(sink, "\" y1=\"");
    WriteFixed(sink, from.y, DRAWING_DECIMALS);
    WriteText(sink, "\" x2=\"");
    WriteFixed(sink, to.x, DRAWING_DECIMALS);
    WriteText(sink, "\" y2=\"");
    WriteFixed(sink, to.y, DRAWING_DECIMALS);
    WriteText(sink, "\"/>");
}

// Turn k of n, its angle from straight down: evenly over the round less
// the leads' gap, a single turn opposite the gap.
double TurnDegrees(int k, int turns)
{
    if (turns == 1)
        return FULL_TURN_DEGREES / 2;
    return LEAD_GAP_DEGREES / 2 + k * ((FULL_TURN_DEGREES - LEAD_GAP_DEGREES) / (turns - 1));
}

}  // namespace

const CoreColour *CoreColourOf(int mix)
{
    for (const CoreColour &row : CORE_COLOURS) {
        if (row.mix == mix)
            return &row;
    }
    return NULL;
}

void WriteFixed(const TextSink *sink, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, value, decimals);
    WriteText(sink, text);
}

void WriteFormatted(const TextSink *sink, size_t (*format)(char *, double), double value)
{
    char text[NUMBER_TEXT_CAPACITY];
    format(text, value);
    WriteText(sink, text);
}

void WriteSchematic(const TextSink *sink, const PartsReport *report, double r1_ohms, double r2_ohms)
{
    const AsBuilt *built = &report->as_built;
    WriteText(sink, SCHEMATIC_START);
    WriteValueLabel(sink, &R1_LABEL, FormatRoundTrip, r1_ohms, " ohms");
    WriteValueLabel(sink, &R2_LABEL, FormatRoundTrip, r2_ohms, " ohms");
    WriteValueLabel(sink, &L1_LABEL, FormatCoilMicrohenries, built->microhenries, " uH");
    WriteValueLabel(sink, &C1_LABEL, FormatPicofarads, built->picofarads, " pF");
    WriteValueLabel(sink, &L2_LABEL, FormatCoilMicrohenries, built->microhenries, " uH");
    WriteValueLabel(sink, &C2_LABEL, FormatPicofarads, built->picofarads, " pF");
    WriteText(sink, SCHEMATIC_END);
}

void WriteWinding(const TextSink *sink, const CoilChoice *coil)
{
    const ToroidCore *core = coil->core;
    double outer = MilsToMillimetres(core->outer_mils);
    double inner = MilsToMillimetres(core->inner_mils);
    // A coil that needs thinner wire than the table's is drawn in its
    // thinnest.
    double wire = coil->wire.awg != 0 ? coil->wire.diameter_mm : WireMillimetres(&MAGNET_WIRES[MAGNET_WIRE_COUNT - 1]);
    double size = outer + 2 * (wire + LEAD_SHOWN_MM);
    double centre = size / 2;

    WriteText(sink, "<svg class=\"winding\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ");
    WriteFixed(sink, size, DRAWING_DECIMALS);
    WriteText(sink, " ");
    WriteFixed(sink, size, DRAWING_DECIMALS);
    WriteText(sink, "\" width=\"");
    WriteFixed(sink, size * DRAWING_SCALE, DRAWING_DECIMALS);
    WriteText(sink, "mm\" role=\"img\" aria-label=\"");
    WriteFormatted(sink, FormatRoundTrip, coil->turns);
    WriteText(sink, " turns round the core, the leads at the bottom\">\n<circle cx=\"");
    WriteFixed(sink, centre, DRAWING_DECIMALS);
    WriteText(sink, "\" cy=\"");
    WriteFixed(sink, centre, DRAWING_DECIMALS);
    WriteText(sink, "\" r=\"");
    WriteFixed(sink, (outer + inner) / 4, DRAWING_DECIMALS);
    WriteText(sink, "\" fill=\"none\" stroke=\"");
    const CoreColour *colour = CoreColourOf(core->mix);
    WriteText(sink, colour != NULL ? colour->paint : UNKNOWN_CORE_COLOUR);
    WriteText(sink, "\" stroke-width=\"");
    WriteFixed(sink, (outer - inner) / 2, DRAWING_DECIMALS);
    WriteText(sink, "\"/>\n<g stroke=\"");
    WriteText(sink, WIRE_COLOUR);
    WriteText(sink, "\" stroke-linecap=\"round\" stroke-width=\"");
    WriteFixed(sink, wire, DRAWING_DECIMALS);
    WriteText(sink, "\">\n");
    // Each turn crosses the ring from the hole's edge to the outer edge,
    // the wire's centre half its diameter off the core.
    double in = (inner - wire) / 2;
    double out = (outer + wire) / 2;
    for (int k = 0; k < coil->turns; ++k) {
        double degrees = TurnDegrees(k, coil->turns);
        WriteLine(sink, OnRadius(centre, in, degrees), OnRadius(centre, out, degrees));
    }
    // The leads, from the first and the last turn outward.
    const int ends[] = {0, coil->turns - 1};
    for (int k : ends) {
        double degrees = TurnDegrees(k, coil->turns);
        WriteLine(sink, OnRadius(centre, out, degrees), OnRadius(centre, out + LEAD_SHOWN_MM, degrees));
    }
    WriteText(sink, "\n</g>\n</svg>\n");
}
