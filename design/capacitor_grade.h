// What the capacitors are bought as. The network takes them to be
// lossless and to keep their value: a C0G/NP0 ceramic does, over
// temperature and voltage, where other ceramics drift by tens of percent.
#ifndef VANTREL_DESIGN_CAPACITOR_GRADE_H
#define VANTREL_DESIGN_CAPACITOR_GRADE_H

const char CAPACITOR_DIELECTRIC[] = "C0G/NP0";
// The grade such capacitors are commonly sold in (code J); the coil's
// turns are squeezed or spread to land on the frequency with the
// capacitors as they are.
const int CAPACITOR_TOLERANCE_PERCENT = 5;

#endif
