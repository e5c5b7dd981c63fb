// The measurement's arms as the bench model fits them (rf/fit_arms.h),
// between the plain figures of rf/arms.cpp and the fit: the pieces each
// side gives the other.
#ifndef VANTREL_MEASURE_BENCH_H
#define VANTREL_MEASURE_BENCH_H

#include "measure/measure.h"

// The straight-line fit of the de-embedded arms' reactances, in the
// variables normalised to the design frequency w0: w0 L1, 1 / (w0 C1),
// w0 C2 and 1 / (w0 L2).
struct LinearArms {
    double bridge_inductive;
    double bridge_capacitive;
    double shunt_capacitive;
    double shunt_inductive;
};
LinearArms FitLinearArms(const Measurement *measurement, double resistor_ohms, double design_hz);

// The window's fit, the arms, their warnings and advice, into figures.
void AnalyseBench(const Measurement *measurement, const MeasuredDesign *design, MeasuredFigures *figures);

// A warning, once.
void AddMeasuredWarning(MeasuredFigures *figures, MeasuredWarning warning);

#endif
