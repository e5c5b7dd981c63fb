// A sweep in whole hertz and its cutting into device scans.
#include "vna/protocol.h"

namespace {

// A device that says it scans fewer points than this is taken at this:
// every scan then has at least two points, and the shell firmware divides
// by a scan's points less one.
const uint32_t FEWEST_SCAN_POINTS = 11;

uint32_t ScanPointsAllowed(uint32_t most_points)
{
    if (most_points < FEWEST_SCAN_POINTS)
        return FEWEST_SCAN_POINTS;
    return most_points > VNA_SCAN_CAPACITY ? VNA_SCAN_CAPACITY : most_points;
}

}  // namespace

VnaPlanVerdict PlanVnaSweep(uint64_t start_hz, uint64_t stop_hz, uint32_t points, VnaSweep *sweep)
{
    if (points < VNA_FEWEST_POINTS)
        return VNA_PLAN_TOO_FEW_POINTS;
    if (points > VNA_MOST_POINTS)
        return VNA_PLAN_TOO_MANY_POINTS;
    if (start_hz == 0 || stop_hz <= start_hz)
        return VNA_PLAN_NO_SPAN;
    uint64_t step = (stop_hz - start_hz) / (points - 1);
    if (step == 0)
        return VNA_PLAN_TOO_NARROW;
    sweep->start_hz = start_hz;
    sweep->step_hz = step;
    sweep->points = points;
    return VNA_PLAN_MADE;
}

uint32_t VnaScanCount(const VnaSweep *sweep, uint32_t most_points)
{
    uint32_t most = ScanPointsAllowed(most_points);
    return (sweep->points + most - 1) / most;
}

// The first points % count scans have one point more than the others.
VnaScan VnaScanOf(const VnaSweep *sweep, uint32_t most_points, uint32_t index)
{
    uint32_t count = VnaScanCount(sweep, most_points);
    uint32_t base = sweep->points / count;
    uint32_t longer = sweep->points % count;
    VnaScan scan;
    scan.first = index * base + (index < longer ? index : longer);
    scan.points = base + (index < longer ? 1 : 0);
    scan.start_hz = sweep->start_hz + (uint64_t)scan.first * sweep->step_hz;
    scan.stop_hz = scan.start_hz + (uint64_t)(scan.points - 1) * sweep->step_hz;
    return scan;
}
