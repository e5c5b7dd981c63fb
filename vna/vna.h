// A VNA on a serial line, as a state machine over bytes: the same code
// for the command and the page. The front end moves the bytes and keeps
// the clock; the session decides what to send, reads what comes back in
// pieces of any size, and says what happened as events. Nothing here
// reads a clock, opens a port or allocates: a session is one plain struct
// of fixed size, the caller's.
//
// Two families are known, one row each in VNA_FAMILIES: the NanoVNA shell
// firmware and its clones (text commands at a "ch> " prompt) and the V2
// family (a binary register protocol). A probe tells them apart by what
// they answer, never by a name: 16 NUL bytes (a V2's no-operation, which
// the shell skips) and a CR, to which the shell answers with its prompt
// and a V2 with "2".
//
// The caller's loop, until the session is done:
//
//     StartVna(&session);
//     for (;;) {
//         while (NextVnaEvent(&session, &event)) ...;   // every event first
//         if (VnaDone(&session)) break;
//         bytes = VnaOutput(&session, &length);
//         if (length > 0) { write them all; MarkVnaWritten(&session, now); continue; }
//         wait for bytes until VnaDeadline(&session) (none: wait freely);
//         got some: FeedVna(&session, bytes, count, now);  none: TickVna(&session, now);
//         the port failed: LoseVna(&session);
//     }
//
// Once the IDENTIFIED event has come and whenever the session is idle,
// SweepVna asks for a sweep; its points come as POINTS events, a device
// scan at a time, then SWEPT. CloseVna leaves the device as it was found
// and ends with CLOSED. Every fault ends with FAILED, its words naming
// what was sent and what came back.
#ifndef VANTREL_VNA_VNA_H
#define VANTREL_VNA_VNA_H

#include <stddef.h>
#include <stdint.h>

#include "num/complex.h"

enum VnaFamilyKind {
    VNA_NO_FAMILY,
    VNA_SHELL,  // the NanoVNA shell firmware and its clones
    VNA_V2,     // the V2 family's register protocol
};

// A family's row: its USB ids, for the front ends' `auto`, the most
// points a scan when the device does not say, and the lowest frequency
// every device of the family measures at.
struct VnaFamily {
    VnaFamilyKind kind;
    const char *name;
    uint16_t usb_vendor;
    uint16_t usb_product;
    uint32_t default_scan_points;
    uint64_t lowest_hz;
};
extern const VnaFamily VNA_FAMILIES[];
extern const int VNA_FAMILY_COUNT;
// The row of a family, or NULL.
const VnaFamily *FindVnaFamily(VnaFamilyKind kind);

// A sweep: points whole-hertz frequencies from start_hz, step_hz apart,
// as both families take them. The devices compute a scan's frequencies
// exactly when its span is a whole number of steps, so the sweep is cut
// into scans that each are.
struct VnaSweep {
    uint64_t start_hz;
    uint64_t step_hz;
    uint32_t points;
};
const uint32_t VNA_FEWEST_POINTS = 2;
const uint32_t VNA_MOST_POINTS = 65535;

enum VnaPlanVerdict {
    VNA_PLAN_MADE,
    VNA_PLAN_TOO_FEW_POINTS,
    VNA_PLAN_TOO_MANY_POINTS,
    VNA_PLAN_NO_SPAN,       // start_hz of 0, or stop_hz not above it
    VNA_PLAN_TOO_NARROW,    // fewer hertz than steps
    VNA_PLAN_BEYOND_DEVICE, // above what the device's protocol can say
    VNA_PLAN_NOT_IDLE,      // the session is not ready for a sweep
};
// The sweep of points from start_hz whose step is the whole hertz at or
// below (stop_hz - start_hz) / (points - 1): it never passes stop_hz, and
// falls short of it by less than points - 1 Hz.
VnaPlanVerdict PlanVnaSweep(uint64_t start_hz, uint64_t stop_hz, uint32_t points, VnaSweep *sweep);
// A refusal's words, such as "a sweep takes 2 to 65535 points".
const char *VnaPlanWords(VnaPlanVerdict verdict);

// One device scan of a sweep: its points first .. first + points - 1,
// from start_hz to stop_hz. The scans have as near equal points as can
// be, none more than most_points, so none has a single point.
struct VnaScan {
    uint32_t first;
    uint32_t points;
    uint64_t start_hz;
    uint64_t stop_hz;
};
uint32_t VnaScanCount(const VnaSweep *sweep, uint32_t most_points);
VnaScan VnaScanOf(const VnaSweep *sweep, uint32_t most_points, uint32_t index);

// A point as the device measured it, S-parameters referred to the
// device's own calibration (forward only: S12 and S22 are not measured).
struct VnaPoint {
    double frequency_hz;
    Complex s11;
    Complex s21;
};

// Room for a device's name or firmware, and for an event's words.
const size_t VNA_TEXT_CAPACITY = 64;
const size_t VNA_MESSAGE_CAPACITY = 256;

struct VnaDevice {
    VnaFamilyKind family;
    char name[VNA_TEXT_CAPACITY];      // "NanoVNA-H 4", or the family's name
    char firmware[VNA_TEXT_CAPACITY];  // as the device says it, "" when it does not
    uint32_t scan_points;              // the most points a scan
    bool binary_scan;                  // the shell's scan_bin, or the V2's records
};

enum VnaError {
    VNA_ERROR_NO_ANSWER,       // nothing, or nothing more, within the bound
    VNA_ERROR_UNKNOWN_DEVICE,  // the probe's answer is neither family's
    VNA_ERROR_UPDATE_MODE,     // a V2 waiting for new firmware
    VNA_ERROR_CUT_SHORT,       // a scan's answer ended early, twice
    VNA_ERROR_MALFORMED,       // a line or record not the protocol's, twice
    VNA_ERROR_LOST,            // the port went away: LoseVna
};

enum VnaWarning {
    VNA_WARNING_UNCALIBRATED,  // the device applies no calibration of its own
    VNA_WARNING_INTERPOLATED,  // the device interpolates its calibration to the sweep
    VNA_WARNING_COUNT,
};

enum VnaEventKind {
    VNA_EVENT_IDENTIFIED,  // device: what answered
    VNA_EVENT_WARNING,     // code (a VnaWarning), text; once a session each
    VNA_EVENT_POINTS,      // points[0 .. count) are the sweep's first .. first + count - 1
    VNA_EVENT_SWEPT,       // the sweep is whole (count points); SweepVna may be called again
    VNA_EVENT_CLOSED,      // the device is as it was found; the session is done
    VNA_EVENT_FAILED,      // code (a VnaError), text; the session is done
};

// What an event points at stays as it is until the next call into the
// session.
struct VnaEvent {
    VnaEventKind kind;
    int code;
    const char *text;
    const VnaDevice *device;
    const VnaPoint *points;
    uint32_t first;
    uint32_t count;
};

// The bounds a session waits, in milliseconds.
const int64_t VNA_PROBE_MS = 1500;      // for the answer to the probe
const int64_t VNA_REPLY_MS = 1500;      // for the answer to a question
const int64_t VNA_IDLE_MS = 2000;       // between two pieces of an answer begun
const int64_t VNA_SETTLE_MS = 200;      // of silence before a question is asked again
const int64_t VNA_SCAN_BASE_MS = 3000;  // for a scan's answer: this, and per point
const int64_t VNA_SCAN_POINT_MS = 50;   //   this (a narrow IF bandwidth is slow)
const int64_t VNA_NO_DEADLINE = -1;

// The most points a scan the session holds, whatever a device says.
const uint32_t VNA_SCAN_CAPACITY = 1024;
const size_t VNA_OUTPUT_CAPACITY = 96;
const size_t VNA_LINE_CAPACITY = 160;
const size_t VNA_HEARD_CAPACITY = 40;
const size_t VNA_SENT_CAPACITY = 96;
const int VNA_EVENT_CAPACITY = 8;

enum VnaPhase {
    VNA_PHASE_PROBING,
    VNA_PHASE_ASKING,     // the family's questions, before IDENTIFIED
    VNA_PHASE_IDLE,
    VNA_PHASE_SCANNING,
    VNA_PHASE_SETTLING,   // a fault seen: waiting for silence to ask again
    VNA_PHASE_CLOSING,
    VNA_PHASE_DONE,
};

struct VnaProtocol;

struct VnaQueuedEvent {
    VnaEventKind kind;
    int code;
    uint32_t first;
    uint32_t count;
};

// The session's state between calls. Only the session's functions touch
// it; the front ends read it through the events.
struct VnaSession {
    VnaPhase phase;
    VnaPhase settled_phase;      // what a settling session goes back to
    const VnaProtocol *protocol;
    VnaDevice device;
    int step;                    // the protocol's own: which question, which read
    int attempt;                 // 0, or 1 when the scan or probe is asked again
    bool calibrated;             // the device says it applies its calibration
    bool calibration_known;
    uint64_t own_start_hz;       // the device's own sweep, as found
    uint64_t own_stop_hz;
    uint32_t own_points;
    bool own_sweep_known;
    bool identified;
    bool lost;                   // the port went away: nothing more is written
    bool warned[VNA_WARNING_COUNT];

    uint8_t output[VNA_OUTPUT_CAPACITY];
    size_t output_length;
    char command[VNA_TEXT_CAPACITY];   // the shell's command in flight
    char sent[VNA_SENT_CAPACITY];      // what was last sent, in words
    int64_t now_ms;              // the caller's clock at its last call
    int64_t deadline_ms;
    int64_t settle_limit_ms;     // a device never silent fails here
    VnaError pending_error;      // what a settling session fails with
    char pending_detail[VNA_MESSAGE_CAPACITY];
    int64_t first_answer_ms;     // the bound for an answer's first byte
    bool answer_begun;
    uint8_t heard[VNA_HEARD_CAPACITY];  // what came since the last send
    size_t heard_length;

    VnaSweep sweep;
    uint32_t scan_index;
    uint32_t scan_count;
    VnaScan scan;
    VnaPoint points[VNA_SCAN_CAPACITY];
    uint32_t received;           // points of the scan read so far

    char line[VNA_LINE_CAPACITY];  // the shell's line being read
    size_t line_length;
    bool line_cut;
    int reading;                 // the protocol's reading state
    uint8_t record[32];          // a binary point or V2 record being read
    size_t record_length;
    uint32_t records_asked;      // V2: records of the read in progress still to come
    uint32_t records_read;       // V2: records of the scan so far
    uint8_t seen[VNA_SCAN_CAPACITY / 8];  // V2: the frequency indices had
    int checksums;               // V2: 0 not yet known, 1 sent, -1 not sent

    VnaQueuedEvent events[VNA_EVENT_CAPACITY];
    int event_head;
    int event_count;
    char warning_text[VNA_WARNING_COUNT][VNA_MESSAGE_CAPACITY];
    char failure_text[VNA_MESSAGE_CAPACITY];
};

// Begins a session with the probe.
void StartVna(VnaSession *session);
// The bytes to write next, all of them, before MarkVnaWritten; a length
// of 0 when there are none.
const uint8_t *VnaOutput(const VnaSession *session, size_t *length);
void MarkVnaWritten(VnaSession *session, int64_t now_ms);
// The bytes that came, in any pieces.
void FeedVna(VnaSession *session, const uint8_t *bytes, size_t length, int64_t now_ms);
// The clock moved and nothing came: a bound passed is a fault.
void TickVna(VnaSession *session, int64_t now_ms);
// When the session gives up waiting, in the caller's clock, or
// VNA_NO_DEADLINE when it waits for nothing.
int64_t VnaDeadline(const VnaSession *session);
// The port failed under the session (a device unplugged).
void LoseVna(VnaSession *session);

// Asks for a sweep; only when the session is idle (VnaIdle). A refused
// plan starts nothing.
VnaPlanVerdict SweepVna(VnaSession *session, uint64_t start_hz, uint64_t stop_hz, uint32_t points);
// Leaves the device as it was found, then CLOSED; a session that failed
// writes what would restore it and asks nothing.
void CloseVna(VnaSession *session);

bool NextVnaEvent(VnaSession *session, VnaEvent *event);
bool VnaIdle(const VnaSession *session);
bool VnaDone(const VnaSession *session);

#endif
