// The plot is written as one pass over the data: the frame's geometry and
// the axis ranges make one mapping (MapToFrame), every element kind has a
// writer of its own, and the curves are cut at the frame here, so nothing
// is ever drawn outside it and the file holds no point it does not show.
#include "plot.h"

#include "num/elementary.h"
#include "num/shortest.h"

#include <string.h>

namespace {

// The drawing in user units; the viewBox lets it scale to any width.
const char VIEW_BOX[] = "0 0 900 560";
const double FRAME_LEFT = 72;
const double FRAME_TOP = 72;
const double FRAME_WIDTH = 628;
const double FRAME_HEIGHT = 420;
const double FRAME_RIGHT = FRAME_LEFT + FRAME_WIDTH;
const double FRAME_BOTTOM = FRAME_TOP + FRAME_HEIGHT;

// The level axis: no bench instrument resolves more than 60 dB of return
// loss, and passive parts give no gain.
const double TOP_DB = 0;
const double BOTTOM_DB = -60;
const double GRID_STEP_DB = 10;
// Levels are brought into this range before the cut, so an infinite one
// (|S| = 0) is a steep line leaving the frame rather than NaN arithmetic.
const double LEVEL_LIMIT_DB = 1e4;

// Where the texts stand.
const double TITLE_Y = 28;
const double SUBTITLE_Y = 50;
const double FREQUENCY_LABEL_Y = FRAME_BOTTOM + 20;
const double FREQUENCY_TITLE_Y = FRAME_BOTTOM + 48;
const double LEVEL_LABEL_X = FRAME_LEFT - 8;
const double LEVEL_LABEL_DROP = 4.5;  // about a third of the font, to centre digits on the line
const double LEVEL_TITLE_X = 24;
// Above the frame, where no curve can cross it.
const double MARKER_LABEL_Y = FRAME_TOP - 6;
const double LEGEND_LEFT = FRAME_RIGHT + 18;
const double LEGEND_TOP = FRAME_TOP + 14;
const double LEGEND_ROW = 24;
const double LEGEND_SAMPLE = 34;
const double LEGEND_TEXT_GAP = 8;

// Okabe and Ito's blue and vermillion, which people with any common colour
// blindness tell apart.
const char S21_COLOUR[] = "#0072B2";
const char S11_COLOUR[] = "#D55E00";
// The ideal curves, thin and dashed on top of the built ones, in the same
// colours at 60 % of their brightness, so they show even where the two
// coincide.
const char S21_IDEAL_COLOUR[] = "#00446B";
const char S11_IDEAL_COLOUR[] = "#803800";
const char BUILT_STYLE[] = "stroke-width=\"2.2\" stroke-linejoin=\"round\"";
const char IDEAL_STYLE[] = "stroke-width=\"1.3\" stroke-dasharray=\"7 4\"";
const char MEASURED_STYLE[] = "stroke-width=\"2.6\" stroke-dasharray=\"0.1 4.6\" stroke-linecap=\"round\"";
// White dots under the measured ones, so they stand out where they lie on
// the solid line of the same colour.
const char MEASURED_HALO[] =
    "stroke=\"#fff\" stroke-width=\"4.8\" stroke-dasharray=\"0.1 4.6\" stroke-linecap=\"round\"";

// Coordinates in tenths of a user unit: finer than any screen shows, and
// 1,001 points of four curves stay near 50 KB.
const double TENTHS_PER_UNIT = 10;
// Beyond this the coordinate is far off the drawing; it is written as this.
const int TENTHS_LIMIT = 10000000;

// Frequency ticks: 1, 2 and 5 in each decade while that gives a readable
// count, whole decades for wider axes, and for an axis too narrow for
// either, evenly spaced round values.
const int MIN_TICKS = 3;
const int MAX_TICKS = 13;
// Decade labels run longer ("0.0001", "1e-8").
const int MAX_DECADE_TICKS = 8;
const int MAX_EVEN_TICKS = 6;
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

struct PlotFrame {
    double log_low;   // log10 of the axis's low end in MHz
    double log_span;  // log10(high / low)
};

struct FrequencyTick {
    double log_mhz;
    char label[TICK_LABEL_CAPACITY];
};

struct FrequencyTicks {
    int count;
    bool decade_steps;  // 1-2-5 ticks, which get a finer grid between them
    FrequencyTick ticks[MAX_TICKS];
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
    char text[16];
    char *end = text + sizeof text;
    char *p = end;
    unsigned magnitude = tenths < 0 ? 0u - (unsigned)tenths : (unsigned)tenths;
    unsigned tenth = magnitude % 10;
    magnitude /= 10;
    if (tenth != 0) {
        *--p = (char)('0' + tenth);
        *--p = '.';
    }
    do {
        *--p = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (tenths < 0)
        *--p = '-';
    PutBytes(out, p, (size_t)(end - p));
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
void PutEscaped(SvgOut *out, const char *text)
{
    if (text == NULL)
        return;
    const unsigned char *p = (const unsigned char *)text;
    while (*p != '\0') {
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

// ---- the mapping from data to the frame ----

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
    return FRAME_LEFT + FRAME_WIDTH * ((log_mhz - frame->log_low) / frame->log_span);
}

double FrameYOfLevel(double db)
{
    return FRAME_TOP + FRAME_HEIGHT * ((TOP_DB - db) / (TOP_DB - BOTTOM_DB));
}

FramePoint MapToFrame(const PlotFrame *frame, double mhz, double db)
{
    FramePoint point = {FrameXOfLog(frame, Log10(mhz)), FrameYOfLevel(LimitLevel(db))};
    return point;
}

bool IsInsideFrame(double x)
{
    return x >= FRAME_LEFT && x <= FRAME_RIGHT;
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
void ChooseDecades(double low, double high, int first_decade, int last_decade, FrequencyTicks *ticks)
{
    int decades = 0;
    for (int e = first_decade; e <= last_decade; ++e)
        decades += WithinAxis(low, high, DecimalValue(1, e)) ? 1 : 0;
    int stride = (decades + MAX_DECADE_TICKS - 1) / MAX_DECADE_TICKS;
    for (int e = first_decade; e <= last_decade; ++e)
        if (e % stride == 0 && WithinAxis(low, high, DecimalValue(1, e)) && ticks->count < MAX_DECADE_TICKS)
            AddTick(ticks, e, 1, e);
}

// Multiples of the finest 1-2-5 step that gives at most MAX_EVEN_TICKS.
void ChooseEvenSteps(double low, double high, FrequencyTicks *ticks)
{
    int e = FloorToInt(Log10(high - low)) - 2;
    for (;; ++e) {
        for (int step : DECADE_STEPS) {
            double size = DecimalValue(step, e);
            double first = -Floor(-low * (1 - TICK_TOLERANCE) / size);
            double last = Floor(high * (1 + TICK_TOLERANCE) / size);
            if (last - first + 1 > MAX_EVEN_TICKS)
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

void ChooseFrequencyTicks(double low, double high, FrequencyTicks *ticks)
{
    ticks->count = 0;
    ticks->decade_steps = false;
    // A decade more at each end, for logarithms a bit off a whole number;
    // only the ticks within the axis count.
    int first_decade = FloorToInt(Log10(low)) - 1;
    int last_decade = FloorToInt(Log10(high)) + 1;
    int count = CountDecadeSteps(low, high, first_decade, last_decade);
    if (count > MAX_TICKS)
        ChooseDecades(low, high, first_decade, last_decade, ticks);
    else if (count >= MIN_TICKS)
        ChooseDecadeSteps(low, high, first_decade, last_decade, ticks);
    else
        ChooseEvenSteps(low, high, ticks);
}

// ---- element writers ----

void WriteDocumentStart(SvgOut *out, const PlotData *data)
{
    Put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"");
    Put(out, VIEW_BOX);
    Put(out, "\" font-family=\"sans-serif\" font-size=\"14\" role=\"img\""
             " aria-labelledby=\"plot-title plot-desc\">\n<title id=\"plot-title\">");
    PutEscaped(out, data->title);
    Put(out, "</title>\n<desc id=\"plot-desc\">");
    PutEscaped(out, data->description);
    Put(out, "</desc>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n");
}

void WriteHeading(SvgOut *out, const PlotData *data)
{
    Put(out, "<text");
    PutAttribute(out, "x", FRAME_LEFT);
    PutAttribute(out, "y", TITLE_Y);
    Put(out, " font-size=\"18\" font-weight=\"bold\">");
    PutEscaped(out, data->title);
    Put(out, "</text>\n");
    if (data->subtitle == NULL)
        return;
    Put(out, "<text");
    PutAttribute(out, "x", FRAME_LEFT);
    PutAttribute(out, "y", SUBTITLE_Y);
    Put(out, ">");
    PutEscaped(out, data->subtitle);
    Put(out, "</text>\n");
}

void PutVerticalLine(SvgOut *out, double x)
{
    Put(out, "M");
    PutCoordinate(out, x);
    Put(out, " ");
    PutCoordinate(out, FRAME_TOP);
    Put(out, "V");
    PutCoordinate(out, FRAME_BOTTOM);
}

// The lines at 3, 4, 6, 7, 8 and 9 of each decade, fainter than the ticks'.
void WriteMinorGrid(SvgOut *out, const PlotFrame *frame, const PlotData *data)
{
    Put(out, "<path fill=\"none\" stroke=\"#ebebeb\" d=\"");
    int first_decade = FloorToInt(frame->log_low) - 1;
    int last_decade = FloorToInt(frame->log_low + frame->log_span) + 1;
    for (int e = first_decade; e <= last_decade; ++e) {
        for (int digit = 3; digit <= DIGITS_PER_DECADE; ++digit) {
            double value = DecimalValue(digit, e);
            if (digit == 5 || !(value > data->low_mhz && value < data->high_mhz))
                continue;
            PutVerticalLine(out, FrameXOfLog(frame, Log10((double)digit) + e));
        }
    }
    Put(out, "\"/>\n");
}

void WriteGrid(SvgOut *out, const PlotFrame *frame, const PlotData *data, const FrequencyTicks *ticks)
{
    if (ticks->decade_steps)
        WriteMinorGrid(out, frame, data);
    Put(out, "<path fill=\"none\" stroke=\"#cfcfcf\" d=\"");
    for (double db = TOP_DB - GRID_STEP_DB; db > BOTTOM_DB; db -= GRID_STEP_DB) {
        Put(out, "M");
        PutCoordinate(out, FRAME_LEFT);
        Put(out, " ");
        PutCoordinate(out, FrameYOfLevel(db));
        Put(out, "H");
        PutCoordinate(out, FRAME_RIGHT);
    }
    for (int i = 0; i < ticks->count; ++i) {
        double x = FrameXOfLog(frame, ticks->ticks[i].log_mhz);
        if (x > FRAME_LEFT && x < FRAME_RIGHT)
            PutVerticalLine(out, x);
    }
    Put(out, "\"/>\n");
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
bool CutSegment(FramePoint a, FramePoint b, double *t0, double *t1)
{
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    const double toward[] = {-dx, dx, -dy, dy};
    const double room[] = {a.x - FRAME_LEFT, FRAME_RIGHT - a.x, a.y - FRAME_TOP, FRAME_BOTTOM - a.y};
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
void WriteCurveStart(SvgOut *out, const CurveStyle *style)
{
    Put(out, "<g data-trace=\"");
    Put(out, style->name);
    Put(out, "\" fill=\"none\"");
    if (style->halo != NULL) {
        Put(out, ">\n<use href=\"#");
        Put(out, style->name);
        Put(out, "-line\" ");
        Put(out, style->halo);
        Put(out, "/>\n<g");
    }
    Put(out, " stroke=\"");
    Put(out, style->colour);
    Put(out, "\" ");
    Put(out, style->style);
    if (style->halo != NULL) {
        Put(out, "><g id=\"");
        Put(out, style->name);
        Put(out, "-line\"");
    }
    Put(out, ">\n");
}

void WriteCurveEnd(SvgOut *out, const CurveStyle *style)
{
    Put(out, style->halo != NULL ? "</g></g>\n</g>\n" : "</g>\n");
}

void WriteCurve(SvgOut *out, const PlotFrame *frame, const PlotCurve *curve, const CurveStyle *style)
{
    WriteCurveStart(out, style);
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
        FramePoint point = MapToFrame(frame, mhz, db);
        double t0;
        double t1;
        if (has_previous && CutSegment(previous, point, &t0, &t1)) {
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

void WriteMarker(SvgOut *out, const PlotFrame *frame, double marker_mhz)
{
    if (!(marker_mhz > 0))
        return;
    double x = FrameXOfLog(frame, Log10(marker_mhz));
    if (!IsInsideFrame(x))
        return;
    Put(out, "<path data-marker=\"");
    PutNumber(out, marker_mhz);
    Put(out, "\" stroke=\"#555\" d=\"");
    PutVerticalLine(out, x);
    Put(out, "\"/>\n<text");
    PutAttribute(out, "x", x);
    PutAttribute(out, "y", MARKER_LABEL_Y);
    Put(out, " text-anchor=\"middle\" font-size=\"12\" fill=\"#333\">");
    PutNumber(out, marker_mhz);
    Put(out, " MHz</text>\n");
}

// The frame's outline, drawn over the curves, carrying the axis ranges.
void WriteFrame(SvgOut *out, const PlotData *data)
{
    Put(out, "<rect");
    PutAttribute(out, "x", FRAME_LEFT);
    PutAttribute(out, "y", FRAME_TOP);
    PutAttribute(out, "width", FRAME_WIDTH);
    PutAttribute(out, "height", FRAME_HEIGHT);
    Put(out, " fill=\"none\" stroke=\"#333\" data-mhz=\"");
    PutNumber(out, data->low_mhz);
    Put(out, " ");
    PutNumber(out, data->high_mhz);
    Put(out, "\" data-db=\"");
    PutNumber(out, TOP_DB);
    Put(out, " ");
    PutNumber(out, BOTTOM_DB);
    Put(out, "\"/>\n");
}

void WriteFrequencyAxis(SvgOut *out, const PlotFrame *frame, const FrequencyTicks *ticks)
{
    Put(out, "<g text-anchor=\"middle\" font-size=\"13\">\n");
    for (int i = 0; i < ticks->count; ++i) {
        Put(out, "<text");
        PutAttribute(out, "x", FrameXOfLog(frame, ticks->ticks[i].log_mhz));
        PutAttribute(out, "y", FREQUENCY_LABEL_Y);
        Put(out, ">");
        Put(out, ticks->ticks[i].label);
        Put(out, "</text>\n");
    }
    Put(out, "<text");
    PutAttribute(out, "x", FRAME_LEFT + FRAME_WIDTH / 2);
    PutAttribute(out, "y", FREQUENCY_TITLE_Y);
    Put(out, " font-size=\"14\">Frequency (MHz)</text>\n</g>\n");
}

void WriteLevelAxis(SvgOut *out)
{
    Put(out, "<g text-anchor=\"end\" font-size=\"13\">\n");
    for (double db = TOP_DB; db >= BOTTOM_DB; db -= GRID_STEP_DB) {
        Put(out, "<text");
        PutAttribute(out, "x", LEVEL_LABEL_X);
        PutAttribute(out, "y", FrameYOfLevel(db) + LEVEL_LABEL_DROP);
        Put(out, ">");
        PutNumber(out, db);
        Put(out, "</text>\n");
    }
    Put(out, "</g>\n<text text-anchor=\"middle\" transform=\"translate(");
    PutCoordinate(out, LEVEL_TITLE_X);
    Put(out, " ");
    PutCoordinate(out, FRAME_TOP + FRAME_HEIGHT / 2);
    Put(out, ") rotate(-90)\">|S| (dB)</text>\n");
}

void WriteLegendEntry(SvgOut *out, int row, const CurveStyle *style)
{
    double y = LEGEND_TOP + row * LEGEND_ROW;
    Put(out, "<line");
    PutAttribute(out, "x1", LEGEND_LEFT);
    PutAttribute(out, "y1", y);
    PutAttribute(out, "x2", LEGEND_LEFT + LEGEND_SAMPLE);
    PutAttribute(out, "y2", y);
    Put(out, " stroke=\"");
    Put(out, style->colour);
    Put(out, "\" ");
    Put(out, style->style);
    Put(out, "/>\n<text");
    PutAttribute(out, "x", LEGEND_LEFT + LEGEND_SAMPLE + LEGEND_TEXT_GAP);
    PutAttribute(out, "y", y + LEVEL_LABEL_DROP);
    Put(out, ">");
    PutEscaped(out, style->label);
    Put(out, "</text>\n");
}

struct StyledCurve {
    const PlotCurve *curve;
    CurveStyle style;
};

const int CURVE_COUNT = 6;

// The curves in the order they are drawn: the ideal over the built, the
// measurement on top.
void ListCurves(const PlotData *data, StyledCurve curves[CURVE_COUNT])
{
    const StyledCurve list[CURVE_COUNT] = {
        {&data->s11_built, {"s11-built", "|S11| as built", S11_COLOUR, BUILT_STYLE, NULL}},
        {&data->s21_built, {"s21-built", "|S21| as built", S21_COLOUR, BUILT_STYLE, NULL}},
        {&data->s11_ideal, {"s11-ideal", "|S11| ideal", S11_IDEAL_COLOUR, IDEAL_STYLE, NULL}},
        {&data->s21_ideal, {"s21-ideal", "|S21| ideal", S21_IDEAL_COLOUR, IDEAL_STYLE, NULL}},
        {&data->s11_measured, {"s11-measured", "|S11| measured", S11_COLOUR, MEASURED_STYLE, MEASURED_HALO}},
        {&data->s21_measured, {"s21-measured", "|S21| measured", S21_COLOUR, MEASURED_STYLE, MEASURED_HALO}},
    };
    for (int i = 0; i < CURVE_COUNT; ++i)
        curves[i] = list[i];
}

// The legend lists |S21| first, as built, ideal, measured, then |S11|.
void WriteLegend(SvgOut *out, const StyledCurve curves[CURVE_COUNT])
{
    const int order[CURVE_COUNT] = {1, 3, 5, 0, 2, 4};
    Put(out, "<g font-size=\"13\">\n");
    int row = 0;
    for (int index : order)
        if (curves[index].curve->count > 0)
            WriteLegendEntry(out, row++, &curves[index].style);
    Put(out, "</g>\n");
}

}  // namespace

bool WriteResponsePlot(const TextSink *sink, const PlotData *data)
{
    const double largest = 1.7976931348623157e308;
    if (!(data->low_mhz > 0 && data->high_mhz <= largest))
        return false;
    PlotFrame frame;
    frame.log_low = Log10(data->low_mhz);
    frame.log_span = Log10(data->high_mhz) - frame.log_low;
    if (!(frame.log_span > 0))
        return false;
    FrequencyTicks ticks;
    ChooseFrequencyTicks(data->low_mhz, data->high_mhz, &ticks);
    StyledCurve curves[CURVE_COUNT];
    ListCurves(data, curves);

    SvgOut out;
    out.sink = sink;
    out.used = 0;
    WriteDocumentStart(&out, data);
    WriteHeading(&out, data);
    WriteGrid(&out, &frame, data, &ticks);
    for (const StyledCurve &curve : curves)
        if (curve.curve->count > 0)
            WriteCurve(&out, &frame, curve.curve, &curve.style);
    WriteMarker(&out, &frame, data->marker_mhz);
    WriteFrame(&out, data);
    WriteFrequencyAxis(&out, &frame, &ticks);
    WriteLevelAxis(&out);
    WriteLegend(&out, curves);
    Put(&out, "</svg>\n");
    Flush(&out);
    return true;
}
