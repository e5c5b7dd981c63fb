// The circuits a report's parts make, and their response: the window's
// ideal values in both arms, and the capacitors and coil the report chose.
#ifndef VANTREL_SESSION_CIRCUITS_H
#define VANTREL_SESSION_CIRCUITS_H

#include "design/parts.h"
#include "circuit/circuit.h"

DiplexerCircuit IdealCircuit(const PartsReport *report, double resistor_ohms, double coil_q);
// False, and nothing written, when the report has no as-built set.
bool AsBuiltCircuit(const PartsReport *report, double resistor_ohms, double coil_q, DiplexerCircuit *circuit);

// The response block of a report: both circuits at its frequency.
void ComputeResponse(const PartsReport *report, double resistor_ohms, double coil_q, ResponseFigures *response);

#endif
