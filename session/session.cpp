// One frequency's work in its one order, for the command and the page
// alike, and the measurement it reads from its source.
#include "session.h"

#include <stdlib.h>
#include <string.h>

namespace {

void RefuseSource(const Session *session, Refusal *refusal)
{
    const SessionSource *source = &session->source;
    refusal->code = REFUSED_FILE;
    refusal->file = source->name;
    refusal->file_error = *source->kind->refusal(source->state);
}

// The frequency's text read; false with the refusal.
bool ReadSessionFrequency(Session *session, const char *text, Refusal *refusal)
{
    session->text = text;
    session->calculated = false;
    session->analysed = false;
    FrequencyVerdict verdict = ReadStrictFrequency(text, &session->frequency_mhz);
    if (verdict == FREQUENCY_ACCEPTED)
        return true;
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
    session->calculated = false;
    session->analysed = false;
    for (int i = 0; i < MOST_REPORT_BLOCKS; ++i)
        session->shown[i] = false;
    session->source.kind = NULL;
    session->source.state = NULL;
    session->source.name = NULL;
    session->source.finished = false;
    session->source.refused = false;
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
    if (source->kind == NULL || source->refused || source->finished) {
        refusal->code = REFUSED_NOTHING;
        return false;
    }
    if (source->kind->feed(source->state, bytes, length))
        return true;
    source->refused = true;
    RefuseSource(session, refusal);
    return false;
}

bool FinishSessionMeasurement(Session *session, Refusal *refusal)
{
    SessionSource *source = &session->source;
    if (source->kind == NULL || source->refused || source->finished) {
        refusal->code = REFUSED_NOTHING;
        return false;
    }
    source->finished = source->kind->finish(source->state);
    if (source->finished)
        return true;
    source->refused = true;
    RefuseSource(session, refusal);
    return false;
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
