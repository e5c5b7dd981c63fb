// A measured trace reduced to its columns' extremes, in one pass over the
// points, the logarithms taken of the points kept alone.
#include "traces.h"

#include "circuit/circuit.h"
#include "num/elementary.h"
#include "num/units.h"

namespace {

// The points to keep of one column, by index: its first and last, and
// where |S|^2 is lowest and highest (the first of equals).
struct Column {
    size_t first;
    size_t last;
    size_t lowest;
    size_t highest;
    double lowest_value;
    double highest_value;
};

double SquaredLevel(const TouchstonePoint *point, TraceElement element)
{
    return SquaredMagnitude(element == TRACE_S11 ? point->s.m[0][0] : point->s.m[1][0]);
}

struct Reduced {
    const Measurement *measurement;
    TraceElement element;
    double *mhz;
    double *db;
    int count;
    bool has_last;  // a point kept already
    size_t last;    // and the index of the last
};

void Keep(Reduced *reduced, size_t index)
{
    if (reduced->has_last && index == reduced->last)
        return;
    const TouchstonePoint *point = &reduced->measurement->points[index];
    reduced->mhz[reduced->count] = point->frequency_hz / HZ_PER_MHZ;
    reduced->db[reduced->count] = -LossDb(SquaredLevel(point, reduced->element));
    ++reduced->count;
    reduced->has_last = true;
    reduced->last = index;
}

// The column's points in their order: the first, the extremes in the
// order they come, the last.
void KeepColumn(Reduced *reduced, const Column *column)
{
    size_t earlier = column->lowest < column->highest ? column->lowest : column->highest;
    size_t later = column->lowest < column->highest ? column->highest : column->lowest;
    Keep(reduced, column->first);
    Keep(reduced, earlier);
    Keep(reduced, later);
    Keep(reduced, column->last);
}

void StartColumn(Column *column, size_t index, double value)
{
    column->first = column->last = column->lowest = column->highest = index;
    column->lowest_value = column->highest_value = value;
}

void AddToColumn(Column *column, size_t index, double value)
{
    column->last = index;
    if (value < column->lowest_value) {
        column->lowest = index;
        column->lowest_value = value;
    }
    if (value > column->highest_value) {
        column->highest = index;
        column->highest_value = value;
    }
}

}  // namespace

int MostTracePoints(int points, int columns)
{
    int most = 4 * (columns + 2);
    return points < most ? points : most;
}

int ReduceTrace(const Measurement *measurement, TraceElement element, double low_hz, double high_hz, int columns,
                double *mhz, double *db)
{
    Reduced reduced = {measurement, element, mhz, db, 0, false, 0};
    double span = Log10(high_hz / low_hz);
    // Column -1 holds the points below the axis and column `columns`
    // those above it; the column after `at` starts at `next`, and the
    // last one holds the axis's high end itself.
    int at = -1;
    double next = low_hz;
    Column column;
    for (size_t i = 0; i < measurement->point_count; ++i) {
        double hz = measurement->points[i].frequency_hz;
        int was = at;
        while (at < columns && (at < columns - 1 ? hz >= next : hz > high_hz)) {
            ++at;
            next = low_hz * Exp10(span * (at + 1) / columns);
        }
        double value = SquaredLevel(&measurement->points[i], element);
        if (i > 0 && at == was) {
            AddToColumn(&column, i, value);
            continue;
        }
        if (i > 0)
            KeepColumn(&reduced, &column);
        StartColumn(&column, i, value);
    }
    if (measurement->point_count > 0)
        KeepColumn(&reduced, &column);
    return reduced.count;
}
