// The as-built network as a Touchstone 1.1 two-port file, the format every
// VNA program loads as a reference trace. Written a record at a time, so a
// sweep of any length streams through without being stored.
#ifndef VANTREL_RF_TOUCHSTONE_WRITE_H
#define VANTREL_RF_TOUCHSTONE_WRITE_H

#include "num/complex.h"
#include "num/sink.h"

// What the comment lines at the top of the file say: who wrote it and the
// circuit it describes. The texts are the caller's (the version from
// res/version.h), so the writer stays pure.
struct TouchstoneHeader {
    const char *product;  // "Vantrel"
    const char *program;  // "vantrel-parts"
    const char *version;  // "1.0.0"
    double frequency_mhz;
    double c1_picofarads;
    double c2_picofarads;
    // A capacitor in parallel with each, 0 for none: "C1 180 pF + 47 pF".
    double c1_added_picofarads;
    double c2_added_picofarads;
    double l1_microhenries;
    double l2_microhenries;
    const char *core;  // the coils' toroid, or NULL when none is named
    int turns;         // with the core
    double resistor_ohms;
    double coil_q;  // 0 for lossless coils
};

// The comment lines, then the option line "# Hz S RI R 50".
void WriteTouchstoneHeader(const TextSink *sink, const TouchstoneHeader *header);

// One data line: the frequency in Hz, then S11, S21, S12, S22 as real and
// imaginary parts (the two-port order of Touchstone 1.x), every number the
// shortest text that reads back to the same double, separated by single
// spaces and ended by LF. The caller gives finite values at increasing
// frequencies. One write to the sink per line.
void WriteTouchstoneRecord(const TextSink *sink, double hz, const Matrix2 &s);

#endif
