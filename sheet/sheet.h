// The build sheet: one printed page with what a builder needs at the
// bench, the circuit's picture with its ports, the parts to buy (the
// capacitors' dielectric and tolerance, the resistors' power at a
// transmit power), each coil's core, turns, wire, cut length and a
// drawing of the winding, the tuning steps, and every figure of the
// report's blocks. One self-contained HTML file (its style and pictures
// inline), written through a sink with the core's own number texts, so
// every target writes the same bytes.
#ifndef VANTREL_SHEET_SHEET_H
#define VANTREL_SHEET_SHEET_H

#include "report/report.h"

#include "circuit/circuit.h"
#include "design/parts.h"
#include "num/sink.h"

// The transmit power the parts' figures are for, unless another is given:
// a common HF transceiver's full output.
const double DEFAULT_SHEET_WATTS = 100;

// What the parts take from a source matched to 50 ohms at port 1 whose
// available power is the given watts, port 2 ending in 50 ohms: from the
// network's S, the port voltages V1 = sqrt(z0 P) (1 + S11) and
// V2 = sqrt(z0 P) S21 (RMS), the centre junction's voltage from its
// nodal equation, VJ = (G1 V1 + G2 V2) / (G1 + G2 + Yshunt), and each
// resistor's |V|^2 / R. C1 carries the bridge arm's current, what
// port 2's load takes less what R2 brings, V2 / z0 + (V2 - VJ) G2; C2
// has VJ across it.
struct PartStress {
    double frequency_hz;
    double r1_watts;
    double r2_watts;
    double c1_volts;  // RMS
    double c2_volts;
};

PartStress ComputePartStress(const DiplexerCircuit *circuit, double frequency_hz, double watts);

// The most each resistor takes at a point of the sweep, and where (the
// lower frequency on a tie): the power a resistor must be rated for if
// the source puts its power off the design frequency.
struct StressPeaks {
    PartStress r1;  // at the point where R1 takes the most
    PartStress r2;
};

StressPeaks FindStressPeaks(const DiplexerCircuit *circuit, const Sweep *sweep, double watts);

struct SheetInput {
    const PartsReport *report;  // with an as-built set
    const DiplexerCircuit *circuit;  // as built, as the report's parts make it
    // The report's blocks as the session built them, the parts first:
    // written after the sheet's own parts, whole but for a measured
    // block (the view named "measured") too long for the page, of which
    // the arms' and the advice's lines.
    const View *const *views;
    int view_count;
    const Sweep *sweep;  // where the resistors' most power is sought
    double watts;  // the transmit power
    const char *made_by;  // "Vantrel 1.0.0", or NULL
};

// False, and nothing written, when the report has no as-built set.
bool WriteBuildSheet(const TextSink *sink, const SheetInput *input);

#endif
