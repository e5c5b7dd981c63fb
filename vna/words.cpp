// The families and every word the sessions say, each in one table.
#include "vna/protocol.h"

#include "num/text_append.h"

#include <string.h>

// The first NanoVNA's firmware and the V2's sweep from 50 kHz; later
// shell firmware goes lower, but not all of it.
const VnaFamily VNA_FAMILIES[] = {
    {VNA_SHELL, "NanoVNA", 0x0483, 0x5740, 101, 50000},
    {VNA_V2, "NanoVNA V2", 0x04B4, 0x0008, 1024, 50000},
};
const int VNA_FAMILY_COUNT = sizeof VNA_FAMILIES / sizeof VNA_FAMILIES[0];

const VnaFamily *FindVnaFamily(VnaFamilyKind kind)
{
    for (int i = 0; i < VNA_FAMILY_COUNT; ++i) {
        if (VNA_FAMILIES[i].kind == kind)
            return &VNA_FAMILIES[i];
    }
    return NULL;
}

namespace {

const char MARK = '@';
const size_t LARGEST_WHOLE_DIGITS = 20;

struct PlanWords {
    VnaPlanVerdict verdict;
    const char *words;
};
const PlanWords PLAN_WORDS[] = {
    {VNA_PLAN_MADE, ""},
    {VNA_PLAN_TOO_FEW_POINTS, "a sweep takes 2 to 65535 points"},
    {VNA_PLAN_TOO_MANY_POINTS, "a sweep takes 2 to 65535 points"},
    {VNA_PLAN_NO_SPAN, "a sweep goes up from a frequency above 0 Hz"},
    {VNA_PLAN_TOO_NARROW, "a sweep needs at least a hertz between its points"},
    {VNA_PLAN_BEYOND_DEVICE, "the NanoVNA shell takes frequencies up to 4294967295 Hz"},
    {VNA_PLAN_NOT_IDLE, "the device is not ready for a sweep"},
};

const VnaErrorWords ERROR_WORDS[] = {
    {VNA_ERROR_NO_ANSWER, "no answer within @ ms to @@", 3, {VNA_TEXT_BOUND, VNA_TEXT_SENT, VNA_TEXT_ONLY}},
    {VNA_ERROR_UNKNOWN_DEVICE, "neither a NanoVNA nor a V2 answered @: the answer was @", 2,
     {VNA_TEXT_SENT, VNA_TEXT_HEARD}},
    {VNA_ERROR_UPDATE_MODE, "the V2 is waiting for new firmware (its register 0xF3 reads 0xFF)", 0, {}},
    {VNA_ERROR_CUT_SHORT, "the answer to @ ended after @ of @ points@", 4,
     {VNA_TEXT_SENT, VNA_TEXT_RECEIVED, VNA_TEXT_POINTS, VNA_TEXT_TWICE}},
    {VNA_ERROR_MALFORMED, "the answer to @ is not the protocol's: @@", 3,
     {VNA_TEXT_SENT, VNA_TEXT_DETAIL, VNA_TEXT_TWICE}},
    {VNA_ERROR_LOST, "the device went away (unplugged?) while the answer to @ was awaited", 1, {VNA_TEXT_SENT}},
};

struct WarningWords {
    VnaFamilyKind family;  // VNA_NO_FAMILY: any
    VnaWarning warning;
    const char *words;
};
const WarningWords WARNING_WORDS[] = {
    {VNA_SHELL, VNA_WARNING_UNCALIBRATED,
     "the device applies no calibration of its own (its cal answers without cal'ed): the points are raw"},
    {VNA_V2, VNA_WARNING_UNCALIBRATED, "a V2 sends its points over USB without its own calibration: the points are raw"},
    {VNA_NO_FAMILY, VNA_WARNING_INTERPOLATED,
     "the device interpolates its calibration unless it was made for this sweep: its own sweep is @ to @ Hz in "
     "@ points, this one @ to @ Hz in @ scans of up to @ points"},
};

bool IsPrintable(uint8_t byte)
{
    return byte >= ' ' && byte < 0x7F;
}

// The escape of one byte, terminated, into text (of 5 at least).
size_t EscapeByte(char *text, uint8_t byte)
{
    static const char HEX[] = "0123456789abcdef";
    if (IsPrintable(byte) && byte != '"' && byte != '\\') {
        text[0] = (char)byte;
        text[1] = '\0';
        return 1;
    }
    text[0] = '\\';
    if (byte == '\r' || byte == '\n' || byte == '"' || byte == '\\') {
        text[1] = byte == '\r' ? 'r' : byte == '\n' ? 'n' : (char)byte;
        text[2] = '\0';
        return 2;
    }
    text[1] = 'x';
    text[2] = HEX[byte >> 4];
    text[3] = HEX[byte & 0xF];
    text[4] = '\0';
    return 4;
}

}  // namespace

const char *VnaPlanWords(VnaPlanVerdict verdict)
{
    for (size_t i = 0; i < sizeof PLAN_WORDS / sizeof PLAN_WORDS[0]; ++i) {
        if (PLAN_WORDS[i].verdict == verdict)
            return PLAN_WORDS[i].words;
    }
    return "";
}

const VnaErrorWords *ErrorWords(VnaError error)
{
    for (size_t i = 0; i < sizeof ERROR_WORDS / sizeof ERROR_WORDS[0]; ++i) {
        if (ERROR_WORDS[i].error == error)
            return &ERROR_WORDS[i];
    }
    return &ERROR_WORDS[0];
}

const char *VnaWarningWords(VnaFamilyKind family, VnaWarning warning)
{
    for (size_t i = 0; i < sizeof WARNING_WORDS / sizeof WARNING_WORDS[0]; ++i) {
        const WarningWords &row = WARNING_WORDS[i];
        if (row.warning == warning && (row.family == family || row.family == VNA_NO_FAMILY))
            return row.words;
    }
    return "";
}

size_t FillWords(char *buffer, size_t capacity, const char *template_text, const char *const *texts, int count)
{
    size_t length = 0;
    buffer[0] = '\0';
    int next = 0;
    for (const char *at = template_text; *at != '\0';) {
        const char *mark = strchr(at, MARK);
        size_t plain = mark ? (size_t)(mark - at) : strlen(at);
        length = AppendBounded(buffer, capacity, length, at, plain);
        if (!mark)
            break;
        if (next < count)
            length = AppendBounded(buffer, capacity, length, texts[next++]);
        at = mark + 1;
    }
    return length;
}

// Cut to what fits, with "..." to say so.
size_t QuoteBytes(char *buffer, size_t capacity, const uint8_t *bytes, size_t length)
{
    static const char CUT[] = "...";
    const size_t largest_escape = 4;
    size_t used = AppendBounded(buffer, capacity, 0, "\"");
    for (size_t i = 0; i < length; ++i) {
        if (used + largest_escape + sizeof CUT + 1 >= capacity) {
            used = AppendBounded(buffer, capacity, used, CUT);
            break;
        }
        char escape[5];
        size_t n = EscapeByte(escape, bytes[i]);
        used = AppendBounded(buffer, capacity, used, escape, n);
    }
    return AppendBounded(buffer, capacity, used, "\"");
}

size_t WholeNumberText(char *buffer, uint64_t value)
{
    char reversed[LARGEST_WHOLE_DIGITS];
    size_t count = 0;
    do {
        reversed[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        buffer[i] = reversed[count - 1 - i];
    buffer[count] = '\0';
    return count;
}
