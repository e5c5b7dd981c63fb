// A measurement's analysis: the sweep's own figures (its span, its worst
// return loss, the losses at the design frequency), then the bench model's
// fit of the arms when the file has two ports.
#include "measure.h"

#include "num/decibels.h"
#include "num/ieee.h"
#include "num/units.h"
#include "measure/stages.h"

namespace {

// Log10 is within a few units in the last place, so a reflection whose
// power is this much below one already seen has the larger loss beyond
// doubt, and cannot be the worst: it is not taken to decibels.
const double NEAR_THE_LARGEST_POWER = 1 - 1e-9;

// -20 log10 |S| from |S|^2: the level negated, which is -0 (written 0)
// for |S| = 1, as the measurement's figures have always had it, where
// LossDb gives +0.
double MeasuredLossDb(double squared_magnitude)
{
    return -LevelDb(squared_magnitude);
}

// The reflection as the report uses it: a one-port's own, a two-port's
// after symmetry.
Matrix2 ReportedS(const Measurement *measurement, const Matrix2 &s)
{
    if (measurement->port_count < 2)
        return s;
    return SymmetrizeS(s, measurement->forward_only);
}

void DescribeSweep(const Measurement *measurement, MeasuredFigures *figures)
{
    const TouchstonePoint *points = measurement->points;
    size_t count = measurement->point_count;
    bool full = measurement->port_count == 2 && !measurement->forward_only;
    figures->file = measurement->file;
    figures->points = count;
    figures->from_mhz = points[0].frequency_hz / HZ_PER_MHZ;
    figures->to_mhz = points[count - 1].frequency_hz / HZ_PER_MHZ;
    figures->port_count = measurement->port_count;
    figures->forward_only = measurement->port_count == 2 && measurement->forward_only;
    figures->asymmetry = full ? 0 : NOT_A_NUMBER;
    figures->worst_return_loss_db = __builtin_inf();
    figures->worst_return_loss_mhz = figures->from_mhz;
    double largest_power = 0;
    // The largest difference squared, and one root at the end: a root at
    // every point of a long file costs more than the rest of the pass.
    double asymmetry_power = 0;
    for (size_t i = 0; i < count; ++i) {
        if (full) {
            const Matrix2 &m = points[i].s;
            double reflection = SquaredMagnitude(Subtract(m.m[0][0], m.m[1][1]));
            double transmission = SquaredMagnitude(Subtract(m.m[1][0], m.m[0][1]));
            double power = reflection > transmission ? reflection : transmission;
            if (power > asymmetry_power) {
                asymmetry_power = power;
                figures->asymmetry = Asymmetry(m);
            }
        }
        double power = SquaredMagnitude(ReportedS(measurement, points[i].s).m[0][0]);
        if (power > largest_power)
            largest_power = power;
        if (power < largest_power * NEAR_THE_LARGEST_POWER)
            continue;
        double loss = MeasuredLossDb(power);
        // Strictly less: of equal losses the lower frequency is kept.
        if (loss < figures->worst_return_loss_db) {
            figures->worst_return_loss_db = loss;
            figures->worst_return_loss_mhz = points[i].frequency_hz / HZ_PER_MHZ;
        }
    }
}

Complex Interpolate(Complex a, Complex b, double t)
{
    return Add(a, Scale(Subtract(b, a), t));
}

// |S12|^2 and |S22|^2 below this everywhere: not measured, whatever the
// exporter wrote (zeros, 1e-12, -200 dB).
const double NEAR_ZERO_POWER = 1e-12;

// A full file whose S12 and S22 are all but zero is a forward-only one
// whose exporter wrote a tiny number for "not measured".
bool ReverseAllButZero(const Measurement *measurement)
{
    if (measurement->port_count != 2 || measurement->forward_only)
        return false;
    for (size_t i = 0; i < measurement->point_count; ++i) {
        const Matrix2 &s = measurement->points[i].s;
        if (SquaredMagnitude(s.m[0][1]) > NEAR_ZERO_POWER || SquaredMagnitude(s.m[1][1]) > NEAR_ZERO_POWER)
            return false;
    }
    return true;
}

void DescribeDesignFrequency(const Measurement *measurement, double design_hz, MeasuredFigures *figures)
{
    Matrix2 s = InterpolateS(measurement->points, measurement->point_count, design_hz);
    s = ReportedS(measurement, s);
    figures->return_loss_db = MeasuredLossDb(SquaredMagnitude(s.m[0][0]));
    figures->through_loss_db =
        measurement->port_count == 2 ? MeasuredLossDb(SquaredMagnitude(s.m[1][0])) : NOT_A_NUMBER;
}

}  // namespace

Matrix2 InterpolateS(const TouchstonePoint *points, size_t count, double frequency_hz)
{
    // The last point at or below the frequency, but never the last of all,
    // so there is always one above it.
    size_t low = 0, high = count - 1;
    while (high - low > 1) {
        size_t middle = low + (high - low) / 2;
        if (points[middle].frequency_hz <= frequency_hz)
            low = middle;
        else
            high = middle;
    }
    const TouchstonePoint *a = &points[low], *b = &points[low + 1];
    double t = (frequency_hz - a->frequency_hz) / (b->frequency_hz - a->frequency_hz);
    Matrix2 s;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column)
            s.m[row][column] = Interpolate(a->s.m[row][column], b->s.m[row][column], t);
    }
    return s;
}

Measurement MeasurementFromReader(const TouchstoneReader *reader, const char *file)
{
    Measurement measurement = {file, reader->points, reader->point_count, reader->ports, reader->forward_only,
                               TouchstoneRepeatedFrequencies(reader), reader->file_reference_ohms};
    return measurement;
}

MeasuredVerdict AnalyseMeasurement(const Measurement *measurement, const MeasuredDesign *design,
                                   MeasuredFigures *figures)
{
    size_t count = measurement->point_count;
    if (count < MIN_MEASURED_POINTS)
        return MEASURED_TOO_FEW_POINTS;
    double design_hz = design->frequency_mhz * HZ_PER_MHZ;
    const TouchstonePoint *points = measurement->points;
    if (!(design_hz >= points[0].frequency_hz && design_hz <= points[count - 1].frequency_hz))
        return MEASURED_FREQUENCY_OUTSIDE_SWEEP;
    // A forward-only export is read alike whatever stands for the entries
    // not measured.
    Measurement read = *measurement;
    if (ReverseAllButZero(&read))
        read.forward_only = true;
    measurement = &read;
    MeasuredFigures result = {};
    result.frequency_mhz = design->frequency_mhz;
    DescribeSweep(measurement, &result);
    DescribeDesignFrequency(measurement, design_hz, &result);
    result.has_arms = false;
    result.repeated_frequencies = measurement->repeated_frequencies;
    if (measurement->repeated_frequencies > 0)
        AddMeasuredWarning(&result, WARNING_REPEATED_FREQUENCY);
    if (measurement->port_count == 2)
        AnalyseArms(measurement, design, &result);
    *figures = result;
    return MEASURED_ANALYSED;
}
