// What the sheet's files share: its number texts and its two pictures,
// each an inline SVG element.
#ifndef VANTREL_SHEET_DRAWING_H
#define VANTREL_SHEET_DRAWING_H

#include "design/parts.h"
#include "num/sink.h"

#include <stddef.h>

// The colour a core is painted in, by its mix: its name and the
// drawing's colour; NULL for a mix of no known colour.
struct CoreColour {
    int mix;
    const char *name;
    const char *paint;
};
const CoreColour *CoreColourOf(int mix);

// A number with fixed decimals, >= 0, as the reports write one.
void WriteFixed(const TextSink *sink, double value, int decimals);
// A number as one of report.h's formats writes it.
void WriteFormatted(const TextSink *sink, size_t (*format)(char *, double), double value);

// The circuit as the window's picture has it, the parts' names and values
// beside them and both ports marked.
void WriteSchematic(const TextSink *sink, const PartsReport *report, double r1_ohms, double r2_ohms);

// A coil seen from above, to scale: the core's ring, the turns spread
// evenly round it with a gap between the two leads, each as thick as
// its wire.
void WriteWinding(const TextSink *sink, const CoilChoice *coil);

#endif
