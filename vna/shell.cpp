// The NanoVNA shell firmware and its clones: a command is a line ending
// in CR, echoed as it is typed and then with CR LF, its answer lines end
// in CR LF, and the prompt "ch> " ends every answer. A line the shell
// does not know is answered "NAME?". Bytes below a space other than CR
// are skipped by the shell, which is why the probe's NULs reach only a V2.
//
// The session asks who the device is (one row of SHELL_QUESTIONS each)
// and pauses its own sweep, then scans with "scan START STOP POINTS 7" (frequency, S11 and S21: a
// line "%u %f %f %f %f " a point) or, where help lists it, "scan_bin" with
// the same arguments (the mask and the points as two little-endian u16,
// then a u32 frequency and four f32 a point). It leaves the device with
// its own sweep as it was found ("sweep START STOP POINTS", since a scan
// changes the device's points) and running ("resume", since a scan
// pauses it).
#include "vna/protocol.h"

#include "num/ieee.h"
#include "num/text_append.h"

#include <string.h>

namespace {

const char PROMPT[] = "ch> ";
const size_t PROMPT_LENGTH = 4;
const char UNKNOWN_MARK = '?';
// The scan's mask: frequency, S11, S21; scan_bin answers it with its
// binary bit set.
const char SCAN_MASK[] = "7";
const uint16_t BINARY_MASK = 0x87;
const size_t BINARY_HEADER_BYTES = 4;
const size_t BINARY_POINT_BYTES = 20;
const int SCAN_LINE_FIELDS = 5;
const uint64_t LARGEST_FREQUENCY_HZ = 0xFFFFFFFFu;
const uint64_t LARGEST_POINTS = 0xFFFF;

enum Reading {
    AWAITING_ECHO,
    READING_LINES,
    READING_BINARY,
    READING_BINARY_PROMPT,
};

enum LineEvent {
    LINE_GROWS,
    LINE_ENDS,
    PROMPT_SEEN,
};

// Whether text[0 .. length) holds word as a whole word.
bool HoldsWord(const char *text, size_t length, const char *word)
{
    size_t word_length = strlen(word);
    for (size_t at = 0; at + word_length <= length; ++at) {
        bool starts = at == 0 || text[at - 1] == ' ';
        bool ends = at + word_length == length || text[at + word_length] == ' ';
        if (starts && ends && memcmp(text + at, word, word_length) == 0)
            return true;
    }
    return false;
}

// The next space-separated field of text[*at .. length): its start and length.
bool NextField(const char *text, size_t length, size_t *at, const char **field, size_t *field_length)
{
    while (*at < length && text[*at] == ' ')
        ++*at;
    if (*at == length)
        return false;
    *field = text + *at;
    while (*at < length && text[*at] != ' ')
        ++*at;
    *field_length = (size_t)(text + *at - *field);
    return true;
}

void CopyText(char *buffer, const char *text, size_t length)
{
    if (length >= VNA_TEXT_CAPACITY)
        length = VNA_TEXT_CAPACITY - 1;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// --- What each question's answer tells ---

void ReadVersion(VnaSession *session, const char *line, size_t length)
{
    if (session->device.firmware[0] == '\0')
        CopyText(session->device.firmware, line, length);
}

// "Board: NAME" names the device; "p:401" among the build's figures is
// the most points it scans.
void ReadInfo(VnaSession *session, const char *line, size_t length)
{
    static const char BOARD[] = "Board: ";
    const size_t board_length = sizeof BOARD - 1;
    if (length > board_length && memcmp(line, BOARD, board_length) == 0)
        CopyText(session->device.name, line + board_length, length - board_length);
    for (size_t at = 0; at + 2 < length; ++at) {
        bool alone = at == 0 || line[at - 1] == '[' || line[at - 1] == ' ' || line[at - 1] == ',';
        if (!alone || line[at] != 'p' || line[at + 1] != ':')
            continue;
        size_t end = at + 2;
        while (end < length && line[end] >= '0' && line[end] <= '9')
            ++end;
        uint64_t points;
        if (ReadWholeNumber(line + at + 2, end - at - 2, LARGEST_POINTS, &points) && points > 0)
            session->device.scan_points = (uint32_t)points;
    }
}

void ReadHelp(VnaSession *session, const char *line, size_t length)
{
    if (HoldsWord(line, length, "scan_bin"))
        session->device.binary_scan = true;
}

void ReadCalibration(VnaSession *session, const char *line, size_t length)
{
    session->calibration_known = true;
    if (HoldsWord(line, length, "cal'ed"))
        session->calibrated = true;
}

// "START STOP POINTS": the device's own sweep.
void ReadOwnSweep(VnaSession *session, const char *line, size_t length)
{
    const char *field[3];
    size_t field_length[3];
    size_t at = 0;
    uint64_t value[3];
    for (int i = 0; i < 3; ++i) {
        if (!NextField(line, length, &at, &field[i], &field_length[i]) ||
            !ReadWholeNumber(field[i], field_length[i], i < 2 ? LARGEST_FREQUENCY_HZ : LARGEST_POINTS, &value[i]))
            return;
    }
    session->own_start_hz = value[0];
    session->own_stop_hz = value[1];
    session->own_points = (uint32_t)value[2];
    session->own_sweep_known = true;
}

void ReadNothing(VnaSession *, const char *, size_t)
{
}

// pause comes before cal: the firmware answers cal only between two of
// its own sweeps, which at a narrow IF bandwidth take seconds, and a
// pause ends the one in progress. (resume, at the close, undoes it.)
struct ShellQuestion {
    const char *command;
    void (*read_line)(VnaSession *session, const char *line, size_t length);
};
const ShellQuestion SHELL_QUESTIONS[] = {
    {"version", ReadVersion}, {"info", ReadInfo},         {"help", ReadHelp},
    {"pause", ReadNothing},   {"cal", ReadCalibration},   {"sweep", ReadOwnSweep},
};
const int SHELL_QUESTION_COUNT = sizeof SHELL_QUESTIONS / sizeof SHELL_QUESTIONS[0];

// --- Lines ---

// A line too long for the buffer is cut; one awaiting an echo keeps its
// end, where the echo is (after a scan's points, say, that a close asked
// in its middle must wait out).
LineEvent AddToLine(VnaSession *session, uint8_t byte)
{
    if (byte == '\r')
        return LINE_GROWS;
    if (byte == '\n')
        return LINE_ENDS;
    if (session->line_length + 1 == VNA_LINE_CAPACITY && session->reading == AWAITING_ECHO) {
        const size_t kept = VNA_LINE_CAPACITY / 2;
        memmove(session->line, session->line + session->line_length - kept, kept);
        session->line_length = kept;
    }
    if (session->line_length + 1 < VNA_LINE_CAPACITY)
        session->line[session->line_length++] = (char)byte;
    else
        session->line_cut = true;
    if (session->line_length == PROMPT_LENGTH && memcmp(session->line, PROMPT, PROMPT_LENGTH) == 0)
        return PROMPT_SEEN;
    return LINE_GROWS;
}

void ClearLine(VnaSession *session)
{
    session->line_length = 0;
    session->line_cut = false;
}

void SendCommand(VnaSession *session, const char *command, int64_t answer_ms)
{
    uint8_t bytes[VNA_TEXT_CAPACITY + 1];
    size_t length = strlen(command);
    memcpy(bytes, command, length);
    bytes[length] = '\r';
    char words[VNA_SENT_CAPACITY];
    size_t used = AppendBounded(words, sizeof words, 0, "\"");
    used = AppendBounded(words, sizeof words, used, command);
    AppendBounded(words, sizeof words, used, "\"");
    SendVna(session, bytes, length + 1, words, answer_ms);
    AppendBounded(session->command, sizeof session->command, 0, command);
    session->reading = AWAITING_ECHO;
    ClearLine(session);
}

// The words "the line "..."" for a refusal.
void LineDetail(const VnaSession *session, char *detail, size_t capacity)
{
    size_t used = AppendBounded(detail, capacity, 0, "the line ");
    QuoteBytes(detail + used, capacity - used, (const uint8_t *)session->line, session->line_length);
}

void Ask(VnaSession *session)
{
    SendCommand(session, SHELL_QUESTIONS[session->step].command, VNA_REPLY_MS);
}

// The close's commands: the device's own sweep back, then running again.
void SendCloseCommand(VnaSession *session, int64_t answer_ms)
{
    if (session->step == 0 && session->own_sweep_known) {
        char command[VNA_TEXT_CAPACITY];
        size_t used = AppendBounded(command, sizeof command, 0, "sweep ");
        used += WholeNumberText(command + used, session->own_start_hz);
        used = AppendBounded(command, sizeof command, used, " ");
        used += WholeNumberText(command + used, session->own_stop_hz);
        used = AppendBounded(command, sizeof command, used, " ");
        WholeNumberText(command + used, session->own_points);
        SendCommand(session, command, answer_ms);
        return;
    }
    session->step = 1;
    SendCommand(session, "resume", answer_ms);
}

// --- A scan's answer ---

// The point's frequency as the device says it: that of the scan's index
// within half a step (firmware that works out its frequencies in single
// precision is off by a few hertz). Anything further is another sweep.
bool TakeFrequency(VnaSession *session, uint64_t frequency_hz)
{
    uint64_t expected = session->scan.start_hz + (uint64_t)session->received * session->sweep.step_hz;
    uint64_t off = frequency_hz > expected ? frequency_hz - expected : expected - frequency_hz;
    if (off > session->sweep.step_hz / 2) {
        char detail[VNA_MESSAGE_CAPACITY / 2];
        char number[24];
        WholeNumberText(number, frequency_hz);
        size_t used = AppendBounded(detail, sizeof detail, 0, "a point at ");
        used = AppendBounded(detail, sizeof detail, used, number);
        used = AppendBounded(detail, sizeof detail, used, " Hz where ");
        WholeNumberText(number, expected);
        used = AppendBounded(detail, sizeof detail, used, number);
        AppendBounded(detail, sizeof detail, used, " Hz was asked");
        RetryOrFailVna(session, VNA_ERROR_MALFORMED, detail);
        return false;
    }
    session->points[session->received].frequency_hz = ExactDouble((int64_t)frequency_hz);
    return true;
}

// False for a line that is not a point's; a point at another frequency
// is refused by TakeFrequency.
bool ReadScanLine(VnaSession *session)
{
    const char *field[SCAN_LINE_FIELDS];
    size_t field_length[SCAN_LINE_FIELDS];
    size_t at = 0;
    for (int i = 0; i < SCAN_LINE_FIELDS; ++i) {
        if (!NextField(session->line, session->line_length, &at, &field[i], &field_length[i]))
            return false;
    }
    const char *extra;
    size_t extra_length;
    uint64_t frequency_hz;
    double values[SCAN_LINE_FIELDS - 1];
    if (session->line_cut || session->received >= session->scan.points ||
        NextField(session->line, session->line_length, &at, &extra, &extra_length) ||
        !ReadWholeNumber(field[0], field_length[0], LARGEST_FREQUENCY_HZ, &frequency_hz))
        return false;
    for (int i = 0; i < SCAN_LINE_FIELDS - 1; ++i) {
        if (!ReadDecimal(field[i + 1], field_length[i + 1], &values[i]))
            return false;
    }
    if (!TakeFrequency(session, frequency_hz))
        return true;
    VnaPoint &point = session->points[session->received++];
    point.s11 = MakeComplex(values[0], values[1]);
    point.s21 = MakeComplex(values[2], values[3]);
    return true;
}

void TakeScanLine(VnaSession *session)
{
    if (session->line_length == 0 && !session->line_cut)
        return;
    if (!ReadScanLine(session)) {
        char detail[VNA_MESSAGE_CAPACITY / 2];
        LineDetail(session, detail, sizeof detail);
        RetryOrFailVna(session, VNA_ERROR_MALFORMED, detail);
    }
}

void TakeBinaryPoint(VnaSession *session)
{
    const uint8_t *record = session->record;
    VnaPoint &point = session->points[session->received];
    double values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = ReadSingle(record + 4 + 4 * i);
    bool finite = IsFinite(values[0]) && IsFinite(values[1]) && IsFinite(values[2]) && IsFinite(values[3]);
    if (!finite) {
        char detail[VNA_MESSAGE_CAPACITY / 2];
        size_t used = AppendBounded(detail, sizeof detail, 0, "the point ");
        QuoteBytes(detail + used, sizeof detail - used, record, BINARY_POINT_BYTES);
        RetryOrFailVna(session, VNA_ERROR_MALFORMED, detail);
        return;
    }
    if (!TakeFrequency(session, ReadLittle32(record)))
        return;
    point.s11 = MakeComplex(values[0], values[1]);
    point.s21 = MakeComplex(values[2], values[3]);
    ++session->received;
}

// The header, the points, then the prompt.
void TakeBinaryByte(VnaSession *session, uint8_t byte)
{
    session->answer_begun = true;
    session->record[session->record_length++] = byte;
    if (session->step == 0) {
        if (session->record_length < BINARY_HEADER_BYTES)
            return;
        if (ReadLittle16(session->record) != BINARY_MASK || ReadLittle16(session->record + 2) != session->scan.points) {
            char detail[VNA_MESSAGE_CAPACITY / 2];
            size_t used = AppendBounded(detail, sizeof detail, 0, "the header ");
            QuoteBytes(detail + used, sizeof detail - used, session->record, BINARY_HEADER_BYTES);
            RetryOrFailVna(session, VNA_ERROR_MALFORMED, detail);
            return;
        }
        session->step = 1;
        session->record_length = 0;
        return;
    }
    if (session->record_length < BINARY_POINT_BYTES)
        return;
    session->record_length = 0;
    TakeBinaryPoint(session);
    if (session->phase == VNA_PHASE_SCANNING && session->received == session->scan.points)
        session->reading = READING_BINARY_PROMPT;
}

void TakeBinaryPrompt(VnaSession *session, uint8_t byte)
{
    session->record[session->record_length++] = byte;
    if (byte != (uint8_t)PROMPT[session->record_length - 1]) {
        char detail[VNA_MESSAGE_CAPACITY / 2];
        size_t used = AppendBounded(detail, sizeof detail, 0, "the bytes after the points ");
        QuoteBytes(detail + used, sizeof detail - used, session->record, session->record_length);
        RetryOrFailVna(session, VNA_ERROR_MALFORMED, detail);
        return;
    }
    if (session->record_length == PROMPT_LENGTH)
        FinishScan(session);
}

// --- The answer to whatever was sent ---

void TakeLine(VnaSession *session)
{
    if (session->reading == AWAITING_ECHO) {
        // Lines before the echo are a banner, an earlier prompt or the end
        // of an earlier answer; the echo may follow a prompt on its line.
        size_t length = strlen(session->command);
        if (session->line_length >= length &&
            memcmp(session->line + session->line_length - length, session->command, length) == 0) {
            session->heard_length = 0;
            bool binary = session->phase == VNA_PHASE_SCANNING && session->device.binary_scan;
            session->reading = binary ? READING_BINARY : READING_LINES;
            session->step = session->phase == VNA_PHASE_SCANNING ? 0 : session->step;
            session->record_length = 0;
            session->answer_begun = session->phase != VNA_PHASE_SCANNING;
        }
        return;
    }
    size_t command_length = strlen(session->command);
    bool unknown = session->line_length == command_length + 1 &&
                   memcmp(session->line, session->command, command_length) == 0 &&
                   session->line[command_length] == UNKNOWN_MARK;
    if (session->phase == VNA_PHASE_SCANNING)
        TakeScanLine(session);
    else if (session->phase == VNA_PHASE_ASKING && !unknown)
        SHELL_QUESTIONS[session->step].read_line(session, session->line, session->line_length);
}

void TakePrompt(VnaSession *session)
{
    if (session->reading == AWAITING_ECHO)
        return;
    switch (session->phase) {
    case VNA_PHASE_ASKING:
        if (++session->step < SHELL_QUESTION_COUNT)
            Ask(session);
        else
            FinishAsking(session);
        return;
    case VNA_PHASE_SCANNING:
        if (session->received < session->scan.points)
            RetryOrFailVna(session, VNA_ERROR_CUT_SHORT, "");
        else
            FinishScan(session);
        return;
    case VNA_PHASE_CLOSING:
        if (++session->step < 2)
            SendCloseCommand(session, VNA_REPLY_MS);
        else
            FinishClosing(session);
        return;
    default:
        return;
    }
}

bool RecognisesShell(VnaSession *session, uint8_t byte, size_t)
{
    LineEvent event = AddToLine(session, byte);
    if (event == LINE_ENDS)
        ClearLine(session);
    return event == PROMPT_SEEN;
}

void BeginAsking(VnaSession *session)
{
    VnaDevice &device = session->device;
    AppendBounded(device.name, sizeof device.name, 0, VNA_FAMILIES[0].name);
    device.firmware[0] = '\0';
    device.scan_points = VNA_FAMILIES[0].default_scan_points;
    device.binary_scan = false;
    session->step = 0;
    Ask(session);
}

void TakeShellByte(VnaSession *session, uint8_t byte)
{
    if (session->reading == READING_BINARY) {
        TakeBinaryByte(session, byte);
        return;
    }
    if (session->reading == READING_BINARY_PROMPT) {
        TakeBinaryPrompt(session, byte);
        return;
    }
    if (session->reading == READING_LINES && session->phase == VNA_PHASE_SCANNING)
        session->answer_begun = true;
    switch (AddToLine(session, byte)) {
    case LINE_ENDS:
        TakeLine(session);
        ClearLine(session);
        return;
    case PROMPT_SEEN:
        ClearLine(session);
        TakePrompt(session);
        return;
    default:
        return;
    }
}

void BeginShellScan(VnaSession *session)
{
    char command[VNA_TEXT_CAPACITY];
    size_t used = AppendBounded(command, sizeof command, 0, session->device.binary_scan ? "scan_bin " : "scan ");
    used += WholeNumberText(command + used, session->scan.start_hz);
    used = AppendBounded(command, sizeof command, used, " ");
    used += WholeNumberText(command + used, session->scan.stop_hz);
    used = AppendBounded(command, sizeof command, used, " ");
    used += WholeNumberText(command + used, session->scan.points);
    used = AppendBounded(command, sizeof command, used, " ");
    AppendBounded(command, sizeof command, used, SCAN_MASK);
    SendCommand(session, command, ScanBoundMs(session->scan.points));
}

// A scan in flight is answered first, so the first command waits for it.
void BeginShellClose(VnaSession *session, bool scan_in_flight)
{
    session->step = 0;
    SendCloseCommand(session, VNA_REPLY_MS + (scan_in_flight ? ScanBoundMs(session->scan.points) : 0));
}

// A CR to end whatever line the shell holds, then the close's commands.
void RestoreShellBlindly(VnaSession *session)
{
    uint8_t bytes[VNA_OUTPUT_CAPACITY];
    size_t length = 0;
    bytes[length++] = '\r';
    for (session->step = 0; session->step < 2; ++session->step) {
        SendCloseCommand(session, 0);
        memcpy(bytes + length, session->output, session->output_length);
        length += session->output_length;
    }
    SendVna(session, bytes, length, "", 0);
}

}  // namespace

const VnaProtocol SHELL_PROTOCOL = {
    VNA_SHELL, RecognisesShell, BeginAsking, TakeShellByte, BeginShellScan, BeginShellClose, RestoreShellBlindly,
};
