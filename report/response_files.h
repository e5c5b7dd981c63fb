// The files a frequency's response is written to: the as-built network as
// a Touchstone file, and the plot of the sweep as SVG, the measured traces
// over it when there is a measurement. In the library, so the command and
// the page write the same bytes.
#ifndef VANTREL_PARTS_RESPONSE_FILES_H
#define VANTREL_PARTS_RESPONSE_FILES_H

#include "design/parts.h"
#include "rf/arms.h"
#include "rf/response.h"
#include "num/sink.h"

// The as-built network over the sweep: the header naming the program,
// the parts, the resistor and the coils' Q, then a record per frequency.
// The response must have its as-built circuit.
void WriteAsBuiltTouchstone(const TextSink *sink, const PartsReport *report, const ResponseFigures *response,
                            const Sweep *sweep);

// The plot of both circuits over the sweep, with the measurement's points
// (or NULL). Returns false, having written nothing, when there is no room
// for the sweep's levels.
bool WriteResponseSvg(const TextSink *sink, const PartsReport *report, const ResponseFigures *response,
                      const Sweep *sweep, const Measurement *measurement);

#endif
