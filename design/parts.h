// From the ideal values to parts a ham can buy and wind: standard
// capacitors, turns on iron-powder toroids, and the crossover and impedance
// those real parts give. Pure: no window system, no C library state.
#ifndef VANTREL_DESIGN_PARTS_H
#define VANTREL_DESIGN_PARTS_H

#include "calc/diplexer.h"
#include "num/units.h"

// A frequency argument read by the command's strict rules.
enum FrequencyVerdict {
    FREQUENCY_ACCEPTED,
    FREQUENCY_NOT_A_NUMBER,
    // A number but for one comma where the full stop belongs ("14,2").
    FREQUENCY_DECIMAL_COMMA,
    FREQUENCY_OUTSIDE_BAND,
    // A number, with a full stop or a comma, and a unit after it: Hz,
    // kHz, MHz or GHz in any case, with or without a space ("14 MHz").
    FREQUENCY_UNIT_WRITTEN,
    // From 0.09 itself up to the band's true lower bound, the single-
    // precision value of 0.09, which lies just above it.
    FREQUENCY_BELOW_BOUND,
};

// The whole text must be one number in the entry's grammar, with optional
// white space before and after it; nothing else may follow it. On
// FREQUENCY_ACCEPTED the frequency is the value the window would read
// from the same text.
FrequencyVerdict ReadStrictFrequency(const char *text, double *frequency);

// Where the number of a refused argument ends, with a full stop or, when
// that reads less, a comma as decimal point; NULL when none starts it.
// *comma tells which.
const char *SkipArgumentNumber(const char *text, bool *comma);
// Where the unit after a number ends ("MHz", "khz"), or NULL; *mega tells
// whether it is MHz.
const char *SkipFrequencyUnit(const char *text, bool *mega);

// One iron-powder toroid: the inductance of 100 turns, a whole number of
// microhenries, the band it is good for, both ends included, and its size
// in thousandths of an inch, as the figures are published.
struct ToroidCore {
    const char *name;
    int mix;
    int al_microhenries;  // per 100 turns
    double low_mhz;
    double high_mhz;
    int outer_mils;  // diameter
    int inner_mils;  // diameter
    int height_mils;
};

extern const char TOROID_CORES_SOURCE[];
extern const ToroidCore TOROID_CORES[];
extern const int TOROID_CORE_COUNT;

// Thousandths of an inch in millimetres, the double nearest the exact value.
double MilsToMillimetres(int mils);

// One size of enamelled copper wire with a single build of enamel: the
// published limits of its overall diameter, in ten-thousandths of an inch.
struct MagnetWire {
    int awg;
    int min_increase;  // of the diameter, over the bare wire
    int max_overall;
};

// The sizes from AWG 16 to AWG 36, thickest first.
extern const char MAGNET_WIRE_SOURCE[];
extern const MagnetWire MAGNET_WIRES[];
extern const int MAGNET_WIRE_COUNT;

// The bare copper by the gauge's definition, 0.127 mm x 92^((36 - n) / 39).
double BareWireMillimetres(int awg);
// The overall diameter of the nominal wire: midway between the thinnest
// the limits allow on the bare wire (its minimum increase) and the
// thickest (the maximum overall diameter).
double WireMillimetres(const MagnetWire *wire);

// The thickest wire whose turns fill at most MAX_FILL_PERCENT of the
// core's inner circumference, N d <= 0.75 pi (ID - d), so that they can
// still be spread or squeezed to tune the coil; and the length to cut: N
// turns, each round the core's cross-section with the wire's centre at d/2
// from it, (OD - ID) + 2 H + pi d, and a lead at each end.
struct WireChoice {
    int awg;  // 0 when even the thinnest fills more
    double diameter_mm;
    double fill_percent;  // N d / (pi (ID - d))
    double length_mm;
};

const int LEAD_MILLIMETRES = 25;
const double MAX_FILL_PERCENT = 75;
double WireFillPercent(const ToroidCore *core, int turns, double diameter_mm);
bool TurnsLeaveRoomToTune(const ToroidCore *core, int turns, double diameter_mm);
double WireLengthMillimetres(const ToroidCore *core, int turns, double diameter_mm);
WireChoice ChooseWire(const ToroidCore *core, int turns);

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
    WireChoice wire;
};

// The inductance of n turns, AL x n^2 / 10,000: the double nearest the
// true value, so equal inductances on different cores are equal doubles.
double CoilInductance(const ToroidCore *core, int turns);
// The whole number of turns, from one up to MAX_TURNS, nearest the ideal;
// equally near counts go to the fewer turns.
const int MAX_TURNS = 100000;
CoilChoice WindCoil(const ToroidCore *core, double ideal_microhenries);
bool CoreCoversFrequency(const ToroidCore *core, double frequency_mhz);

// The nearest parts: the best E12 pair where it is nearer the ideal
// than the single E12 value, or else that single capacitor, and the coil
// of smallest absolute error among those with a wire of AWG 30 or thicker
// (a tie keeps the table's order), with true pi: the crossover and
// impedance it really has. When no coil has such a wire, the coil of
// smallest error of all. Where they land far from f or 50 ohms, the
// circuit is built from the parts weighed below.
const int THINNEST_BUILT_AWG = 30;

// With the capacitors chosen, the coil that brings the arms exactly to the
// frequency is 1 / ((2 pi f)^2 C): the wound coil moves that far when its
// turns are spread (less inductance) or squeezed (more). Beyond
// MAX_TUNE_PERCENT neither reaches, and the whole number of turns on the
// same core nearest the target is the way.
const double MAX_TUNE_PERCENT = 5;

// Weighing the parts, where the nearest parts land more than
// MAX_NEAREST_ERROR_PERCENT from f or from 50 ohms. A set is a coil and
// the capacitance mounted for each of C1 and C2; its worse error is the
// larger of its crossover's and its impedance's, in percent (and the
// nearest parts stand where that is MAX_NEAREST_ERROR_PERCENT or less).
//
// The sets weighed: each coil of the report's cores with its turns and
// one turn either side, where that coil takes a wire of
// THINNEST_BUILT_AWG or thicker (the nearest parts' coil always), with
// each total of one E12 value or of an E12 pair (as the pair's search
// builds them) within CAPACITOR_WINDOW_PERCENT of the ideal. The set of
// the smallest worse error is built where it betters the nearest parts'
// by MIN_WEIGHED_GAIN_PERCENT or more: a smaller gain is not worth a
// different part. Equal worse errors go to the coil higher in the
// report, then to fewer turns, then to the smaller total.
//
// To first order a coil dL off and capacitors dC off give the crossover
// -(dL + dC) / 2 and the impedance (dL - dC) / 2, so the worse error is
// (|dL| + |dC|) / 2 and the nearest parts are nearly always best: what
// weighing finds is a better balance where the parts are far off, and
// the alternatives a builder has.
const double MAX_NEAREST_ERROR_PERCENT = 1;
const double CAPACITOR_WINDOW_PERCENT = 20;
const double MIN_WEIGHED_GAIN_PERCENT = 0.1;
// The alternatives said: the best set on each of the ALTERNATIVE_COILS
// other coils whose best sets are best, then, on the coil built, the
// total whose crossover is nearest f, where it is not the one built.
const int ALTERNATIVE_COILS = 2;
const int MAX_ALTERNATIVES = ALTERNATIVE_COILS + 1;

struct PartsSet {
    int coil;  // index into the report's coils: the core
    int turns;
    double microhenries;
    // Picofarads in all, as one capacitor and one in parallel with it
    // (0 when there is none).
    double picofarads;
    double capacitor_picofarads;
    double added_picofarads;
    double crossover_error_percent;
    double impedance_error_percent;
};

enum AlternativeAim {
    AIM_BOTH,       // the best worse error on its coil
    AIM_CROSSOVER,  // the built coil, the crossover nearest f
};

struct Alternative {
    AlternativeAim aim;
    PartsSet set;
};

struct AsBuilt {
    int coil;  // index into the report's coils: the core
    int turns;
    bool needs_thinner_wire;  // than THINNEST_BUILT_AWG
    double picofarads;
    // What is mounted for each of C1 and C2, picofarads in all: a
    // capacitor, and one in parallel with it (0 when there is none).
    double capacitor_picofarads;
    double added_picofarads;
    double microhenries;
    double crossover_mhz;
    double crossover_error_percent;  // of the frequency asked for
    double impedance_ohms;
    double impedance_error_percent;  // of 50 ohms
    double target_microhenries;
    double tune_percent;  // (target / wound - 1) in percent
    int target_turns;     // on the built coil's core, nearest the target
    // Where the nearest parts miss by more than MAX_NEAREST_ERROR_PERCENT:
    // the set built, its worse error, whether it replaced the nearest
    // parts, those parts, and the alternatives best first.
    bool weighed;
    bool replaced;
    double worse_error_percent;
    PartsSet nearest;
    Alternative alternatives[MAX_ALTERNATIVES];
    int alternative_count;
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
    bool e12_pair_nearer;  // than the single E12 value: only then is it shown
    CoilChoice coils[MAX_COILS];
    int coil_count;
    bool has_as_built;  // false only when no core covers the frequency
    AsBuilt as_built;
};

AsBuilt BuildCircuit(double frequency_mhz, double picofarads, double microhenries);
// The index of the report's coil for the nearest parts, or -1 when the
// report has none.
int ChooseBuiltCoil(const PartsReport *report, bool *needs_thinner_wire);
double WorseErrorPercent(const PartsSet *set);
// With the nearest parts in report->as_built, and where they miss by
// more than MAX_NEAREST_ERROR_PERCENT, the circuit built from the sets
// weighed and the alternatives.
void WeighParts(PartsReport *report);
void ChooseParts(double frequency_mhz, PartsReport *report);

#endif
