// The measurement's block of a report: what the file is, the return and
// through loss it shows, each arm's parts as measured and the turns to
// wind, as text a ham reads at the bench and as JSON.
#include "report.h"

#include "calc/diplexer.h"
#include "rf/arms.h"
#include "num/shortest.h"

#include <string.h>

namespace {

// No bench instrument resolves a loss beyond this.
const double LOSS_SHOWN_DB = 60;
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
void WriteDecimals(const TextSink *sink, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    if (value < 0) {
        WriteText(sink, "-");
        value = -value;
    }
    FormatFixed(text, sizeof text, value, decimals);
    WriteText(sink, text);
}

// Up to the decimals given, without trailing zeros: "4.5", "18".
void WriteCompact(const TextSink *sink, double value, int decimals)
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
        WriteText(sink, "-");
    WriteText(sink, text);
}

void WriteCount(const TextSink *sink, double count)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(text, count);
    WriteText(sink, text);
}

// " (+1.2 %)"
void WriteError(const TextSink *sink, double percent)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatSigned(text, percent, ERROR_DECIMALS);
    WriteText(sink, " (");
    WriteText(sink, text);
    WriteText(sink, " %)");
}

// A loss in dB, "> 60 dB" beyond what can be measured.
void WriteLoss(const TextSink *sink, double db, int decimals)
{
    if (!(db <= LOSS_SHOWN_DB)) {
        WriteText(sink, "> ");
        WriteCompact(sink, LOSS_SHOWN_DB, 0);
    } else {
        WriteDecimals(sink, db, decimals);
    }
    WriteText(sink, " dB");
}

void WriteSource(const TextSink *sink, const MeasuredFigures *measured)
{
    WriteLabel(sink, "measured");
    WriteText(sink, measured->file);
    WriteText(sink, ", ");
    WriteCount(sink, (double)measured->points);
    WriteText(sink, " points, ");
    WriteCompact(sink, measured->from_mhz, SWEEP_MHZ_DECIMALS);
    WriteText(sink, " to ");
    WriteCompact(sink, measured->to_mhz, SWEEP_MHZ_DECIMALS);
    WriteText(sink, " MHz, ");
    if (measured->port_count < 2) {
        WriteText(sink, "one port (S11)\n");
    } else if (measured->forward_only) {
        WriteText(sink, "forward only (S22 = S11, S12 = S21 assumed)\n");
    } else {
        WriteText(sink, "both directions averaged, asymmetry ");
        WriteDecimals(sink, measured->asymmetry, ASYMMETRY_DECIMALS);
        WriteText(sink, "\n");
    }
}

void WriteLosses(const TextSink *sink, const MeasuredFigures *measured)
{
    char frequency[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(frequency, measured->frequency_mhz);
    WriteLabel(sink, "return loss");
    WriteLoss(sink, measured->return_loss_db, LOSS_DECIMALS);
    WriteText(sink, " at ");
    WriteText(sink, frequency);
    WriteText(sink, " MHz\n");
    if (measured->port_count == 2) {
        WriteLabel(sink, "through loss");
        WriteLoss(sink, measured->through_loss_db, THROUGH_LOSS_DECIMALS);
        WriteText(sink, " at ");
        WriteText(sink, frequency);
        WriteText(sink, " MHz\n");
    }
    WriteLabel(sink, "worst return");
    WriteLoss(sink, measured->worst_return_loss_db, LOSS_DECIMALS);
    WriteText(sink, " at ");
    WriteCompact(sink, measured->worst_return_loss_mhz, SWEEP_MHZ_DECIMALS);
    WriteText(sink, " MHz\n");
}

// "bridge arm    L1 0.912 uH (+3.1 %)  C1 352.1 pF (-0.5 %)  resonance ..."
// and a second line with sqrt(L/C) and the coil's Q.
void WriteArm(const TextSink *sink, const char *label, const char *coil, const char *capacitor, const ArmFigures *arm)
{
    WriteLabel(sink, label);
    WriteText(sink, coil);
    WriteText(sink, " ");
    WriteDecimals(sink, arm->microhenries, COIL_DECIMALS);
    WriteText(sink, " uH");
    WriteError(sink, arm->inductance_error_percent);
    WriteText(sink, "  ");
    WriteText(sink, capacitor);
    WriteText(sink, " ");
    WriteDecimals(sink, arm->picofarads, CAPACITANCE_DECIMALS_SHOWN);
    WriteText(sink, " pF");
    WriteError(sink, arm->capacitance_error_percent);
    WriteText(sink, "  resonance ");
    WriteDecimals(sink, arm->resonance_mhz, RESONANCE_DECIMALS);
    WriteText(sink, " MHz");
    WriteError(sink, arm->resonance_error_percent);
    WriteText(sink, "\n");
    WriteLabel(sink, "");
    WriteText(sink, "sqrt(");
    WriteText(sink, coil);
    WriteText(sink, "/");
    WriteText(sink, capacitor);
    WriteText(sink, ") ");
    WriteDecimals(sink, arm->impedance_ohms, IMPEDANCE_DECIMALS);
    WriteText(sink, " ohms");
    WriteError(sink, arm->impedance_error_percent);
    WriteText(sink, "  coil Q ");
    if (!(arm->coil_q <= Q_SHOWN)) {
        WriteText(sink, "> ");
        WriteCompact(sink, Q_SHOWN, 0);
    } else {
        WriteDecimals(sink, arm->coil_q, 0);
    }
    WriteText(sink, "\n");
}

void WriteTurns(const TextSink *sink, int turns)
{
    WriteCount(sink, turns);
    WriteText(sink, turns == 1 ? " turn" : " turns");
}

// With the turns wound as they are, how far the winding itself must move
// the inductance: squeezing the turns together raises it, spreading them
// lowers it.
void WriteWindingAdvice(const TextSink *sink, const ArmFigures *arm)
{
    double change = arm->inductance_change_percent;
    WriteText(sink, "keep ");
    WriteTurns(sink, arm->turns_now);
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, change < 0 ? -change : change, ERROR_DECIMALS);
    if (strcmp(text, "0.0") == 0) {
        WriteText(sink, ", the arm is on frequency\n");
        return;
    }
    WriteText(sink, change < 0 ? ", spread them apart to lower L by " : ", squeeze them together to raise L by ");
    WriteText(sink, text);
    WriteText(sink, " %\n");
}

// "L1: take off 1 turn (15 -> 14 turns: 9.020 MHz)"
void WriteAdvice(const TextSink *sink, const char *label, const char *coil, const ArmFigures *arm)
{
    WriteLabel(sink, label);
    WriteText(sink, coil);
    WriteText(sink, ": ");
    if (arm->turns_now == 0) {
        WriteText(sink, "wind it to ");
        WriteDecimals(sink, arm->needed_microhenries, COIL_DECIMALS);
        WriteText(sink, " uH (give --turns N for the turns to change)\n");
        return;
    }
    int difference = arm->turns_advised - arm->turns_now;
    if (difference == 0) {
        WriteWindingAdvice(sink, arm);
        return;
    }
    WriteText(sink, difference < 0 ? "take off " : "add ");
    WriteTurns(sink, difference < 0 ? -difference : difference);
    WriteText(sink, " (");
    WriteCount(sink, arm->turns_now);
    WriteText(sink, " -> ");
    WriteTurns(sink, arm->turns_advised);
    WriteText(sink, ": ");
    WriteDecimals(sink, arm->advised_resonance_mhz, RESONANCE_DECIMALS);
    WriteText(sink, " MHz)\n");
}

void WriteArms(const TextSink *sink, const MeasuredFigures *measured)
{
    if (measured->port_count < 2) {
        WriteLabel(sink, "arms");
        WriteText(sink, "a two-port measurement (.s2p) is needed to tell the arms apart\n");
        return;
    }
    if (!measured->has_arms) {
        WriteLabel(sink, "arms");
        WriteText(sink, "the measurement does not fit an L and a C in each arm: is it this diplexer, with these resistors?\n");
        return;
    }
    WriteArm(sink, "bridge arm", "L1", "C1", &measured->bridge);
    WriteArm(sink, "shunt arm", "L2", "C2", &measured->shunt);
    WriteAdvice(sink, "advice", "L1", &measured->bridge);
    WriteAdvice(sink, "", "L2", &measured->shunt);
}

// A count that is not known (0) is null.
void WriteTurnsMember(const TextSink *sink, const char *key, int turns)
{
    if (turns > 0) {
        WriteJsonNumberMember(sink, key, turns);
    } else {
        WriteJsonKey(sink, key);
        WriteText(sink, "null, ");
    }
}

void WriteArmJson(const TextSink *sink, const char *key, const ArmFigures *arm, bool known)
{
    WriteJsonKey(sink, key);
    if (!known) {
        WriteText(sink, "null");
        return;
    }
    WriteText(sink, "{");
    WriteJsonNumberMember(sink, "microhenries", arm->microhenries);
    WriteJsonNumberMember(sink, "picofarads", arm->picofarads);
    WriteJsonNumberMember(sink, "resonance_mhz", arm->resonance_mhz);
    WriteJsonNumberMember(sink, "resonance_error_percent", arm->resonance_error_percent);
    WriteJsonNumberMember(sink, "impedance_ohms", arm->impedance_ohms);
    WriteJsonNumberMember(sink, "coil_q", arm->coil_q);
    WriteTurnsMember(sink, "turns_now", arm->turns_now);
    WriteTurnsMember(sink, "turns_advised", arm->turns_advised);
    WriteJsonNumberMember(sink, "advised_resonance_mhz", arm->advised_resonance_mhz, true);
    WriteText(sink, "}");
}

}  // namespace

void WriteMeasuredText(const TextSink *sink, const MeasuredFigures *measured)
{
    WriteSource(sink, measured);
    WriteLosses(sink, measured);
    WriteArms(sink, measured);
}

void WriteMeasuredJson(const TextSink *sink, const MeasuredFigures *measured)
{
    WriteJsonKey(sink, "measured");
    WriteText(sink, "{");
    WriteJsonKey(sink, "file");
    WriteJsonString(sink, measured->file);
    WriteText(sink, ", ");
    WriteJsonNumberMember(sink, "points", (double)measured->points);
    WriteJsonNumberMember(sink, "from_mhz", measured->from_mhz);
    WriteJsonNumberMember(sink, "to_mhz", measured->to_mhz);
    WriteJsonKey(sink, "forward_only");
    WriteText(sink, measured->forward_only ? "true, " : "false, ");
    WriteJsonNumberMember(sink, "asymmetry", measured->asymmetry);
    WriteJsonNumberMember(sink, "return_loss_db", measured->return_loss_db);
    WriteJsonNumberMember(sink, "through_loss_db", measured->through_loss_db);
    WriteJsonNumberMember(sink, "worst_return_loss_db", measured->worst_return_loss_db);
    WriteJsonNumberMember(sink, "worst_return_loss_mhz", measured->worst_return_loss_mhz, measured->port_count < 2);
    if (measured->port_count == 2) {
        WriteArmJson(sink, "bridge", &measured->bridge, measured->has_arms);
        WriteText(sink, ", ");
        WriteArmJson(sink, "shunt", &measured->shunt, measured->has_arms);
    }
    WriteText(sink, "}");
}
