// The measurement's block: what the file is and which of it was fitted,
// the return and through loss it shows, each arm's parts as measured with
// the resonance's uncertainty, the advice and what following it gives,
// and the warnings, as lines a ham reads at the bench with the JSON
// members of their figures.
#include "views.h"

#include "report.h"

#include "design/capacitor_grade.h"
#include "num/ieee.h"
#include "num/units.h"
#include "measure/measure.h"
#include "circuit/circuit.h"

#include <string.h>

namespace {

// Above this a coil's Q is lost in the noise of any VNA.
const double Q_SHOWN = 1000;
const int LOSS_DECIMALS = 1;
// A through loss is often small, and at one decimal 0.05 dB could not be told from 0.1 dB or none,
// so it gets one more decimal than a return loss.
const int THROUGH_LOSS_DECIMALS = 2;
const int SWEEP_MHZ_DECIMALS = 3;
const int RESONANCE_DECIMALS = 3;
const int COIL_DECIMALS = 3;
const int CAPACITANCE_DECIMALS_SHOWN = 1;
const int IMPEDANCE_DECIMALS = 2;
const int ERROR_DECIMALS = 1;
const int ASYMMETRY_DECIMALS = 4;
const int WARNING_FIGURE_DECIMALS = 1;
const int BENCH_NS_DECIMALS = 2;
const int BENCH_DB_DECIMALS = 2;
// The bench's line is held in picoseconds and shown in nanoseconds: 2410 ps divided by 1000 reads
// as 2.41 ns.
const double PS_PER_NS = 1000;
const int FAR_RESONANCE_DECIMALS = 2;
const int PORT_DELAY_DECIMALS = 0;
// What the arms' percentages are of, said once above them.
const char PERCENTAGES_WORDS[] = "of the ideal L and C, of f, and of 50 ohms";

// The JSON's order, where it is not the text's: the file, its losses,
// what was fitted and the board if the advice is followed, the warnings,
// then the arms.
const int RANK_SOURCE = 0;
const int RANK_LOSSES = 1;
const int RANK_WINDOW = 2;
const int RANK_AFTER = 3;
const int RANK_WARNINGS = 4;
// The arms are added to the view before the fitted board, the steps and the warnings, so the text
// shows them earlier; this highest rank is what moves their members to the end of the JSON.
const int RANK_ARMS = 5;

// An unknown figure is held as NaN, the one value that does not equal itself. Infinity counts as
// known. The test needs IEEE comparisons: under a compiler option that assumes no NaN it would
// fold to true, and every unknown figure would pass for a real one.
bool IsKnown(double x)
{
    return x == x;
}

// value with the decimals given, a minus sign when negative.
void AppendDecimals(View *view, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    // The sign goes out first and FormatFixed then gets the magnitude only, so -22 becomes "-"
    // followed by "22". NaN is not below zero and goes on unchanged.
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
    // Zeros are trimmed only behind a decimal point. With 0 decimals a value such as 60 has no
    // point in its text, and without this test it would shrink to "6".
    if (memchr(text, '.', n)) {
        // The loop needs no bound, since the point itself stops it: "18.000" goes to "18." here
        // and the next test takes the point away. n is kept equal to the text's length throughout.
        while (text[n - 1] == '0')
            text[--n] = '\0';
        if (text[n - 1] == '.')
            text[--n] = '\0';
    }
    if (value < 0)
        AppendCellText(view, "-");
    AppendCellText(view, text);
}

// At most three decimals, trimmed: 14 reads as "14 MHz" and 21.3 as "21.3 MHz", so a round
// frequency does not look more exact than it is.
void AppendMhz(View *view, double mhz)
{
    AppendCompact(view, mhz, SWEEP_MHZ_DECIMALS);
    AppendCellText(view, " MHz");
}

// "352.1 pF"
void AppendQuantity(View *view, double value, int decimals, const char *unit)
{
    AppendDecimals(view, value, decimals);
    AppendCellText(view, " ");
    AppendCellText(view, unit);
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

// " ± 1.2 %"
void AppendSpread(View *view, double percent)
{
    // The two escaped bytes are the plus-minus sign in UTF-8. A hex escape runs on through any hex
    // digits that follow it, so the space after it also ends the escape.
    AppendCellText(view, " \xc2\xb1 ");
    AppendDecimals(view, percent, ERROR_DECIMALS);
    AppendCellText(view, " %");
}

// "L1 4.515 uH ± 3.7 % (+7.8 %)": a figure as the fit reads it, how
// surely, and how far from the ideal.
void AppendFigure(View *view, const char *name, double value, int decimals, const char *unit, double spread,
                  double error)
{
    AppendCellText(view, name);
    AppendCellText(view, " ");
    AppendQuantity(view, value, decimals, unit);
    AppendSpread(view, spread);
    AppendError(view, error);
}

// A loss in dB, "> 60 dB" beyond what can be measured.
void AppendLoss(View *view, double db, int decimals)
{
    // The test is a negated "not above", so NaN lands here together with infinity and too large a
    // loss. Turned round to a plain "greater than" it would send NaN to AppendDecimals.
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
    // The SWR follows from the reflection: 35.1 dB is a reflection of about 0.0176, and 1.0176 /
    // 0.9824 gives 1.04.
    AppendFormatted(view, FormatSwr, StandingWaveRatio(return_loss_db));
}

// "35.1 dB at 21.3 MHz, SWR 1.04": the worst return loss and where.
void AppendWorstReturn(View *view, double db, double mhz)
{
    AppendLoss(view, db, LOSS_DECIMALS);
    AppendCellText(view, " at ");
    AppendMhz(view, mhz);
    // The SWR is worked out from db itself, not from the figure AppendLoss may have capped, so it
    // goes on falling towards 1 past the loss that can be shown.
    AppendSwr(view, db);
}

// The line's text depends on the ports and directions in the file, but its members do not: the
// asymmetry goes to the JSON even where the text does not mention it.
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
    // The port count is tested first, so a one-port file is described as such whatever
    // forward_only says.
    if (measured->port_count < 2) {
        AppendCellText(view, "one port (S11)");
    } else if (measured->forward_only) {
        AppendCellText(view, "forward only (S22 = S11, S12 = S21 assumed)");
    } else {
        AppendCellText(view, "both directions averaged, asymmetry ");
        AppendDecimals(view, measured->asymmetry, ASYMMETRY_DECIMALS);
    }
    AddStringMember(view, "measured.file", measured->file);
    AddNumberMember(view, "measured.points", (double)measured->points);
    AddNumberMember(view, "measured.from_mhz", measured->from_mhz);
    AddNumberMember(view, "measured.to_mhz", measured->to_mhz);
    AddBoolMember(view, "measured.forward_only", measured->forward_only);
    AddNumberMember(view, "measured.asymmetry", measured->asymmetry);
}

// A fitted delay and its uncertainty, "112 ± 30": a line shorter than
// none is no line, so a fit below zero is shown as 0, its uncertainty
// reaching as far as the fit's own.
void AppendPortDelay(View *view, const MeasuredFigures *measured, int port)
{
    double delay = measured->port_delay_ps[port], spread = measured->port_delay_uncertainty_ps[port];
    if (delay < 0) {
        // The spread must take up the delay before the delay is set to 0. A fit of -20 ± 30
        // reaches down to -50, and it is shown as 0 ± 50, which still reaches -50.
        spread -= delay;
        delay = 0;
    }
    AppendDecimals(view, delay, PORT_DELAY_DECIMALS);
    AppendCellText(view, " \xc2\xb1 ");
    AppendDecimals(view, spread, PORT_DELAY_DECIMALS);
}

// "fitted        3 to 27 MHz (301 points), port delays 112 and 87 ps", and
// its members on every two-port file.
void AddWindow(View *view, const MeasuredFigures *measured)
{
    // A one-port file gets neither the line nor any member below, so a reader of the JSON finds
    // these members missing there, not null.
    if (measured->port_count < 2)
        return;
    // Without a fitted window there is nothing to say in the text and the line is hidden, but the
    // members below are added all the same.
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
        // Delays the user gave are not results of the fit: they are shown as they stand, without
        // an uncertainty and without raising a negative one to 0.
        if (measured->has_arms && measured->delays_given) {
            AppendCellText(view, ", port delays ");
            AppendDecimals(view, measured->port_delay_ps[0], PORT_DELAY_DECIMALS);
            AppendCellText(view, " and ");
            AppendDecimals(view, measured->port_delay_ps[1], PORT_DELAY_DECIMALS);
            AppendCellText(view, " ps as given");
        } else if (measured->has_arms) {
            AppendCellText(view, ", port delays ");
            AppendPortDelay(view, measured, 0);
            AppendCellText(view, " and ");
            AppendPortDelay(view, measured, 1);
            AppendCellText(view, " ps");
        }
    }
    const double window[] = {measured->window_from_mhz, measured->window_to_mhz};
    // Both ends go into one array, lower end first; when no window was fitted they are unknown
    // here too.
    AddNumbersMember(view, "measured.window_mhz", window, 2);
    AddNumberMember(view, "measured.window_points", (double)measured->window_points);
    double delays[2], spreads[2];
    for (int port = 0; port < 2; ++port) {
        delays[port] = measured->port_delay_ps[port];
        spreads[port] = measured->port_delay_uncertainty_ps[port];
        // This repeats the clamp of AppendPortDelay for the JSON, so -20 ± 30 becomes 0 and 50 in
        // both places; a change to one needs the same change in the other. Given delays are again
        // left alone. The copies keep the measured figures themselves untouched.
        if (!measured->delays_given && delays[port] < 0) {
            spreads[port] -= delays[port];
            delays[port] = 0;
        }
    }
    AddNumbersMember(view, "measured.port_delay_ps", delays, 2);
    AddNumbersMember(view, "measured.port_delay_uncertainty_ps", spreads, 2);
    AddBoolMember(view, "measured.port_delay_given", measured->delays_given);
    AddBoolMember(view, "measured.turns_assumed", measured->turns_assumed);
    AddNumberMember(view, "measured.noise", measured->noise);
    // Chi-squared is a ratio of squares, so its root tells how many times the noise the residual
    // is: 9 gives 3. The root of an unknown value stays unknown.
    AddNumberMember(view, "measured.residual_over_noise", __builtin_sqrt(measured->reduced_chi2));
}

// The frequency comes as text already formatted, because the callers write the design frequency
// with FormatRoundTrip rather than trimmed to the three decimals of AppendMhz.
void AppendAt(View *view, const char *frequency)
{
    AppendCellText(view, " at ");
    AppendCellText(view, frequency);
    AppendCellText(view, " MHz");
}

void AddLosses(View *view, const MeasuredFigures *measured)
{
    char frequency[NUMBER_TEXT_CAPACITY];
    // Formatted once, then used by both the return loss and the through loss, since both are read
    // at the same design frequency.
    FormatRoundTrip(frequency, measured->frequency_mhz);
    AddLine(view, "return_loss", "return loss", RANK_LOSSES);
    AddCell(view, 0);
    AppendLoss(view, measured->return_loss_db, LOSS_DECIMALS);
    AppendAt(view, frequency);
    AppendSwr(view, measured->return_loss_db);
    AddNumberMember(view, "measured.return_loss_db", measured->return_loss_db);
    AddNumberMember(view, "measured.swr", StandingWaveRatio(measured->return_loss_db));
    if (measured->port_count == 2) {
        AddLine(view, "through_loss", "through loss", RANK_LOSSES);
        AddCell(view, 0);
        AppendLoss(view, measured->through_loss_db, THROUGH_LOSS_DECIMALS);
        AppendAt(view, frequency);
    }
    // A one-port file has no through loss to show, and null for it.
    AddNumberMember(view, "measured.through_loss_db", measured->through_loss_db);
    // Unlike the two lines above, this figure is not at the design frequency, so the frequency
    // where it was found is told with it and has a member of its own.
    AddLine(view, "worst_return", "worst return", RANK_LOSSES);
    AddCell(view, 0);
    AppendWorstReturn(view, measured->worst_return_loss_db, measured->worst_return_loss_mhz);
    AddNumberMember(view, "measured.worst_return_loss_db", measured->worst_return_loss_db);
    AddNumberMember(view, "measured.worst_return_loss_mhz", measured->worst_return_loss_mhz);
    AddNumberMember(view, "measured.worst_swr", StandingWaveRatio(measured->worst_return_loss_db));
}

// An arm's names and the paths of its members, one table a kind of path.
enum ArmMember {
    // The order is relied on in two places: ARM_PATHS lists its strings in it, and AddArm walks
    // the run from ARM_MICROHENRIES to ARM_UNCERTAINTY as one range. A new member inside that run
    // shifts both, so add one further down and put its path at the same position in ARM_PATHS.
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
    ARM_COIL_Q_LEAST,
    ARM_L_UNCERTAINTY,
    ARM_C_UNCERTAINTY,
    ARM_Z_UNCERTAINTY,
    // The number of members, which sizes Arm's table of paths; it has to stay last.
    ARM_MEMBERS,
};

// The fixed words and paths of one arm, kept apart from its ArmFigures. The functions below take
// the two together and so serve both arms with the same code; the caller must pair an arm with its
// own figures.
struct Arm {
    // The key of the arm's line in the view, while label is what the text shows in front of it.
    const char *key;
    const char *label;
    const char *coil;
    const char *capacitor;
    const char *impedance;
    // Indexed by ArmMember.
    const char *paths[ARM_MEMBERS];
};

// The argument must be a string literal, since the compiler joins it with its neighbours:
// "measured." "bridge" ".coil_q" becomes "measured.bridge.coil_q". The strings are matched to
// ArmMember by position alone. One too many does not compile, but one too few, or two swapped,
// compiles without complaint and puts figures under wrong paths or a null one.
#define ARM_PATHS(arm)                                                                                          \
    {"measured." arm ".microhenries", "measured." arm ".inductance_error_percent", "measured." arm ".picofarads", \
     "measured." arm ".capacitance_error_percent", "measured." arm ".resonance_mhz",                            \
     "measured." arm ".resonance_error_percent", "measured." arm ".resonance_uncertainty_percent",              \
     "measured." arm ".impedance_ohms", "measured." arm ".impedance_error_percent", "measured." arm ".coil_q",  \
     "measured." arm ".needed_microhenries", "measured." arm ".advice", "measured." arm ".turns_now",            \
     "measured." arm ".turns_advised", "measured." arm ".inductance_change_percent",                            \
     "measured." arm ".advised_resonance_mhz", "measured." arm ".capacitor_advice",                             \
     "measured." arm ".capacitor_advice.picofarads", "measured." arm ".capacitor_advice.text",                  \
     "measured." arm ".coil_q_least", "measured." arm ".microhenries_uncertainty_percent",                      \
     "measured." arm ".picofarads_uncertainty_percent", "measured." arm ".impedance_uncertainty_percent"}

const Arm BRIDGE = {"bridge", "bridge arm", "L1", "C1", "sqrt(L1/C1)", ARM_PATHS("bridge")};
const Arm SHUNT = {"shunt", "shunt arm", "L2", "C2", "sqrt(L2/C2)", ARM_PATHS("shunt")};

// Indexed by an arm's advice, so the words must stand in the order of that enum's values. They are
// the JSON's codes; the sentences for the reader come from AppendAdviceWords.
const char *const ADVICE_WORDS[] = {"none", "leave", "spread", "squeeze", "add_turns", "remove_turns"};

// "bridge arm    L1 0.912 uH ± 1.2 % (+3.1 %)  C1 352.1 pF ± 1.1 % (-0.5 %)
// resonance 7.251 MHz ± 0.4 % (+2.8 %)" and a second line with sqrt(L/C)
// and the coil's Q.
void AddArm(View *view, const Arm *arm, const ArmFigures *figures)
{
    AddLine(view, arm->key, arm->label, RANK_ARMS);
    AddCell(view, 0);
    AppendFigure(view, arm->coil, figures->microhenries, COIL_DECIMALS, "uH",
                 figures->microhenries_uncertainty_percent, figures->inductance_error_percent);
    AppendCellText(view, "  ");
    AppendFigure(view, arm->capacitor, figures->picofarads, CAPACITANCE_DECIMALS_SHOWN, "pF",
                 figures->picofarads_uncertainty_percent, figures->capacitance_error_percent);
    AppendCellText(view, "  ");
    AppendFigure(view, "resonance", figures->resonance_mhz, RESONANCE_DECIMALS, "MHz",
                 figures->resonance_uncertainty_percent, figures->resonance_error_percent);
    // These seven pointers must stand in the order of ArmMember from ARM_MICROHENRIES to
    // ARM_UNCERTAINTY, since the loop below pairs each with its path by position.
    const double *values[] = {&figures->microhenries, &figures->inductance_error_percent, &figures->picofarads,
                              &figures->capacitance_error_percent, &figures->resonance_mhz,
                              &figures->resonance_error_percent, &figures->resonance_uncertainty_percent};
    for (int k = ARM_MICROHENRIES; k <= ARM_UNCERTAINTY; ++k)
        AddNumberMember(view, arm->paths[k], *values[k - ARM_MICROHENRIES]);

    // The arm's second line has an empty label, so it reads as going on from the line above. Its
    // key is the same for both arms, unlike the first line's.
    AddLine(view, "arm_impedance", "", RANK_ARMS);
    AddCell(view, 0);
    // The figure to compare with 50 ohms: 0.912 uH over 352.1 pF gives a square root of about 50.9
    // ohms.
    AppendFigure(view, arm->impedance, figures->impedance_ohms, IMPEDANCE_DECIMALS, "ohms",
                 figures->impedance_uncertainty_percent, figures->impedance_error_percent);
    AppendCellText(view, "  coil Q ");
    // The unknown case has to be tested first. NaN is not "at most Q_SHOWN" either, so further
    // down it would be shown as a Q above 1000.
    if (!IsKnown(figures->coil_q)) {
        AppendCellText(view, "not known (the fitted loss is below zero)");
    } else if (figures->coil_q_bound_only) {
        AppendCellText(view, "above ");
        // Where the fit gives only a lower bound, that bound is shown, and it is capped as well: a
        // least Q of 2500 reads "above 1000".
        AppendDecimals(view, figures->coil_q_least > Q_SHOWN ? Q_SHOWN : figures->coil_q_least, 0);
    } else if (!(figures->coil_q <= Q_SHOWN)) {
        // A Q beyond Q_SHOWN, infinity included, is shown only as being above it.
        AppendCellText(view, "> ");
        AppendCompact(view, Q_SHOWN, 0);
    } else {
        AppendDecimals(view, figures->coil_q, 0);
    }
    AddNumberMember(view, arm->paths[ARM_IMPEDANCE], figures->impedance_ohms);
    AddNumberMember(view, arm->paths[ARM_IMPEDANCE_ERROR], figures->impedance_error_percent);
    // When only a bound is known, the Q itself is passed as unknown, so that a reader of the JSON
    // does not take it for a measured value; the bound is in the next member.
    AddNumberMember(view, arm->paths[ARM_COIL_Q], figures->coil_q_bound_only ? NOT_A_NUMBER : figures->coil_q);
    // The members are not capped as the text is: a Q of 1500 shows as "> 1000" but goes to the
    // JSON as 1500.
    AddNumberMember(view, arm->paths[ARM_COIL_Q_LEAST], figures->coil_q_least);
    AddNumberMember(view, arm->paths[ARM_L_UNCERTAINTY], figures->microhenries_uncertainty_percent);
    AddNumberMember(view, arm->paths[ARM_C_UNCERTAINTY], figures->picofarads_uncertainty_percent);
    AddNumberMember(view, arm->paths[ARM_Z_UNCERTAINTY], figures->impedance_uncertainty_percent);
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
    // The sign alone chooses the word, and the amount is shown without it: -2 reads "spread by 2
    // %". Zero would read "squeeze by 0 %", which is why AppendRewinding and AppendStepWords test
    // for it before calling.
    AppendCellText(view, percent < 0 ? "spread by " : "squeeze by ");
    AppendCompact(view, percent < 0 ? -percent : percent, ERROR_DECIMALS);
    AppendCellText(view, " %");
}

// "take off 1 turn, then squeeze by 3 % (15 -> 14 turns", the words of a
// coil rewound and then tuned if the turns alone fall short, left open
// for what the caller adds before the closing parenthesis.
void AppendRewinding(View *view, int from, int to, double tuning_percent)
{
    // From 15 to 14 turns is -1, so "take off 1 turn"; from 14 to 16 is 2, so "add 2 turns". Equal
    // counts would read "add 0 turns", so this is for a coil whose turns do change.
    int difference = to - from;
    AppendCellText(view, difference < 0 ? "take off " : "add ");
    AppendTurns(view, difference < 0 ? -difference : difference);
    // Exactly 0 means that the turns alone are enough and nothing is said of tuning.
    if (tuning_percent != 0) {
        AppendCellText(view, ", then ");
        AppendTuning(view, tuning_percent);
    }
    AppendCellText(view, " (");
    AppendFormatted(view, FormatRoundTrip, from);
    AppendCellText(view, " -> ");
    AppendTurns(view, to);
}

// A coil whose turns are not known is wound to its inductance:
// "wind it to 1.102 uH (give --turns for the turns to change)".
void AppendWindTo(View *view, double microhenries, const SettingNames *names)
{
    AppendCellText(view, "wind it to ");
    AppendQuantity(view, microhenries, COIL_DECIMALS, "uH");
    AppendCellText(view, " (give ");
    // The setting's name is taken from names, so the hint uses the word the caller supplies for it
    // instead of one fixed here.
    AppendCellText(view, names->turns);
    AppendCellText(view, " for the turns to change)");
}

// The coil's advice in words after its name:
// "take off 1 turn, then squeeze by 3 % (15 -> 14 turns: 7.102 MHz)".
void AppendAdviceWords(View *view, const ArmFigures *arm, const SettingNames *names)
{
    // The cases that return have said all there is to say. Those that break leave a parenthesis
    // open, and the two lines after the switch fill it with the resonance the change should give
    // and close it. A new case has to do one or the other.
    switch (arm->advice) {
    case ADVICE_NONE:
        // The order counts: when advice is not allowed, not even an inductance to wind to may be
        // offered, so that is tested before the unknown turns.
        if (!arm->advice_allowed) {
            AppendCellText(view, "no advice: see the warnings");
        } else if (arm->turns_now == 0) {
            AppendWindTo(view, arm->needed_microhenries, names);
        } else {
            AppendCellText(view, "no change within reach brings it nearer f");
        }
        return;
    case ADVICE_LEAVE:
        // The coil is to be left only because the capacitor will be changed, so the reader is told
        // that first; the reasons below speak of the board as it now is and would mislead.
        if (arm->capacitor_advice != CAPACITOR_NONE) {
            AppendCellText(view, "leave it once the capacitor is changed");
            return;
        }
        // Two different reasons to leave a coil: here the error is larger than the uncertainty but
        // no change in reach helps, while below the error is too small for the measurement to
        // tell.
        if (!arm->within_uncertainty) {
            AppendCellText(view, "leave it: no change within reach predicts a better board");
            return;
        }
        AppendCellText(view, "leave it: ");
        // Only the size of the error matters here, so -0.3 reads "0.3 % off".
        AppendCompact(view, arm->resonance_error_percent < 0 ? -arm->resonance_error_percent
                                                             : arm->resonance_error_percent,
                      ERROR_DECIMALS);
        AppendCellText(view, " % off is within what the measurement can tell");
        return;
    // Both cases share one path because AppendTuning takes the direction from the sign of the
    // change, not from the advice.
    case ADVICE_SPREAD:
    case ADVICE_SQUEEZE:
        AppendTuning(view, arm->inductance_change_percent);
        AppendCellText(view, " (");
        break;
    // Here too one path serves both: the difference between the turns now and the turns advised
    // decides between adding and taking off.
    case ADVICE_ADD_TURNS:
    case ADVICE_REMOVE_TURNS:
        AppendRewinding(view, arm->turns_now, arm->turns_advised, arm->inductance_change_percent);
        AppendCellText(view, ": ");
        break;
    }
    AppendQuantity(view, arm->advised_resonance_mhz, RESONANCE_DECIMALS, "MHz");
    AppendCellText(view, ")");
}

// "56 pF", or a pair in parallel, "56 pF + 6.8 pF".
void AppendCapacitors(View *view, const double *values)
{
    char value[NUMBER_TEXT_CAPACITY];
    FormatPicofarads(value, values[0]);
    AppendCellText(view, value);
    AppendCellText(view, " pF");
    // A second value of 0 means a single capacitor. Capacitors in parallel add up, so "56 pF + 6.8
    // pF" stands for 62.8 pF.
    if (values[1] > 0) {
        FormatPicofarads(value, values[1]);
        AppendCellText(view, " + ");
        AppendCellText(view, value);
        AppendCellText(view, " pF");
    }
}

// "add 6.8 pF across C1"
void AppendAddAcross(View *view, const double *values, const Arm *arm)
{
    AppendCellText(view, "add ");
    AppendCapacitors(view, values);
    AppendCellText(view, " across ");
    AppendCellText(view, arm->capacitor);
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
    // Both arms' lines have the same key; the label comes from the caller, who gives one to the
    // first arm only.
    AddLine(view, "advice", label, RANK_ARMS);
    AddCell(view, 0);
    AppendCellText(view, arm->coil);
    AppendCellText(view, ": ");
    AppendAdviceWords(view, figures, names);
    // The members are added whatever the advice is, so the inductance needed and the resonance
    // expected reach the JSON even when the words leave them out.
    AddNumberMember(view, arm->paths[ARM_NEEDED], figures->needed_microhenries);
    AddStringMember(view, arm->paths[ARM_ADVICE], ADVICE_WORDS[figures->advice]);
    AddTurnsMember(view, arm->paths[ARM_TURNS_NOW], figures->turns_now);
    AddTurnsMember(view, arm->paths[ARM_TURNS_ADVISED], figures->turns_advised);
    AddNumberMember(view, arm->paths[ARM_CHANGE], figures->inductance_change_percent);
    AddNumberMember(view, arm->paths[ARM_ADVISED_RESONANCE], figures->advised_resonance_mhz);
}

// "add 6.8 pF across C1 (7.100 MHz)", "replace C1 with 300 pF (...)",
// with why when the capacitor is off the report's choice; null in the
// JSON when the capacitor is to stay.
void AddCapacitorAdvice(View *view, const char **label, const Arm *arm, const ArmFigures *figures)
{
    if (figures->capacitor_advice == CAPACITOR_NONE) {
        AddHiddenLine(view, "capacitor", RANK_ARMS);
        // The null stands in place of the whole object whose picofarads and text are added further
        // down, so neither of those may be added on this path.
        AddNullMember(view, arm->paths[ARM_CAPACITOR_ADVICE]);
        return;
    }
    // The label is passed by address so that the first visible line uses it up: if C1 is to stay
    // and C2 is not, C2's line still reads "capacitor", and if both change, only C1's does.
    AddLine(view, "capacitor", *label, RANK_ARMS);
    *label = "";
    AddCell(view, 0);
    if (figures->capacitor_advice == CAPACITOR_ADD_ACROSS) {
        AppendAddAcross(view, figures->capacitor_advice_pair, arm);
    } else {
        AppendCellText(view, "replace ");
        AppendCellText(view, arm->capacitor);
        AppendCellText(view, " with ");
        AppendCapacitors(view, figures->capacitor_advice_pair);
    }
    AppendCellText(view, " (");
    AppendQuantity(view, figures->capacitor_resonance_mhz, RESONANCE_DECIMALS, "MHz");
    AppendCellText(view, ")");
    // The percentage is known only when there is a difference from the chosen capacitor to
    // explain; otherwise the line ends after the resonance.
    if (IsKnown(figures->capacitor_off_percent)) {
        AppendCellText(view, ": it measures ");
        AppendQuantity(view, figures->capacitor_picofarads, CAPACITANCE_DECIMALS_SHOWN, "pF");
        AppendError(view, figures->capacitor_off_percent);
        AppendCellText(view, " against the capacitor chosen");
        // Beyond a capacitor's tolerance the part itself is suspect.
        if (Absolute(figures->capacitor_off_percent) > CAPACITOR_TOLERANCE_PERCENT)
            AppendCellText(view, ", check it");
    }
    AddNumberMember(view, arm->paths[ARM_CAPACITOR_PICOFARADS], figures->capacitor_advice_picofarads);
    // This call is given no text of its own and records the cell as built, so it has to come after
    // the last piece is appended. The steps and the warnings end in the same way.
    AddCellTextMember(view, arm->paths[ARM_CAPACITOR_TEXT]);
}

// "assuming the design's 15 turns (give --turns if you wound others)":
// the advice counts from turns the builder did not give.
void AddTurnsAssumed(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    // No member is added here on either path: the JSON has this fact from AddWindow, as
    // measured.turns_assumed.
    if (!measured->turns_assumed) {
        AddHiddenLine(view, "turns_assumed", RANK_ARMS);
        return;
    }
    AddLine(view, "turns_assumed", "", RANK_ARMS);
    AddCell(view, 0);
    AppendCellText(view, "assuming the design's ");
    AppendTurns(view, measured->bridge.turns_now);
    AppendCellText(view, " (give ");
    AppendCellText(view, names->turns);
    AppendCellText(view, " if you wound others)");
}

// An arm the file cannot tell: every member null, and no advice.
void AddUnknownArm(View *view, const Arm *arm)
{
    // The line is hidden because AddArms has already told the reader why there are no arms; the
    // members keep the JSON's shape the same as for a file that was fitted.
    AddHiddenLine(view, arm->key, RANK_ARMS);
    // In the order a known arm's members come.
    static const ArmMember ORDER[] = {
        ARM_MICROHENRIES, ARM_INDUCTANCE_ERROR, ARM_PICOFARADS, ARM_CAPACITANCE_ERROR, ARM_RESONANCE,
        ARM_RESONANCE_ERROR, ARM_UNCERTAINTY, ARM_IMPEDANCE, ARM_IMPEDANCE_ERROR, ARM_COIL_Q, ARM_COIL_Q_LEAST,
        ARM_L_UNCERTAINTY, ARM_C_UNCERTAINTY, ARM_Z_UNCERTAINTY, ARM_NEEDED, ARM_ADVICE, ARM_TURNS_NOW,
        ARM_TURNS_ADVISED, ARM_CHANGE, ARM_ADVISED_RESONANCE, ARM_CAPACITOR_ADVICE};
    // The list leaves out ARM_CAPACITOR_PICOFARADS and ARM_CAPACITOR_TEXT, whose paths lie under
    // the capacitor advice that is itself null. Walking the enum instead would add those two and
    // put coil_q_least and the uncertainties last.
    for (ArmMember k : ORDER) {
        // The advice is a word even here: "none", as for a fitted arm that has no advice.
        if (k == ARM_ADVICE)
            AddStringMember(view, arm->paths[k], ADVICE_WORDS[ADVICE_NONE]);
        else
            AddNullMember(view, arm->paths[k]);
    }
}

// "worst return 35.1 dB at 21.3 MHz, through loss 0.05 dB, return loss
// 41.2 dB at 14 MHz, band 8.652 to 22.66 MHz": the fitted board's
// response, its bench taken out.
void AppendBoard(View *view, const BoardResponse *board, double frequency_mhz)
{
    char frequency[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(frequency, frequency_mhz);
    AppendCellText(view, "worst return ");
    AppendWorstReturn(view, board->worst_return_loss_db, board->worst_return_loss_mhz);
    AppendCellText(view, ", through loss ");
    AppendLoss(view, board->through_loss_db, THROUGH_LOSS_DECIMALS);
    AppendCellText(view, ", return loss ");
    AppendLoss(view, board->return_loss_db, LOSS_DECIMALS);
    AppendAt(view, frequency);
    AppendCellText(view, ", band ");
    // Each edge of the band may be unknown on its own, so a band can read "8.652 to ? MHz".
    if (IsKnown(board->band_mhz[0]))
        AppendCompact(view, board->band_mhz[0], SWEEP_MHZ_DECIMALS);
    else
        AppendCellText(view, "?");
    AppendCellText(view, " to ");
    if (IsKnown(board->band_mhz[1]))
        AppendMhz(view, board->band_mhz[1]);
    else
        AppendCellText(view, "? MHz");
}

// The members of a board's response, under one of these paths.
struct BoardPaths {
    // The first six fields are filled by position from RESPONSE_PATHS, so their order and the
    // macro's must agree.
    const char *worst_db;
    const char *worst_mhz;
    const char *worst_swr;
    const char *through_db;
    const char *return_db;
    const char *swr;
    // NULL where the band is not to be told; AddBoardMembers then leaves that member out
    // altogether.
    const char *band_mhz;
};

// It expands to six strings without braces, so that each table can add its band's path, or NULL,
// as the seventh. The path must be a literal for the joining to work.
#define RESPONSE_PATHS(path)                                                                                \
    path ".worst_return_loss_db", path ".worst_return_loss_mhz", path ".worst_swr", path ".through_loss_db", \
        path ".return_loss_db", path ".swr"

const BoardPaths FITTED_BOARD = {RESPONSE_PATHS("measured.board"), "measured.board.band_mhz"};
const BoardPaths BOARD_IF_FOLLOWED = {RESPONSE_PATHS("measured.if_followed"), "measured.if_followed.band_mhz"};
// A step's prediction is told without its band.
const BoardPaths STEP_PREDICTED = {RESPONSE_PATHS("measured.steps.#.predicted"), NULL};

// index: a step's, in the array of steps; -1 for a board of its own.
void AddBoardMembers(View *view, const BoardPaths *paths, const BoardResponse *board, int index = -1)
{
    AddNumberMember(view, paths->worst_db, board->worst_return_loss_db, index);
    AddNumberMember(view, paths->worst_mhz, board->worst_return_loss_mhz, index);
    // Both SWRs are worked out here from the board's return losses, so they cannot disagree with
    // them.
    AddNumberMember(view, paths->worst_swr, StandingWaveRatio(board->worst_return_loss_db), index);
    AddNumberMember(view, paths->through_db, board->through_loss_db, index);
    AddNumberMember(view, paths->return_db, board->return_loss_db, index);
    AddNumberMember(view, paths->swr, StandingWaveRatio(board->return_loss_db), index);
    if (paths->band_mhz != NULL)
        AddNumbersMember(view, paths->band_mhz, board->band_mhz, 2, index);
}

// The steps' words: "1. replace C2 (it measures 68.3 pF) with 56 pF +
// 6.8 pF: worst return 30.7 dB", "2. L2: take off 1 turn, then squeeze by
// 2 % (15 -> 14 turns): worst return 35.1 dB", "3. sweep again".
const char *const STEP_ACTIONS[] = {"replace_capacitor", "add_capacitor", "wind_coil", "sweep_again"};

// Each action but the last ends with the worst return predicted once it is done. arm is read for
// the capacitor and coil steps only, so AddSteps may pass either arm for a step that belongs to
// none.
void AppendStepWords(View *view, const CourseStep *step, const Arm *arm, const SettingNames *names)
{
    switch (step->action) {
    case STEP_REPLACE_CAPACITOR:
        AppendCellText(view, "replace ");
        AppendCellText(view, arm->capacitor);
        AppendCellText(view, " (it measures ");
        AppendQuantity(view, step->measured_pf, CAPACITANCE_DECIMALS_SHOWN, "pF");
        AppendCellText(view, ") with ");
        AppendCapacitors(view, step->capacitor_pf);
        break;
    case STEP_ADD_CAPACITOR:
        AppendAddAcross(view, step->capacitor_pf, arm);
        AppendCellText(view, " (it measures ");
        AppendQuantity(view, step->measured_pf, CAPACITANCE_DECIMALS_SHOWN, "pF");
        AppendCellText(view, ")");
        break;
    case STEP_WIND_COIL:
        AppendCellText(view, arm->coil);
        AppendCellText(view, ": ");
        // An inductance to wind to is given when the turns are not known, so it is tested before
        // the turns, which then mean nothing. Next comes a change of turns, with or without
        // tuning, and last the tuning alone.
        if (IsKnown(step->wind_microhenries)) {
            AppendWindTo(view, step->wind_microhenries, names);
        } else if (step->turns_to != step->turns_from) {
            AppendRewinding(view, step->turns_from, step->turns_to, step->stretch_percent);
            // Closes the parenthesis AppendRewinding left open; unlike the coil's advice, a step
            // adds no resonance inside it.
            AppendCellText(view, ")");
        } else if (step->stretch_percent != 0) {
            AppendTuning(view, step->stretch_percent);
        }
        break;
    case STEP_SWEEP_AGAIN:
        AppendCellText(view, "sweep again");
        // Returns instead of breaking, as sweeping again changes nothing on the board and so has
        // no worst return to foretell.
        return;
    }
    AppendCellText(view, ": worst return ");
    // The text gives this one figure of the prediction; the others go to the JSON through
    // AddBoardMembers.
    AppendLoss(view, step->predicted.worst_return_loss_db, LOSS_DECIMALS);
}

void AddSteps(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    if (measured->step_count == 0) {
        AddHiddenLine(view, "step", RANK_AFTER);
        // With no steps the member is still there, as an array without elements, so a reader can
        // loop over it without a special case.
        AddNumbersMember(view, "measured.steps", NULL, 0);
        return;
    }
    // The first index is the arm, the second 0 for its capacitor and 1 for its coil: arm 1 with a
    // coil to wind gives "L2".
    const char *const parts[2][2] = {{"C1", "L1"}, {"C2", "L2"}};
    for (int i = 0; i < measured->step_count; ++i) {
        const CourseStep *step = &measured->steps[i];
        // A step of no arm has a negative number and falls to the bridge here, which only provides
        // a valid pointer.
        const Arm *arm = step->arm == 1 ? &SHUNT : &BRIDGE;
        AddLine(view, "step", i == 0 ? "steps" : "", RANK_AFTER);
        AddCell(view, 0);
        // The text counts the steps from 1, while the index passed to the members counts from 0.
        AppendFormatted(view, FormatRoundTrip, i + 1);
        AppendCellText(view, ". ");
        AppendStepWords(view, step, arm, names);
        AddStringMember(view, "measured.steps.#.action", STEP_ACTIONS[step->action], i);
        // The test also guards the table: a negative arm must not be used as an index into parts.
        if (step->arm < 0)
            AddNullMember(view, "measured.steps.#.part", i);
        else
            AddStringMember(view, "measured.steps.#.part",
                            parts[step->arm][step->action == STEP_WIND_COIL ? 1 : 0], i);
        bool capacitor = step->action == STEP_REPLACE_CAPACITOR || step->action == STEP_ADD_CAPACITOR;
        if (capacitor) {
            // A single capacitor gives an array of one value and a pair an array of two, so the 0
            // that marks a missing second one does not reach the JSON.
            int values = step->capacitor_pf[1] > 0 ? 2 : 1;
            AddNumbersMember(view, "measured.steps.#.picofarads", step->capacitor_pf, values, i);
            AddNumberMember(view, "measured.steps.#.measured_picofarads", step->measured_pf, i);
        } else {
            // The nulls here and below give each step the same set of members, whatever its
            // action.
            AddNullMember(view, "measured.steps.#.picofarads", i);
            AddNullMember(view, "measured.steps.#.measured_picofarads", i);
        }
        AddNumberMember(view, "measured.steps.#.microhenries", step->wind_microhenries, i);
        // A coil step tells either the inductance to wind to or the turns and the stretch, not
        // both, just as its words do.
        if (step->action == STEP_WIND_COIL && !IsKnown(step->wind_microhenries)) {
            AddNumberMember(view, "measured.steps.#.turns_from", step->turns_from, i);
            AddNumberMember(view, "measured.steps.#.turns_to", step->turns_to, i);
            AddNumberMember(view, "measured.steps.#.stretch_percent", step->stretch_percent, i);
        } else {
            AddNullMember(view, "measured.steps.#.turns_from", i);
            AddNullMember(view, "measured.steps.#.turns_to", i);
            AddNullMember(view, "measured.steps.#.stretch_percent", i);
        }
        // Added for each action, so a step to sweep again also has these members although its text
        // gives no prediction.
        AddBoardMembers(view, &STEP_PREDICTED, &step->predicted, i);
        AddCellTextMember(view, "measured.steps.#.text", i);
    }
}

// "fitted board  worst return ...": the board as the fit has it, and "if
// followed", the same with the steps done.
void AddAfterAdvice(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    // Without a course the two boards are null as whole objects, and none of their members is
    // added. The steps are still handed on, and AddSteps settles for itself whether there are any.
    if (!measured->has_course) {
        AddHiddenLine(view, "board", RANK_AFTER);
        AddNullMember(view, "measured.board");
        AddHiddenLine(view, "if_followed", RANK_AFTER);
        AddNullMember(view, "measured.if_followed");
        AddSteps(view, measured, names);
        return;
    }
    AddLine(view, "board", "fitted board", RANK_AFTER);
    AddCell(view, 0);
    AppendBoard(view, &measured->board_now, measured->frequency_mhz);
    AddBoardMembers(view, &FITTED_BOARD, &measured->board_now);
    // With no steps there is nothing to follow, so the text leaves the line out; the members of
    // board_after are added in both cases.
    if (measured->step_count > 0) {
        AddLine(view, "if_followed", "if followed", RANK_AFTER);
        AddCell(view, 0);
        AppendBoard(view, &measured->board_after, measured->frequency_mhz);
    } else {
        AddHiddenLine(view, "if_followed", RANK_AFTER);
    }
    AddBoardMembers(view, &BOARD_IF_FOLLOWED, &measured->board_after);
    AddSteps(view, measured, names);
}

void AddArms(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    // A one-port file stops here: no members for the arms, the boards or the steps are added, in
    // contrast to a two-port file that could not be fitted, which goes on to add them as unknown.
    if (measured->port_count < 2) {
        AddLine(view, "arms", "arms", RANK_ARMS);
        AddTextCell(view, "a two-port measurement (.s2p) is needed to tell the arms apart");
        return;
    }
    if (!measured->has_arms) {
        AddLine(view, "arms", "arms", RANK_ARMS);
        // The reasons are tried from the most basic on: too few points to fit, then a cause that a
        // warning explains, a faulty part or an attenuator, and only then the question whether it
        // is the right board.
        if (measured->window_points < MEASURED_FEWEST_FITTED_POINTS)
            AddTextCell(view, "too few points from f/3 to 3f to fit the arms");
        else if (measured->fault_part != NULL || IsKnown(measured->attenuator_db))
            AddTextCell(view, "not read: see the warning");
        else
            AddTextCell(view, "the measurement does not fit an L and a C in each arm: is it this diplexer, with "
                              "these resistors?");
        AddUnknownArm(view, &BRIDGE);
        AddUnknownArm(view, &SHUNT);
        AddAfterAdvice(view, measured, names);
        return;
    }
    AddLine(view, "percentages", "percentages", RANK_ARMS);
    AddTextCell(view, PERCENTAGES_WORDS);
    AddArm(view, &BRIDGE, &measured->bridge);
    AddArm(view, &SHUNT, &measured->shunt);
    // Both arms are shown before either's advice, so the two can be compared; in the text the
    // lines follow the order of these calls.
    AddAdvice(view, "advice", &BRIDGE, &measured->bridge, names);
    AddAdvice(view, "", &SHUNT, &measured->shunt, names);
    AddTurnsAssumed(view, measured, names);
    const char *label = "capacitor";
    AddCapacitorAdvice(view, &label, &BRIDGE, &measured->bridge);
    AddCapacitorAdvice(view, &label, &SHUNT, &measured->shunt);
    AddAfterAdvice(view, measured, names);
}

// Indexed by MeasuredWarning, so the order must be that enum's. "asymmetric" stands twice because
// two kinds of warning share the code and only their words differ. The size is fixed to
// WARNING_KINDS: a code too many does not compile, but one left out leaves a null pointer at the
// end.
const char *const WARNING_CODES[WARNING_KINDS] = {
    "few_points", "not_this_circuit", "resonates_far", "negative_loss",
    "asymmetric", "asymmetric", "reference_impedance", "repeated_frequency",
    "open_or_short", "attenuator", "resistors", "coil_far", "bench",
};

// "47.4 and 51.2 ohms", the two resistors as fitted.
void AppendResistors(View *view, const MeasuredFigures *measured)
{
    AppendDecimals(view, measured->resistors_ohms[0], WARNING_FIGURE_DECIMALS);
    AppendCellText(view, " and ");
    AppendQuantity(view, measured->resistors_ohms[1], WARNING_FIGURE_DECIMALS, "ohms");
}

// Each warning's words, the same in the text and in the JSON.
void AppendWarningWords(View *view, const MeasuredFigures *measured, MeasuredWarning warning)
{
    char number[NUMBER_TEXT_CAPACITY];
    switch (warning) {
    case WARNING_FEW_POINTS:
        AppendCellText(view, "only ");
        AppendFormatted(view, FormatRoundTrip, (double)measured->readable_points);
        AppendCellText(view, " points lie from f/2 to 2f, too few to read the arms: sweep ");
        // The sweep asked for is wider than the f/2 to 2f in which the points were counted, as the
        // fit uses f/3 to 3f: for 14 MHz it reads "4.667 to 42 MHz".
        AppendCompact(view, measured->frequency_mhz / 3, SWEEP_MHZ_DECIMALS);
        AppendCellText(view, " to ");
        AppendMhz(view, measured->frequency_mhz * 3);
        AppendCellText(view, " with 201 points or more");
        return;
    case WARNING_NOT_THIS_CIRCUIT:
        AppendCellText(view, "the file does not fit this circuit");
        // Three endings: residuals above the limit are told as a multiple of the noise, so a
        // chi-squared of 25 reads "5 times the noise"; a known value within the limit means that
        // the curve fits but with unlikely parasitics; an unknown one fails both tests and adds
        // nothing.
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
        AppendQuantity(view, measured->far_resonance_mhz, FAR_RESONANCE_DECIMALS, "MHz");
        AppendCellText(view, ": is it the board for ");
        AppendCellText(view, number);
        AppendCellText(view, " MHz?");
        return;
    case WARNING_NEGATIVE_LOSS:
        AppendCellText(view, "the fitted coil loss is below zero: the file shows less loss than any coil has (is "
                             "the through calibration right?), so the coil's Q cannot be told");
        return;
    case WARNING_ASYMMETRIC:
        AppendCellText(view, "the two directions differ more than a symmetric board's do (");
        // As with chi-squared, the ratio is one of squares, so its root is taken to give a
        // multiple of the noise: 16 reads "4 times".
        AppendCompact(view, __builtin_sqrt(measured->asymmetry_ratio), WARNING_FIGURE_DECIMALS);
        AppendCellText(view, " times the noise): check the resistors, the cables and the calibration of both ports");
        return;
    case WARNING_RESISTORS_DIFFER:
        AppendCellText(view, "the two resistors fit as ");
        AppendResistors(view, measured);
        AppendCellText(view, ", more apart than a symmetric board's: check them (the arms are read with each "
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
    case WARNING_OPEN_OR_SHORT:
        // "L2 open or not soldered? The shunt arm shows its capacitor alone."
        AppendCellText(view, measured->fault_part);
        AppendCellText(view, measured->fault_open ? " open or not soldered?" : " shorted?");
        // The second character is the number of the arm: 1 for the bridge, anything else for the
        // shunt.
        AppendCellText(view, measured->fault_part[1] == '1' ? " The bridge arm" : " The shunt arm");
        // A name longer than two characters covers more than one part, so the arm as a whole is
        // open or shorted. With a single part the first letter tells which is at fault, and the
        // other one of the arm is what the measurement shows.
        if (measured->fault_part[2] != '\0')
            AppendCellText(view, measured->fault_open ? " is open across the band." : " is a short across the band.");
        else if (measured->fault_part[0] == 'L')
            AppendCellText(view, " shows its capacitor alone.");
        else
            AppendCellText(view, " shows its coil alone.");
        return;
    case WARNING_ATTENUATOR:
        AppendCellText(view, "the through loss is ");
        // AddArms also looks at this figure: when it is known and the arms could not be read, the
        // reader is sent to this warning.
        AppendQuantity(view, measured->attenuator_db, WARNING_FIGURE_DECIMALS, "dB");
        AppendCellText(view, " or more across the band with the ports matched, as an attenuator on a port "
                             "gives: the arms are read through it, but take it off or calibrate with it in place");
        return;
    case WARNING_BENCH:
        // "port 2 shows what its calibration left: a line of 2.41 ns, 0.25 dB
        // at 100 MHz, a mismatch of -22 dB at f that grows with frequency"
        for (int k = 0, first = 1; k < 2; ++k) {
            const double figures[3] = {measured->bench_line_ps[k], measured->bench_line_db[k],
                                       measured->bench_mismatch_db[k]};
            // Each of the three figures may be unknown on its own, and a port with none of them is
            // passed over.
            if (!IsKnown(figures[0]) && !IsKnown(figures[1]) && !IsKnown(figures[2]))
                continue;
            // The separator depends on whether a port was already told, not on k: if port 1 is
            // passed over, port 2 must not begin with "; ".
            AppendCellText(view, first ? "" : "; ");
            first = 0;
            AppendCellText(view, k == 0 ? "port 1" : "port 2");
            AppendCellText(view, " shows what its calibration left:");
            if (IsKnown(figures[0]) || IsKnown(figures[1]))
                AppendCellText(view, IsKnown(figures[1]) ? " a lossy line of" : " a line of");
            if (IsKnown(figures[0])) {
                AppendCellText(view, " ");
                AppendQuantity(view, figures[0] / PS_PER_NS, BENCH_NS_DECIMALS, "ns");
            }
            if (IsKnown(figures[1])) {
                // What comes before the loss depends on whether a delay was printed: "a lossy line
                // of 2.41 ns, 0.25 dB" with one, "a lossy line of 0.25 dB" without. The mismatch
                // below chooses its comma in the same way.
                AppendCellText(view, IsKnown(figures[0]) ? ", " : " ");
                AppendQuantity(view, figures[1], BENCH_DB_DECIMALS, "dB");
                AppendCellText(view, " at 100 MHz");
            }
            if (IsKnown(figures[2])) {
                AppendCellText(view, IsKnown(figures[0]) || IsKnown(figures[1]) ? ", a mismatch of " : " a mismatch of ");
                AppendQuantity(view, figures[2], 0, "dB");
                AppendCellText(view, " at f that grows with frequency");
            }
        }
        AppendCellText(view, ": the arms are read through it, but calibrate at the board's connectors for a surer "
                             "reading");
        return;
    case WARNING_RESISTORS_OTHER:
        AppendCellText(view, "the resistors fit as ");
        AppendResistors(view, measured);
        AppendCellText(view, ", not the ");
        AppendCompact(view, measured->design_resistor_ohms, WARNING_FIGURE_DECIMALS);
        AppendCellText(view, " given: check them (the arms are read with them as fitted)");
        return;
    case WARNING_COIL_FAR:
        for (int k = 0, first = 1; k < 2; ++k) {
            double percent = measured->coil_far_percent[k];
            if (!measured->coil_far[k])
                continue;
            // Tested apart from k, because L1 may be within range and L2 alone be named.
            if (!first)
                AppendCellText(view, "; ");
            first = 0;
            AppendCellText(view, k == 0 ? "L1 reads " : "L2 reads ");
            char text[NUMBER_TEXT_CAPACITY];
            FormatSigned(text, percent, 0);
            AppendCellText(view, text);
            AppendCellText(view, " % for ");
            // The turns are what the coil's inductance was judged by, so each coil is shown with
            // its own arm's count.
            AppendTurns(view, k == 0 ? measured->bridge.turns_now : measured->shunt.turns_now);
            AppendCellText(view, ": a core of another mix, or other turns?");
        }
        return;
    // The number of kinds, not a warning. With its case written out and no default, a compiler
    // that checks switches over enums can point out a new kind that has no words yet.
    case WARNING_KINDS:
        return;
    }
}

void AddWarnings(View *view, const MeasuredFigures *measured)
{
    // There is no return here: with a count of 0 the loop below does not run, and the warnings are
    // left as an array without elements.
    if (measured->warning_count == 0) {
        AddHiddenLine(view, "warning", RANK_WARNINGS);
        AddNumbersMember(view, "measured.warnings", NULL, 0);
    }
    for (int i = 0; i < measured->warning_count; ++i) {
        AddLine(view, "warning", i == 0 ? "warning" : "", RANK_WARNINGS);
        AddCell(view, 0);
        AppendWarningWords(view, measured, measured->warnings[i]);
        // The code and the words are chosen by the same value, so a program can go by the code
        // while the text carries the figures.
        AddStringMember(view, "measured.warnings.#.code", WARNING_CODES[measured->warnings[i]], i);
        AddCellTextMember(view, "measured.warnings.#.text", i);
    }
}

}  // namespace

// The one entry from outside, which only reads the figures. The order of the calls is the order of
// the text, while the ranks order the JSON: the fitted window comes before the losses here, but
// its rank of 2 puts it behind their 1.
void BuildMeasuredView(View *view, const MeasuredFigures *measured, const SettingNames *names)
{
    AddSource(view, measured);
    AddWindow(view, measured);
    AddLosses(view, measured);
    AddArms(view, measured, names);
    AddWarnings(view, measured);
}
