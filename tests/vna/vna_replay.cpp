// Plays a transcript vna_probe --record wrote back to a session on this
// target, from standard input, and prints what the probe printed:
//   vna_replay [--sweeps N] [--close-mid-scan] PORT START_HZ STOP_HZ POINTS < TRANSCRIPT
// The session must write what the probe's wrote, where it wrote it; it
// is given the bytes the probe's read and the clock's readings it had. A
// session that does otherwise ends the replay with status 3.
#include "tests/vna/vna_driver.h"

#include <stdlib.h>
#include <string.h>

namespace {

const int EXIT_USAGE = 2;
const int EXIT_DIVERGED = 3;

struct Record {
    char kind;  // 'w', 'r', 't' or 'l'
    int64_t time_ms;
    uint8_t *bytes;
    size_t length;
};

struct Transcript {
    Record *records;
    size_t count;
    size_t next;
    int64_t now_ms;
};

int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

char *ReadAll(FILE *stream)
{
    size_t capacity = 1 << 16, length = 0;
    char *text = (char *)malloc(capacity);
    for (size_t got; (got = fread(text + length, 1, capacity - length - 1, stream)) > 0;) {
        length += got;
        if (capacity - length < 2) {
            capacity *= 2;
            text = (char *)realloc(text, capacity);
        }
    }
    text[length] = '\0';
    return text;
}

bool ParseTranscript(char *text, Transcript *transcript)
{
    size_t lines = 0;
    for (char *at = text; *at; ++at)
        lines += *at == '\n';
    transcript->records = (Record *)calloc(lines + 1, sizeof(Record));
    transcript->count = 0;
    for (char *line = strtok(text, "\n"); line; line = strtok(NULL, "\n")) {
        Record &record = transcript->records[transcript->count++];
        record.kind = line[0];
        char *end;
        record.time_ms = strtoll(line + 2, &end, 10);
        if (!strchr("wrtl", record.kind) || end == line + 2)
            return false;
        if (*end == ' ') {
            ++end;
            record.length = strlen(end) / 2;
            record.bytes = (uint8_t *)malloc(record.length + 1);
            for (size_t i = 0; i < record.length; ++i)
                record.bytes[i] = (uint8_t)(HexDigit(end[2 * i]) << 4 | HexDigit(end[2 * i + 1]));
        }
    }
    transcript->next = 0;
    transcript->now_ms = 0;
    return true;
}

[[noreturn]] void Diverge(const char *what)
{
    Complain("the session diverges from the transcript", what);
    fflush(stdout);
    exit(EXIT_DIVERGED);
}

const Record *Next(Transcript *transcript)
{
    if (transcript->next == transcript->count)
        Diverge("it goes on past the end");
    const Record *record = &transcript->records[transcript->next++];
    transcript->now_ms = record->time_ms;
    return record;
}

bool ReplayWrite(void *context, const uint8_t *bytes, size_t length)
{
    const Record *record = Next((Transcript *)context);
    if (record->kind == 'l')
        return false;
    if (record->kind != 'w' || record->length != length || memcmp(record->bytes, bytes, length) != 0)
        Diverge("it writes what the probe's did not");
    return true;
}

long ReplayRead(void *context, uint8_t *buffer, size_t capacity, int)
{
    const Record *record = Next((Transcript *)context);
    if (record->kind == 'w')
        Diverge("it reads where the probe's wrote");
    if (record->kind == 'l')
        return -1;
    if (record->kind == 't')
        return 0;
    if (record->length > capacity)
        Diverge("a read larger than the probe's buffer");
    memcpy(buffer, record->bytes, record->length);
    return (long)record->length;
}

int64_t ReplayClock(void *context)
{
    return ((Transcript *)context)->now_ms;
}

bool ReadCount(const char *text, uint64_t *value)
{
    char *end;
    *value = strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char **argv)
{
    VnaDriveOptions options;
    memset(&options, 0, sizeof options);
    options.sweeps = 1;
    const char *positional[4];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        uint64_t value;
        if (strcmp(argv[i], "--sweeps") == 0 && i + 1 < argc && ReadCount(argv[i + 1], &value)) {
            options.sweeps = (int)value;
            ++i;
        } else if (strcmp(argv[i], "--close-mid-scan") == 0) {
            options.close_mid_scan = true;
        } else if (count < 4) {
            positional[count++] = argv[i];
        } else {
            count = 5;
        }
    }
    uint64_t points;
    if (count != 4 || !ReadCount(positional[1], &options.start_hz) || !ReadCount(positional[2], &options.stop_hz) ||
        !ReadCount(positional[3], &points)) {
        Complain("usage: vna_replay [--sweeps N] [--close-mid-scan] PORT START_HZ STOP_HZ POINTS < TRANSCRIPT");
        return EXIT_USAGE;
    }
    options.points = (uint32_t)points;
    static Transcript transcript;
    if (!ParseTranscript(ReadAll(stdin), &transcript)) {
        Complain("the transcript is not one vna_probe --record wrote");
        return EXIT_USAGE;
    }
    VnaLink link = {&transcript, ReplayWrite, ReplayRead, ReplayClock};
    int status = DriveVna(&link, &options, positional[0]);
    if (transcript.next != transcript.count)
        Diverge("it ends before the transcript does");
    return status;
}
