// The circuit as a SPICE netlist: a subcircuit DIPLEXER P1 P2 GND that
// LTspice and Qucs-S take, inside a file that ngspice runs as it is
// (ngspice -b FILE prints |S21| and |S11| in dB over the sweep). Pure: the
// circuit in, text through a sink; numbers are the core's shortest texts,
// so every target writes the same bytes.
//
// The netlist is a list of elements, each with its kind, nodes, value and
// a comment saying what part it is, so that a fitted board (strays at
// nodes, leads, a coil's self-capacitance) is more rows of the same list.
#ifndef VANTREL_SPICE_SPICE_H
#define VANTREL_SPICE_SPICE_H

#include "circuit/circuit.h"
#include "design/parts.h"
#include "num/sink.h"

#include <stddef.h>

enum SpiceKind {
    SPICE_RESISTOR,   // value in ohms
    SPICE_INDUCTOR,   // henries
    SPICE_CAPACITOR,  // farads
    // A coil's loss, w L / Q in series with the coil named coil (value its
    // henries, quality its Q), exact at each frequency of an AC analysis:
    // ngspice's B-source of a voltage, the coil's current times
    // 2 pi hertz L / Q, with hertz the analysis's frequency. No linear
    // element has a resistance in proportion to frequency.
    SPICE_COIL_LOSS,
};

const size_t SPICE_COMMENT_CAPACITY = 160;

struct SpiceElement {
    SpiceKind kind;
    const char *name;  // "R1": its first letter is SPICE's kind
    const char *nodes[2];
    double value;
    double quality;    // SPICE_COIL_LOSS: Q
    const char *coil;  // SPICE_COIL_LOSS: the coil's name
    char comment[SPICE_COMMENT_CAPACITY];  // the line before it, "" for none
};

const int MAX_SPICE_ELEMENTS = 32;
const size_t SPICE_TITLE_CAPACITY = 120;

struct SpiceNetlist {
    char title[SPICE_TITLE_CAPACITY];  // the first line's
    char loss[SPICE_COMMENT_CAPACITY];  // a comment on the coils' loss
    SpiceElement elements[MAX_SPICE_ELEMENTS];
    int count;
};

// The diplexer's elements as the network has them (circuit/circuit.h):
// R1 and R2 from the ports to the centre junction J, L1 and C1 from P1
// to P2, L2 and C2 from J to ground, each coil's loss in series with it
// when the coils have a Q. The parts report, when not NULL, names what is
// mounted (the capacitors, the core and turns of the coil built).
void MakeDiplexerNetlist(const DiplexerCircuit *circuit, const PartsReport *report, SpiceNetlist *netlist);

// The subcircuit alone, ".subckt DIPLEXER P1 P2 GND" to ".ends".
void WriteSpiceSubcircuit(const TextSink *sink, const SpiceNetlist *netlist);

// The whole file: the title and what the file is, the subcircuit, then
// a bench on nodes of its own, a source of 2 V behind 50 ohms at port 1
// and 50 ohms at port 2, so that S21 = 2 V(P2) / 2 and S11 =
// (2 V(P1) - 2) / 2, swept by an .ac line (dec for a logarithmic sweep,
// lin for a linear one) and printed in dB by a .print line.
void WriteSpiceNetlist(const TextSink *sink, const SpiceNetlist *netlist, const Sweep *sweep);

#endif
