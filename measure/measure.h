// From a VNA measurement of the built diplexer to what each arm really is:
// the bridge arm's L1 and C1, the shunt arm's L2 and C2, their resonances,
// the coils' Q and how many turns to wind. Pure: the points go in, plain
// figures come out, nothing is allocated. The figures are the bench
// model's (measure/bench_model.h), fitted from f/3 to 3f and started from
// the straight-line fit of the de-embedded arms below.
//
// The circuit: two equal series resistors R from the ports to a centre
// junction; the bridge arm Za (L1 in series with C1) from port to port;
// the shunt arm Zb (L2 in parallel with C2) from the junction to ground.
// A symmetric two-port splits into two one-ports. Driven alike (even
// mode), no current flows in the bridge and each port sees R + 2 Zb;
// driven in opposition (odd mode), the junction is a virtual ground and
// each port sees R in parallel with Za / 2. So, with the mode reflections
// S11 + S21 and S11 - S21 at z0 = 50 ohms:
//   R + 2 Zb = z0 (1 + Ge) / (1 - Ge), i.e. Zb = (1 / (Y11 + Y12) - R) / 2
//   1/R + 2/Za = (1 - Go) / (z0 (1 + Go)), i.e. 1/Za = (Y11 - Y12 - 1/R) / 2
// which is 1/Za = -Zb / (R^2 + 2 R Zb) - Y12 written for the odd mode.
#ifndef VANTREL_MEASURE_MEASURE_H
#define VANTREL_MEASURE_MEASURE_H

#include "num/complex.h"
#include "circuit/circuit.h"
#include "measure/bench_model.h"
#include "touchstone/touchstone.h"

#include <stddef.h>

// The points as the Touchstone reader gives them: S referred to 50 ohms,
// a one-port's reflection in m[0][0] and the rest zero.
struct Measurement {
    const char *file;  // as the user gave it, for the report
    const TouchstonePoint *points;  // frequencies increasing
    size_t point_count;
    int port_count;  // 1 or 2
    // A two-port measured from port 1 alone: S12 and S22 are not in the
    // data, and the network's symmetry stands in for them.
    bool forward_only;
    // Frequencies the file gave twice, each with a whole record, merged.
    size_t repeated_frequencies;
    // The file's own reference (its R), which the points are no longer
    // referred to; 0 when not known, taken as 50 ohms.
    double file_reference_ohms;
};

// What the measurement is held against.
struct MeasuredDesign {
    double frequency_mhz;
    double resistor_ohms;  // each of the two series resistors
    double ideal_microhenries;
    double ideal_picofarads;
    int turns[2];  // wound on L1 and on L2; 0 when unknown
    double chosen_picofarads;  // the report's capacitor; 0 when none
    // The ports' delays when the builder knows them (--port-delay), in
    // ps; otherwise they are fitted.
    bool delays_given;
    double delay_ps[2];
    // The turns are the design's, the builder gave none; and the
    // inductance those turns give on the design's core (0 when none).
    bool turns_assumed;
    double wound_microhenries;
    int wound_turns;  // the design's, for wound_microhenries
};

// What the builder is told to do with a coil.
enum CoilAdvice {
    ADVICE_NONE,  // nothing the measurement can stand behind
    ADVICE_LEAVE,  // within what the measurement can tell
    ADVICE_SPREAD,
    ADVICE_SQUEEZE,
    ADVICE_ADD_TURNS,  // then spread or squeeze when the change says so
    ADVICE_REMOVE_TURNS,
};

// And with its capacitor, when that is the part that is off.
enum CapacitorAdvice {
    CAPACITOR_NONE,
    CAPACITOR_ADD_ACROSS,  // a standard value in parallel
    CAPACITOR_REPLACE,     // a standard value instead
};

// One arm's figures. A figure that cannot be had is NaN (JSON null).
struct ArmFigures {
    // The arm's own L and C as the bench model fits them: the winding with
    // the capacitor's leads, and the capacitance that resonates with it
    // where the arm's own reactance (with the coil's self-capacitance,
    // without the board's strays) crosses zero.
    double microhenries;
    double inductance_error_percent;  // of the ideal
    double picofarads;
    double capacitance_error_percent;
    double resonance_mhz;  // 1 / (2 pi sqrt(L C))
    double resonance_error_percent;  // of the design frequency
    double impedance_ohms;  // sqrt(L / C)
    double impedance_error_percent;  // of the design resistance
    // The coil's Q, 1 over its fitted loss at the arm's resonance; infinite when the
    // file shows no loss, NaN when it shows less than none (a warning).
    double coil_q;
    // The coil's inductance that puts the arm on the design frequency with
    // the capacitance as measured.
    double needed_microhenries;
    // The advice: the turns to wind, then the spread (below 0) or squeeze
    // in whole percents of L, and where the arm then resonates.
    double inductance_change_percent;
    int turns_now;  // 0 when unknown, and then no turns are advised
    int turns_advised;
    double advised_resonance_mhz;
    // The fit's posterior spread of the resonance, scaled by sqrt(chi2)
    // where that is above 1, with a floor: the real resonance lies within
    // it on 95 % of boards.
    double resonance_uncertainty_percent;
    // The same for the arm's L, C and sqrt(L / C), in percent of each.
    double microhenries_uncertainty_percent;
    double picofarads_uncertainty_percent;
    double impedance_uncertainty_percent;
    // The coil's Q when the file tells it, else the least it can be: where
    // the loss beside the coil cannot be told from the coil's own, the
    // file bounds Q from below only.
    bool coil_q_bound_only;
    double coil_q_least;
    // Within its uncertainty of f, with its capacitor within tolerance:
    // left as it is whatever the rest of the board does.
    bool within_uncertainty;
    CoilAdvice advice;
    // False when a warning says the measurement cannot stand behind any.
    bool advice_allowed;
    // The capacitor's own value as fitted (without the coil's
    // self-capacitance), and the advice on it.
    double capacitor_picofarads;
    double capacitor_off_percent;  // of the report's choice; NaN when none
    CapacitorAdvice capacitor_advice;
    double capacitor_advice_picofarads;  // the whole value put in or across
    double capacitor_advice_pair[2];  // its standard values: one, or an E12 pair's two (else 0)
    double capacitor_resonance_mhz;  // the arm's with the capacitor advised
};

// The board's response as the fit predicts it with the bench taken out:
// at f, the through loss and the worse port's return loss; from f/3 to
// 3f, the worse port's worst return loss and where, and the through
// path's band, where |S21|^2 is half its largest there (NaN where that
// is not reached within the window).
struct BoardResponse {
    bool known;
    double through_loss_db;
    double return_loss_db;
    double worst_return_loss_db;
    double worst_return_loss_mhz;
    double band_mhz[2];
};

// One step of the course of action, in the order a builder takes them:
// the capacitors first, then the coils, then a sweep to see.
enum StepAction {
    STEP_REPLACE_CAPACITOR,
    STEP_ADD_CAPACITOR,
    STEP_WIND_COIL,  // turns added or taken off, then a spread or squeeze
    STEP_SWEEP_AGAIN,
};

struct CourseStep {
    int arm;  // 0 the bridge (L1, C1), 1 the shunt (L2, C2); -1 for a sweep
    StepAction action;
    double measured_pf;  // the capacitor as it measures
    double capacitor_pf[2];  // the value, or an E12 pair's two (else 0)
    int turns_from;
    int turns_to;
    int stretch_percent;  // spread below 0, squeeze above
    // Where the turns are not known: the winding's inductance to wind, in
    // uH (NaN else).
    double wind_microhenries;
    BoardResponse predicted;  // the board once this step is done
};

const int MOST_COURSE_STEPS = 5;

// The fitted board as a plot sweeps it (FittedBoardS): the bench model's
// setting (its points left out) and its parameters with the bench taken
// out, as they are and with the course's plans done.
struct FittedBoard {
    bool known;
    BenchSetting setting;
    double now[BENCH_PARAMETERS];
    double followed[BENCH_PARAMETERS];
};

enum MeasuredWarning {
    WARNING_FEW_POINTS,
    WARNING_NOT_THIS_CIRCUIT,
    WARNING_RESONATES_FAR,
    WARNING_NEGATIVE_LOSS,
    WARNING_ASYMMETRIC,
    WARNING_RESISTORS_DIFFER,   // and this one's; the fit takes each as it is
    WARNING_REFERENCE_IMPEDANCE,
    WARNING_REPEATED_FREQUENCY,
    WARNING_OPEN_OR_SHORT,    // a part of one arm open or shorted
    WARNING_ATTENUATOR,       // a loss flat across the band, ports matched
    WARNING_RESISTORS_OTHER,  // resistors far from the value given
    WARNING_COIL_FAR,         // a coil far beyond what its turns should give
    WARNING_BENCH,            // lines or mismatch the calibration left, fitted
    WARNING_KINDS,
};

struct MeasuredFigures {
    const char *file;
    size_t points;
    double from_mhz;
    double to_mhz;
    int port_count;
    bool forward_only;
    // The largest |S11 - S22| or |S21 - S12| before averaging; NaN for
    // forward-only and one-port files.
    double asymmetry;
    double frequency_mhz;  // the design frequency the figures are taken at
    double return_loss_db;
    double through_loss_db;  // NaN for a one-port file
    double worst_return_loss_db;
    double worst_return_loss_mhz;
    bool has_arms;  // two-port files whose arms fit L and C
    ArmFigures bridge;  // L1 in series with C1
    ArmFigures shunt;   // L2 in parallel with C2
    // The points fitted: those from f/3 to 3f within the sweep.
    double window_from_mhz;
    double window_to_mhz;
    size_t window_points;
    size_t readable_points;  // from f/2 to 2f
    double port_delay_ps[2];  // fitted, or as given; NaN without a fit
    double port_delay_uncertainty_ps[2];  // 0 when given
    bool delays_given;
    double noise;  // the file's, from its second differences
    double reduced_chi2;  // the fit's, residuals over that noise
    double prior_chi2;  // the fit's parasitics against their priors
    double asymmetry_ratio;  // the fit's asymmetric residual over the noise's
    double better_reference_ohms;  // the reference that fits far better
    double far_resonance_mhz;  // the arm furthest from f
    double resistors_ohms[2];  // as fitted, port 1's and port 2's
    // The part of an arm that is open or shorted: its name ("L2") and
    // which; the through loss an attenuator leaves; each coil's winding
    // against what its turns give on the design's core, in percent.
    const char *fault_part;
    bool fault_open;
    double attenuator_db;
    double coil_far_percent[2];
    // What each port's calibration left that a bench closer to the board
    // would not have, as fitted (NaN where it is not beyond doubt): its
    // line's delay, its line's loss at 100 MHz, and its mismatch at f.
    double bench_line_ps[2];
    double bench_line_db[2];
    double bench_mismatch_db[2];
    bool coil_far[2];
    double design_resistor_ohms;  // as given, each
    size_t repeated_frequencies;
    int warning_count;
    MeasuredWarning warnings[WARNING_KINDS];
    // The course of action on the fitted board (its bench taken out): the
    // board as it is and as it would be with the steps done.
    bool has_course;
    BoardResponse board_now;
    BoardResponse board_after;
    int step_count;
    CourseStep steps[MOST_COURSE_STEPS];
    // The turns are the design's, not given: the advice assumes them.
    bool turns_assumed;
    FittedBoard fitted_board;
};

enum MeasuredVerdict {
    MEASURED_ANALYSED,
    MEASURED_TOO_FEW_POINTS,
    // The design frequency lies outside the sweep.
    MEASURED_FREQUENCY_OUTSIDE_SWEEP,
};

// A fit whose residuals have this many times the noise's power is not of
// the circuit.
const double MEASURED_RESIDUAL_CHI2 = 25;

// The fewest points from f/3 to 3f the arms are fitted from.
const size_t MEASURED_FEWEST_FITTED_POINTS = 8;

// Fewer points than this cannot stand for a sweep.
const size_t MIN_MEASURED_POINTS = TOUCHSTONE_FEWEST_POINTS;

// The measurement a finished reader holds.
Measurement MeasurementFromReader(const TouchstoneReader *reader, const char *file);

// The whole analysis. On any verdict but MEASURED_ANALYSED the figures are
// left as they were.
MeasuredVerdict AnalyseMeasurement(const Measurement *measurement, const MeasuredDesign *design,
                                   MeasuredFigures *figures);

// S of the fitted board at hz with the bench taken out, as the course
// predicts it (PredictBoard's model): as it is, or with the course's
// plans done (followed). False, and s untouched, when the figures hold no
// fitted board.
bool FittedBoardS(const MeasuredFigures *figures, bool followed, double hz, Matrix2 *s);

// The pieces, each its own step so a test can hold it to an independent
// account.

// S of a symmetric network from a full measurement, by averaging S11 with
// S22 and S21 with S12; a forward-only one takes S22 = S11, S12 = S21.
Matrix2 SymmetrizeS(const Matrix2 &s, bool forward_only);
// The larger of |S11 - S22| and |S21 - S12|.
double Asymmetry(const Matrix2 &s);

// The arms of a symmetric network's S (at 50 ohms) with series resistors
// r_ohms: the bridge's impedance and the shunt's admittance (1 / Zb, which
// stays finite where the shunt arm resonates open).
struct Arms {
    Complex bridge_impedance;
    Complex shunt_admittance;
};
Arms DeembedArms(const Matrix2 &symmetric_s, double resistor_ohms);

// S at frequency_hz, interpolated linearly in real and imaginary parts
// between the two points around it (frequency within the sweep).
Matrix2 InterpolateS(const TouchstonePoint *points, size_t count, double frequency_hz);

#endif
