// The measurement's stages, shared between its files and seen by nothing
// else: the straight-line fit of the de-embedded arms (linear.cpp), which
// starts the bench model's fit (bench_model.h), and the arms as that fit
// gives them, with their warnings and advice (arms.cpp), which the
// analysis (analysis.cpp) calls.
#ifndef VANTREL_MEASURE_STAGES_H
#define VANTREL_MEASURE_STAGES_H

#include "measure/measure.h"

// How far an arm must be off before it is worth touching: beyond twice
// its resonance's uncertainty, so that an arm within it is left alone.
const double LEAVE_WITHIN_UNCERTAINTIES = 2;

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
void AnalyseArms(const Measurement *measurement, const MeasuredDesign *design, MeasuredFigures *figures);

// A warning, once.
void AddMeasuredWarning(MeasuredFigures *figures, MeasuredWarning warning);

#endif
