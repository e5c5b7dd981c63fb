#include "plot/svg.h"

#include "num/decimal.h"
#include "num/shortest.h"
#include "num/utf8.h"

#include <string.h>

namespace plot {

namespace {

// Coordinates in tenths of a user unit: finer than any screen shows, and
// 1,001 points of four curves stay near 50 KB.
const double TENTHS_PER_UNIT = 10;
// Beyond this the coordinate is far off the drawing; it is written as this.
const int TENTHS_LIMIT = 10000000;

// The length of the UTF-8 sequence at text, of at most room bytes, that
// encodes a character XML allows, or 0 when the bytes there are not one:
// a well-formed sequence (num/utf8.h) but for the control characters
// other than tab and the line ends, and U+FFFE and U+FFFF.
size_t XmlCharacterLength(const unsigned char *text, size_t room)
{
    unsigned c = text[0];
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    int length = Utf8SequenceLength(text, room);
    if (length == 3 && text[0] == 0xef && text[1] == 0xbf && text[2] >= 0xbe)
        return 0;
    return (size_t)length;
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

}  // namespace

void Flush(SvgOut *out)
{
    if (out->used > 0)
        out->sink->write(out->sink->context, out->bytes, out->used);
    out->used = 0;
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

void PutAttribute(SvgOut *out, const char *name, double units)
{
    Put(out, " ");
    Put(out, name);
    Put(out, "=\"");
    PutCoordinate(out, units);
    Put(out, "\"");
}

void PutFontSize(SvgOut *out, int size)
{
    Put(out, " font-size=\"");
    PutNumber(out, size);
    Put(out, "\"");
}

// Markup characters as entities, and anything that is not a character
// XML allows as U+FFFD, so any bytes the caller passes (a file's name,
// say) leave the document well formed.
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
        size_t length = XmlCharacterLength(p, (size_t)(end - p));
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

}  // namespace plot
