// The Touchstone reader's entry points. The reading itself is in stages,
// each in a file of its own (touchstone/stages.h): one pass over lines
// with a small state (before the option line, network data, noise data),
// every refusal one of a table of reasons with the line it applies to.
#include "touchstone/touchstone.h"

#include <stdlib.h>
#include <string.h>

#include "touchstone/stages.h"

namespace {

// What a file leaves out of its option line, or a file without one.
const double DEFAULT_UNIT_HZ = 1e9;
const TouchstoneFormat DEFAULT_FORMAT = TOUCHSTONE_MA;
const double DEFAULT_REFERENCE_OHMS = 50;
// A name's ".s" and "p" around at most this many digits.
const size_t MOST_PORT_DIGITS = 4;

}  // namespace

int TouchstonePortsFromName(const char *name)
{
    size_t length = strlen(name);
    if (length < 4 || touchstone::LowerCase(name[length - 1]) != 'p')
        return 0;
    size_t digits = length - 1;
    while (digits > 0 && touchstone::IsDigit(name[digits - 1]))
        --digits;
    if (digits == length - 1 || length - 1 - digits > MOST_PORT_DIGITS || digits < 2 || name[digits - 2] != '.' ||
        touchstone::LowerCase(name[digits - 1]) != 's')
        return 0;
    int ports = 0;
    for (size_t i = digits; i < length - 1; ++i)
        ports = ports * 10 + (name[i] - '0');
    return ports;
}

void StartTouchstone(TouchstoneReader *reader, int ports_hint)
{
    memset(reader, 0, sizeof *reader);
    reader->file_reference_ohms = DEFAULT_REFERENCE_OHMS;
    TouchstoneScan *scan = &reader->scan;
    scan->section = TOUCHSTONE_BEFORE_OPTIONS;
    scan->line_number = 1;
    scan->unit_hz = DEFAULT_UNIT_HZ;
    scan->format = DEFAULT_FORMAT;
    scan->version = touchstone::VERSION_1;
    scan->expected_points = -1;
    scan->order_21_12 = true;  // 1.x's order
    if (ports_hint > touchstone::LARGEST_PORT_COUNT) {
        touchstone::RefusalValues values = {};
        values.counts[0] = (unsigned long)ports_hint;
        touchstone::Refuse(reader, 1, touchstone::REFUSE_PORT_COUNT, values);
        return;
    }
    reader->ports = ports_hint > 0 ? ports_hint : 0;
    scan->values_per_record = reader->ports == 1 ? touchstone::ONE_PORT_VALUES : touchstone::TWO_PORT_VALUES;
    reader->forward_only = true;
}

bool FeedTouchstone(TouchstoneReader *reader, const char *bytes, size_t length)
{
    return touchstone::ScanPiece(reader, bytes, length);
}

bool FinishTouchstone(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->section == TOUCHSTONE_REFUSED || scan->section == TOUCHSTONE_FINISHED)
        return scan->section == TOUCHSTONE_FINISHED;
    if (!touchstone::ScanLastLine(reader) || !touchstone::CheckWholeFile(reader))
        return false;
    if (reader->ports == 1)
        reader->forward_only = false;
    touchstone::RenormalizePoints(reader);
    scan->section = TOUCHSTONE_FINISHED;
    return true;
}

void FreeTouchstone(TouchstoneReader *reader)
{
    free(reader->points);
    free(reader->scan.line);
    reader->points = NULL;
    reader->point_count = 0;
    reader->scan.line = NULL;
    reader->scan.line_length = 0;
    reader->scan.line_capacity = 0;
    reader->scan.point_capacity = 0;
}

size_t TouchstoneRepeatedFrequencies(const TouchstoneReader *reader) { return reader->repeated_frequencies; }

bool SweepCovers(const TouchstoneReader *reader, double frequency_hz, TouchstoneError *error)
{
    return PointsCover(reader->points, reader->point_count, frequency_hz, reader->first_point_line,
                       reader->last_point_line, error);
}

bool PointsCover(const TouchstonePoint *points, size_t count, double frequency_hz, long first_line, long last_line,
                 TouchstoneError *error)
{
    if (count == 0)
        return false;
    double lowest = points[0].frequency_hz;
    double highest = points[count - 1].frequency_hz;
    if (frequency_hz >= lowest && frequency_hz <= highest)
        return true;
    touchstone::RefusalValues values = {};
    values.numbers[0] = lowest / HZ_PER_MHZ;
    values.numbers[1] = highest / HZ_PER_MHZ;
    values.numbers[2] = frequency_hz / HZ_PER_MHZ;
    touchstone::WriteRefusal(error, frequency_hz < lowest ? first_line : last_line, touchstone::REFUSE_SWEEP_MISSES,
                             values);
    return false;
}
