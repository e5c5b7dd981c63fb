// The files a frequency's response is written to: the as-built network as
// a Touchstone file, and the plot of the sweep as SVG, the measured traces
// over it when there is a measurement. In the library, so the command and
// the page write the same bytes.
#ifndef VANTREL_SESSION_RESPONSE_FILES_H
#define VANTREL_SESSION_RESPONSE_FILES_H

#include "design/parts.h"
#include "measure/measure.h"
#include "plot/plot.h"
#include "circuit/circuit.h"
#include "num/sink.h"

// The as-built network over the sweep: the header naming the program,
// the parts, the resistor and the coils' Q, then a record per frequency.
// The response must have its as-built circuit.
void WriteAsBuiltTouchstone(const TextSink *sink, const PartsReport *report, const ResponseFigures *response,
                            const Sweep *sweep);

// The sweep of both files when none is asked for: the measurement's span
// (or NULL) at the default count of points, evenly spaced as a VNA sweeps,
// so the model lies over the measured traces; else the default sweep.
Sweep ResponseSweep(double frequency_hz, const Measurement *measurement);

// The plot of both circuits over the sweep, with the measurement's points
// (or NULL) and markers at its band's edges, and, where the figures of
// its analysis (or NULL) hold a fitted board, that board and the board
// with the course's steps done over the window fitted; in the wide
// layout or the narrow one for a phone. Returns false, having written
// nothing, when there is no room for the sweep's curves.
bool WriteResponseSvg(const TextSink *sink, const PartsReport *report, const ResponseFigures *response,
                      const Sweep *sweep, const Measurement *measurement, const MeasuredFigures *figures,
                      PlotLayout layout);

#endif
