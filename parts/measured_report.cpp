// The measurement's block of a report: what the file is, the return and
// through loss it shows, each arm's parts as measured and the turns to
// wind, as text a ham reads at the bench and as JSON.
#include "report.h"

#include "calc/diplexer.h"
#include "rf/arms.h"
#include "rf/fit_arms.h"
#include "rf/shortest.h"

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

// "bridge arm    L1 0.912 uH (+3.1 %)  C1 352.1 pF (-0.5 %)  resonance
// 7.251 MHz ± 0.4 % (+2.8 %)" and a second line with sqrt(L/C) and the
// coil's Q.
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
    WriteText(sink, " MHz \xc2\xb1 ");
    WriteDecimals(sink, arm->resonance_uncertainty_percent, ERROR_DECIMALS);
    WriteText(sink, " %");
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
    if (!(arm->coil_q == arm->coil_q)) {
        WriteText(sink, "not known (the fitted loss is below zero)");
    } else if (!(arm->coil_q <= Q_SHOWN)) {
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

// "squeeze by 3 %", "spread by 2 %": squeezing the turns together raises
// L, spreading them apart lowers it.
void WriteTuning(const TextSink *sink, double percent)
{
    WriteText(sink, percent < 0 ? "spread by " : "squeeze by ");
    WriteCompact(sink, percent < 0 ? -percent : percent, ERROR_DECIMALS);
    WriteText(sink, " %");
}

// The coil's advice in words, without the label:
// "take off 1 turn, then squeeze by 3 % (15 -> 14 turns: 7.102 MHz)".
void WriteAdviceWords(const TextSink *sink, const char *coil, const ArmFigures *arm)
{
    WriteText(sink, coil);
    WriteText(sink, ": ");
    switch (arm->advice) {
    case ADVICE_NONE:
        if (!arm->advice_allowed) {
            WriteText(sink, "no advice: see the warnings");
        } else if (arm->turns_now == 0) {
            WriteText(sink, "wind it to ");
            WriteDecimals(sink, arm->needed_microhenries, COIL_DECIMALS);
            WriteText(sink, " uH (give --turns N for the turns to change)");
        } else {
            WriteText(sink, "no change within reach brings it nearer f");
        }
        return;
    case ADVICE_LEAVE:
        if (arm->capacitor_advice != CAPACITOR_NONE) {
            WriteText(sink, "leave it once the capacitor is changed");
            return;
        }
        WriteText(sink, "leave it: ");
        WriteCompact(sink, arm->resonance_error_percent < 0 ? -arm->resonance_error_percent
                                                           : arm->resonance_error_percent,
                     ERROR_DECIMALS);
        WriteText(sink, " % off is within what the measurement can tell");
        return;
    case ADVICE_SPREAD:
    case ADVICE_SQUEEZE:
        WriteTuning(sink, arm->inductance_change_percent);
        WriteText(sink, " (");
        break;
    case ADVICE_ADD_TURNS:
    case ADVICE_REMOVE_TURNS: {
        int difference = arm->turns_advised - arm->turns_now;
        WriteText(sink, difference < 0 ? "take off " : "add ");
        WriteTurns(sink, difference < 0 ? -difference : difference);
        if (arm->inductance_change_percent != 0) {
            WriteText(sink, ", then ");
            WriteTuning(sink, arm->inductance_change_percent);
        }
        WriteText(sink, " (");
        WriteCount(sink, arm->turns_now);
        WriteText(sink, " -> ");
        WriteTurns(sink, arm->turns_advised);
        WriteText(sink, ": ");
        break;
    }
    }
    WriteDecimals(sink, arm->advised_resonance_mhz, RESONANCE_DECIMALS);
    WriteText(sink, " MHz)");
}

void WriteAdvice(const TextSink *sink, const char *label, const char *coil, const ArmFigures *arm)
{
    WriteLabel(sink, label);
    WriteAdviceWords(sink, coil, arm);
    WriteText(sink, "\n");
}

// "add 6.8 pF across C1 (7.100 MHz)", "replace C1 with 300 pF (...)",
// with why when the capacitor is off the report's choice.
void WriteCapacitorWords(const TextSink *sink, const char *capacitor, const ArmFigures *arm)
{
    char value[NUMBER_TEXT_CAPACITY];
    FormatPicofarads(value, arm->capacitor_advice_picofarads);
    if (arm->capacitor_advice == CAPACITOR_ADD_ACROSS) {
        WriteText(sink, "add ");
        WriteText(sink, value);
        WriteText(sink, " pF across ");
        WriteText(sink, capacitor);
    } else {
        WriteText(sink, "replace ");
        WriteText(sink, capacitor);
        WriteText(sink, " with ");
        WriteText(sink, value);
        WriteText(sink, " pF");
    }
    WriteText(sink, " (");
    WriteDecimals(sink, arm->capacitor_resonance_mhz, RESONANCE_DECIMALS);
    WriteText(sink, " MHz)");
    if (arm->capacitor_off_percent == arm->capacitor_off_percent) {
        WriteText(sink, ": it measures ");
        WriteDecimals(sink, arm->capacitor_picofarads, CAPACITANCE_DECIMALS_SHOWN);
        WriteText(sink, " pF");
        WriteError(sink, arm->capacitor_off_percent);
        WriteText(sink, " against the capacitor chosen, check it");
    }
}

void WriteCapacitorAdvice(const TextSink *sink, const char **label, const char *capacitor, const ArmFigures *arm)
{
    if (arm->capacitor_advice == CAPACITOR_NONE)
        return;
    WriteLabel(sink, *label);
    *label = "";
    WriteCapacitorWords(sink, capacitor, arm);
    WriteText(sink, "\n");
}

const char *const WARNING_CODES[WARNING_KINDS] = {
    "few_points", "not_this_circuit", "resonates_far", "negative_loss",
    "asymmetric", "asymmetric", "asymmetric", "reference_impedance", "repeated_frequency",
};

void WriteMhz(const TextSink *sink, double mhz)
{
    WriteCompact(sink, mhz, SWEEP_MHZ_DECIMALS);
    WriteText(sink, " MHz");
}

// Each warning's words, the same in the text and in the JSON.
void WriteWarningWords(const TextSink *sink, const MeasuredFigures *measured, MeasuredWarning warning)
{
    char number[NUMBER_TEXT_CAPACITY];
    switch (warning) {
    case WARNING_FEW_POINTS:
        WriteText(sink, "only ");
        WriteCount(sink, (double)measured->readable_points);
        WriteText(sink, " points lie from f/2 to 2f, too few to read the arms: sweep ");
        WriteCompact(sink, measured->frequency_mhz / 3, SWEEP_MHZ_DECIMALS);
        WriteText(sink, " to ");
        WriteMhz(sink, measured->frequency_mhz * 3);
        WriteText(sink, " with 201 points or more");
        return;
    case WARNING_NOT_THIS_CIRCUIT:
        WriteText(sink, "the file does not fit this circuit");
        if (measured->reduced_chi2 > MEASURED_RESIDUAL_CHI2) {
            WriteText(sink, " (residuals ");
            WriteCompact(sink, __builtin_sqrt(measured->reduced_chi2), 1);
            WriteText(sink, " times the noise)");
        } else if (measured->reduced_chi2 == measured->reduced_chi2) {
            WriteText(sink, " but with parasitics far beyond a board's");
        }
        WriteText(sink, ": is it this board at this frequency, each cable on its port, with no open, short or "
                        "cable in its place?");
        return;
    case WARNING_RESONATES_FAR:
        FormatRoundTrip(number, measured->frequency_mhz);
        WriteText(sink, "this board resonates at ");
        WriteDecimals(sink, measured->far_resonance_mhz, 2);
        WriteText(sink, " MHz: is it the board for ");
        WriteText(sink, number);
        WriteText(sink, " MHz?");
        return;
    case WARNING_NEGATIVE_LOSS:
        WriteText(sink, "the fitted coil loss is below zero: the file shows less loss than any coil has (is the "
                        "through calibration right?), so the coil's Q cannot be told");
        return;
    case WARNING_ASYMMETRIC:
        WriteText(sink, "the two directions differ more than a symmetric board's do (");
        WriteCompact(sink, __builtin_sqrt(measured->asymmetry_ratio), 1);
        WriteText(sink, " times the noise): check the resistors, the cables and the calibration of both ports");
        return;
    case WARNING_NEAR_ZERO_REVERSE:
        WriteText(sink, "S12 and S22 are all but zero, as not measured: read as forward only (S22 = S11, "
                        "S12 = S21 assumed)");
        return;
    case WARNING_RESISTORS_DIFFER:
        WriteText(sink, "the two resistors fit as ");
        WriteDecimals(sink, measured->resistors_ohms[0], 1);
        WriteText(sink, " and ");
        WriteDecimals(sink, measured->resistors_ohms[1], 1);
        WriteText(sink, " ohms, more apart than a symmetric board's: check them (the arms are read with each as it is)");
        return;
    case WARNING_REFERENCE_IMPEDANCE:
        WriteText(sink, "the file's reference impedance does not fit: its numbers fit far better referred to ");
        WriteCompact(sink, measured->better_reference_ohms, 1);
        WriteText(sink, " ohms; is its R right?");
        return;
    case WARNING_REPEATED_FREQUENCY:
        WriteCount(sink, (double)measured->repeated_frequencies);
        WriteText(sink, measured->repeated_frequencies == 1 ? " frequency was" : " frequencies were");
        WriteText(sink, " given twice, each with a whole record (the joins of a segmented sweep): merged");
        return;
    case WARNING_KINDS:
        return;
    }
}

void WriteWarnings(const TextSink *sink, const MeasuredFigures *measured)
{
    for (int i = 0; i < measured->warning_count; ++i) {
        WriteLabel(sink, i == 0 ? "warning" : "");
        WriteWarningWords(sink, measured, measured->warnings[i]);
        WriteText(sink, "\n");
    }
}

// "fitted        3 to 27 MHz (301 points), port delays 112 and 87 ps"
void WriteWindow(const TextSink *sink, const MeasuredFigures *measured)
{
    if (measured->port_count < 2 || !(measured->window_from_mhz == measured->window_from_mhz))
        return;
    WriteLabel(sink, "fitted");
    WriteCompact(sink, measured->window_from_mhz, SWEEP_MHZ_DECIMALS);
    WriteText(sink, " to ");
    WriteMhz(sink, measured->window_to_mhz);
    WriteText(sink, " (");
    WriteCount(sink, (double)measured->window_points);
    WriteText(sink, measured->window_points == 1 ? " point)" : " points)");
    if (measured->has_arms) {
        WriteText(sink, ", port delays ");
        WriteDecimals(sink, measured->port_delay_ps[0], 0);
        WriteText(sink, " and ");
        WriteDecimals(sink, measured->port_delay_ps[1], 0);
        WriteText(sink, measured->delays_given ? " ps as given" : " ps");
    }
    WriteText(sink, "\n");
}

// "if followed    through loss 0.31 dB, return loss 28.1 dB at 7.1 MHz,
// band 5.213 to 9.81 MHz"
// Whether the arm is to be changed at all.
bool HasAction(const ArmFigures *arm)
{
    return (arm->advice != ADVICE_NONE && arm->advice != ADVICE_LEAVE) || arm->capacitor_advice != CAPACITOR_NONE;
}

void WriteAfterAdvice(const TextSink *sink, const MeasuredFigures *measured)
{
    if (!measured->has_after || !(HasAction(&measured->bridge) || HasAction(&measured->shunt)))
        return;
    const CircuitFigures *after = &measured->after;
    WriteLabel(sink, "if followed");
    WriteText(sink, "through loss ");
    WriteLoss(sink, after->through_loss_db, THROUGH_LOSS_DECIMALS);
    WriteText(sink, ", return loss ");
    WriteLoss(sink, after->return_loss_db, LOSS_DECIMALS);
    WriteText(sink, ", band ");
    if (after->band_low_hz == after->band_low_hz)
        WriteCompact(sink, after->band_low_hz / HZ_PER_MHZ, SWEEP_MHZ_DECIMALS);
    else
        WriteText(sink, "?");
    WriteText(sink, " to ");
    if (after->band_high_hz == after->band_high_hz)
        WriteMhz(sink, after->band_high_hz / HZ_PER_MHZ);
    else
        WriteText(sink, "? MHz");
    WriteText(sink, "\n");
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
        if (measured->window_points < BENCH_FEWEST_POINTS)
            WriteText(sink, "too few points from f/3 to 3f to fit the arms\n");
        else
            WriteText(sink, "the measurement does not fit an L and a C in each arm: is it this diplexer, with these resistors?\n");
        return;
    }
    WriteArm(sink, "bridge arm", "L1", "C1", &measured->bridge);
    WriteArm(sink, "shunt arm", "L2", "C2", &measured->shunt);
    WriteAdvice(sink, "advice", "L1", &measured->bridge);
    WriteAdvice(sink, "", "L2", &measured->shunt);
    const char *label = "capacitor";
    WriteCapacitorAdvice(sink, &label, "C1", &measured->bridge);
    WriteCapacitorAdvice(sink, &label, "C2", &measured->shunt);
    WriteAfterAdvice(sink, measured);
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

const char *const ADVICE_WORDS[] = {"none", "leave", "spread", "squeeze", "add_turns", "remove_turns"};

// A member whose value is a JSON string of the words a writer gives.
void WriteWordsMember(const TextSink *sink, const char *key, void (*write)(const TextSink *, const void *),
                      const void *context)
{
    WriteJsonKey(sink, key);
    WriteText(sink, "\"");
    TextSink escaped = JsonEscapingSink(sink);
    write(&escaped, context);
    WriteText(sink, "\"");
}

struct NamedArm {
    const char *part;
    const ArmFigures *arm;
};

void WriteCapacitorText(const TextSink *sink, const void *context)
{
    const NamedArm *named = (const NamedArm *)context;
    WriteCapacitorWords(sink, named->part, named->arm);
}

const char *const ARM_MEMBERS[] = {
    "microhenries", "inductance_error_percent", "picofarads", "capacitance_error_percent", "resonance_mhz",
    "resonance_error_percent", "resonance_uncertainty_percent", "impedance_ohms", "impedance_error_percent", "coil_q",
    "needed_microhenries", "advice", "turns_now", "turns_advised", "inductance_change_percent",
    "advised_resonance_mhz", "capacitor_advice",
};

// An arm the file cannot tell: every member null, and no advice.
void WriteUnknownArmJson(const TextSink *sink)
{
    WriteText(sink, "{");
    bool first = true;
    for (const char *member : ARM_MEMBERS) {
        if (!first)
            WriteText(sink, ", ");
        first = false;
        WriteJsonKey(sink, member);
        WriteText(sink, strcmp(member, "advice") == 0 ? "\"none\"" : "null");
    }
    WriteText(sink, "}");
}

void WriteArmJson(const TextSink *sink, const char *key, const char *capacitor, const ArmFigures *arm, bool known)
{
    WriteJsonKey(sink, key);
    if (!known) {
        WriteUnknownArmJson(sink);
        return;
    }
    WriteText(sink, "{");
    WriteJsonNumberMember(sink, "microhenries", arm->microhenries);
    WriteJsonNumberMember(sink, "inductance_error_percent", arm->inductance_error_percent);
    WriteJsonNumberMember(sink, "picofarads", arm->picofarads);
    WriteJsonNumberMember(sink, "capacitance_error_percent", arm->capacitance_error_percent);
    WriteJsonNumberMember(sink, "resonance_mhz", arm->resonance_mhz);
    WriteJsonNumberMember(sink, "resonance_error_percent", arm->resonance_error_percent);
    WriteJsonNumberMember(sink, "resonance_uncertainty_percent", arm->resonance_uncertainty_percent);
    WriteJsonNumberMember(sink, "impedance_ohms", arm->impedance_ohms);
    WriteJsonNumberMember(sink, "impedance_error_percent", arm->impedance_error_percent);
    WriteJsonNumberMember(sink, "coil_q", arm->coil_q);
    WriteJsonNumberMember(sink, "needed_microhenries", arm->needed_microhenries);
    WriteJsonKey(sink, "advice");
    WriteJsonString(sink, ADVICE_WORDS[arm->advice]);
    WriteText(sink, ", ");
    WriteTurnsMember(sink, "turns_now", arm->turns_now);
    WriteTurnsMember(sink, "turns_advised", arm->turns_advised);
    WriteJsonNumberMember(sink, "inductance_change_percent", arm->inductance_change_percent);
    WriteJsonNumberMember(sink, "advised_resonance_mhz", arm->advised_resonance_mhz);
    WriteJsonKey(sink, "capacitor_advice");
    if (arm->capacitor_advice == CAPACITOR_NONE) {
        WriteText(sink, "null");
    } else {
        NamedArm named = {capacitor, arm};
        WriteText(sink, "{");
        WriteJsonNumberMember(sink, "picofarads", arm->capacitor_advice_picofarads);
        WriteWordsMember(sink, "text", WriteCapacitorText, &named);
        WriteText(sink, "}");
    }
    WriteText(sink, "}");
}

struct MeasuredWarningContext {
    const MeasuredFigures *measured;
    MeasuredWarning warning;
};

void WriteWarningText(const TextSink *sink, const void *context)
{
    const MeasuredWarningContext *c = (const MeasuredWarningContext *)context;
    WriteWarningWords(sink, c->measured, c->warning);
}

void WriteWarningsJson(const TextSink *sink, const MeasuredFigures *measured, bool last)
{
    WriteJsonKey(sink, "warnings");
    WriteText(sink, "[");
    for (int i = 0; i < measured->warning_count; ++i) {
        if (i > 0)
            WriteText(sink, ", ");
        MeasuredWarningContext context = {measured, measured->warnings[i]};
        WriteText(sink, "{");
        WriteJsonKey(sink, "code");
        WriteJsonString(sink, WARNING_CODES[measured->warnings[i]]);
        WriteText(sink, ", ");
        WriteWordsMember(sink, "text", WriteWarningText, &context);
        WriteText(sink, "}");
    }
    WriteText(sink, last ? "]" : "], ");
}

void WriteNumberPair(const TextSink *sink, const char *key, double first, double second)
{
    WriteJsonKey(sink, key);
    WriteText(sink, "[");
    WriteJsonNumber(sink, first);
    WriteText(sink, ", ");
    WriteJsonNumber(sink, second);
    WriteText(sink, "], ");
}

void WriteAfterJson(const TextSink *sink, const MeasuredFigures *measured)
{
    WriteJsonKey(sink, "if_followed");
    if (!measured->has_after) {
        WriteText(sink, "null, ");
        return;
    }
    const CircuitFigures *after = &measured->after;
    WriteText(sink, "{");
    WriteJsonNumberMember(sink, "through_loss_db", after->through_loss_db);
    WriteJsonNumberMember(sink, "return_loss_db", after->return_loss_db);
    WriteJsonNumberMember(sink, "band_low_mhz", after->band_low_hz / HZ_PER_MHZ);
    WriteJsonNumberMember(sink, "band_high_mhz", after->band_high_hz / HZ_PER_MHZ, true);
    WriteText(sink, "}, ");
}

}  // namespace

void WriteMeasuredText(const TextSink *sink, const MeasuredFigures *measured)
{
    WriteSource(sink, measured);
    WriteWindow(sink, measured);
    WriteLosses(sink, measured);
    WriteArms(sink, measured);
    WriteWarnings(sink, measured);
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
    WriteJsonNumberMember(sink, "worst_return_loss_mhz", measured->worst_return_loss_mhz);
    if (measured->port_count == 2) {
        WriteNumberPair(sink, "window_mhz", measured->window_from_mhz, measured->window_to_mhz);
        WriteJsonNumberMember(sink, "window_points", (double)measured->window_points);
        WriteNumberPair(sink, "port_delay_ps", measured->port_delay_ps[0], measured->port_delay_ps[1]);
        WriteJsonKey(sink, "port_delay_given");
        WriteText(sink, measured->delays_given ? "true, " : "false, ");
        WriteJsonNumberMember(sink, "noise", measured->noise);
        WriteJsonNumberMember(sink, "residual_over_noise", __builtin_sqrt(measured->reduced_chi2));
        WriteAfterJson(sink, measured);
    }
    WriteWarningsJson(sink, measured, measured->port_count < 2);
    if (measured->port_count == 2) {
        WriteArmJson(sink, "bridge", "C1", &measured->bridge, measured->has_arms);
        WriteText(sink, ", ");
        WriteArmJson(sink, "shunt", "C2", &measured->shunt, measured->has_arms);
    }
    WriteText(sink, "}");
}
