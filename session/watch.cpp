// Watching a device sweep after sweep as the builder tunes the board:
// each arm's resonance with its uncertainty and which way it moved since
// the sweep before, and the next step of the advice in the report's own
// words. The step is chosen again only when an arm has moved beyond its
// uncertainty from where it was when the step was chosen, so that one
// sweep's noise does not change what the builder is told to do.
#include "session.h"

#include "blocks.h"

#include "calc/diplexer.h"
#include "num/ieee.h"
#include "num/text_append.h"

#include <string.h>

namespace {

const int RESONANCE_DECIMALS = 3;
const int PERCENT_DECIMALS = 1;
const int SECONDS_DECIMALS = 2;
const int MILLISECONDS_DECIMALS = 1;
const double PERCENT = 100;
const char *const ARM_NAMES[ARMS] = {"bridge", "shunt"};
const char *const MOVE_WORDS[] = {"first", "steady", "up", "down"};
const char LEAVE_BOTH[] = "leave both arms: each is within what the measurement can tell";
const char NO_MEASUREMENT[] = "none: no measurement";

bool IsKnown(double x)
{
    return x == x;
}

// A text in a buffer of the caller's, as a sink.
struct FixedText {
    char *text;
    size_t capacity;
    size_t length;
};

void WriteFixed(void *context, const char *text, size_t length)
{
    FixedText *fixed = (FixedText *)context;
    fixed->length = AppendBounded(fixed->text, fixed->capacity, fixed->length, text, length);
}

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

// The text of the view's first shown line of key (its index-th of that
// key), into text; false when there is none.
bool LineText(const View *view, const char *key, int index, char *text, size_t capacity)
{
    for (int i = 0; i < view->line_count; ++i) {
        const ViewLine &line = view->lines[i];
        if (!line.shown || line.cell_count == 0 || strcmp(line.key, key) != 0 || index-- > 0)
            continue;
        FixedText fixed = {text, capacity, 0};
        text[0] = '\0';
        TextSink sink = {WriteFixed, &fixed};
        WriteCellText(&sink, view, &line.cells[0]);
        return true;
    }
    return false;
}

bool HasAction(const ArmFigures *arm)
{
    return arm->advice != ADVICE_NONE && arm->advice != ADVICE_LEAVE;
}

// The first step the report gives: its list of steps where it has one,
// else a capacitor to change, else the first coil to change, else why
// there is none.
void ChooseStep(const Session *session, char *text, size_t capacity)
{
    const MeasuredFigures *figures = SessionMeasured(session);
    const View *view = SessionMeasuredView(session);
    AppendBounded(text, capacity, 0, NO_MEASUREMENT);
    if (figures == NULL || view == NULL)
        return;
    if (LineText(view, "step", 0, text, capacity) || LineText(view, "arms", 0, text, capacity) ||
        LineText(view, "capacitor", 0, text, capacity))
        return;
    const ArmFigures *arms[ARMS] = {&figures->bridge, &figures->shunt};
    for (int i = 0; i < ARMS; ++i) {
        if (HasAction(arms[i]) && LineText(view, "advice", i, text, capacity))
            return;
    }
    for (int i = 0; i < ARMS; ++i) {
        if (arms[i]->advice == ADVICE_NONE && LineText(view, "advice", i, text, capacity))
            return;
    }
    AppendBounded(text, capacity, 0, LEAVE_BOTH);
}

// An arm that moved beyond its uncertainty from where it stood.
bool MovedFrom(const WatchArm *arm, double from_mhz)
{
    if (arm->known != IsKnown(from_mhz))
        return true;
    return arm->known && Absolute(arm->resonance_mhz - from_mhz) > arm->resonance_mhz * arm->uncertainty_percent / PERCENT;
}

void WatchArmOf(WatchArm *arm, const ArmFigures *figures, bool fresh)
{
    double before = arm->known && !fresh ? arm->resonance_mhz : NOT_A_NUMBER;
    arm->known = figures != NULL && IsKnown(figures->resonance_mhz) && IsKnown(figures->resonance_uncertainty_percent);
    arm->move = WATCH_FIRST;
    arm->moved_percent = NOT_A_NUMBER;
    if (!arm->known)
        return;
    arm->resonance_mhz = figures->resonance_mhz;
    arm->uncertainty_percent = figures->resonance_uncertainty_percent;
    if (!IsKnown(before))
        return;
    arm->moved_percent = (arm->resonance_mhz - before) / before * PERCENT;
    if (!MovedFrom(arm, before))
        arm->move = WATCH_STEADY;
    else
        arm->move = arm->resonance_mhz > before ? WATCH_UP : WATCH_DOWN;
}

void WriteArm(const TextSink *sink, const WatchArm *arm, int index)
{
    WriteText(sink, ARM_NAMES[index]);
    if (!arm->known) {
        WriteText(sink, " not known");
        return;
    }
    WriteText(sink, " ");
    WriteDecimals(sink, arm->resonance_mhz, RESONANCE_DECIMALS);
    WriteText(sink, " MHz \xc2\xb1 ");
    WriteDecimals(sink, arm->uncertainty_percent, PERCENT_DECIMALS);
    WriteText(sink, " %");
    if (arm->move == WATCH_FIRST)
        return;
    WriteText(sink, " ");
    WriteText(sink, MOVE_WORDS[arm->move]);
    if (arm->move != WATCH_STEADY) {
        WriteText(sink, " ");
        WriteDecimals(sink, Absolute(arm->moved_percent), PERCENT_DECIMALS);
        WriteText(sink, " %");
    }
}

void WriteArmMembers(const TextSink *sink, const WatchArm *arm)
{
    WriteText(sink, "{");
    WriteJsonKey(sink, "resonance_mhz");
    WriteJsonNumber(sink, arm->known ? arm->resonance_mhz : NOT_A_NUMBER);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "uncertainty_percent");
    WriteJsonNumber(sink, arm->known ? arm->uncertainty_percent : NOT_A_NUMBER);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "move");
    WriteJsonString(sink, MOVE_WORDS[arm->move]);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "moved_percent");
    WriteJsonNumber(sink, arm->moved_percent);
    WriteText(sink, "}");
}

}  // namespace

void StartWatch(Watch *watch)
{
    memset(watch, 0, sizeof *watch);
    watch->frequency_mhz = NOT_A_NUMBER;
}

void WatchSweep(Watch *watch, const Session *session, double sweep_seconds, double advice_ms)
{
    const MeasuredFigures *figures = SessionMeasured(session);
    // Held to another frequency, the arms start afresh.
    bool fresh = !(session->report.frequency_mhz == watch->frequency_mhz);
    watch->frequency_mhz = session->report.frequency_mhz;
    ++watch->sweeps;
    watch->sweep_seconds = sweep_seconds;
    watch->advice_ms = advice_ms;
    bool choose = fresh || watch->step[0] == '\0';
    for (int i = 0; i < ARMS; ++i) {
        WatchArm *arm = &watch->arms[i];
        const ArmFigures *arm_figures = figures == NULL || !figures->has_arms ? NULL
                                        : i == 0 ? &figures->bridge : &figures->shunt;
        WatchArmOf(arm, arm_figures, fresh);
        choose = choose || MovedFrom(arm, arm->anchor_mhz);
    }
    watch->step_changed = false;
    if (!choose)
        return;
    char step[WATCH_TEXT_CAPACITY];
    ChooseStep(session, step, sizeof step);
    watch->step_changed = strcmp(step, watch->step) != 0;
    AppendBounded(watch->step, sizeof watch->step, 0, step);
    for (int i = 0; i < ARMS; ++i)
        watch->arms[i].anchor_mhz = watch->arms[i].known ? watch->arms[i].resonance_mhz : NOT_A_NUMBER;
}

void WriteWatchLine(const TextSink *sink, const Watch *watch)
{
    char number[NUMBER_TEXT_CAPACITY];
    WriteText(sink, "sweep ");
    FormatFixed(number, sizeof number, watch->sweeps, 0);
    WriteText(sink, number);
    WriteText(sink, ": ");
    for (int i = 0; i < ARMS; ++i) {
        WriteText(sink, i > 0 ? ", " : "");
        WriteArm(sink, &watch->arms[i], i);
    }
    WriteText(sink, "; next: ");
    WriteText(sink, watch->step);
    WriteText(sink, "; swept in ");
    WriteDecimals(sink, watch->sweep_seconds, SECONDS_DECIMALS);
    WriteText(sink, " s, advised in ");
    WriteDecimals(sink, watch->advice_ms, MILLISECONDS_DECIMALS);
    WriteText(sink, " ms\n");
}

void WriteWatchMembers(const TextSink *sink, const Watch *watch)
{
    WriteJsonKey(sink, "sweep");
    WriteJsonNumber(sink, watch->sweeps);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "sweep_seconds");
    WriteJsonNumber(sink, watch->sweep_seconds);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "advice_milliseconds");
    WriteJsonNumber(sink, watch->advice_ms);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "arms");
    WriteText(sink, "{");
    for (int i = 0; i < ARMS; ++i) {
        WriteText(sink, i > 0 ? ", " : "");
        WriteJsonKey(sink, ARM_NAMES[i]);
        WriteArmMembers(sink, &watch->arms[i]);
    }
    WriteText(sink, "}, ");
    WriteJsonKey(sink, "step");
    WriteJsonString(sink, watch->step);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "step_changed");
    WriteText(sink, watch->step_changed ? "true" : "false");
}

void WriteWatchScreen(const TextSink *sink, const Watch *watch, const Session *session)
{
    WriteWatchLine(sink, watch);
    const View *view = SessionMeasuredView(session);
    if (view == NULL)
        return;
    WriteText(sink, "\n");
    WriteViewText(sink, view);
}
