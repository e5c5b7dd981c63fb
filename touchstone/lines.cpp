// The Touchstone reader's lines: the pieces of the file cut into lines,
// each read where the piece holds it whole and gathered in the line
// buffer only when a piece ends inside it; each line then sent to the
// stage that reads its kind (the option line, a keyword, data).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "touchstone/stages.h"

namespace touchstone {

namespace {

const size_t FIRST_LINE_CAPACITY = 256;
const unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
const unsigned char DELETE_BYTE = 0x7F;

// Control characters other than tab and the line ends are never in a text
// file; NUL above all, which every UTF-16 file is full of.
bool IsBinary(unsigned char c) { return (c < ' ' && c != '\t' && c != '\n' && c != '\r') || c == DELETE_BYTE; }

// Eight bytes at a time: a word with no byte below a space and none that
// is DEL holds neither a line end nor a binary byte (a borrow in the
// subtraction only ever comes from a byte that is low itself). Only a word
// that holds a tab, a CR or a line end, or a binary byte, is looked at
// byte by byte.
const uint64_t EVERY_BYTE = 0x0101010101010101;
const uint64_t HIGH_BITS = 0x8080808080808080;
const size_t WORD_BYTES = sizeof(uint64_t);

uint64_t WordAt(const char *bytes)
{
    uint64_t word;
    memcpy(&word, bytes, WORD_BYTES);
    return word;
}

bool WordMayEndLineOrBeBinary(uint64_t word)
{
    uint64_t below_space = (word - EVERY_BYTE * ' ') & ~word & HIGH_BITS;
    uint64_t deletes = word ^ (EVERY_BYTE * DELETE_BYTE);
    uint64_t delete_bytes = (deletes - EVERY_BYTE) & ~deletes & HIGH_BITS;
    return (below_space | delete_bytes) != 0;
}

// Where the line that the piece starts with ends: the offset of its line
// end, or the piece's length when the piece ends first. *binary tells
// whether a binary byte comes before that; the offset is then its own.
size_t FindLineEnd(const char *bytes, size_t length, bool *binary)
{
    *binary = false;
    size_t i = 0;
    for (;;) {
        while (i + WORD_BYTES <= length && !WordMayEndLineOrBeBinary(WordAt(bytes + i)))
            i += WORD_BYTES;
        size_t stop = length - i < WORD_BYTES ? length : i + WORD_BYTES;
        for (; i < stop; ++i) {
            if (bytes[i] == '\n')
                return i;
            if (IsBinary((unsigned char)bytes[i])) {
                *binary = true;
                return i;
            }
        }
        if (i == length)
            return length;
    }
}

bool RefuseLongLine(TouchstoneReader *reader)
{
    RefusalValues values = {};
    values.counts[0] = (unsigned long)TOUCHSTONE_LINE_LIMIT;
    return Refuse(reader, reader->scan.line_number, REFUSE_LONG_LINE, values);
}

// Keeps the start of a line that a piece ended inside.
bool GatherLine(TouchstoneReader *reader, const char *bytes, size_t length)
{
    TouchstoneScan *scan = &reader->scan;
    if (length > TOUCHSTONE_LINE_LIMIT - scan->line_length)
        return RefuseLongLine(reader);
    size_t needed = scan->line_length + length;
    if (needed > scan->line_capacity) {
        size_t capacity = scan->line_capacity == 0 ? FIRST_LINE_CAPACITY : scan->line_capacity;
        while (capacity < needed)
            capacity *= 2;
        void *grown = realloc(scan->line, capacity);
        if (grown == NULL)
            return Refuse(reader, scan->line_number, REFUSE_NO_MEMORY_FOR_LINE);
        scan->line = (char *)grown;
        scan->line_capacity = capacity;
    }
    memcpy(scan->line + scan->line_length, bytes, length);
    scan->line_length = needed;
    return true;
}

bool IsReading(const TouchstoneReader *reader)
{
    return reader->scan.section != TOUCHSTONE_REFUSED && reader->scan.section != TOUCHSTONE_FINISHED;
}

// A line that begins with "#": the first is the option line, the others
// are ignored.
bool ReadHashLine(TouchstoneReader *reader, Cursor cursor)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->option_line_seen)
        return true;
    if (scan->section != TOUCHSTONE_BEFORE_OPTIONS)
        return Refuse(reader, scan->line_number, REFUSE_OPTIONS_AFTER_DATA);
    ++cursor.at;
    return ReadOptionLine(reader, cursor);
}

// In the data, a line of numbers alone, the most of any file, is read
// straight from the piece: its numbers and its end found in the one pass
// that reads them (what a number takes in is never a binary byte). False
// for any other line, and one the piece cuts, which ReadWholeLine reads;
// else *end is the offset of the line's end.
bool FindPlainDataLine(const TouchstoneScan *scan, const char *bytes, size_t length, double *values, int *count,
                       size_t *end)
{
    if (scan->line_length != 0 || (scan->section != TOUCHSTONE_NETWORK_DATA && scan->section != TOUCHSTONE_NOISE_DATA) ||
        scan->in_information || scan->reading_reference)
        return false;
    size_t bound = length <= TOUCHSTONE_LINE_LIMIT ? length : TOUCHSTONE_LINE_LIMIT + 1;
    *count = 0;
    const char *stop = ReadPlainNumbers(bytes, bytes + bound, values, TOUCHSTONE_RECORD_CAPACITY, count);
    if (stop == bytes + bound || *stop != '\n')
        return false;
    *end = (size_t)(stop - bytes);
    return true;
}

// Any line: its end found first, then the line read where the piece holds
// it whole, or gathered when the piece ends inside it. False when the
// piece is done with, *read then saying whether the file is still read;
// else *end is the offset of the line's end and *read whether the line
// was read.
bool ReadWholeLine(TouchstoneReader *reader, const char *bytes, size_t length, size_t *end, bool *read)
{
    TouchstoneScan *scan = &reader->scan;
    bool binary;
    *end = FindLineEnd(bytes, length, &binary);
    if (binary) {
        *read = Refuse(reader, scan->line_number, REFUSE_NOT_TEXT);
        return false;
    }
    if (*end == length) {
        *read = length == 0 || GatherLine(reader, bytes, length);
        return false;
    }
    if (scan->line_length == 0) {
        if (*end > TOUCHSTONE_LINE_LIMIT) {
            *read = RefuseLongLine(reader);
            return false;
        }
        *read = ReadLine(reader, bytes, *end);
    } else {
        *read = GatherLine(reader, bytes, *end) && ReadLine(reader, scan->line, scan->line_length);
        scan->line_length = 0;
    }
    return true;
}

}  // namespace

bool ReadLine(TouchstoneReader *reader, const char *line, size_t length)
{
    TouchstoneScan *scan = &reader->scan;
    // Windows' editors start a UTF-8 file with a byte order mark.
    bool marked = length >= sizeof BYTE_ORDER_MARK && memcmp(line, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0;
    if (scan->line_number == 1 && marked) {
        line += sizeof BYTE_ORDER_MARK;
        length -= sizeof BYTE_ORDER_MARK;
    }
    Cursor cursor = {line, line + length};
    SkipBlanks(&cursor);
    scan->text_seen = scan->text_seen || cursor.at != cursor.end;
    const char *comment = (const char *)memchr(cursor.at, '!', (size_t)(cursor.end - cursor.at));
    if (comment != NULL)
        cursor.end = comment;
    if (cursor.at == cursor.end || scan->section == TOUCHSTONE_AFTER_END)
        return true;
    if (scan->in_information || scan->reading_reference)
        return ReadOutsideData(reader, cursor);
    if (*cursor.at == '[')
        return ReadKeywordLine(reader, cursor);
    if (*cursor.at == '#')
        return ReadHashLine(reader, cursor);
    if (scan->section == TOUCHSTONE_BEFORE_OPTIONS) {
        if (scan->version >= VERSION_2_0)
            return Refuse(reader, scan->line_number, REFUSE_DATA_BEFORE_NETWORK_DATA);
        scan->section = TOUCHSTONE_NETWORK_DATA;
    }
    return ReadDataLine(reader, cursor);
}

bool ScanPiece(TouchstoneReader *reader, const char *bytes, size_t length)
{
    TouchstoneScan *scan = &reader->scan;
    while (IsReading(reader)) {
        double values[TOUCHSTONE_RECORD_CAPACITY];
        int count;
        size_t end;
        bool read;
        if (FindPlainDataLine(scan, bytes, length, values, &count, &end)) {
            read = count == 0 || ReadDataValues(reader, values, count);
        } else if (!ReadWholeLine(reader, bytes, length, &end, &read)) {
            return read;
        }
        if (!read)
            return false;
        ++scan->line_number;
        bytes += end + 1;
        length -= end + 1;
    }
    return false;
}

// A last line without a line end is a line like any other: it is read at
// its own number, which then moves on as a line end would move it, so
// that what the whole file shows is said at the line the file ends on.
bool ScanLastLine(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->line_length == 0)
        return true;
    if (!ReadLine(reader, scan->line, scan->line_length))
        return false;
    scan->line_length = 0;
    ++scan->line_number;
    return true;
}

}  // namespace touchstone
