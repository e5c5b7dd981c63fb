// The plot is written as one pass over the data: a layout's geometry and
// a panel's axis ranges make one mapping (MapToPanel), every element kind
// has a writer of its own, and the curves are cut at their panel's frame
// here, so nothing is ever drawn outside it and the file holds no point it
// does not show.
#include "plot.h"

#include "num/decimal.h"
#include "num/elementary.h"
#include "num/shortest.h"
#include "circuit/circuit.h"

#include <string.h>

namespace {

// The level axes: no bench instrument resolves more than 60 dB of return
// loss, and passive parts give no gain. The passband panel reaches just
// past the band's edges, 3 dB under the peak.
const double TOP_DB = 0;
const double BOTTOM_DB = -LOSS_SHOWN_DB;
const double GRID_STEP_DB = 10;
const double PASSBAND_BOTTOM_DB = -4;
const double PASSBAND_STEP_DB = 1;
const double PASSBAND_EDGE_DB = -3;
// Levels are brought into this range before the cut, so an infinite one
// (|S| = 0) is a steep line leaving the frame rather than NaN arithmetic.
const double LEVEL_LIMIT_DB = 1e4;

// The frequency ticks' counts (see ChooseFrequencyTicks); the narrow
// layout has room for fewer labels.
struct TickLimits {
    int most;         // 1-2-5 ticks
    int most_decades;  // whole decades, whose labels run longer ("0.0001")
    int most_even;    // evenly spaced round values
};

// Where everything stands, in user units; the viewBox lets the drawing
// scale to any width.
struct PlotGeometry {
    const char *view_box;
    double width;
    int font_size;  // the document's, for the subtitle and the axis titles
    double frame_left;
    double frame_width;
    double main_top;
    double main_height;
    double passband_top;
    double passband_height;
    double title_x;
    double title_y;
    int title_size;
    double subtitle_y;
    double subtitle_row;
    int subtitle_lines;
    int subtitle_characters;  // a line's length, from the font's width
    double frequency_label_drop;  // below the lower panel
    double frequency_title_drop;
    double level_label_gap;
    double level_title_x;
    int axis_size;
    int marker_size;
    double legend_left;
    double legend_top;
    double legend_row;
    double legend_column;  // 0: one column; else |S11| in a second one
    TickLimits ticks;
};

const PlotGeometry GEOMETRIES[] = {
    // PLOT_WIDE: the legend to the right of the panels.
    {"0 0 900 690", 900, 14, 72, 628, 80, 360, 464, 160, 72, 28, 18, 50, 18, 1, 1000, 20, 48, 8, 24, 13, 12,
     718, 94, 24, 0, {13, 8, 6}},
    // PLOT_NARROW: the legend under them, in two columns.
    {"0 0 320 636", 320, 13, 48, 262, 116, 240, 376, 120, 8, 20, 15, 40, 16, 3, 42, 18, 40, 5, 14, 13, 13,
     8, 562, 20, 158, {7, 5, 5}},
};
const int MOST_TICKS = 13;
const int MIN_TICKS = 3;

// About a third of a font's size, to centre digits on a line.
const double DIGIT_DROP_PER_SIZE = 0.32;
// Where a text stands off its marker line or its dot.
const double READOUT_GAP = 6;
const double DOT_RADIUS = 3;
// Between two rows of the markers' frequencies above the frame.
const double MARKER_ROW_GAP = 3;
// The average width of a character of a sans-serif font, in font sizes;
// a marker's frequency is left out where it would run into the next.
const double CHARACTER_WIDTH = 0.6;
const double LEGEND_SAMPLE = 30;
const double LEGEND_TEXT_GAP = 7;

// Okabe and Ito's blue and vermillion for the model, which people with any
// common colour blindness tell apart; the ideal curves, thin and dashed on
// top of the built ones, in the same colours at 60 % of their brightness,
// so they show even where the two coincide. A measurement takes the same
// palette's bluish green and reddish purple, dotted, on top of everything.
const char S21_COLOUR[] = "#0072B2";
const char S11_COLOUR[] = "#D55E00";
const char S21_IDEAL_COLOUR[] = "#00446B";
const char S11_IDEAL_COLOUR[] = "#803800";
const char S21_MEASURED_COLOUR[] = "#009E73";
const char S11_MEASURED_COLOUR[] = "#CC79A7";
const char BUILT_STYLE[] = "stroke-width=\"2.2\" stroke-linejoin=\"round\"";
const char IDEAL_STYLE[] = "stroke-width=\"1.3\" stroke-dasharray=\"7 4\"";
const char MEASURED_STYLE[] = "stroke-width=\"2.6\" stroke-dasharray=\"0.1 4.6\" stroke-linecap=\"round\"";
// White dots under the measured ones, so they stand out on the lines.
const char MEASURED_HALO[] =
    "stroke=\"#fff\" stroke-width=\"4.8\" stroke-dasharray=\"0.1 4.6\" stroke-linecap=\"round\"";
const char MARKER_COLOUR[] = "#555";
const char EDGE_MARKER_STYLE[] = "stroke-dasharray=\"4 3\"";
// The readouts' texts in the darker colours, which read on white, with a
// white outline under them where they cross a line.
const char TEXT_HALO[] = " stroke=\"#fff\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\"";

// Coordinates in tenths of a user unit: finer than any screen shows, and
// 1,001 points of four curves stay near 50 KB.
const double TENTHS_PER_UNIT = 10;
// Beyond this the coordinate is far off the drawing; it is written as this.
const int TENTHS_LIMIT = 10000000;

const int DECADE_STEPS[] = {1, 2, 5};
const int DIGITS_PER_DECADE = 9;
// The ends of a sweep such as f/10 are a rounding away from the round
// value; a tick that near an end is still shown, at the edge.
const double TICK_TOLERANCE = 1e-9;
// The powers of ten that a double holds exactly, so that m 10^e and
// m / 10^-e are the doubles nearest the decimal values.
const int EXACT_POWER_LIMIT = 22;
const size_t TICK_LABEL_CAPACITY = SHORTEST_TEXT_CAPACITY + 8;

// The writer collects the text and hands it on in large pieces.
const size_t OUT_CAPACITY = 8192;

struct SvgOut {
    const TextSink *sink;
    size_t used;
    char bytes[OUT_CAPACITY];
};

struct FramePoint {
    double x;
    double y;
};

// One panel: its frame's rectangle and level range; the frequency axis is
// the same for both.
struct Panel {
    const char *name;  // data-panel, and the prefix of its ids
    double left;
    double top;
    double right;
    double bottom;
    double top_db;
    double bottom_db;
    double grid_step_db;
    bool passband;  // |S21| alone, the band's edge level marked
};

struct PlotFrame {
    const PlotGeometry *geometry;
    double log_low;   // log10 of the axis's low end in MHz
    double log_span;  // log10(high / low)
    Panel main;
    Panel passband;
};

struct FrequencyTick {
    double log_mhz;
    char label[TICK_LABEL_CAPACITY];
};

struct FrequencyTicks {
    int count;
    bool decade_steps;  // 1-2-5 ticks, which get a finer grid between them
    FrequencyTick ticks[MOST_TICKS];
};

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

struct CurveStyle {
    const char *name;  // data-trace, for scripts and tests
    const char *label;
    const char *colour;
    const char *style;
    const char *halo;  // or NULL
};

// ---- writing text ----

void Flush(SvgOut *out)
{
    if (out->used > 0)
        out->sink->write(out->sink->context, out->bytes, out->used);
    out->used = 0;
}

void PutBytes(SvgOut *out, const char *text, size_t length)
{
    if (out->used + length > OUT_CAPACITY) {
        Flush(out);
        if (length > OUT_CAPACITY) {
            out->sink->write(out->sink->context, text, length);
            return;
        }
    }
    memcpy(out->bytes + out->used, text, length);
    out->used += length;
}

void Put(SvgOut *out, const char *text)
{
    PutBytes(out, text, strlen(text));
}

void PutNumber(SvgOut *out, double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    PutBytes(out, text, FormatShortest(text, value));
}

int TenthsOf(double units)
{
    double scaled = units * TENTHS_PER_UNIT;
    if (!(scaled > -TENTHS_LIMIT))
        return -TENTHS_LIMIT;
    if (!(scaled < TENTHS_LIMIT))
        return TENTHS_LIMIT;
    // Half a tenth rounds away from zero.
    return scaled < 0 ? -(int)(0.5 - scaled) : (int)(scaled + 0.5);
}

// "123.4", or "123" when the tenth is 0.
void PutTenths(SvgOut *out, int tenths)
{
    char text[1 + DECIMAL_DIGITS_CAPACITY + 2];  // "-", the units, "." and the tenth
    size_t n = 0;
    if (tenths < 0)
        text[n++] = '-';
    unsigned magnitude = tenths < 0 ? 0u - (unsigned)tenths : (unsigned)tenths;
    n += FormatDecimal(text + n, magnitude / 10);
    if (magnitude % 10 != 0) {
        text[n++] = '.';
        n += FormatDecimal(text + n, magnitude % 10);
    }
    PutBytes(out, text, n);
}

void PutCoordinate(SvgOut *out, double units)
{
    PutTenths(out, TenthsOf(units));
}

// name="value" with a leading space, the value a coordinate.
void PutAttribute(SvgOut *out, const char *name, double units)
{
    Put(out, " ");
    Put(out, name);
    Put(out, "=\"");
    PutCoordinate(out, units);
    Put(out, "\"");
}

// The length of the UTF-8 sequence at text that encodes a character XML
// allows, or 0 when the bytes there are not one.
size_t XmlCharacterLength(const unsigned char *text)
{
    unsigned c = text[0];
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    size_t length;
    unsigned code;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
        code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (text[i] & 0x3f);
    }
    // Overlong forms, the surrogates, U+FFFE and U+FFFF and anything past
    // U+10FFFF are not characters of an XML document.
    const unsigned shortest_from[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest_from[length] || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe ||
        code == 0xffff || code > 0x10ffff)
        return 0;
    return length;
}

// Text content or an attribute value: markup characters as entities, and
// anything that is not a character XML allows as U+FFFD, so any bytes the
// caller passes (a file's name, say) leave the document well formed.
void PutEscapedBytes(SvgOut *out, const char *text, size_t count)
{
    const unsigned char *p = (const unsigned char *)text;
    const unsigned char *end = p + count;
    while (p < end) {
        const char *entity = NULL;
        switch (*p) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        }
        if (entity != NULL) {
            Put(out, entity);
            ++p;
            continue;
        }
        size_t length = XmlCharacterLength(p);
        if (length == 0) {
            Put(out, "\xef\xbf\xbd");
            ++p;
            continue;
        }
        PutBytes(out, (const char *)p, length);
        p += length;
    }
}

void PutEscaped(SvgOut *out, const char *text)
{
    if (text != NULL)
        PutEscapedBytes(out, text, strlen(text));
}

// ---- the mapping from data to the panels ----

double LimitLevel(double db)
{
    if (db < -LEVEL_LIMIT_DB)
        return -LEVEL_LIMIT_DB;
    if (db > LEVEL_LIMIT_DB)
        return LEVEL_LIMIT_DB;
    return db;
}

double FrameXOfLog(const PlotFrame *frame, double log_mhz)
{
    const PlotGeometry *g = frame->geometry;
    return g->frame_left + g->frame_width * ((log_mhz - frame->log_low) / frame->log_span);
}

double PanelYOfLevel(const Panel *panel, double db)
{
    return panel->top + (panel->bottom - panel->top) * ((panel->top_db - db) / (panel->top_db - panel->bottom_db));
}

FramePoint MapToPanel(const PlotFrame *frame, const Panel *panel, double mhz, double db)
{
    FramePoint point = {FrameXOfLog(frame, Log10(mhz)), PanelYOfLevel(panel, LimitLevel(db))};
    return point;
}

bool IsInsideFrame(const Panel *panel, double x)
{
    return x >= panel->left && x <= panel->right;
}

Panel MakePanel(const char *name, double left, double top, double width, double height, double bottom_db,
                double grid_step_db, bool passband)
{
    Panel panel = {name, left, top, left + width, top + height, TOP_DB, bottom_db, grid_step_db, passband};
    return panel;
}

// ---- frequency ticks ----

// Exact m 10^e for |e| up to the exact powers, as the nearest double.
double DecimalValue(double m, int e)
{
    double power = 1;
    for (int i = 0; i < (e < 0 ? -e : e); ++i)
        power *= 10;
    return e < 0 ? m / power : m * power;
}

// Beyond 2^52 every double is a whole number already. Below it, adding and
// taking away 2^52 rounds to a whole number in plain double arithmetic (a
// conversion to a 64-bit integer would take the x87 unit on i686).
const double WHOLE_FROM = 4503599627370496.0;

double Floor(double value)
{
    if (!(value > -WHOLE_FROM && value < WHOLE_FROM))
        return value;
    double magnitude = value < 0 ? -value : value;
    double nearest = (magnitude + WHOLE_FROM) - WHOLE_FROM;
    if (value < 0)
        nearest = -nearest;
    return nearest > value ? nearest - 1 : nearest;
}

// For logarithms of doubles, which lie within +-330.
int FloorToInt(double value)
{
    return (int)Floor(value);
}

bool WithinAxis(double low, double high, double value)
{
    return value >= low * (1 - TICK_TOLERANCE) && value <= high * (1 + TICK_TOLERANCE);
}

// m 10^e as JavaScript writes it; beyond the exact powers the text is put
// together from the digit and the exponent, which is how it reads anyway.
void FormatTickLabel(char *label, double m, int e)
{
    if (e >= -EXACT_POWER_LIMIT && e <= EXACT_POWER_LIMIT) {
        FormatShortest(label, DecimalValue(m, e));
        return;
    }
    size_t length = FormatShortest(label, m);
    label[length++] = 'e';
    label[length++] = e < 0 ? '-' : '+';
    FormatShortest(label + length, e < 0 ? -e : e);
}

void AddTick(FrequencyTicks *ticks, double log_mhz, double m, int e)
{
    FrequencyTick *tick = &ticks->ticks[ticks->count++];
    tick->log_mhz = log_mhz;
    FormatTickLabel(tick->label, m, e);
}

int CountDecadeSteps(double low, double high, int first_decade, int last_decade)
{
    int count = 0;
    for (int e = first_decade; e <= last_decade; ++e)
        for (int step : DECADE_STEPS)
            count += WithinAxis(low, high, DecimalValue(step, e)) ? 1 : 0;
    return count;
}

void ChooseDecadeSteps(double low, double high, int first_decade, int last_decade, FrequencyTicks *ticks)
{
    ticks->decade_steps = true;
    for (int e = first_decade; e <= last_decade; ++e)
        for (int step : DECADE_STEPS)
            if (WithinAxis(low, high, DecimalValue(step, e)))
                AddTick(ticks, Log10((double)step) + e, step, e);
}

// Every stride-th decade, the strides lined up on 1 MHz.
void ChooseDecades(double low, double high, int first_decade, int last_decade, int most, FrequencyTicks *ticks)
{
    int decades = 0;
    for (int e = first_decade; e <= last_decade; ++e)
        decades += WithinAxis(low, high, DecimalValue(1, e)) ? 1 : 0;
    int stride = (decades + most - 1) / most;
    for (int e = first_decade; e <= last_decade; ++e)
        if (e % stride == 0 && WithinAxis(low, high, DecimalValue(1, e)) && ticks->count < most)
            AddTick(ticks, e, 1, e);
}

// Multiples of the finest 1-2-5 step that gives at most the most ticks.
void ChooseEvenSteps(double low, double high, int most, FrequencyTicks *ticks)
{
    int e = FloorToInt(Log10(high - low)) - 2;
    for (;; ++e) {
        for (int step : DECADE_STEPS) {
            double size = DecimalValue(step, e);
            double first = -Floor(-low * (1 - TICK_TOLERANCE) / size);
            double last = Floor(high * (1 + TICK_TOLERANCE) / size);
            if (last - first + 1 > most)
                continue;
            for (double n = first; n <= last; ++n) {
                double value = DecimalValue(n * step, e);
                if (WithinAxis(low, high, value))
                    AddTick(ticks, Log10(value), n * step, e);
            }
            return;
        }
    }
}

// 1, 2 and 5 in each decade while that gives a readable count, whole
// decades for wider axes, and for an axis too narrow for either, evenly
// spaced round values.
void ChooseFrequencyTicks(double low, double high, const TickLimits *limits, FrequencyTicks *ticks)
{
    ticks->count = 0;
    ticks->decade_steps = false;
    // A decade more at each end, for logarithms a bit off a whole number;
    // only the ticks within the axis count.
    int first_decade = FloorToInt(Log10(low)) - 1;
    int last_decade = FloorToInt(Log10(high)) + 1;
    int count = CountDecadeSteps(low, high, first_decade, last_decade);
    if (count > limits->most)
        ChooseDecades(low, high, first_decade, last_decade, limits->most_decades, ticks);
    else if (count >= MIN_TICKS)
        ChooseDecadeSteps(low, high, first_decade, last_decade, ticks);
    else
        ChooseEvenSteps(low, high, limits->most_even, ticks);
}

// ---- element writers ----

void PutFontSize(SvgOut *out, int size)
{
    Put(out, " font-size=\"");
    PutNumber(out, size);
    Put(out, "\"");
}

double DigitDrop(int size)
{
    return size * DIGIT_DROP_PER_SIZE;
}

void WriteDocumentStart(SvgOut *out, const PlotGeometry *g, const PlotData *data)
{
    Put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"");
    Put(out, g->view_box);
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

void PutVerticalLine(SvgOut *out, const Panel *panel, double x)
{
    Put(out, "M");
    PutCoordinate(out, x);
    Put(out, " ");
    PutCoordinate(out, panel->top);
    Put(out, "V");
    PutCoordinate(out, panel->bottom);
}

void PutHorizontalLine(SvgOut *out, const Panel *panel, double db)
{
    Put(out, "M");
    PutCoordinate(out, panel->left);
    Put(out, " ");
    PutCoordinate(out, PanelYOfLevel(panel, db));
    Put(out, "H");
    PutCoordinate(out, panel->right);
}

// The lines at 3, 4, 6, 7, 8 and 9 of each decade, fainter than the ticks'.
void WriteMinorGrid(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data)
{
    Put(out, "<path fill=\"none\" stroke=\"#ebebeb\" d=\"");
    int first_decade = FloorToInt(frame->log_low) - 1;
    int last_decade = FloorToInt(frame->log_low + frame->log_span) + 1;
    for (int e = first_decade; e <= last_decade; ++e) {
        for (int digit = 3; digit <= DIGITS_PER_DECADE; ++digit) {
            double value = DecimalValue(digit, e);
            if (digit == 5 || !(value > data->low_mhz && value < data->high_mhz))
                continue;
            PutVerticalLine(out, panel, FrameXOfLog(frame, Log10((double)digit) + e));
        }
    }
    Put(out, "\"/>\n");
}

// The levels a panel's labels and grid stand at, from its top down to its
// floor: the count of steps, so no rounding adds or drops one.
int LevelSteps(const Panel *panel)
{
    return (int)((panel->top_db - panel->bottom_db) / panel->grid_step_db + 0.5);
}

double LevelAtStep(const Panel *panel, int step)
{
    return panel->top_db - step * panel->grid_step_db;
}

// Only the lines inside the frame: its own edges are drawn over the curves.
void WriteGrid(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotData *data,
               const FrequencyTicks *ticks)
{
    if (ticks->decade_steps)
        WriteMinorGrid(out, frame, panel, data);
    Put(out, "<path fill=\"none\" stroke=\"#cfcfcf\" d=\"");
    for (int step = 1; step < LevelSteps(panel); ++step)
        PutHorizontalLine(out, panel, LevelAtStep(panel, step));
    for (int i = 0; i < ticks->count; ++i) {
        double x = FrameXOfLog(frame, ticks->ticks[i].log_mhz);
        if (x > panel->left && x < panel->right)
            PutVerticalLine(out, panel, x);
    }
    Put(out, "\"/>\n");
    // The band's edges lie 3 dB under the peak: that level stands out.
    if (panel->passband) {
        Put(out, "<path fill=\"none\" stroke=\"#8a8a8a\" d=\"");
        PutHorizontalLine(out, panel, PASSBAND_EDGE_DB);
        Put(out, "\"/>\n");
    }
}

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

// A curve as polylines, one for each stretch inside the frame.
// A halo is the same polylines drawn first, by reference, in its style.
void PutLineId(SvgOut *out, const Panel *panel, const CurveStyle *style)
{
    Put(out, panel->name);
    Put(out, "-");
    Put(out, style->name);
    Put(out, "-line");
}

void WriteCurveStart(SvgOut *out, const Panel *panel, const CurveStyle *style)
{
    Put(out, "<g data-trace=\"");
    Put(out, style->name);
    Put(out, "\" fill=\"none\"");
    if (style->halo != NULL) {
        Put(out, ">\n<use href=\"#");
        PutLineId(out, panel, style);
        Put(out, "\" ");
        Put(out, style->halo);
        Put(out, "/>\n<g");
    }
    Put(out, " stroke=\"");
    Put(out, style->colour);
    Put(out, "\" ");
    Put(out, style->style);
    if (style->halo != NULL) {
        Put(out, "><g id=\"");
        PutLineId(out, panel, style);
        Put(out, "\"");
    }
    Put(out, ">\n");
}

void WriteCurveEnd(SvgOut *out, const CurveStyle *style)
{
    Put(out, style->halo != NULL ? "</g></g>\n</g>\n" : "</g>\n");
}

void WriteCurve(SvgOut *out, const PlotFrame *frame, const Panel *panel, const PlotCurve *curve,
                const CurveStyle *style)
{
    WriteCurveStart(out, panel, style);
    Polyline line = {};
    bool has_previous = false;
    FramePoint previous = {0, 0};
    for (int i = 0; i < curve->count; ++i) {
        double mhz = curve->mhz[i];
        double db = curve->db[i];
        if (!(mhz > 0) || db != db) {
            EndPolyline(out, &line);
            has_previous = false;
            continue;
        }
        FramePoint point = MapToPanel(frame, panel, mhz, db);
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

// ---- markers ----

const char *const MARKER_NAMES[PLOT_MARKER_COUNT] = {"design", "low-edge", "high-edge"};

// The marker's x, or false when it is left out.
bool MarkerX(const PlotFrame *frame, const PlotMarker *marker, double *x)
{
    if (!(marker->mhz > 0) || !(marker->mhz <= 1.7976931348623157e308))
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

// ---- frames, axes and the legend ----

// The frame's outline, drawn over the curves, carrying the axis ranges.
void WriteFrame(SvgOut *out, const Panel *panel, const PlotData *data)
{
    Put(out, "<rect");
    PutAttribute(out, "x", panel->left);
    PutAttribute(out, "y", panel->top);
    PutAttribute(out, "width", panel->right - panel->left);
    PutAttribute(out, "height", panel->bottom - panel->top);
    Put(out, " fill=\"none\" stroke=\"#333\" data-mhz=\"");
    PutNumber(out, data->low_mhz);
    Put(out, " ");
    PutNumber(out, data->high_mhz);
    Put(out, "\" data-db=\"");
    PutNumber(out, panel->top_db);
    Put(out, " ");
    PutNumber(out, panel->bottom_db);
    Put(out, "\"/>\n");
}

void WriteFrequencyAxis(SvgOut *out, const PlotFrame *frame, const FrequencyTicks *ticks)
{
    const PlotGeometry *g = frame->geometry;
    Put(out, "<g text-anchor=\"middle\"");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    for (int i = 0; i < ticks->count; ++i) {
        Put(out, "<text");
        PutAttribute(out, "x", FrameXOfLog(frame, ticks->ticks[i].log_mhz));
        PutAttribute(out, "y", frame->passband.bottom + g->frequency_label_drop);
        Put(out, ">");
        Put(out, ticks->ticks[i].label);
        Put(out, "</text>\n");
    }
    Put(out, "<text");
    PutAttribute(out, "x", g->frame_left + g->frame_width / 2);
    PutAttribute(out, "y", frame->passband.bottom + g->frequency_title_drop);
    PutFontSize(out, g->font_size);
    Put(out, ">Frequency (MHz)</text>\n</g>\n");
}

void WriteLevelAxis(SvgOut *out, const PlotGeometry *g, const Panel *panel, const char *title)
{
    Put(out, "<g text-anchor=\"end\"");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    for (int step = 0; step <= LevelSteps(panel); ++step) {
        double db = LevelAtStep(panel, step);
        Put(out, "<text");
        PutAttribute(out, "x", panel->left - g->level_label_gap);
        PutAttribute(out, "y", PanelYOfLevel(panel, db) + DigitDrop(g->axis_size));
        Put(out, ">");
        PutNumber(out, db);
        Put(out, "</text>\n");
    }
    Put(out, "</g>\n<text text-anchor=\"middle\" transform=\"translate(");
    PutCoordinate(out, g->level_title_x);
    Put(out, " ");
    PutCoordinate(out, (panel->top + panel->bottom) / 2);
    Put(out, ") rotate(-90)\">");
    Put(out, title);
    Put(out, "</text>\n");
}

struct StyledCurve {
    const PlotCurve *curve;
    CurveStyle style;
    bool through;  // an |S21| curve, which the passband panel shows too
};

const int CURVE_COUNT = 6;

// The curves in the order they are drawn: the ideal over the built, the
// measurement on top of both.
void ListCurves(const PlotData *data, StyledCurve curves[CURVE_COUNT])
{
    const StyledCurve list[CURVE_COUNT] = {
        {&data->s11_built, {"s11-built", "|S11| as built", S11_COLOUR, BUILT_STYLE, NULL}, false},
        {&data->s21_built, {"s21-built", "|S21| as built", S21_COLOUR, BUILT_STYLE, NULL}, true},
        {&data->s11_ideal, {"s11-ideal", "|S11| ideal", S11_IDEAL_COLOUR, IDEAL_STYLE, NULL}, false},
        {&data->s21_ideal, {"s21-ideal", "|S21| ideal", S21_IDEAL_COLOUR, IDEAL_STYLE, NULL}, true},
        {&data->s11_measured,
         {"s11-measured", "|S11| measured", S11_MEASURED_COLOUR, MEASURED_STYLE, MEASURED_HALO},
         false},
        {&data->s21_measured,
         {"s21-measured", "|S21| measured", S21_MEASURED_COLOUR, MEASURED_STYLE, MEASURED_HALO},
         true},
    };
    for (int i = 0; i < CURVE_COUNT; ++i)
        curves[i] = list[i];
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

void WriteLegendEntry(SvgOut *out, const PlotGeometry *g, int column, int row, const char *colour,
                      const char *style, const char *label)
{
    double x = g->legend_left + column * g->legend_column;
    double y = g->legend_top + row * g->legend_row;
    Put(out, "<line");
    PutAttribute(out, "x1", x);
    PutAttribute(out, "y1", y);
    PutAttribute(out, "x2", x + LEGEND_SAMPLE);
    PutAttribute(out, "y2", y);
    Put(out, " stroke=\"");
    Put(out, colour);
    Put(out, "\" ");
    Put(out, style);
    Put(out, "/>\n<text");
    PutAttribute(out, "x", x + LEGEND_SAMPLE + LEGEND_TEXT_GAP);
    PutAttribute(out, "y", y + DigitDrop(g->axis_size));
    Put(out, ">");
    PutEscaped(out, label);
    Put(out, "</text>\n");
}

// The legend lists |S21| first, as built, ideal, measured, then |S11|
// (in a column of its own in the narrow layout), then the markers.
void WriteLegend(SvgOut *out, const PlotFrame *frame, const PlotData *data, const StyledCurve curves[CURVE_COUNT])
{
    const PlotGeometry *g = frame->geometry;
    const int order[CURVE_COUNT] = {1, 3, 5, 0, 2, 4};
    Put(out, "<g");
    PutFontSize(out, g->axis_size);
    Put(out, ">\n");
    int rows[2] = {0, 0};
    for (int index : order) {
        if (curves[index].curve->count == 0)
            continue;
        int column = g->legend_column > 0 && !curves[index].through ? 1 : 0;
        const CurveStyle *style = &curves[index].style;
        WriteLegendEntry(out, g, column, rows[column]++, style->colour, style->style, style->label);
    }
    bool any_marker = false;
    for (const PlotMarker &marker : data->markers) {
        double x;
        any_marker = any_marker || MarkerX(frame, &marker, &x);
    }
    if (any_marker)
        WriteLegendEntry(out, g, 0, rows[0] > rows[1] ? rows[0] : rows[1], MARKER_COLOUR,
                         EDGE_MARKER_STYLE, "f, -3 dB edges");
    Put(out, "</g>\n");
}

}  // namespace

bool WriteResponsePlot(const TextSink *sink, const PlotData *data)
{
    const double largest = 1.7976931348623157e308;
    if (!(data->low_mhz > 0 && data->high_mhz <= largest))
        return false;
    const PlotGeometry *g = &GEOMETRIES[data->layout == PLOT_NARROW ? 1 : 0];
    PlotFrame frame;
    frame.geometry = g;
    frame.log_low = Log10(data->low_mhz);
    frame.log_span = Log10(data->high_mhz) - frame.log_low;
    if (!(frame.log_span > 0))
        return false;
    frame.main = MakePanel("main", g->frame_left, g->main_top, g->frame_width, g->main_height, BOTTOM_DB,
                           GRID_STEP_DB, false);
    frame.passband = MakePanel("passband", g->frame_left, g->passband_top, g->frame_width, g->passband_height,
                               PASSBAND_BOTTOM_DB, PASSBAND_STEP_DB, true);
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
