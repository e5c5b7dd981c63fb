// libFuzzer entry: any bytes as a Touchstone file. The first byte is not
// part of the file; it chooses the port count the file's name would give
// (its value mod 3) and the size of the pieces the file is fed in (its
// value / 3; 0 feeds the file whole), so the reader's piece boundaries
// fall everywhere. The same file is read again in one piece, and both
// readings must agree to the bit; whatever is read must hold what the
// reader promises.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "touchstone/touchstone.h"

namespace {

const int HINTS = 3;

void Check(bool condition)
{
    if (!condition)
        abort();
}

bool Read(TouchstoneReader *reader, int hint, const uint8_t *data, size_t size, size_t piece)
{
    StartTouchstone(reader, hint);
    const char *bytes = (const char *)data;
    bool read = true;
    if (piece == 0) {
        read = FeedTouchstone(reader, bytes, size);
    } else {
        for (size_t at = 0; read && at < size; at += piece)
            read = FeedTouchstone(reader, bytes + at, size - at < piece ? size - at : piece);
    }
    return read && FinishTouchstone(reader);
}

size_t CountLines(const uint8_t *data, size_t size)
{
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    return lines;
}

void CheckRead(const TouchstoneReader &reader, size_t lines)
{
    Check(reader.ports == 1 || reader.ports == 2);
    Check(reader.point_count >= TOUCHSTONE_FEWEST_POINTS);
    Check(reader.first_point_line >= 1 && reader.first_point_line <= reader.last_point_line);
    Check((size_t)reader.last_point_line <= lines);
    // Each merged record has a line of its own after the first point's.
    Check(TouchstoneRepeatedFrequencies(&reader) <= (size_t)(reader.last_point_line - reader.first_point_line));
    for (size_t i = 0; i < reader.point_count; ++i) {
        const TouchstonePoint &point = reader.points[i];
        Check(point.frequency_hz >= 0 && point.frequency_hz - point.frequency_hz == 0);
        Check(i == 0 || point.frequency_hz > reader.points[i - 1].frequency_hz);
        if (reader.ports == 1 || reader.forward_only)
            Check(point.s.m[0][1].re == 0 && point.s.m[0][1].im == 0 && point.s.m[1][1].re == 0 &&
                  point.s.m[1][1].im == 0);
    }
    TouchstoneError error;
    double middle = reader.points[reader.point_count / 2].frequency_hz;
    Check(SweepCovers(&reader, middle, &error));
    if (!SweepCovers(&reader, reader.points[reader.point_count - 1].frequency_hz * 2 + 1, &error))
        Check(error.line == reader.last_point_line && memchr(error.reason, '\0', sizeof error.reason) != NULL);
}

void CheckSame(const TouchstoneReader &a, const TouchstoneReader &b)
{
    Check(a.point_count == b.point_count && a.ports == b.ports && a.forward_only == b.forward_only);
    Check(a.repeated_frequencies == b.repeated_frequencies);
    Check(a.error.line == b.error.line && strcmp(a.error.reason, b.error.reason) == 0);
    if (a.point_count != 0)
        Check(memcmp(a.points, b.points, a.point_count * sizeof a.points[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    int hint = data[0] % HINTS;
    size_t piece = data[0] / HINTS;
    ++data;
    --size;
    TouchstoneReader pieces;
    TouchstoneReader whole;
    bool read_in_pieces = Read(&pieces, hint, data, size, piece);
    bool read_whole = Read(&whole, hint, data, size, 0);
    Check(read_in_pieces == read_whole);
    if (!read_whole) {
        Check(whole.error.line >= 1 && (size_t)whole.error.line <= CountLines(data, size));
        Check(whole.error.reason[0] != '\0' && memchr(whole.error.reason, '\0', sizeof whole.error.reason) != NULL);
    } else {
        CheckRead(whole, CountLines(data, size));
    }
    CheckSame(pieces, whole);
    FreeTouchstone(&pieces);
    FreeTouchstone(&whole);
    return 0;
}
