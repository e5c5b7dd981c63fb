// The points of a measured trace the plot keeps: its columns' extremes,
// in one pass over the points, by |S|^2 alone.
#include "traces.h"

#include "num/complex.h"
#include "num/elementary.h"

namespace {

// A column's first and last point, and the lowest and highest |S11|^2
// and |S21|^2 in it.
const int KEPT_PER_COLUMN = 6;

// Where |S|^2 of one element is lowest and highest in a column: the
// first of equals.
struct Extremes {
    size_t lowest;
    size_t highest;
    double lowest_value;
    double highest_value;
};

struct Column {
    size_t first;
    size_t last;
    Extremes s11;
    Extremes s21;
};

void StartExtremes(Extremes *extremes, size_t index, double value)
{
    extremes->lowest = extremes->highest = index;
    extremes->lowest_value = extremes->highest_value = value;
}

void AddToExtremes(Extremes *extremes, size_t index, double value)
{
    if (value < extremes->lowest_value) {
        extremes->lowest = index;
        extremes->lowest_value = value;
    }
    if (value > extremes->highest_value) {
        extremes->highest = index;
        extremes->highest_value = value;
    }
}

double S11Power(const Measurement *measurement, size_t index)
{
    return SquaredMagnitude(measurement->points[index].s.m[0][0]);
}

double S21Power(const Measurement *measurement, size_t index)
{
    return SquaredMagnitude(measurement->points[index].s.m[1][0]);
}

void StartColumn(Column *column, const Measurement *measurement, size_t index)
{
    column->first = column->last = index;
    StartExtremes(&column->s11, index, S11Power(measurement, index));
    StartExtremes(&column->s21, index, S21Power(measurement, index));
}

void AddToColumn(Column *column, const Measurement *measurement, size_t index)
{
    column->last = index;
    AddToExtremes(&column->s11, index, S11Power(measurement, index));
    AddToExtremes(&column->s21, index, S21Power(measurement, index));
}

// The column's points in the measurement's order, each once: a curve
// drawn through them in that order passes each of its extremes.
int KeepColumn(const Column *column, bool two_port, size_t *kept, int count)
{
    size_t chosen[KEPT_PER_COLUMN] = {column->first, column->last, column->s11.lowest, column->s11.highest,
                                      column->s21.lowest, column->s21.highest};
    int n = two_port ? KEPT_PER_COLUMN : KEPT_PER_COLUMN - 2;
    for (int i = 1; i < n; ++i) {
        size_t index = chosen[i];
        int k = i;
        for (; k > 0 && chosen[k - 1] > index; --k)
            chosen[k] = chosen[k - 1];
        chosen[k] = index;
    }
    for (int i = 0; i < n; ++i) {
        if (i == 0 || chosen[i] != chosen[i - 1])
            kept[count++] = chosen[i];
    }
    return count;
}

int ColumnsKeep(int columns)
{
    return KEPT_PER_COLUMN * (columns + 2);
}

}  // namespace

int MostTracePoints(int points, int columns)
{
    int most = ColumnsKeep(columns);
    return points < most ? points : most;
}

int ChooseTracePoints(const Measurement *measurement, double low_hz, double high_hz, int columns, size_t *kept)
{
    size_t points = measurement->point_count;
    // A measurement no longer than the columns could keep is drawn whole.
    if (points <= (size_t)ColumnsKeep(columns)) {
        for (size_t i = 0; i < points; ++i)
            kept[i] = i;
        return (int)points;
    }
    bool two_port = measurement->port_count == 2;
    double span = Log10(high_hz / low_hz);
    // Column -1 holds the points below the axis and column `columns`
    // those above it; the column after `at` starts at `next`, and the
    // last one holds the axis's high end itself.
    int at = -1, count = 0;
    double next = low_hz;
    Column column;
    for (size_t i = 0; i < points; ++i) {
        double hz = measurement->points[i].frequency_hz;
        int was = at;
        while (at < columns && (at < columns - 1 ? hz >= next : hz > high_hz)) {
            ++at;
            next = low_hz * Exp10(span * (at + 1) / columns);
        }
        if (i > 0 && at == was) {
            AddToColumn(&column, measurement, i);
            continue;
        }
        if (i > 0)
            count = KeepColumn(&column, two_port, kept, count);
        StartColumn(&column, measurement, i);
    }
    return KeepColumn(&column, two_port, kept, count);
}
