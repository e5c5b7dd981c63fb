// From the ideal values to parts a ham can buy and wind: standard
// capacitors, turns on iron-powder toroids, and the crossover and impedance
// those real parts give. Pure: no window system, no C library state.
#ifndef VANTREL_CALC_PARTS_H
#define VANTREL_CALC_PARTS_H

#include "diplexer.h"

// A frequency argument read by the command's strict rules.
enum FrequencyVerdict {
    FREQUENCY_ACCEPTED,
    FREQUENCY_NOT_A_NUMBER,
    // A number but for one comma where the full stop belongs ("14,2").
    FREQUENCY_DECIMAL_COMMA,
    FREQUENCY_OUTSIDE_BAND,
};

// The whole text must be one number in the entry's grammar, after optional
// leading white space; nothing may follow it. On FREQUENCY_ACCEPTED the
// frequency is the value the window would read from the same text.
FrequencyVerdict ReadStrictFrequency(const char *text, double *frequency);

// One iron-powder toroid: the inductance of 100 turns, a whole number of
// microhenries, and the band it is good for, both ends included.
struct ToroidCore {
    const char *name;
    int mix;
    int al_microhenries;  // per 100 turns
    double low_mhz;
    double high_mhz;
};

extern const char TOROID_CORES_SOURCE[];
extern const ToroidCore TOROID_CORES[];
extern const int TOROID_CORE_COUNT;

// Capacitor values run over the E-series decades from 1 pF to 100,000 pF.
// "Nearest" is the smallest absolute difference from the ideal, computed in
// double from the double nearest each value; ties go to the larger value.
struct CapacitorChoice {
    double picofarads;
    double error_percent;  // of the ideal
};

struct CapacitorPair {
    double larger;  // a, with a >= b
    double smaller;
    double total;   // a + b, in parallel
    double error_percent;
};

CapacitorChoice NearestE12Capacitor(double ideal_picofarads);
CapacitorChoice NearestE24Capacitor(double ideal_picofarads);
// Ties between equal totals go to the larger a.
CapacitorPair BestE12Pair(double ideal_picofarads);

struct CoilChoice {
    const ToroidCore *core;
    int turns;
    double microhenries;
    double error_percent;
};

// The inductance of n turns, AL x n^2 / 10,000: the double nearest the
// true value, so equal inductances on different cores are equal doubles.
double CoilInductance(const ToroidCore *core, int turns);
// The whole number of turns, from one up to MAX_TURNS, nearest the ideal;
// equally near counts go to the fewer turns.
const int MAX_TURNS = 100000;
CoilChoice WindCoil(const ToroidCore *core, double ideal_microhenries);
bool CoreCoversFrequency(const ToroidCore *core, double frequency_mhz);

// The circuit as built from the best E12 pair and the coil of smallest
// absolute error, with true pi: the crossover and impedance it really has.
struct AsBuilt {
    int coil;  // index into the report's coils
    double picofarads;
    double microhenries;
    double crossover_mhz;
    double crossover_error_percent;  // of the frequency asked for
    double impedance_ohms;
    double impedance_error_percent;  // of 50 ohms
};

// Everything the command reports for one accepted frequency. The core
// table may grow up to MAX_COILS entries.
const int MAX_COILS = 64;

struct PartsReport {
    double frequency_mhz;
    char inductance_text[VALUE_TEXT_CAPACITY];
    char capacitance_text[VALUE_TEXT_CAPACITY];
    double microhenries;
    double picofarads;
    CapacitorChoice e12;
    CapacitorChoice e24;
    CapacitorPair e12_pair;
    CoilChoice coils[MAX_COILS];
    int coil_count;
    bool has_as_built;  // false only when no core covers the frequency
    AsBuilt as_built;
};

double ErrorPercent(double value, double ideal);
AsBuilt BuildCircuit(double frequency_mhz, double picofarads, double microhenries);
void ChooseParts(double frequency_mhz, PartsReport *report);

#endif
