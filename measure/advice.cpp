// What to do with each coil: the whole turns and the spread or squeeze
// that land the arm nearest the design frequency, or nothing when the
// measurement cannot tell that the arm is off.
#include "measure.h"

#include "design/parts.h"
#include "num/ieee.h"
#include "num/units.h"
#include "measure/stages.h"

namespace {

// Ways that land alike are told apart by what they cost the builder: a
// turn is worth this many percent of the resonance's error, a percent of
// spread or squeeze a hundredth of that, so a spread that lands within
// 0.3 % of f is kept over a turn that lands on it.
const double TURN_COST_PERCENT = 0.3;
const double SPREAD_COST_PERCENT = 0.01;
const int TUNE_STEPS = (int)MAX_TUNE_PERCENT;

// The arm's resonance with the winding scaled by factor.
double ScaledResonanceMhz(const ArmAdviceSetting *setting, double factor)
{
    double share = setting->fixed_share;
    return setting->resonance_mhz / __builtin_sqrt(share + (1 - share) * factor);
}

}  // namespace

void AdviseArm(const ArmAdviceSetting *setting, ArmFigures *arm)
{
    int turns = setting->turns > 0 ? setting->turns : 0;
    arm->turns_now = turns;
    arm->turns_advised = turns;
    arm->inductance_change_percent = 0;
    arm->advised_resonance_mhz = setting->resonance_mhz;
    arm->advice = ADVICE_NONE;
    arm->advice_allowed = setting->allowed;
    if (!setting->allowed) {
        arm->advised_resonance_mhz = __builtin_nan("");
        return;
    }
    double f = setting->design_mhz;
    double off_percent = (setting->resonance_mhz / f - 1) * PERCENT;
    if (Absolute(off_percent) <= LEAVE_WITHIN_UNCERTAINTIES * setting->uncertainty_percent) {
        arm->advice = ADVICE_LEAVE;
        return;
    }
    // Leaving it is the first candidate, so nothing chosen lands further.
    double best_cost = Absolute(off_percent);
    int best_turns = turns, best_step = 0;
    double best_resonance = setting->resonance_mhz;
    int reach = turns / 2;
    for (int n = turns - reach; n <= turns + reach; ++n) {
        if (turns > 0 && n < 1)
            continue;
        double turn_factor = turns > 0 ? (double)n * n / ((double)turns * turns) : 1;
        for (int step = -TUNE_STEPS; step <= TUNE_STEPS; ++step) {
            double resonance = ScaledResonanceMhz(setting, turn_factor * (1 + step / PERCENT));
            if (setting->land_above && resonance < f)
                continue;
            double land = Absolute((resonance / f - 1) * PERCENT);
            double cost = land + TURN_COST_PERCENT * Absolute(n - turns) + SPREAD_COST_PERCENT * Absolute(step);
            if (cost < best_cost && land < Absolute(off_percent)) {
                best_cost = cost;
                best_turns = n;
                best_step = step;
                best_resonance = resonance;
            }
        }
    }
    arm->turns_advised = best_turns;
    arm->inductance_change_percent = best_step;
    arm->advised_resonance_mhz = best_resonance;
    if (best_turns != turns)
        arm->advice = best_turns > turns ? ADVICE_ADD_TURNS : ADVICE_REMOVE_TURNS;
    else if (best_step != 0)
        arm->advice = best_step > 0 ? ADVICE_SQUEEZE : ADVICE_SPREAD;
    else
        arm->advice = ADVICE_NONE;  // nothing within reach brings it nearer
    // Without the turns, a spread that cannot bring the arm within what the
    // measurement tells is no advice: the inductance to wind is.
    if (turns == 0 && Absolute((best_resonance / f - 1) * PERCENT) > LEAVE_WITHIN_UNCERTAINTIES * setting->uncertainty_percent) {
        arm->advice = ADVICE_NONE;
        arm->inductance_change_percent = 0;
        arm->advised_resonance_mhz = __builtin_nan("");
    }
}
