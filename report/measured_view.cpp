// The measurement's block: what the file is, the return and through loss
// it shows, each arm's parts as measured and the turns to wind, as lines
// a ham reads at the bench with the JSON members of their figures.
#include "views.h"

#include "report.h"

#include "rf/arms.h"
#include "rf/response.h"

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

void AppendCount(View *view, double count)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(text, count);
    AppendCellText(view, text);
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

void AddSource(View *view, const MeasuredFigures *measured)
{
    AddLine(view, "source", "measured");
    AddCell(view, 0);
    AddCellLead(view, measured->file);
    AppendCellText(view, ", ");
    AppendCount(view, (double)measured->points);
    AppendCellText(view, " points, ");
    AppendCompact(view, measured->from_mhz, SWEEP_MHZ_DECIMALS);
    AppendCellText(view, " to ");
    AppendCompact(view, measured->to_mhz, SWEEP_MHZ_DECIMALS);
    AppendCellText(view, " MHz, ");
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
    AddLine(view, "return_loss", "return loss");
    AddCell(view, 0);
    AppendLoss(view, measured->return_loss_db, LOSS_DECIMALS);
    AppendAt(view, frequency);
    AddNumberMember(view, "measured.return_loss_db", measured->return_loss_db);
    if (measured->port_count == 2) {
        AddLine(view, "through_loss", "through loss");
        AddCell(view, 0);
        AppendLoss(view, measured->through_loss_db, THROUGH_LOSS_DECIMALS);
        AppendAt(view, frequency);
    }
    // A one-port file has no through loss to show, and null for it.
    AddNumberMember(view, "measured.through_loss_db", measured->through_loss_db);
    AddLine(view, "worst_return", "worst return");
    AddCell(view, 0);
    AppendLoss(view, measured->worst_return_loss_db, LOSS_DECIMALS);
    AppendCellText(view, " at ");
    AppendCompact(view, measured->worst_return_loss_mhz, SWEEP_MHZ_DECIMALS);
    AppendCellText(view, " MHz");
    AddNumberMember(view, "measured.worst_return_loss_db", measured->worst_return_loss_db);
    AddNumberMember(view, "measured.worst_return_loss_mhz", measured->worst_return_loss_mhz);
}

// An arm's names and the paths of its members.
struct Arm {
    const char *key;
    const char *label;
    const char *coil;
    const char *capacitor;
    const char *object;  // "measured.bridge"
    const char *microhenries;
    const char *picofarads;
    const char *resonance_mhz;
    const char *resonance_error_percent;
    const char *impedance_ohms;
    const char *coil_q;
    const char *turns_now;
    const char *turns_advised;
    const char *advised_resonance_mhz;
};

const Arm BRIDGE = {"bridge", "bridge arm", "L1", "C1", "measured.bridge", "measured.bridge.microhenries",
                    "measured.bridge.picofarads", "measured.bridge.resonance_mhz",
                    "measured.bridge.resonance_error_percent", "measured.bridge.impedance_ohms",
                    "measured.bridge.coil_q", "measured.bridge.turns_now", "measured.bridge.turns_advised",
                    "measured.bridge.advised_resonance_mhz"};
const Arm SHUNT = {"shunt", "shunt arm", "L2", "C2", "measured.shunt", "measured.shunt.microhenries",
                   "measured.shunt.picofarads", "measured.shunt.resonance_mhz",
                   "measured.shunt.resonance_error_percent", "measured.shunt.impedance_ohms",
                   "measured.shunt.coil_q", "measured.shunt.turns_now", "measured.shunt.turns_advised",
                   "measured.shunt.advised_resonance_mhz"};

// "bridge arm    L1 0.912 uH (+3.1 %)  C1 352.1 pF (-0.5 %)  resonance ..."
// and a second line with sqrt(L/C) and the coil's Q.
void AddArm(View *view, const Arm *arm, const ArmFigures *figures)
{
    AddLine(view, arm->key, arm->label);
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
    AppendCellText(view, " MHz");
    AppendError(view, figures->resonance_error_percent);
    AddNumberMember(view, arm->microhenries, figures->microhenries);
    AddNumberMember(view, arm->picofarads, figures->picofarads);
    AddNumberMember(view, arm->resonance_mhz, figures->resonance_mhz);
    AddNumberMember(view, arm->resonance_error_percent, figures->resonance_error_percent);

    AddLine(view, "arm_impedance", "");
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
    if (!(figures->coil_q <= Q_SHOWN)) {
        AppendCellText(view, "> ");
        AppendCompact(view, Q_SHOWN, 0);
    } else {
        AppendDecimals(view, figures->coil_q, 0);
    }
    AddNumberMember(view, arm->impedance_ohms, figures->impedance_ohms);
    AddNumberMember(view, arm->coil_q, figures->coil_q);
}

void AppendTurns(View *view, int turns)
{
    AppendCount(view, turns);
    AppendCellText(view, turns == 1 ? " turn" : " turns");
}

// With the turns wound as they are, how far the winding itself must move
// the inductance: squeezing the turns together raises it, spreading them
// lowers it.
void AppendWindingAdvice(View *view, const ArmFigures *figures)
{
    double change = figures->inductance_change_percent;
    AppendCellText(view, "keep ");
    AppendTurns(view, figures->turns_now);
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, change < 0 ? -change : change, ERROR_DECIMALS);
    if (strcmp(text, "0.0") == 0) {
        AppendCellText(view, ", the arm is on frequency");
        return;
    }
    AppendCellText(view, change < 0 ? ", spread them apart to lower L by " : ", squeeze them together to raise L by ");
    AppendCellText(view, text);
    AppendCellText(view, " %");
}

// A count that is not known (0) is null.
void AddTurnsMember(View *view, const char *path, int turns)
{
    if (turns > 0)
        AddNumberMember(view, path, turns);
    else
        AddNullMember(view, path);
}

// "L1: take off 1 turn (15 -> 14 turns: 9.020 MHz)"
void AddAdvice(View *view, const char *label, const Arm *arm, const ArmFigures *figures)
{
    AddLine(view, "advice", label);
    AddCell(view, 0);
    AddTurnsMember(view, arm->turns_now, figures->turns_now);
    AddTurnsMember(view, arm->turns_advised, figures->turns_advised);
    AddNumberMember(view, arm->advised_resonance_mhz, figures->advised_resonance_mhz);
    AppendCellText(view, arm->coil);
    AppendCellText(view, ": ");
    if (figures->turns_now == 0) {
        AppendCellText(view, "wind it to ");
        AppendDecimals(view, figures->needed_microhenries, COIL_DECIMALS);
        AppendCellText(view, " uH (give --turns N for the turns to change)");
        return;
    }
    int difference = figures->turns_advised - figures->turns_now;
    if (difference == 0) {
        AppendWindingAdvice(view, figures);
        return;
    }
    AppendCellText(view, difference < 0 ? "take off " : "add ");
    AppendTurns(view, difference < 0 ? -difference : difference);
    AppendCellText(view, " (");
    AppendCount(view, figures->turns_now);
    AppendCellText(view, " -> ");
    AppendTurns(view, figures->turns_advised);
    AppendCellText(view, ": ");
    AppendDecimals(view, figures->advised_resonance_mhz, RESONANCE_DECIMALS);
    AppendCellText(view, " MHz)");
}

void AddArms(View *view, const MeasuredFigures *measured)
{
    if (measured->port_count < 2) {
        AddLine(view, "arms", "arms");
        AddTextCell(view, "a two-port measurement (.s2p) is needed to tell the arms apart");
        return;
    }
    if (!measured->has_arms) {
        AddLine(view, "arms", "arms");
        AddTextCell(view, "the measurement does not fit an L and a C in each arm: is it this diplexer, with these "
                          "resistors?");
        AddNullMember(view, BRIDGE.object);
        AddNullMember(view, SHUNT.object);
        return;
    }
    AddArm(view, &BRIDGE, &measured->bridge);
    AddArm(view, &SHUNT, &measured->shunt);
    AddAdvice(view, "advice", &BRIDGE, &measured->bridge);
    AddAdvice(view, "", &SHUNT, &measured->shunt);
}

}  // namespace

void BuildMeasuredView(View *view, const MeasuredFigures *measured)
{
    StartView(view, "measured");
    AddSource(view, measured);
    AddLosses(view, measured);
    AddArms(view, measured);
}
