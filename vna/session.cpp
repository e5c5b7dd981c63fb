// The part of a session both families share: the probe, what is to be
// sent and for how long its answer is awaited, the events, the sweep's
// scans one after another, and asking once more after a fault.
#include "vna/protocol.h"

#include "num/text_append.h"

#include <string.h>

namespace {

const VnaProtocol *const PROTOCOLS[] = {&SHELL_PROTOCOL, &V2_PROTOCOL};
const char PROBE_WORDS[] = "the probe (16 NUL bytes and a CR)";
const char ASKED_TWICE[] = " (asked twice)";

void SendProbe(VnaSession *session)
{
    uint8_t probe[VNA_PROBE_NOPS + 1];
    memset(probe, 0, VNA_PROBE_NOPS);
    probe[VNA_PROBE_NOPS] = '\r';
    session->line_length = 0;
    session->received = 0;
    session->phase = VNA_PHASE_PROBING;
    SendVna(session, probe, sizeof probe, PROBE_WORDS, VNA_PROBE_MS);
}

void StartScan(VnaSession *session)
{
    session->scan = VnaScanOf(&session->sweep, session->device.scan_points, session->scan_index);
    session->received = 0;
    session->attempt = 0;
    session->phase = VNA_PHASE_SCANNING;
    session->protocol->begin_scan(session);
}

// Every byte of the probe's answer is offered to each family in turn.
void TakeProbeByte(VnaSession *session, uint8_t byte)
{
    size_t index = session->received++;
    for (size_t i = 0; i < sizeof PROTOCOLS / sizeof PROTOCOLS[0]; ++i) {
        if (PROTOCOLS[i]->recognises(session, byte, index)) {
            session->protocol = PROTOCOLS[i];
            session->phase = VNA_PHASE_ASKING;
            session->line_length = 0;
            session->protocol->begin_asking(session);
            return;
        }
    }
}

void TakeByte(VnaSession *session, uint8_t byte)
{
    if (session->heard_length < VNA_HEARD_CAPACITY)
        session->heard[session->heard_length++] = byte;
    switch (session->phase) {
    case VNA_PHASE_PROBING:
        TakeProbeByte(session, byte);
        return;
    case VNA_PHASE_ASKING:
    case VNA_PHASE_SCANNING:
    case VNA_PHASE_CLOSING:
        session->protocol->take_byte(session, byte);
        return;
    default:
        return;
    }
}

// A settled session asks again what went wrong the first time.
void AskAgain(VnaSession *session)
{
    session->attempt = 1;
    if (session->settled_phase == VNA_PHASE_SCANNING) {
        session->phase = VNA_PHASE_SCANNING;
        session->received = 0;
        session->protocol->begin_scan(session);
    } else {
        SendProbe(session);
    }
}

void TimeOut(VnaSession *session)
{
    switch (session->phase) {
    case VNA_PHASE_PROBING:
        if (session->heard_length > 0)
            RetryOrFailVna(session, VNA_ERROR_UNKNOWN_DEVICE, "");
        else
            FailVna(session, VNA_ERROR_NO_ANSWER, "");
        return;
    case VNA_PHASE_SCANNING:
        if (session->answer_begun)
            RetryOrFailVna(session, VNA_ERROR_CUT_SHORT, "");
        else
            FailVna(session, VNA_ERROR_NO_ANSWER, "");
        return;
    case VNA_PHASE_SETTLING:
        if (session->now_ms >= session->settle_limit_ms)
            FailVna(session, session->pending_error, session->pending_detail);
        else
            AskAgain(session);
        return;
    default:
        FailVna(session, VNA_ERROR_NO_ANSWER, "");
        return;
    }
}

// What came since the last send, quoted.
void QuoteHeard(const VnaSession *session, char *text, size_t capacity)
{
    QuoteBytes(text, capacity, session->heard, session->heard_length);
}

bool ScanDiffersFromOwnSweep(const VnaSession *session)
{
    VnaScan first = VnaScanOf(&session->sweep, session->device.scan_points, 0);
    return session->scan_count > 1 || first.start_hz != session->own_start_hz ||
           first.stop_hz != session->own_stop_hz || first.points != session->own_points;
}

}  // namespace

void SendVna(VnaSession *session, const uint8_t *bytes, size_t length, const char *words, int64_t answer_ms)
{
    if (length > VNA_OUTPUT_CAPACITY)
        length = VNA_OUTPUT_CAPACITY;
    memcpy(session->output, bytes, length);
    session->output_length = length;
    AppendBounded(session->sent, sizeof session->sent, 0, words);
    session->first_answer_ms = answer_ms;
    session->answer_begun = false;
    session->heard_length = 0;
    session->deadline_ms = VNA_NO_DEADLINE;
}

void QueueVnaEvent(VnaSession *session, VnaEventKind kind, int code, uint32_t first, uint32_t count)
{
    if (session->event_count == VNA_EVENT_CAPACITY)
        return;
    VnaQueuedEvent &event = session->events[(session->event_head + session->event_count) % VNA_EVENT_CAPACITY];
    event.kind = kind;
    event.code = code;
    event.first = first;
    event.count = count;
    ++session->event_count;
}

void FailVna(VnaSession *session, VnaError error, const char *detail)
{
    char bound[24], received[24], points[24], heard[VNA_MESSAGE_CAPACITY / 2], only[VNA_MESSAGE_CAPACITY / 2 + 8];
    WholeNumberText(bound, (uint64_t)(session->answer_begun ? VNA_IDLE_MS : session->first_answer_ms));
    WholeNumberText(received, session->received);
    WholeNumberText(points, session->scan.points);
    QuoteHeard(session, heard, sizeof heard);
    size_t length = AppendBounded(only, sizeof only, 0, session->heard_length > 0 ? ", only " : "");
    AppendBounded(only, sizeof only, length, session->heard_length > 0 ? heard : "");
    const char *kinds[VNA_TEXT_KINDS];
    kinds[VNA_TEXT_SENT] = session->sent;
    kinds[VNA_TEXT_BOUND] = bound;
    kinds[VNA_TEXT_ONLY] = only;
    kinds[VNA_TEXT_HEARD] = heard;
    kinds[VNA_TEXT_RECEIVED] = received;
    kinds[VNA_TEXT_POINTS] = points;
    kinds[VNA_TEXT_DETAIL] = detail;
    kinds[VNA_TEXT_TWICE] = session->attempt > 0 ? ASKED_TWICE : "";
    const VnaErrorWords *words = ErrorWords(error);
    const char *texts[VNA_FAILURE_TEXTS];
    for (int i = 0; i < words->count; ++i)
        texts[i] = kinds[words->texts[i]];
    FillWords(session->failure_text, sizeof session->failure_text, words->words, texts, words->count);
    session->phase = VNA_PHASE_DONE;
    session->output_length = 0;
    session->deadline_ms = VNA_NO_DEADLINE;
    QueueVnaEvent(session, VNA_EVENT_FAILED, error, 0, 0);
}

void RetryOrFailVna(VnaSession *session, VnaError error, const char *detail)
{
    if (session->attempt > 0) {
        FailVna(session, error, detail);
        return;
    }
    session->pending_error = error;
    AppendBounded(session->pending_detail, sizeof session->pending_detail, 0, detail);
    session->settled_phase = session->phase == VNA_PHASE_SCANNING ? VNA_PHASE_SCANNING : VNA_PHASE_PROBING;
    session->phase = VNA_PHASE_SETTLING;
    session->output_length = 0;
    session->deadline_ms = session->now_ms + VNA_SETTLE_MS;
    int64_t limit = session->settled_phase == VNA_PHASE_SCANNING ? ScanBoundMs(session->scan.points) : 2 * VNA_PROBE_MS;
    session->settle_limit_ms = session->now_ms + limit;
}

void WarnVna(VnaSession *session, VnaWarning warning)
{
    if (session->warned[warning])
        return;
    session->warned[warning] = true;
    char numbers[7][24];
    const char *texts[7];
    int count = 0;
    if (warning == VNA_WARNING_INTERPOLATED) {
        const VnaSweep &sweep = session->sweep;
        uint64_t values[7] = {
            session->own_start_hz, session->own_stop_hz, session->own_points, sweep.start_hz,
            sweep.start_hz + (uint64_t)(sweep.points - 1) * sweep.step_hz,
            session->scan_count, VnaScanOf(&sweep, session->device.scan_points, 0).points,
        };
        for (count = 0; count < 7; ++count) {
            WholeNumberText(numbers[count], values[count]);
            texts[count] = numbers[count];
        }
    }
    FillWords(session->warning_text[warning], VNA_MESSAGE_CAPACITY, VnaWarningWords(session->device.family, warning),
              texts, count);
    QueueVnaEvent(session, VNA_EVENT_WARNING, warning, 0, 0);
}

void FinishAsking(VnaSession *session)
{
    session->device.family = session->protocol->family;
    if (session->device.scan_points > VNA_SCAN_CAPACITY)
        session->device.scan_points = VNA_SCAN_CAPACITY;
    session->identified = true;
    session->phase = VNA_PHASE_IDLE;
    session->deadline_ms = VNA_NO_DEADLINE;
    QueueVnaEvent(session, VNA_EVENT_IDENTIFIED, 0, 0, 0);
    if (session->calibration_known && !session->calibrated)
        WarnVna(session, VNA_WARNING_UNCALIBRATED);
}

void FinishScan(VnaSession *session)
{
    QueueVnaEvent(session, VNA_EVENT_POINTS, 0, session->scan.first, session->scan.points);
    if (++session->scan_index < session->scan_count) {
        StartScan(session);
        return;
    }
    QueueVnaEvent(session, VNA_EVENT_SWEPT, 0, 0, session->sweep.points);
    session->phase = VNA_PHASE_IDLE;
    session->deadline_ms = VNA_NO_DEADLINE;
}

void FinishClosing(VnaSession *session)
{
    session->phase = VNA_PHASE_DONE;
    session->deadline_ms = VNA_NO_DEADLINE;
    QueueVnaEvent(session, VNA_EVENT_CLOSED, 0, 0, 0);
}

int64_t ScanBoundMs(uint32_t points)
{
    return VNA_SCAN_BASE_MS + VNA_SCAN_POINT_MS * (int64_t)points;
}

void StartVna(VnaSession *session)
{
    memset(session, 0, sizeof *session);
    SendProbe(session);
}

const uint8_t *VnaOutput(const VnaSession *session, size_t *length)
{
    *length = session->output_length;
    return session->output;
}

void MarkVnaWritten(VnaSession *session, int64_t now_ms)
{
    session->now_ms = now_ms;
    session->output_length = 0;
    if (session->phase == VNA_PHASE_DONE)
        return;
    if (session->first_answer_ms > 0) {
        session->deadline_ms = now_ms + session->first_answer_ms;
        return;
    }
    session->deadline_ms = VNA_NO_DEADLINE;
    if (session->phase == VNA_PHASE_CLOSING)
        FinishClosing(session);
}

void FeedVna(VnaSession *session, const uint8_t *bytes, size_t length, int64_t now_ms)
{
    session->now_ms = now_ms;
    // What comes once the session has something new to send, before it
    // is sent, cannot answer it: it is dropped, and the points of a scan
    // just finished stay as they are until their event is taken.
    for (size_t i = 0; i < length; ++i) {
        if (session->phase == VNA_PHASE_DONE || session->phase == VNA_PHASE_SETTLING || session->output_length > 0)
            break;
        TakeByte(session, bytes[i]);
    }
    if (length == 0 || session->output_length > 0 || session->deadline_ms == VNA_NO_DEADLINE)
        return;
    if (session->phase == VNA_PHASE_SETTLING) {
        session->deadline_ms = now_ms + VNA_SETTLE_MS;
        if (session->deadline_ms > session->settle_limit_ms)
            session->deadline_ms = session->settle_limit_ms;
    } else if (session->answer_begun && session->phase != VNA_PHASE_PROBING) {
        session->deadline_ms = now_ms + VNA_IDLE_MS;
    }
}

void TickVna(VnaSession *session, int64_t now_ms)
{
    session->now_ms = now_ms;
    if (session->output_length > 0 || session->deadline_ms == VNA_NO_DEADLINE || now_ms < session->deadline_ms)
        return;
    TimeOut(session);
}

int64_t VnaDeadline(const VnaSession *session)
{
    return session->output_length > 0 ? VNA_NO_DEADLINE : session->deadline_ms;
}

void LoseVna(VnaSession *session)
{
    session->lost = true;
    session->output_length = 0;
    if (session->phase != VNA_PHASE_DONE)
        FailVna(session, VNA_ERROR_LOST, "");
}

VnaPlanVerdict SweepVna(VnaSession *session, uint64_t start_hz, uint64_t stop_hz, uint32_t points)
{
    if (!VnaIdle(session))
        return VNA_PLAN_NOT_IDLE;
    VnaSweep sweep;
    VnaPlanVerdict verdict = PlanVnaSweep(start_hz, stop_hz, points, &sweep);
    if (verdict != VNA_PLAN_MADE)
        return verdict;
    const uint64_t shell_largest_hz = 0xFFFFFFFFu;
    if (session->device.family == VNA_SHELL && stop_hz > shell_largest_hz)
        return VNA_PLAN_BEYOND_DEVICE;
    session->sweep = sweep;
    session->scan_count = VnaScanCount(&sweep, session->device.scan_points);
    session->scan_index = 0;
    if (session->calibrated && session->own_sweep_known && ScanDiffersFromOwnSweep(session))
        WarnVna(session, VNA_WARNING_INTERPOLATED);
    StartScan(session);
    return VNA_PLAN_MADE;
}

// A device not yet identified was asked nothing that changed it.
void CloseVna(VnaSession *session)
{
    if (session->phase == VNA_PHASE_DONE) {
        if (session->identified && !session->lost)
            session->protocol->restore_blindly(session);
        return;
    }
    if (!session->identified) {
        session->output_length = 0;
        FinishClosing(session);
        return;
    }
    switch (session->phase) {
    case VNA_PHASE_CLOSING:
        return;
    default: {
        bool scan_in_flight = session->phase != VNA_PHASE_IDLE && session->output_length == 0;
        session->phase = VNA_PHASE_CLOSING;
        session->protocol->begin_close(session, scan_in_flight);
        return;
    }
    }
}

bool NextVnaEvent(VnaSession *session, VnaEvent *event)
{
    if (session->event_count == 0)
        return false;
    const VnaQueuedEvent &queued = session->events[session->event_head];
    session->event_head = (session->event_head + 1) % VNA_EVENT_CAPACITY;
    --session->event_count;
    event->kind = queued.kind;
    event->code = queued.code;
    event->first = queued.first;
    event->count = queued.count;
    event->device = &session->device;
    event->points = session->points;
    event->text = "";
    if (queued.kind == VNA_EVENT_WARNING)
        event->text = session->warning_text[queued.code];
    else if (queued.kind == VNA_EVENT_FAILED)
        event->text = session->failure_text;
    return true;
}

bool VnaIdle(const VnaSession *session)
{
    return session->phase == VNA_PHASE_IDLE;
}

bool VnaDone(const VnaSession *session)
{
    return session->phase == VNA_PHASE_DONE && session->event_count == 0 && session->output_length == 0;
}
