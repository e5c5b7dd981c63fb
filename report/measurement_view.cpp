// The measurement's block: what the file is and which of it was fitted,
// the return and through loss it shows, each arm's parts as measured with
// the resonance's uncertainty, the advice and what following it gives,
// and the warnings, as lines a ham reads at the bench with the JSON
// members of their figures.
#include "views.h"

#include "report.h"

#include "num/units.h"
#include "measure/measure.h"
#include "measure/fit.h"
#include "circuit/circuit.h"

#include <string.h>

namespace {

// Above this a coil's Q is lost in the noise of any VNA.
const double Q_SHOWN = 1000;
const int LOSS_DECIMALS = 1;
const int THROUGH_LOSS_DECIMALS = 2;
const int SWEEP_MHZ_DECIMALS = 3;
const int RESONANCE_DECIMALS = 3;
const int COIL_DECIMALS = 3;
const int CAPACITANCE_DECIMALS_SHOWN = 1;
const int IMPEDANCE_DECIMALS = 2;
const int ERROR_DECIMALS = 1;
const int ASYMMETRY_DECIMALS = 4;
const int WARNING_FIGURE_DECIMALS = 1;
const int FAR_RESONANCE_DECIMALS = 2;
const int PORT_DELAY_DECIMALS = 0;
// What the arms' percentages are of, said once above them.
const char PERCENTAGES_WORDS[] = "of the ideal L and C, of f, and of 50 ohms";
// Where the block's members go, and those of the board if the advice is
// followed.
const char MEASURED_PREFIX[] = "measured.";
const char AFTER_PREFIX[] = "measured.if_followed.";

// The JSON's order, where it is not the text's: the file, its losses,
// what was fitted and the board if the advice is followed, the warnings,
// then the arms.
const int RANK_SOURCE = 0;
const int RANK_LOSSES = 1;
const int RANK_WINDOW = 2;
const int RANK_AFTER = 3;
const int RANK_WARNINGS = 4;
const int RANK_ARMS = 5;

bool IsKnown(double x)
{
    return x == x;
}

// value with the decimals given, a minus sign when negative.
void AppendDecimals(View *view, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    if (value < 0) {
        AppendCellText(view, "-");
        value = -value;
    }
    FormatFixed(text, sizeof text, value, decimals);
    AppendCellText(view, text);
}

// Up to the decimals given, without trailing zeros: "4.5", "18".
void AppendCompact(View *view, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    size_t n = FormatFixed(text, sizeof text, value < 0 ? -value : value, decimals);
    if (memchr(text, '.', n)) {
        while (text[n - 1] == '0')
            text[--n] = '\0';
        if (text[n - 1] == '.')
            text[--n] = '\0';
    }
    if (value < 0)
        AppendCellText(view, "-");
    AppendCellText(view, text);
}

void AppendMhz(View *view, double mhz)
{
    AppendCompact(view, mhz, SWEEP_MHZ_DECIMALS);
    AppendCellText(view, " MHz");
}

// " (+1.2 %)"
void AppendError(View *view, double percent)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatSigned(text, percent, ERROR_DECIMALS);
    AppendCellText(view, " (");
    AppendCellText(view, text);
    AppendCellText(view, " %)");
}

// A loss in dB, "> 60 dB" beyond what can be measured.
void AppendLoss(View *view, double db, int decimals)
{
    if (!(db <= LOSS_SHOWN_DB)) {
        AppendCellText(view, "> ");
        AppendCompact(view, LOSS_SHOWN_DB, 0);
    } else {
        AppendDecimals(view, db, decimals);
    }
    AppendCellText(view, " dB");
}

// ", SWR 1.04" of a return loss.
void AppendSwr(View *view, double return_loss_db)
{
    AppendCellText(view, ", SWR ");
    AppendFormatted(view, FormatSwr, StandingWaveRatio(return_loss_db));
}

void AddSource(View *view, const MeasuredFigures *measured)
{
    AddLine(view, "source", "measured", RANK_SOURCE);
    AddCell(view, 0);
    AddCellLead(view, measured->file);
    AppendCellText(view, ", ");
    AppendFormatted(view, FormatRoundTrip, (double)measured->points);
    AppendCellText(view, " points, ");
    AppendCompact(view, measured->from_mhz, SWEEP_MHZ_DECIMALS);
    AppendCellText(view, " to ");
    AppendMhz(view, measured->to_mhz);
    AppendCellText(view, ", ");
    if (measured->port_count < 2) {
        AppendCellText(view, "one port (S11)");
    } else if (measured->forward_only) {
        AppendCellText(view, "forward only (S22 = S11, S12 = S21 assumed)");
    } else {
        AppendCellText(view, "both directions averaged, asymmetry ");
        AppendDecimals(view, measured->asymmetry, ASYMMETRY_DECIMALS);
    }
    AddStringMember(view, "file", measured->file);
    AddNumberMember(view, "points", (double)measured->points);
    AddNumberMember(view, "from_mhz", measured->from_mhz);
    AddNumberMember(view, "to_mhz", measured->to_mhz);
    AddBoolMember(view, "forward_only", measured->forward_only);
    AddNumberMember(view, "asymmetry", measured->asymmetry);
}

// "fitted        3 to 27 MHz (301 points), port delays 112 and 87 ps", and
// its members on every two-port file.
void AddWindow(View *view, const MeasuredFigures *measured)
{
    if (measured->port_count < 2)
        return;
    if (!IsKnown(measured->window_from_mhz)) {
        AddHiddenLine(view, "window", RANK_WINDOW);
    } else {
        AddLine(view, "window", "fitted", RANK_WINDOW);
        AddCell(view, 0);
        AppendCompact(view, measured->window_from_mhz, SWEEP_MHZ_DECIMALS);
        AppendCellText(view, " to ");
        AppendMhz(view, measured->window_to_mhz);
        AppendCellText(view, " (");
        AppendFormatted(view, FormatRoundTrip, (double)measured->window_points);
        AppendCellText(view, measured->window_points == 1 ? " point)" : " points)");
        if (measured->has_arms) {
            AppendCellText(view, ", port delays ");
            AppendDecimals(view, measured->port_delay_ps[0], PORT_DELAY_DECIMALS);
            AppendCellText(view, " and ");
            AppendDecimals(view, measured->port_delay_ps[1], PORT_DELAY_DECIMALS);
            AppendCellText(view, measured->delays_given ? " ps as given" : " ps");
        }
    }
    const double window[] = {measured->window_from_mhz, measured->window_to_mhz};
    AddNumbersMember(view, "window_mhz", window, 2);
    AddNumberMember(view, "window_points", (double)measured->window_points);
    AddNumbersMember(view, "port_delay_ps", measured->port_delay_ps, 2);
    AddBoolMember(view, "port_delay_given", measured->delays_given);
    AddNumberMember(view, "noise", measured->noise);
    AddNumberMember(view, "residual_over_noise", __builtin_sqrt(measured->reduced_chi2));
}

void AppendAt(View *view, const char *frequency)
{
    AppendCellText(view, " at ");
    AppendCellText(view, frequency);
    AppendCellText(view, " MHz");
}

void AddLosses(View *view, const MeasuredFigures *measured)
{
    char frequency[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(frequency, measured->frequency_mhz);
    AddLine(view, "return_loss", "return loss", RANK_LOSSES);
    AddCell(view, 0);
    AppendLoss(view, measured->return_loss_db, LOSS_DECIMALS);
    AppendAt(view, frequency);
    AppendSwr(view, measured->return_loss_db);
    AddNumberMember(view, "return_loss_db", measured->return_loss_db);
    AddNumberMember(view, "swr", StandingWaveRatio(measured->return_loss_db));
    if (measured->port_count == 2) {
        AddLine(view, "through_loss", "through loss", RANK_LOSSES);
        AddCell(view, 0);
        AppendLoss(view, measured->through_loss_db, THROUGH_LOSS_DECIMALS);
        AppendAt(view, frequency);
    }
    // A one-port file has no through loss to show, and null for it.
    AddNumberMember(view, "through_loss_db", measured->through_loss_db);
    AddLine(view, "worst_return", "worst return", RANK_LOSSES);
    AddCell(view, 0);
    AppendLoss(view, measured->worst_return_loss_db, LOSS_DECIMALS);
    AppendCellText(view, " at ");
    AppendMhz(view, measured->worst_return_loss_mhz);
    AppendSwr(view, measured->worst_return_loss_db);
    AddNumberMember(view, "worst_return_loss_db", measured->worst_return_loss_db);
    AddNumberMember(view, "worst_return_loss_mhz", measured->worst_return_loss_mhz);
    AddNumberMember(view, "worst_swr", StandingWaveRatio(measured->worst_return_loss_db));
}

// An arm's names and the paths of its members, one table a kind of path.
enum ArmMember {
    ARM_MICROHENRIES,
    ARM_INDUCTANCE_ERROR,
    ARM_PICOFARADS,
    ARM_CAPACITANCE_ERROR,
    ARM_RESONANCE,
    ARM_RESONANCE_ERROR,
    ARM_UNCERTAINTY,
    ARM_IMPEDANCE,
    ARM_IMPEDANCE_ERROR,
    ARM_COIL_Q,
    ARM_NEEDED,
    ARM_ADVICE,
    ARM_TURNS_NOW,
    ARM_TURNS_ADVISED,
    ARM_CHANGE,
    ARM_ADVISED_RESONANCE,
    ARM_CAPACITOR_ADVICE,
    ARM_CAPACITOR_PICOFARADS,
    ARM_CAPACITOR_TEXT,
    ARM_MEMBERS,
};

struct Arm {
    const char *key;
    const char *label;
    const char *coil;
    const char *capacitor;
    const char *prefix;  // of its members' paths
};

// The arm's members' paths, by ArmMember, under the arm's prefix.
const char *const ARM_PATHS[ARM_MEMBERS] = {
    "microhenries", "inductance_error_percent", "picofarads", "capacitance_error_percent", "resonance_mhz",
    "resonance_error_percent", "resonance_uncertainty_percent", "impedance_ohms", "impedance_error_percent",
    "coil_q", "needed_microhenries", "advice", "turns_now", "turns_advised", "inductance_change_percent",
    "advised_resonance_mhz", "capacitor_advice", "capacitor_advice.picofarads", "capacitor_advice.text"};

const Arm BRIDGE = {"bridge", "bridge arm", "L1", "C1", "measured.bridge."};
const Arm SHUNT = {"shunt", "shunt arm", "L2", "C2", "measured.shunt."};

const char *const ADVICE_WORDS[] = {"none", "leave", "spread", "squeeze", "add_turns", "remove_turns"};

// "bridge arm    L1 0.912 uH (+3.1 %)  C1 352.1 pF (-0.5 %)  resonance
// 7.251 MHz ± 0.4 % (+2.8 %)" and a second line with sqrt(L/C) and the
// coil's Q.
void AddArm(View *view, const Arm *arm, const ArmFigures *figures)
{
    SetMemberPrefix(view, arm->prefix);
    AddLine(view, arm->key, arm->label, RANK_ARMS);
    AddCell(view, 0);
    AppendCellText(view, arm->coil);
    AppendCellText(view, " ");
    AppendDecimals(view, figures->microhenries, COIL_DECIMALS);
    AppendCellText(view, " uH");
    AppendError(view, figures->inductance_error_percent);
    AppendCellText(view, "  ");
    AppendCellText(view, arm->capacitor);
    AppendCellText(view, " ");
    AppendDecimals(view, figures->picofarads, CAPACITANCE_DECIMALS_SHOWN);
    AppendCellText(view, " pF");
    AppendError(view, figures->capacitance_error_percent);
    AppendCellText(view, "  resonance ");
    AppendDecimals(view, figures->resonance_mhz, RESONANCE_DECIMALS);
    AppendCellText(view, " MHz \xc2\xb1 ");
    AppendDecimals(view, figures->resonance_uncertainty_percent, ERROR_DECIMALS);
    AppendCellText(view, " %");
    AppendError(view, figures->resonance_error_percent);
    const double *values[] = {&figures->microhenries, &figures->inductance_error_percent, &figures->picofarads,
                              &figures->capacitance_error_percent, &figures->resonance_mhz,
                              &figures->resonance_error_percent, &figures->resonance_uncertainty_percent};
    for (int k = ARM_MICROHENRIES; k <= ARM_UNCERTAINTY; ++k)
        AddNumberMember(view, ARM_PATHS[k], *values[k - ARM_MICROHENRIES]);

    AddLine(view, "arm_impedance", "", RANK_ARMS);
    AddCell(view, 0);
    AppendCellText(view, "sqrt(");
    AppendCellText(view, arm->coil);
    AppendCellText(view, "/");
    AppendCellText(view, arm->capacitor);
    AppendCellText(view, ") ");
    AppendDecimals(view, figures->impedance_ohms, IMPEDANCE_DECIMALS);
    AppendCellText(view, " ohms");
    AppendError(view, figures->impedance_error_percent);
    AppendCellText(view, "  coil Q ");
    if (!IsKnown(figures->coil_q)) {
        AppendCellText(view, "not known (the fitted loss is below zero)");
    } else if (!(figures->coil_q <= Q_SHOWN)) {
        AppendCellText(view, "> ");
        AppendCompact(view, Q_SHOWN, 0);
    } else {
        AppendDecimals(view, figures->coil_q, 0);
    }
    AddNumberMember(view, ARM_PATHS[ARM_IMPEDANCE], figures->impedance_ohms);
    AddNumberMember(view, ARM_PATHS[ARM_IMPEDANCE_ERROR], figures->impedance_error_percent);
    AddNumberMember(view, ARM_PATHS[ARM_COIL_Q], figures->coil_q);
    SetMemberPrefix(view, MEASURED_PREFIX);
}

void AppendTurns(View *view, int turns)
{
    AppendFormatted(view, FormatRoundTrip, turns);
    AppendCellText(view, turns == 1 ? " turn" : " turns");
}

// "squeeze by 3 %", "spread by 2 %": squeezing the turns together raises
// L, spreading them apart lowers it.
void AppendTuning(View *view, double percent)
{
    AppendCellText(view, percent < 0 ? "spread by " : "squeeze by ");
    AppendCompact(view, percent < 0 ? -percent : percent, ERROR_DECIMALS);
    AppendCellText(view, " %");
}

// The coil's advice in words after its name:
// "take off 1 turn, then squeeze by 3 % (15 -> 14 turns: 7.102 MHz)".
void AppendAdviceWords(View *view, const ArmFigures *arm, const SettingNames *names)
{
    switch (arm->advice) {
    case ADVICE_NONE:
        if (!arm->advice_allowed) {
            AppendCellText(view, "no advice: see the warnings");
        } else if (arm->turns_now == 0) {
            AppendCellText(view, "wind it to ");
            AppendDecimals(view, arm->needed_microhenries, COIL_DECIMALS);
            AppendCellText(view, " uH (give ");
            AppendCellText(view, names->turns);
            AppendCellText(view, " for the turns to change)");
        } else {
            AppendCellText(view, "no change within reach brings it nearer f");
        }
        return;
    case ADVICE_LEAVE:
        if (arm->capacitor_advice != CAPACITOR_NONE) {
            AppendCellText(view, "leave it once the capacitor is changed");
            return;
        }
        AppendCellText(view, "leave it: ");
        AppendCompact(view, arm->resonance_error_percent < 0 ? -arm->resonance_error_percent
                                                             : arm->resonance_error_percent,
                      ERROR_DECIMALS);
        AppendCellText(view, " % off is within what the measurement can tell");
        return;
    case ADVICE_SPREAD:
    case ADVICE_SQUEEZE:
        AppendTuning(view, arm->inductance_change_percent);
        AppendCellText(view, " (");
        break;
    case ADVICE_ADD_TURNS:
    case ADVICE_REMOVE_TURNS: {
        int difference = arm->turns_advised - arm->turns_now;
        AppendCellText(view, difference < 0 ? "take off " : "add ");
        AppendTurns(view, difference < 0 ? -difference : difference);
        if (arm->inductance_change_percent != 0) {
            AppendCellText(view, ", then ");
            AppendTuning(view, arm->inductance_change_percent);
        }
        AppendCellText(view, " (");
        AppendFormatted(view, FormatRoundTrip, arm->turns_now);
        AppendCellText(view, " -> ");
        AppendTurns(view, arm->turns_advised);
        AppendCellText(view, ": ");
        break;
    }
    }
    AppendDecimals(view, arm->advised_resonance_mhz, RESONANCE_DECIMALS);
    AppendCellText(view, " MHz)");
}

// A count that is not known (0) is null.
void AddTurnsMember(View *view, const char *path, int turns)
{
    if (turns > 0)
        AddNumberMember(view, path, turns);
    else
        AddNullMember(view, path);
}

void AddAdvice(View *view, const char *label, const Arm *arm, const ArmFigures *figures, const SettingNames *names)
{
    AddLine(view, "advice", label, RANK_ARMS);
    AddCell(view, 0);
    AppendCellText(view, arm->coil);
    AppendCellText(view, ": ");
    AppendAdviceWords(view, figures, names);
    SetMemberPrefix(view, arm->prefix);
    AddNumberMember(view, ARM_PATHS[ARM_NEEDED], figures->needed_microhenries);
    AddStringMember(view, ARM_PATHS[ARM_ADVICE], ADVICE_WORDS[figures->advice]);
    AddTurnsMember(view, ARM_PATHS[ARM_TURNS_NOW], figures->turns_now);
    AddTurnsMember(view, ARM_PATHS[ARM_TURNS_ADVISED], figures->turns_advised);
    AddNumberMember(view, ARM_PATHS[ARM_CHANGE], figures->inductance_change_percent);
    AddNumberMember(view, ARM_PATHS[ARM_ADVISED_RESONANCE], figures->advised_resonance_mhz);
    SetMemberPrefix(view, MEASURED_PREFIX);
}

// "add 6.8 pF across C1 (7.100 MHz)", "replace C1 with 300 pF (...)",
// with why when the capacitor is off the report's choice; null in the
// JSON when the capacitor is to stay.
void AddCapacitorAdvice(View *view, const char **label, const Arm *arm, const ArmFigures *figures)
{
    if (figures->capacitor_advice == CAPACITOR_NONE) {
        AddHiddenLine(view, "capacitor", RANK_ARMS);
        SetMemberPrefix(view, arm->prefix);
        AddNullMember(view, ARM_PATHS[ARM_CAPACITOR_ADVICE]);
        SetMemberPrefix(view, MEASURED_PREFIX);
        return;
    }
    AddLine(view, "capacitor", *label, RANK_ARMS);
    *label = "";
    AddCell(view, 0);
    char value[NUMBER_TEXT_CAPACITY];
    FormatPicofarads(value, figures->capacitor_advice_picofarads);
    if (figures->capacitor_advice == CAPACITOR_ADD_ACROSS) {
        AppendCellText(view, "add ");
        AppendCellText(view, value);
        AppendCellText(view, " pF across ");
        AppendCellText(view, arm->capacitor);
    } else {
        AppendCellText(view, "replace ");
        AppendCellText(view, arm->capacitor);
        AppendCellText(view, " with ");
        AppendCellText(view, value);
        AppendCellText(view, " pF");
    }
    AppendCellText(view, " (");
    AppendDecimals(view, figures->capacitor_resonance_mhz, RESONANCE_DECIMALS);
    AppendCellText(view, " MHz)");
    if (IsKnown(figures->capacitor_off_percent)) {
        AppendCellText(view, ": it measures ");
        AppendDecimals(view, figures->capacitor_picofarads, CAPACITANCE_DECIMALS_SHOWN);
        AppendCellText(view, " pF");
        AppendError(view, figures->capacitor_off_percent);
        AppendCellText(view, " against the capacitor chosen, check it");
    }
    SetMemberPrefix(view, arm->prefix);
    AddNumberMember(view, ARM_PATHS[ARM_CAPACITOR_PICOFARADS], figures->capacitor_advice_picofarads);
    AddCellTextMember(view, ARM_PATHS[ARM_CAPACITOR_TEXT]);
    SetMemberPrefix(view, MEASURED_PREFIX);
}

// An arm the file cannot tell: every member null, and no advice.
void AddUnknownArm(View *view, const Arm *arm)
{
    AddHiddenLine(view, arm->key, RANK_ARMS);
    SetMemberPrefix(view, arm->prefix);
    for (int k = ARM_MICROHENRIES; k <= ARM_CAPACITOR_ADVICE; ++k) {
        if (k == ARM_ADVICE)
            AddStringMember(view, ARM_PATHS[k], ADVICE_WORDS[ADVICE_NONE]);
        else
            AddNullMember(view, ARM_PATHS[k]);
    }
    SetMemberPrefix(view, MEASURED_PREFIX);
}

// Whether the arm is to be changed at all.
bool HasAction(const ArmFigures *arm)
{
    return (arm->advice != ADVICE_NONE && arm->advice != ADVICE_LEAVE) || arm->capacitor_advice != CAPACITOR_NONE;
}

// "if followed   through loss 0.31 dB, return loss 28.1 dB, band 5.213 to
// 9.81 MHz": the board by the circuit's model with the arms as fitted and
// the advice followed.
void AddAfterAdvice(View *view, const MeasuredFigures *measured)
{
    if (!measured->has_after) {
        AddHiddenLine(view, "if_followed", RANK_AFTER);
        AddNullMember(view, "if_followed");
        return;
    }
    const CircuitFigures *after = &measured->after;
    if (HasAction(&measured->bridge) || HasAction(&measured->shunt)) {
        AddLine(view, "if_followed", "if followed", RANK_AFTER);
        AddCell(view, 0);
        AppendCellText(view, "through loss ");
        AppendLoss(view, after->through_loss_db, THROUGH_LOSS_DECIMALS);
        AppendCellText(view, ", return loss ");
        AppendLoss(view, after->return_loss_db, LOSS_DECIMALS);
        AppendSwr(view, after->return_loss_db);
        AppendCellText(view, ", band ");
        if (IsKnown(after->band_low_hz))
            AppendCompact(view, after->band_low_hz / HZ_PER_MHZ, SWEEP_MHZ_DECIMALS);
        else
            AppendCellText(view, "?");
        AppendCellText(view, " to ");
        if (IsKnown(after->band_high_hz))
            AppendMhz(view, after->band_high_hz / HZ_PER_MHZ);
        else
            AppendCellText(view, "? MHz");
    } else {
        AddHiddenLine(view, "if_followed", RANK_AFTER);
    }
    SetMemberPrefix(view, AFTER_PREFIX);
    AddNumberMember(view, "through_loss_db", after->through_loss_db);
    AddNumberMember(view, "return_loss_db", after->return_loss_db);
    AddNumberMember(view, "band_low_mhz", after->band_low_hz / HZ_PER_MHZ);
    AddNumberMember(view, "band_high_mhz", after->band_high_hz / HZ_PER_MHZ);
    AddNumberMember(view, "swr", StandingWaveRatio(after->return_loss_db));
    AddNumberMember(view, "worst_return_loss_db", after->worst_return_loss_db);
    AddNumberMember(view, "worst_swr", StandingWaveRatio(after->worst_return_loss_db));
    SetMemberPrefix(view, MEASURED_PREFIX);
}

void AddArms(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    if (measured->port_count < 2) {
        AddLine(view, "arms", "arms", RANK_ARMS);
        AddTextCell(view, "a two-port measurement (.s2p) is needed to tell the arms apart");
        return;
    }
    if (!measured->has_arms) {
        AddLine(view, "arms", "arms", RANK_ARMS);
        if (measured->window_points < BENCH_FEWEST_POINTS)
            AddTextCell(view, "too few points from f/3 to 3f to fit the arms");
        else
            AddTextCell(view, "the measurement does not fit an L and a C in each arm: is it this diplexer, with "
                              "these resistors?");
        AddUnknownArm(view, &BRIDGE);
        AddUnknownArm(view, &SHUNT);
        AddAfterAdvice(view, measured);
        return;
    }
    AddLine(view, "percentages", "percentages", RANK_ARMS);
    AddTextCell(view, PERCENTAGES_WORDS);
    AddArm(view, &BRIDGE, &measured->bridge);
    AddArm(view, &SHUNT, &measured->shunt);
    AddAdvice(view, "advice", &BRIDGE, &measured->bridge, names);
    AddAdvice(view, "", &SHUNT, &measured->shunt, names);
    const char *label = "capacitor";
    AddCapacitorAdvice(view, &label, &BRIDGE, &measured->bridge);
    AddCapacitorAdvice(view, &label, &SHUNT, &measured->shunt);
    AddAfterAdvice(view, measured);
}

const char *const WARNING_CODES[WARNING_KINDS] = {
    "few_points", "not_this_circuit", "resonates_far", "negative_loss",
    "asymmetric", "asymmetric", "asymmetric", "reference_impedance", "repeated_frequency",
};

// Each warning's words, the same in the text and in the JSON.
void AppendWarningWords(View *view, const MeasuredFigures *measured, MeasuredWarning warning)
{
    char number[NUMBER_TEXT_CAPACITY];
    switch (warning) {
    case WARNING_FEW_POINTS:
        AppendCellText(view, "only ");
        AppendFormatted(view, FormatRoundTrip, (double)measured->readable_points);
        AppendCellText(view, " points lie from f/2 to 2f, too few to read the arms: sweep ");
        AppendCompact(view, measured->frequency_mhz / 3, SWEEP_MHZ_DECIMALS);
        AppendCellText(view, " to ");
        AppendMhz(view, measured->frequency_mhz * 3);
        AppendCellText(view, " with 201 points or more");
        return;
    case WARNING_NOT_THIS_CIRCUIT:
        AppendCellText(view, "the file does not fit this circuit");
        if (measured->reduced_chi2 > MEASURED_RESIDUAL_CHI2) {
            AppendCellText(view, " (residuals ");
            AppendCompact(view, __builtin_sqrt(measured->reduced_chi2), WARNING_FIGURE_DECIMALS);
            AppendCellText(view, " times the noise)");
        } else if (IsKnown(measured->reduced_chi2)) {
            AppendCellText(view, " but with parasitics far beyond a board's");
        }
        AppendCellText(view, ": is it this board at this frequency, each cable on its port, with no open, short or "
                             "cable in its place?");
        return;
    case WARNING_RESONATES_FAR:
        FormatRoundTrip(number, measured->frequency_mhz);
        AppendCellText(view, "this board resonates at ");
        AppendDecimals(view, measured->far_resonance_mhz, FAR_RESONANCE_DECIMALS);
        AppendCellText(view, " MHz: is it the board for ");
        AppendCellText(view, number);
        AppendCellText(view, " MHz?");
        return;
    case WARNING_NEGATIVE_LOSS:
        AppendCellText(view, "the fitted coil loss is below zero: the file shows less loss than any coil has (is "
                             "the through calibration right?), so the coil's Q cannot be told");
        return;
    case WARNING_ASYMMETRIC:
        AppendCellText(view, "the two directions differ more than a symmetric board's do (");
        AppendCompact(view, __builtin_sqrt(measured->asymmetry_ratio), WARNING_FIGURE_DECIMALS);
        AppendCellText(view, " times the noise): check the resistors, the cables and the calibration of both ports");
        return;
    case WARNING_NEAR_ZERO_REVERSE:
        AppendCellText(view, "S12 and S22 are all but zero, as not measured: read as forward only (S22 = S11, "
                             "S12 = S21 assumed)");
        return;
    case WARNING_RESISTORS_DIFFER:
        AppendCellText(view, "the two resistors fit as ");
        AppendDecimals(view, measured->resistors_ohms[0], WARNING_FIGURE_DECIMALS);
        AppendCellText(view, " and ");
        AppendDecimals(view, measured->resistors_ohms[1], WARNING_FIGURE_DECIMALS);
        AppendCellText(view, " ohms, more apart than a symmetric board's: check them (the arms are read with each "
                             "as it is)");
        return;
    case WARNING_REFERENCE_IMPEDANCE:
        AppendCellText(view, "the file's reference impedance does not fit: its numbers fit far better referred to ");
        AppendCompact(view, measured->better_reference_ohms, WARNING_FIGURE_DECIMALS);
        AppendCellText(view, " ohms; is its R right?");
        return;
    case WARNING_REPEATED_FREQUENCY:
        AppendFormatted(view, FormatRoundTrip, (double)measured->repeated_frequencies);
        AppendCellText(view, measured->repeated_frequencies == 1 ? " frequency was" : " frequencies were");
        AppendCellText(view, " given twice, each with a whole record (the joins of a segmented sweep): merged");
        return;
    case WARNING_KINDS:
        return;
    }
}

void AddWarnings(View *view, const MeasuredFigures *measured)
{
    if (measured->warning_count == 0) {
        AddHiddenLine(view, "warning", RANK_WARNINGS);
        AddNumbersMember(view, "warnings", NULL, 0);
    }
    for (int i = 0; i < measured->warning_count; ++i) {
        AddLine(view, "warning", i == 0 ? "warning" : "", RANK_WARNINGS);
        AddCell(view, 0);
        AppendWarningWords(view, measured, measured->warnings[i]);
        AddStringMember(view, "warnings.#.code", WARNING_CODES[measured->warnings[i]], i);
        AddCellTextMember(view, "warnings.#.text", i);
    }
}

}  // namespace

void BuildMeasuredView(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    SetMemberPrefix(view, MEASURED_PREFIX);
    AddSource(view, measured);
    AddWindow(view, measured);
    AddLosses(view, measured);
    AddArms(view, measured, names);
    AddWarnings(view, measured);
}
