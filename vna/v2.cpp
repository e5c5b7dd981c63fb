// The V2 family's register protocol: a byte names an operation (0x00 does
// nothing, 0x0D answers "2", 0x10 reads a register's byte, 0x20, 0x21 and
// 0x23 write one, two or eight little-endian bytes from an address, 0x18
// reads up to 255 records from a FIFO). Registers 0x00 and 0x10 hold the
// sweep's start and step in hertz, 0x20 its points, 0x22 the values a
// frequency; 0x30 is the data FIFO (written: emptied); 0x26 = 2 leaves the
// USB data mode that any of these enter; 0xF0 to 0xF4 say the device
// variant (2), the protocol (1), the board and the firmware.
//
// A record is 32 bytes: the forward, reflected and through waves as
// little-endian int32 pairs (fwd0, rev0, rev1), the frequency index as a
// u16, five reserved bytes, and (from some firmware on) a checksum of the
// 31 before it. S11 = rev0 / fwd0, S21 = rev1 / fwd0. The device sweeps
// on its own and the records come in sweep order from wherever it was,
// so a scan is whole when every index has come once.
#include "vna/protocol.h"

#include "num/ieee.h"
#include "num/text_append.h"

#include <string.h>

namespace {

const uint8_t NOP = 0x00;
const uint8_t READ_1 = 0x10;
const uint8_t READ_FIFO = 0x18;
const uint8_t WRITE_1 = 0x20;
const uint8_t WRITE_2 = 0x21;
const uint8_t WRITE_8 = 0x23;
const uint8_t SWEEP_START = 0x00;
const uint8_t SWEEP_STEP = 0x10;
const uint8_t SWEEP_POINTS = 0x20;
const uint8_t VALUES_PER_FREQUENCY = 0x22;
const uint8_t DATA_MODE = 0x26;
const uint8_t LEAVE_USB_MODE = 2;
const uint8_t VALUES_FIFO = 0x30;
const uint8_t DEVICE_VARIANT = 0xF0;
const int IDENTITY_REGISTERS = 5;  // 0xF0 to 0xF4
const uint8_t V2_VARIANT = 2;
const uint8_t V2_PROTOCOL_VERSION = 1;
const uint8_t UPDATE_MODE_FIRMWARE = 0xFF;
const uint32_t LARGEST_READ = 255;
// Enough no-operations to end any command a V2 was left inside.
const size_t SYNC_NOPS = 8;

const size_t RECORD_BYTES = 32;
const size_t INDEX_AT = 24;
const size_t RESERVED_AT = 26;
const size_t CHECKSUM_AT = 31;
const uint8_t CHECKSUM_SEED = 0x46;
// A scan whose records reach this many times its points without every
// index is refused: the device sweeps something else.
const uint32_t RECORDS_PER_POINT_LIMIT = 3;

bool RecognisesV2(VnaSession *, uint8_t byte, size_t index)
{
    return index == 0 && byte == (uint8_t)'2';
}

void BeginAsking(VnaSession *session)
{
    uint8_t reads[2 * IDENTITY_REGISTERS];
    for (int i = 0; i < IDENTITY_REGISTERS; ++i) {
        reads[2 * i] = READ_1;
        reads[2 * i + 1] = (uint8_t)(DEVICE_VARIANT + i);
    }
    session->record_length = 0;
    SendVna(session, reads, sizeof reads, "the V2's reads of its registers 0xF0 to 0xF4", VNA_REPLY_MS);
}

// The variant and protocol say it is a V2; the rest name it.
void TakeIdentity(VnaSession *session)
{
    const uint8_t *value = session->record;
    if (value[0] != V2_VARIANT || value[1] != V2_PROTOCOL_VERSION) {
        RetryOrFailVna(session, VNA_ERROR_UNKNOWN_DEVICE, "");
        return;
    }
    if (value[3] == UPDATE_MODE_FIRMWARE) {
        FailVna(session, VNA_ERROR_UPDATE_MODE, "");
        return;
    }
    VnaDevice &device = session->device;
    char number[24];
    size_t used = AppendBounded(device.name, sizeof device.name, 0, VNA_FAMILIES[1].name);
    used = AppendBounded(device.name, sizeof device.name, used, " (board ");
    WholeNumberText(number, value[2]);
    used = AppendBounded(device.name, sizeof device.name, used, number);
    AppendBounded(device.name, sizeof device.name, used, ")");
    WholeNumberText(number, value[3]);
    used = AppendBounded(device.firmware, sizeof device.firmware, 0, number);
    used = AppendBounded(device.firmware, sizeof device.firmware, used, ".");
    WholeNumberText(number, value[4]);
    AppendBounded(device.firmware, sizeof device.firmware, used, number);
    device.scan_points = VNA_FAMILIES[1].default_scan_points;
    device.binary_scan = true;
    session->calibration_known = true;
    session->calibrated = false;
    FinishAsking(session);
}

uint8_t RecordChecksum(const uint8_t *record)
{
    uint8_t sum = CHECKSUM_SEED;
    for (size_t i = 0; i < CHECKSUM_AT; ++i)
        sum = (uint8_t)((sum ^ ((sum << 1) | 1)) ^ record[i]);
    return sum;
}

bool ReservedAreZero(const uint8_t *record)
{
    for (size_t i = RESERVED_AT; i < RECORD_BYTES; ++i) {
        if (record[i] != 0)
            return false;
    }
    return true;
}

// Firmware that sends checksums is known by the first record whose
// checksum holds and is not zero; firmware that does not, by reserved
// bytes that are all zero with a checksum that fails.
bool RecordIsWhole(VnaSession *session, const uint8_t *record)
{
    bool holds = RecordChecksum(record) == record[CHECKSUM_AT];
    if (session->checksums == 0) {
        if (holds && record[CHECKSUM_AT] != 0)
            session->checksums = 1;
        else if (!holds && ReservedAreZero(record))
            session->checksums = -1;
        return holds || ReservedAreZero(record);
    }
    return session->checksums > 0 ? holds : ReservedAreZero(record);
}

void SendRead(VnaSession *session, uint32_t records, int64_t answer_ms, uint8_t *bytes, size_t length)
{
    bytes[length++] = READ_FIFO;
    bytes[length++] = VALUES_FIFO;
    bytes[length++] = (uint8_t)records;
    session->records_asked = records;
    char words[VNA_SENT_CAPACITY];
    char number[24];
    size_t used = AppendBounded(words, sizeof words, 0, "the V2's sweep of ");
    WholeNumberText(number, session->scan.start_hz);
    used = AppendBounded(words, sizeof words, used, number);
    used = AppendBounded(words, sizeof words, used, " to ");
    WholeNumberText(number, session->scan.stop_hz);
    used = AppendBounded(words, sizeof words, used, number);
    used = AppendBounded(words, sizeof words, used, " Hz in ");
    WholeNumberText(number, session->scan.points);
    used = AppendBounded(words, sizeof words, used, number);
    AppendBounded(words, sizeof words, used, " points");
    SendVna(session, bytes, length, words, answer_ms);
}

uint32_t MissingRecords(const VnaSession *session)
{
    uint32_t missing = session->scan.points - session->received;
    return missing < LARGEST_READ ? missing : LARGEST_READ;
}

void BeginV2Scan(VnaSession *session)
{
    uint8_t bytes[VNA_OUTPUT_CAPACITY];
    size_t length = SYNC_NOPS;
    memset(bytes, NOP, SYNC_NOPS);
    const struct {
        uint8_t operation, address;
        uint64_t value;
        int bytes;
    } writes[] = {
        {WRITE_8, SWEEP_START, session->scan.start_hz, 8},
        {WRITE_8, SWEEP_STEP, session->sweep.step_hz, 8},
        {WRITE_2, SWEEP_POINTS, session->scan.points, 2},
        {WRITE_2, VALUES_PER_FREQUENCY, 1, 2},
        {WRITE_1, VALUES_FIFO, 0, 1},
    };
    for (size_t i = 0; i < sizeof writes / sizeof writes[0]; ++i) {
        bytes[length++] = writes[i].operation;
        bytes[length++] = writes[i].address;
        WriteLittle(bytes + length, writes[i].value, writes[i].bytes);
        length += (size_t)writes[i].bytes;
    }
    memset(session->seen, 0, sizeof session->seen);
    session->received = 0;
    session->records_read = 0;
    session->record_length = 0;
    SendRead(session, MissingRecords(session), ScanBoundMs(session->scan.points), bytes, length);
}

void RefuseRecord(VnaSession *session, const char *what, uint32_t index)
{
    char detail[VNA_MESSAGE_CAPACITY / 2];
    char number[24];
    size_t used = AppendBounded(detail, sizeof detail, 0, what);
    if (index != 0xFFFFFFFFu) {
        WholeNumberText(number, index);
        used = AppendBounded(detail, sizeof detail, used, number);
        used = AppendBounded(detail, sizeof detail, used, " of ");
        WholeNumberText(number, session->scan.points);
        AppendBounded(detail, sizeof detail, used, number);
    }
    RetryOrFailVna(session, VNA_ERROR_MALFORMED, detail);
}

void TakeRecord(VnaSession *session)
{
    const uint8_t *record = session->record;
    uint32_t index = ReadLittle16(record + INDEX_AT);
    if (!RecordIsWhole(session, record)) {
        RefuseRecord(session, "a record whose checksum fails", 0xFFFFFFFFu);
        return;
    }
    if (index >= session->scan.points) {
        RefuseRecord(session, "a record for frequency index ", index);
        return;
    }
    Complex forward = MakeComplex(ReadInteger32(record), ReadInteger32(record + 4));
    if (forward.re == 0 && forward.im == 0) {
        RefuseRecord(session, "a record with no forward wave", 0xFFFFFFFFu);
        return;
    }
    VnaPoint &point = session->points[index];
    uint64_t frequency_hz = session->scan.start_hz + (uint64_t)index * session->sweep.step_hz;
    point.frequency_hz = ExactDouble((int64_t)frequency_hz);
    point.s11 = Divide(MakeComplex(ReadInteger32(record + 8), ReadInteger32(record + 12)), forward);
    point.s21 = Divide(MakeComplex(ReadInteger32(record + 16), ReadInteger32(record + 20)), forward);
    uint8_t bit = (uint8_t)(1u << (index % 8));
    if (!(session->seen[index / 8] & bit)) {
        session->seen[index / 8] |= bit;
        ++session->received;
    }
    ++session->records_read;
    --session->records_asked;
    if (session->received == session->scan.points) {
        FinishScan(session);
        return;
    }
    if (session->records_asked > 0)
        return;
    if (session->records_read > RECORDS_PER_POINT_LIMIT * session->scan.points + LARGEST_READ) {
        RefuseRecord(session, "records that never reach every frequency index, points had ", session->received);
        return;
    }
    uint8_t bytes[3];
    SendRead(session, MissingRecords(session), VNA_IDLE_MS, bytes, 0);
}

void TakeV2Byte(VnaSession *session, uint8_t byte)
{
    session->answer_begun = true;
    session->record[session->record_length++] = byte;
    if (session->phase == VNA_PHASE_ASKING) {
        if (session->record_length == (size_t)IDENTITY_REGISTERS)
            TakeIdentity(session);
        return;
    }
    if (session->phase != VNA_PHASE_SCANNING || session->record_length < RECORD_BYTES)
        return;
    session->record_length = 0;
    TakeRecord(session);
}

// No answer comes to leaving USB mode.
void LeaveUsbMode(VnaSession *session)
{
    uint8_t bytes[SYNC_NOPS + 3];
    memset(bytes, NOP, SYNC_NOPS);
    bytes[SYNC_NOPS] = WRITE_1;
    bytes[SYNC_NOPS + 1] = DATA_MODE;
    bytes[SYNC_NOPS + 2] = LEAVE_USB_MODE;
    SendVna(session, bytes, sizeof bytes, "the V2's leaving of USB mode", 0);
}

void BeginV2Close(VnaSession *session, bool)
{
    LeaveUsbMode(session);
}

}  // namespace

const VnaProtocol V2_PROTOCOL = {
    VNA_V2, RecognisesV2, BeginAsking, TakeV2Byte, BeginV2Scan, BeginV2Close, LeaveUsbMode,
};
