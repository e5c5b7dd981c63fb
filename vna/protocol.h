// What the session (vna/session.cpp) and the two families' protocols
// (vna/shell.cpp, vna/v2.cpp) give each other, behind vna/vna.h. The
// session keeps the common state: what to send, the bounds, the events,
// asking once more after a fault. A protocol reads its bytes and says what
// to send next.
#ifndef VANTREL_VNA_PROTOCOL_H
#define VANTREL_VNA_PROTOCOL_H

#include "vna/vna.h"

struct VnaProtocol {
    VnaFamilyKind family;
    // Whether the byte at index of the probe's answer (the session's line
    // holds the answer's last line) says the device is of this family.
    bool (*recognises)(VnaSession *session, uint8_t byte, size_t index);
    // The first question once recognised.
    void (*begin_asking)(VnaSession *session);
    // A byte while asking, scanning or closing.
    void (*take_byte)(VnaSession *session, uint8_t byte);
    // Sends the question for session->scan.
    void (*begin_scan)(VnaSession *session);
    // Sends what leaves the device as found, after the answer to a scan
    // still in flight when there is one; the session closes once that is
    // answered, or once it is written when nothing answers it.
    void (*begin_close)(VnaSession *session, bool scan_in_flight);
    // What restores the device, to write without waiting for an answer.
    void (*restore_blindly)(VnaSession *session);
};

extern const VnaProtocol SHELL_PROTOCOL;
extern const VnaProtocol V2_PROTOCOL;

// The probe: a V2's no-operations, then a CR.
const size_t VNA_PROBE_NOPS = 16;

// --- The session's side (vna/session.cpp) ---

// Puts bytes to send, described in words for the messages, and the bound
// for the first byte of their answer (0: none is awaited).
void SendVna(VnaSession *session, const uint8_t *bytes, size_t length, const char *words, int64_t answer_ms);
void QueueVnaEvent(VnaSession *session, VnaEventKind kind, int code, uint32_t first, uint32_t count);
// Ends the session with error's words, filled with the texts given.
void FailVna(VnaSession *session, VnaError error, const char *detail);
// The scan or the probe went wrong: asks once more after the device has
// fallen silent, or fails the second time.
void RetryOrFailVna(VnaSession *session, VnaError error, const char *detail);
void WarnVna(VnaSession *session, VnaWarning warning);
// The protocol's questions are answered: IDENTIFIED, the warnings, idle.
void FinishAsking(VnaSession *session);
// The scan in session->points is whole: POINTS, then the next scan or SWEPT.
void FinishScan(VnaSession *session);
void FinishClosing(VnaSession *session);
// How long a scan of points may take to begin answering.
int64_t ScanBoundMs(uint32_t points);

// --- Words (vna/words.cpp) ---

// The template's each '@' replaced by the next of the texts.
size_t FillWords(char *buffer, size_t capacity, const char *template_text, const char *const *texts, int count);
// The bytes as a quoted text: printable ASCII as it is, the rest escaped.
size_t QuoteBytes(char *buffer, size_t capacity, const uint8_t *bytes, size_t length);
// The decimal digits of value, terminated; returns their count.
size_t WholeNumberText(char *buffer, uint64_t value);
// What an error's words are filled with, in the order of its template.
enum VnaFailureText {
    VNA_TEXT_SENT,       // what was last sent, in words
    VNA_TEXT_BOUND,      // the bound waited, in ms
    VNA_TEXT_ONLY,       // ", only" and what came, or nothing when nothing did
    VNA_TEXT_HEARD,      // what came, quoted
    VNA_TEXT_RECEIVED,   // the scan's points read
    VNA_TEXT_POINTS,     // the scan's points asked
    VNA_TEXT_DETAIL,     // what was wrong with it
    VNA_TEXT_TWICE,      // " (asked twice)" the second time
    VNA_TEXT_KINDS,
};
const int VNA_FAILURE_TEXTS = 4;
struct VnaErrorWords {
    VnaError error;
    const char *words;
    int count;
    VnaFailureText texts[VNA_FAILURE_TEXTS];
};
const VnaErrorWords *ErrorWords(VnaError error);
const char *VnaWarningWords(VnaFamilyKind family, VnaWarning warning);

// --- Numbers as the devices send them (vna/numbers.cpp) ---

// A whole decimal number of at most limit, and nothing else.
bool ReadWholeNumber(const char *text, size_t length, uint64_t limit, uint64_t *value);
// A decimal number as the shell prints it ("-0.012345678", a full stop
// or a comma as its point, perhaps an exponent), as the double nearest
// it: only numbers whose digits and power of ten a double holds exactly,
// which every such text is, so one division rounds it correctly on every
// target. Anything else is refused.
bool ReadDecimal(const char *text, size_t length, double *value);
uint16_t ReadLittle16(const uint8_t *bytes);
uint32_t ReadLittle32(const uint8_t *bytes);
void WriteLittle(uint8_t *bytes, uint64_t value, int count);
// The IEEE single whose bits are the four bytes, little-endian, exactly.
double ReadSingle(const uint8_t *bytes);
// Little-endian two's complement.
double ReadInteger32(const uint8_t *bytes);

#endif
