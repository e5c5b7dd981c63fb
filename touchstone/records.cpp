// The Touchstone reader's records: the numbers of network and noise data
// made points, what only the whole file shows, and the points referred to
// 50 ohms.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "num/decibels.h"
#include "num/elementary.h"
#include "touchstone/stages.h"

namespace touchstone {

namespace {

// A noise record: frequency, minimum noise figure, the source reflection
// for it (magnitude, angle) and the normalised noise resistance.
const int NOISE_VALUES = 5;
const size_t FIRST_POINT_CAPACITY = 64;

Complex PairToComplex(TouchstoneFormat format, double first, double second)
{
    if (format == TOUCHSTONE_RI)
        return MakeComplex(first, second);
    double magnitude = format == TOUCHSTONE_DB ? Exp10(first / DB_PER_DECADE_OF_MAGNITUDE) : first;
    return MakeComplex(magnitude * CosDegrees(second), magnitude * SinDegrees(second));
}

bool IsZero(Complex value) { return value.re == 0 && value.im == 0; }
bool IsFinite(Complex value) { return ::IsFinite(value.re) && ::IsFinite(value.im); }

bool IsFinite(const Matrix2 &s)
{
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            if (!IsFinite(s.m[row][column]))
                return false;
    return true;
}

bool GrowPoints(TouchstoneReader *reader)
{
    size_t capacity = reader->scan.point_capacity == 0 ? FIRST_POINT_CAPACITY : 2 * reader->scan.point_capacity;
    if (capacity > SIZE_MAX / sizeof(TouchstonePoint))
        return Refuse(reader, reader->scan.record_line, REFUSE_TOO_MANY_POINTS);
    void *grown = realloc(reader->points, capacity * sizeof(TouchstonePoint));
    if (grown == NULL)
        return Refuse(reader, reader->scan.record_line, REFUSE_TOO_MANY_POINTS);
    reader->points = (TouchstonePoint *)grown;
    reader->scan.point_capacity = capacity;
    return true;
}

// The record's values as S at the file's reference: the pairs in the
// file's order (1.x: S11 S21 S12 S22; 2.0 says which), a triangle mirrored.
Matrix2 RecordToS(const TouchstoneScan *scan)
{
    const double *v = scan->record;
    Matrix2 s = {};
    s.m[0][0] = PairToComplex(scan->format, v[1], v[2]);
    if (scan->values_per_record == ONE_PORT_VALUES)
        return s;
    Complex second = PairToComplex(scan->format, v[3], v[4]);
    Complex third = PairToComplex(scan->format, v[5], v[6]);
    if (scan->values_per_record == TRIANGLE_VALUES) {
        s.m[1][0] = second;
        s.m[0][1] = second;
        s.m[1][1] = third;
        return s;
    }
    s.m[1][0] = scan->order_21_12 ? second : third;
    s.m[0][1] = scan->order_21_12 ? third : second;
    s.m[1][1] = PairToComplex(scan->format, v[7], v[8]);
    return s;
}

// A segmented sweep writes the frequency where two segments join once
// for each: the two records measure the same frequency with equal right,
// so the point is their mean, whichever segment the file lists first
// (and the mean of all, if more repeat it). The sum is kept apart from
// the point so that every record counts the same.
bool MergeRepeat(TouchstoneReader *reader, const Matrix2 &s)
{
    TouchstoneScan *scan = &reader->scan;
    TouchstonePoint *point = &reader->points[reader->point_count - 1];
    if (scan->repeat_count == 0) {
        scan->repeat_sum = point->s;
        scan->repeat_count = 1;
    }
    ++scan->repeat_count;
    Matrix2 mean;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            Complex *sum = &scan->repeat_sum.m[row][column];
            sum->re += s.m[row][column].re;
            sum->im += s.m[row][column].im;
            mean.m[row][column] = MakeComplex(sum->re / scan->repeat_count, sum->im / scan->repeat_count);
        }
    }
    if (!IsFinite(mean))
        return Refuse(reader, scan->record_line, REFUSE_MAGNITUDE_TOO_LARGE);
    point->s = mean;
    ++reader->repeated_frequencies;
    return true;
}

bool StorePoint(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    Matrix2 s = RecordToS(scan);
    if (!IsFinite(s))
        return Refuse(reader, scan->record_line, REFUSE_MAGNITUDE_TOO_LARGE);
    if (!scan->record_repeats) {
        if (reader->point_count == scan->point_capacity && !GrowPoints(reader))
            return false;
        TouchstonePoint *point = &reader->points[reader->point_count++];
        point->frequency_hz = scan->record[0] * scan->unit_hz;
        point->s = s;
        scan->repeat_count = 0;
    } else if (!MergeRepeat(reader, s)) {
        return false;
    }
    if (!IsZero(s.m[0][1]) || !IsZero(s.m[1][1]))
        reader->forward_only = false;
    if (reader->point_count == 1)
        reader->first_point_line = scan->record_line;
    reader->last_point_line = scan->record_line;
    scan->record_count = 0;
    return true;
}

// Without a name that says, the first record decides: three values are a
// one-port's, anything else is taken for a two-port's.
void DecidePorts(TouchstoneReader *reader, int count)
{
    if (reader->ports != 0)
        return;
    reader->ports = count == ONE_PORT_VALUES ? 1 : 2;
    reader->scan.values_per_record = reader->ports == 1 ? ONE_PORT_VALUES : TWO_PORT_VALUES;
}

// A frequency at the start of a line begins a record. Below the last one
// it is refused, unless in a 1.x two-port file the line has a noise
// record's five values: then the noise block begins (as it may at the
// same frequency). The same frequency again begins a record that is
// merged into the last point.
bool StartRecord(TouchstoneReader *reader, const double *values, int count)
{
    TouchstoneScan *scan = &reader->scan;
    DecidePorts(reader, count);
    double frequency_hz = values[0] * scan->unit_hz;
    if (frequency_hz - frequency_hz != 0)
        return Refuse(reader, scan->line_number, REFUSE_FREQUENCY_TOO_LARGE);
    if (frequency_hz < 0)
        return Refuse(reader, scan->line_number, REFUSE_NEGATIVE_FREQUENCY);
    scan->record_repeats = false;
    if (reader->point_count != 0 && frequency_hz <= reader->points[reader->point_count - 1].frequency_hz) {
        if (reader->ports == 2 && scan->version < VERSION_2_0 && count == NOISE_VALUES) {
            scan->section = TOUCHSTONE_NOISE_DATA;
            return true;
        }
        if (frequency_hz < reader->points[reader->point_count - 1].frequency_hz) {
            RefusalValues refused = {};
            refused.numbers[0] = values[0];
            refused.numbers[1] = scan->previous_frequency;
            return Refuse(reader, scan->line_number, REFUSE_FREQUENCY_NOT_ABOVE, refused);
        }
        scan->record_repeats = true;
    }
    if (count > scan->values_per_record)
        return RefuseCount(reader, scan->line_number, REFUSE_VALUES_FOR_FREQUENCY, (unsigned long)count);
    memcpy(scan->record, values, (size_t)count * sizeof values[0]);
    scan->previous_frequency = values[0];
    scan->record_count = count;
    scan->record_line = scan->line_number;
    return true;
}

// The line the file ends on: the last one read, whether or not a line end
// closes it.
long LastLine(const TouchstoneReader *reader)
{
    return reader->scan.line_number > 1 ? reader->scan.line_number - 1 : 1;
}

}  // namespace

bool ReadDataLine(TouchstoneReader *reader, Cursor cursor)
{
    double values[TOUCHSTONE_RECORD_CAPACITY];
    int count;
    Token refused;
    NumberVerdict verdict;
    if (!ReadLineNumbers(cursor, values, TOUCHSTONE_RECORD_CAPACITY, &count, &refused, &verdict))
        return RefuseNumber(reader, verdict, refused);
    return ReadDataValues(reader, values, count);
}

// A record may wrap over lines, but each begins at the start of one.
bool ReadDataValues(TouchstoneReader *reader, const double *values, int count)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->section == TOUCHSTONE_NOISE_DATA) {
        if (count == NOISE_VALUES)
            return true;
        RefusalValues refused = {};
        refused.counts[0] = (unsigned long)count;
        refused.counts[1] = (unsigned long)NOISE_VALUES;
        return Refuse(reader, scan->line_number, REFUSE_NOISE_VALUES, refused);
    }
    if (scan->record_count == 0) {
        if (count > TOUCHSTONE_RECORD_CAPACITY) {
            DecidePorts(reader, count);
            return RefuseCount(reader, scan->line_number, REFUSE_VALUES_FOR_FREQUENCY, (unsigned long)count);
        }
        if (!StartRecord(reader, values, count))
            return false;
        if (scan->section == TOUCHSTONE_NOISE_DATA)
            return true;  // the noise block's first line
    } else {
        if (scan->record_count + count > scan->values_per_record)
            return RefuseCount(reader, scan->record_line, REFUSE_VALUES_FOR_FREQUENCY,
                               (unsigned long)scan->record_count);
        memcpy(scan->record + scan->record_count, values, (size_t)count * sizeof values[0]);
        scan->record_count += count;
    }
    return scan->record_count == scan->values_per_record ? StorePoint(reader) : true;
}

bool RefuseOpenRecord(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->record_count == 0)
        return true;
    return RefuseCount(reader, scan->record_line, REFUSE_VALUES_FOR_FREQUENCY, (unsigned long)scan->record_count);
}

bool CheckWholeFile(TouchstoneReader *reader)
{
    TouchstoneScan *scan = &reader->scan;
    if (scan->record_count != 0)
        return RefuseCount(reader, scan->record_line, REFUSE_VALUES_FOR_LAST_FREQUENCY,
                           (unsigned long)scan->record_count);
    if (scan->version >= VERSION_2_0 && scan->section != TOUCHSTONE_AFTER_END)
        return Refuse(reader, LastLine(reader), REFUSE_NO_END);
    if (reader->point_count == 0)
        return Refuse(reader, LastLine(reader), scan->text_seen ? REFUSE_NO_DATA : REFUSE_EMPTY);
    // [Number of Frequencies] counts the records, a repeated frequency's
    // too.
    unsigned long records = (unsigned long)(reader->point_count + reader->repeated_frequencies);
    if (scan->version >= VERSION_2_0 && (unsigned long)scan->expected_points != records) {
        RefusalValues values = {};
        values.counts[0] = (unsigned long)scan->expected_points;
        values.counts[1] = records;
        return Refuse(reader, reader->last_point_line, REFUSE_FREQUENCY_COUNT_DIFFERS, values);
    }
    if (reader->point_count < TOUCHSTONE_FEWEST_POINTS) {
        RefusalValues values = {};
        values.counts[0] = (unsigned long)reader->point_count;
        values.words[0] = reader->point_count == 1 ? "point" : "points";
        values.counts[1] = (unsigned long)TOUCHSTONE_FEWEST_POINTS;
        return Refuse(reader, reader->last_point_line, REFUSE_TOO_FEW_POINTS, values);
    }
    return true;
}

// A forward-only point is referred to 50 ohms as the symmetric network it
// is taken for, and keeps its zeros, so the file still shows what was not
// measured.
void RenormalizePoints(TouchstoneReader *reader)
{
    double from = reader->file_reference_ohms;
    if (from == TOUCHSTONE_REFERENCE_OHMS)
        return;
    for (size_t i = 0; i < reader->point_count; ++i) {
        Matrix2 *s = &reader->points[i].s;
        if (reader->ports == 1) {
            s->m[0][0] = RenormalizeReflection(s->m[0][0], from, TOUCHSTONE_REFERENCE_OHMS);
        } else if (reader->forward_only) {
            s->m[0][1] = s->m[1][0];
            s->m[1][1] = s->m[0][0];
            *s = RenormalizeS(*s, from, TOUCHSTONE_REFERENCE_OHMS);
            s->m[0][1] = MakeComplex(0, 0);
            s->m[1][1] = MakeComplex(0, 0);
        } else {
            *s = RenormalizeS(*s, from, TOUCHSTONE_REFERENCE_OHMS);
        }
    }
}

}  // namespace touchstone
