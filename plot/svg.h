// The SVG writer's primitives, which know nothing of plots: text in large
// pieces to the sink, numbers, coordinates in tenths of a user unit,
// attributes, and text escaped so that any bytes leave the document well
// formed. Shared by the plot's files alone.
#ifndef VANTREL_PLOT_SVG_H
#define VANTREL_PLOT_SVG_H

#include "num/sink.h"

#include <stddef.h>

namespace plot {

// The writer collects the text and hands it on in large pieces.
const size_t OUT_CAPACITY = 8192;

struct SvgOut {
    const TextSink *sink;
    size_t used;
    char bytes[OUT_CAPACITY];
};

void Flush(SvgOut *out);
void Put(SvgOut *out, const char *text);
// The shortest text that reads back to the same double.
void PutNumber(SvgOut *out, double value);
// A coordinate rounded to a tenth of a user unit, half a tenth away from
// zero, and limited to far off the drawing.
int TenthsOf(double units);
// "123.4", or "123" when the tenth is 0.
void PutTenths(SvgOut *out, int tenths);
void PutCoordinate(SvgOut *out, double units);
// name="value" with a leading space, the value a coordinate.
void PutAttribute(SvgOut *out, const char *name, double units);
// font-size="size" with a leading space.
void PutFontSize(SvgOut *out, int size);
// Text content or an attribute value, escaped; NULL writes nothing.
void PutEscapedBytes(SvgOut *out, const char *text, size_t count);
void PutEscaped(SvgOut *out, const char *text);

}  // namespace plot

#endif
