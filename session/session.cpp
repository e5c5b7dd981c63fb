// One frequency's work in its one order, for the command and the page
// alike, and the measurement it reads from its source.
#include "session.h"

#include "num/text_append.h"
#include "res/version.h"
#include "num/units.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The measurement is fitted from f/3 to 3f (measure/measure.h), so a
// device sweeps that window unless told otherwise.
const double FIT_WINDOW_RATIO = 3;

void RefuseSource(const Session *session, Refusal *refusal)
{
    const SessionSource *source = &session->source;
    refusal->code = REFUSED_FILE;
    refusal->file = source->name;
    refusal->file_error = *source->kind->refusal(source->state);
}

// Whether the source may be fed: a file until its end, a device until it
// is refused.
bool TakesMore(const SessionSource *source)
{
    return source->kind != NULL && !source->refused && (!source->finished || source->kind->tick != NULL);
}

// What a source's call said: true, or false with the refusal.
bool Refused(Session *session, bool taken, Refusal *refusal)
{
    if (taken)
        return true;
    session->source.refused = true;
    RefuseSource(session, refusal);
    return false;
}

// The frequency's text read; false with the refusal.
bool ReadSessionFrequency(Session *session, const char *text, Refusal *refusal)
{
    session->text = text;
    session->calculated = false;
    session->analysed = false;
    // A refused text leaves the frequency before it, which a device goes
    // on sweeping about.
    double frequency_mhz;
    FrequencyVerdict verdict = ReadStrictFrequency(text, &frequency_mhz);
    if (verdict == FREQUENCY_ACCEPTED) {
        session->frequency_mhz = frequency_mhz;
        return true;
    }
    refusal->code = REFUSED_FREQUENCY;
    refusal->verdict = verdict;
    refusal->value = text;
    return false;
}

// Every block in the table's order; false when one is refused and the
// front end stops there.
bool ComputeBlocks(Session *session, const WorkSteps *steps)
{
    for (int i = 0; i < REPORT_BLOCK_COUNT; ++i) {
        Refusal refusal;
        BlockVerdict verdict = REPORT_BLOCKS[i].compute(session, &refusal);
        session->shown[i] = verdict == BLOCK_SHOWN;
        if (verdict == BLOCK_REFUSED && (steps->block_refused == NULL || !steps->block_refused(steps->context, &refusal)))
            return false;
    }
    session->calculated = true;
    return true;
}

}  // namespace

void StartSession(Session *session, const Settings *settings)
{
    session->settings = *settings;
    session->text = "";
    session->frequency_mhz = 0;
    session->calculated = false;
    session->analysed = false;
    for (int i = 0; i < MOST_REPORT_BLOCKS; ++i)
        session->shown[i] = false;
    session->source.kind = NULL;
    session->source.state = NULL;
    session->source.name = NULL;
    session->source.finished = false;
    session->source.refused = false;
    session->source.sweeps = 0;
    session->source.device[0] = '\0';
}

void SetSessionSettings(Session *session, const Settings *settings)
{
    session->settings = *settings;
    session->calculated = false;
}

bool OpenSessionMeasurement(Session *session, const char *name, const TextSink *request)
{
    CloseSessionMeasurement(session);
    const SourceKind *kind = SOURCE_KINDS[SOURCE_KIND_COUNT - 1];
    for (int i = 0; i < SOURCE_KIND_COUNT; ++i) {
        if (SOURCE_KINDS[i]->takes(name)) {
            kind = SOURCE_KINDS[i];
            break;
        }
    }
    name += strlen(kind->prefix);
    size_t length = strlen(name);
    char *copy = (char *)malloc(length + 1);
    if (copy == NULL)
        return false;
    memcpy(copy, name, length + 1);
    void *state = kind->start(copy, request);
    if (state == NULL) {
        free(copy);
        return false;
    }
    SessionSource *source = &session->source;
    source->kind = kind;
    source->state = state;
    source->name = copy;
    return true;
}

bool FeedSessionMeasurement(Session *session, const char *bytes, size_t length, Refusal *refusal)
{
    SessionSource *source = &session->source;
    if (!TakesMore(source)) {
        refusal->code = REFUSED_NOTHING;
        return false;
    }
    return Refused(session, source->kind->feed(source->state, bytes, length), refusal);
}

bool FinishSessionMeasurement(Session *session, Refusal *refusal)
{
    SessionSource *source = &session->source;
    if (!TakesMore(source)) {
        refusal->code = REFUSED_NOTHING;
        return false;
    }
    bool done = source->kind->finish(source->state);
    // A device's points are whole at each sweep, not at its end.
    if (!IsDeviceMeasurement(session))
        source->finished = done;
    return Refused(session, done, refusal);
}

bool IsDeviceMeasurement(const Session *session)
{
    return session->source.kind != NULL && session->source.kind->tick != NULL;
}

bool TickSessionMeasurement(Session *session, int64_t now_ms, Refusal *refusal)
{
    SessionSource *source = &session->source;
    if (!IsDeviceMeasurement(session) || source->refused) {
        refusal->code = REFUSED_NOTHING;
        return !source->refused;
    }
    return Refused(session, source->kind->tick(source->state, now_ms), refusal);
}

int64_t SessionMeasurementDeadline(const Session *session)
{
    const SessionSource *source = &session->source;
    if (!IsDeviceMeasurement(session) || source->refused)
        return SOURCE_NO_DEADLINE;
    return source->kind->deadline(source->state);
}

bool NextSessionEvent(Session *session, SourceEvent *event)
{
    SessionSource *source = &session->source;
    if (!IsDeviceMeasurement(session) || !source->kind->next_event(source->state, event))
        return false;
    if (event->kind == SOURCE_SWEPT) {
        source->finished = true;
        ++source->sweeps;
    } else if (event->kind == SOURCE_IDENTIFIED) {
        AppendBounded(source->device, sizeof source->device, 0, event->text);
    }
    return true;
}

SourceSweep SessionDeviceSweep(const Session *session, double frequency_mhz)
{
    const Settings *settings = &session->settings;
    SourceSweep sweep;
    if (settings->has_sweep) {
        sweep.start_hz = settings->sweep_start_mhz * HZ_PER_MHZ;
        sweep.stop_hz = settings->sweep_stop_mhz * HZ_PER_MHZ;
        sweep.points = settings->sweep_points;
    } else {
        sweep.start_hz = frequency_mhz * HZ_PER_MHZ / FIT_WINDOW_RATIO;
        sweep.stop_hz = frequency_mhz * HZ_PER_MHZ * FIT_WINDOW_RATIO;
        sweep.points = 0;
    }
    return sweep;
}

bool SweepSessionMeasurement(Session *session, Refusal *refusal)
{
    SessionSource *source = &session->source;
    if (!IsDeviceMeasurement(session) || source->refused || !(session->frequency_mhz > 0)) {
        refusal->code = REFUSED_NOTHING;
        return false;
    }
    SourceSweep sweep = SessionDeviceSweep(session, session->frequency_mhz);
    return Refused(session, source->kind->sweep(source->state, &sweep), refusal);
}

void LoseSessionMeasurement(Session *session, Refusal *refusal)
{
    SessionSource *source = &session->source;
    refusal->code = REFUSED_NOTHING;
    if (!IsDeviceMeasurement(session) || source->refused)
        return;
    source->kind->lose(source->state);
    Refused(session, false, refusal);
}

void CloseSessionMeasurement(Session *session)
{
    SessionSource *source = &session->source;
    if (source->kind != NULL)
        source->kind->release(source->state);
    free(source->name);
    source->kind = NULL;
    source->state = NULL;
    source->name = NULL;
    source->finished = false;
    source->refused = false;
    source->sweeps = 0;
    source->device[0] = '\0';
    session->analysed = false;
}

bool WorkOnFrequency(Session *session, const char *text, const WorkSteps *steps)
{
    Refusal refusal;
    if (!ReadSessionFrequency(session, text, &refusal)) {
        if (steps->refused != NULL)
            steps->refused(steps->context, &refusal);
        return false;
    }
    if (steps->read_measurement != NULL && !steps->read_measurement(steps->context, session))
        return false;
    if (!ComputeBlocks(session, steps))
        return false;
    if (steps->write_files != NULL && !steps->write_files(steps->context, session))
        return false;
    if (steps->write_report != NULL)
        steps->write_report(steps->context, session);
    return true;
}
// A device's sweep, as VNA programs write a measurement from port 1
// alone: the records' S12 and S22 zero, which the reader takes as forward
// only, so that --measured reads back the very points.
bool WriteSessionSweep(const TextSink *sink, const Session *session)
{
    const SessionSource *source = &session->source;
    if (source->kind == NULL || !source->finished || source->refused)
        return false;
    Measurement measurement = source->kind->points(source->state, source->name);
    WriteTouchstoneComment(sink, "Vantrel vantrel-parts " VANTREL_VERSION_TEXT);
    if (source->device[0] != '\0') {
        char swept_by[SOURCE_TEXT_CAPACITY + 16];
        size_t length = AppendBounded(swept_by, sizeof swept_by, 0, "Swept by ");
        AppendBounded(swept_by, sizeof swept_by, length, source->device);
        WriteTouchstoneComment(sink, swept_by);
    }
    if (measurement.forward_only)
        WriteTouchstoneComment(sink, "Measured from port 1 alone: S12 and S22 are written as zeros");
    WriteTouchstoneColumns(sink);
    for (size_t i = 0; i < measurement.point_count; ++i)
        WriteTouchstoneRecord(sink, measurement.points[i].frequency_hz, measurement.points[i].s);
    return true;
}
