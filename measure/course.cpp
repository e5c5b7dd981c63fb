// The course of action: each arm's ways to its design values, judged by
// the response they predict for the fitted board, and the steps of the
// best. The board is the fit with the bench taken out, so what is
// predicted is what the builder will measure once the steps are done.
#include "course.h"
#include "stages.h"

#include "circuit/circuit.h"
#include "design/capacitor_grade.h"
#include "design/parts.h"
#include "num/elementary.h"
#include "num/ieee.h"
#include "num/units.h"
#include "measure/stages.h"

namespace {

// The window the arms shape, and how finely it is looked at: a point
// every 2.3 %, and the worst return loss then found between its
// neighbours to a part in 10^6 by golden sections.
const double WINDOW_FACTOR = 3;
const int GRID_POINTS = 97;
const int SECTION_STEPS = 30;
const double GOLDEN = 0.6180339887498949;
const int BAND_STEPS = 40;
const double HALF_POWER = 0.5;

// An arm within twice its resonance's uncertainty of f, and whose
// capacitor lies within its tolerance of the design's, is left as it is.

// Courses are ranked by the worst return loss they predict; those within
// WORST_TIE_DB of the best count alike (a course is never chosen that
// predicts more than this below another), and of those the lowest through
// loss at f, alike within THROUGH_TIE_DB, and then the arms nearest f for
// the least work: a capacitor changed is worth a percent of the
// resonance's error, a turn 0.3 %, a percent of spread or squeeze a
// hundredth of a percent. So a board whose worst return loss is set by
// what no change of the arms mends still has its arms brought to f.
const double WORST_TIE_DB = 0.2;
// The arms' gap counts twice an arm's own error: arms that resonate
// together keep the board matched at every frequency, and one brought to
// f while the other stays off parts them.
const double GAP_WEIGHT = 2;
// An arm's sqrt(L/C) off the design's counts a quarter of its resonance's
// error: the resonance on f is what the board most needs, and where the
// capacitor is within its tolerance the winding alone can bring it there.
const double IMPEDANCE_WEIGHT = 0.25;
const double THROUGH_TIE_DB = 0.01;
const double CAPACITOR_COST_PERCENT = 1;
const double TURN_COST_PERCENT = 0.3;
const double STRETCH_COST_PERCENT = 0.01;

// The stretch a spread or squeeze gives, in whole percents, and how far
// the turns may move: half the turns wound, as a coil wound far off is
// not this circuit's.
const int MOST_STRETCH = (int)MAX_TUNE_PERCENT;
const int MOST_CANDIDATES = 24;
const int ARMS = 2;

// What a course is ranked by: its predicted worst return loss and through
// loss at f, how far the arms it changes then lie from f and 50 ohms, and
// the work it takes. An arm's way holds where its arm then resonates
// against f and how far its sqrt(L/C) lies from the design's, of which a
// pairing's off_percent is made.
struct Ranking {
    double worst_db;
    double through_db;
    double off_percent;
    double cost_percent;
    double landing_percent;
    double impedance_percent;
};

struct Candidate {
    ArmPlan plan;
    Ranking ranking;
};

// The worse port's |S11|^2 or |S22|^2, and |S21|^2, of the board at f.
void BoardPowers(const BenchSetting *setting, const double *p, double frequency_hz, double *reflected,
                 double *through)
{
    double s[3][2];
    BenchModelS(setting, p, frequency_hz, s);
    double s11 = s[0][0] * s[0][0] + s[0][1] * s[0][1];
    double s22 = s[2][0] * s[2][0] + s[2][1] * s[2][1];
    *reflected = s11 > s22 ? s11 : s22;
    *through = s[1][0] * s[1][0] + s[1][1] * s[1][1];
}

double ReflectedPower(const BenchSetting *setting, const double *p, double frequency_hz)
{
    double reflected, through;
    BoardPowers(setting, p, frequency_hz, &reflected, &through);
    return reflected;
}

double ThroughPower(const BenchSetting *setting, const double *p, double frequency_hz)
{
    double reflected, through;
    BoardPowers(setting, p, frequency_hz, &reflected, &through);
    return through;
}

// The largest reflection between a and b, by golden sections.
double LargestReflectionBetween(const BenchSetting *setting, const double *p, double a, double b, double *at)
{
    double x1 = b - GOLDEN * (b - a), x2 = a + GOLDEN * (b - a);
    double y1 = ReflectedPower(setting, p, x1), y2 = ReflectedPower(setting, p, x2);
    for (int i = 0; i < SECTION_STEPS; ++i) {
        if (y1 >= y2) {
            b = x2;
            x2 = x1;
            y2 = y1;
            x1 = b - GOLDEN * (b - a);
            y1 = ReflectedPower(setting, p, x1);
        } else {
            a = x1;
            x1 = x2;
            y1 = y2;
            x2 = a + GOLDEN * (b - a);
            y2 = ReflectedPower(setting, p, x2);
        }
    }
    *at = y1 >= y2 ? x1 : x2;
    return y1 >= y2 ? y1 : y2;
}

// Where |S21|^2 crosses level between a (above it) and b (below).
double ThroughCrossing(const BenchSetting *setting, const double *p, double a, double b, double level)
{
    for (int i = 0; i < BAND_STEPS; ++i) {
        double middle = (a + b) / 2;
        if (ThroughPower(setting, p, middle) >= level)
            a = middle;
        else
            b = middle;
    }
    return (a + b) / 2;
}

struct Grid {
    double hz[GRID_POINTS];
    double reflected[GRID_POINTS];
    double through[GRID_POINTS];
};

// The grid's k-th frequency, f 3^(2 k / (points - 1) - 1), so that its
// ends are f/3 and 3f.
double GridHz(const BenchSetting *setting, int k)
{
    return setting->design_hz * Pow(WINDOW_FACTOR, (double)(2 * k - (GRID_POINTS - 1)) / (GRID_POINTS - 1));
}

void SweepGrid(const BenchSetting *setting, const double *p, Grid *grid)
{
    for (int k = 0; k < GRID_POINTS; ++k) {
        grid->hz[k] = GridHz(setting, k);
        BoardPowers(setting, p, grid->hz[k], &grid->reflected[k], &grid->through[k]);
    }
}

int LargestAt(const double *values)
{
    int best = 0;
    for (int k = 1; k < GRID_POINTS; ++k) {
        if (values[k] > values[best])
            best = k;
    }
    return best;
}

// What the file shows beyond the fitted board at the window's points,
// taken back to the board's connectors: the board it shows is the fitted
// one plus these, so a course is judged on the board as measured, with
// what the model leaves out, and not on the model alone. Every
// SHOWN_STRIDE-th point of the fit's: the course is ranked on a few
// dozen, the steps' figures on the grid.
const size_t SHOWN_STRIDE = 4;
const size_t MOST_SHOWN = BENCH_MOST_POINTS / SHOWN_STRIDE + 1;

struct Shown {
    size_t count;
    double hz[MOST_SHOWN];
    Complex residual[MOST_SHOWN][2];
};

void ShownOfFit(const BenchSetting *setting, const double *fitted, Shown *shown)
{
    shown->count = 0;
    for (size_t i = 0; i < setting->count && shown->count < MOST_SHOWN; i += SHOWN_STRIDE) {
        shown->hz[shown->count] = setting->points[i].frequency_hz;
        BenchBoardResiduals(setting, fitted, &setting->points[i], shown->residual[shown->count]);
        ++shown->count;
    }
}

// The worst return loss from f/3 to 3f of the board as measured with the
// course's change, and the through loss at f: at the window's points the
// file's own with the change added, beyond them the model's grid.
void RankOnData(const BenchSetting *setting, const double *board, const Shown *shown, Ranking *ranking)
{
    double largest = 0;
    for (size_t i = 0; i < shown->count; ++i) {
        double s[3][2];
        BenchModelS(setting, board, shown->hz[i], s);
        Complex s11 = MakeComplex(s[0][0], s[0][1]) + shown->residual[i][0];
        Complex s22 = MakeComplex(s[2][0], s[2][1]) + shown->residual[i][1];
        double reflected = SquaredMagnitude(s11);
        if (!setting->forward_only && SquaredMagnitude(s22) > reflected)
            reflected = SquaredMagnitude(s22);
        if (reflected > largest)
            largest = reflected;
    }
    double low = setting->points[0].frequency_hz, high = setting->points[setting->count - 1].frequency_hz;
    for (int k = 0; k < GRID_POINTS; ++k) {
        double hz = GridHz(setting, k);
        if (hz >= low && hz <= high)
            continue;
        double reflected = ReflectedPower(setting, board, hz);
        if (reflected > largest)
            largest = reflected;
    }
    ranking->worst_db = LossDb(largest);
    ranking->through_db = LossDb(ThroughPower(setting, board, setting->design_hz));
}

// Of the rankings not yet taken, the best (see WORST_TIE_DB); -1 when
// every one is taken.
int BestRanking(const Ranking *const *rankings, int count, const bool *taken)
{
    double worst = -__builtin_inf();
    for (int i = 0; i < count; ++i) {
        if (!taken[i] && rankings[i]->worst_db > worst)
            worst = rankings[i]->worst_db;
    }
    double through = __builtin_inf();
    for (int i = 0; i < count; ++i) {
        if (!taken[i] && rankings[i]->worst_db >= worst - WORST_TIE_DB && rankings[i]->through_db < through)
            through = rankings[i]->through_db;
    }
    int best = -1;
    double best_cost = __builtin_inf();
    for (int i = 0; i < count; ++i) {
        const Ranking *r = rankings[i];
        if (taken[i] || !(r->worst_db >= worst - WORST_TIE_DB) || !(r->through_db <= through + THROUGH_TIE_DB))
            continue;
        double cost = r->off_percent + r->cost_percent;
        if (cost < best_cost) {
            best_cost = cost;
            best = i;
        }
    }
    return best;
}

// The capacitor the report chose, else the ideal value: a capacitor is
// within its tolerance or beyond it of the one the builder was told to fit.
double ChosenCapacitance(const CourseSetting *setting)
{
    double ideal_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    return setting->chosen_pf > 0 ? setting->chosen_pf : ideal_pf;
}

int CapacitorParameter(int arm)
{
    return arm == 0 ? BENCH_C1 : BENCH_C2;
}

int InductanceParameter(int arm)
{
    return arm == 0 ? BENCH_L1 : BENCH_L2;
}

double WindingFactor(int turns_now, int turns, int stretch_percent)
{
    double factor = 1;
    if (turns_now > 0 && turns > 0) {
        double ratio = (double)turns / turns_now;
        factor = ratio * ratio;
    }
    return factor * (1 + stretch_percent / PERCENT);
}

double PlannedCapacitance(const ArmPlan *plan)
{
    return plan->capacitor_pf[0] + plan->capacitor_pf[1];
}

// The whole turns and stretch whose winding comes nearest factor times
// today's, the cheaper on a tie.
void NearestWinding(int turns_now, double factor, int *turns, int *stretch)
{
    int reach = turns_now / 2;
    double best = __builtin_inf();
    *turns = turns_now;
    *stretch = 0;
    int low = turns_now > 0 ? turns_now - reach : 0, high = turns_now > 0 ? turns_now + reach : 0;
    for (int n = low < 1 && turns_now > 0 ? 1 : low; n <= high; ++n) {
        for (int s = -MOST_STRETCH; s <= MOST_STRETCH; ++s) {
            double off = Absolute(WindingFactor(turns_now, n, s) / factor - 1) * PERCENT;
            double cost = off + TURN_COST_PERCENT * Absolute(n - turns_now) + STRETCH_COST_PERCENT * Absolute(s);
            if (cost < best) {
                best = cost;
                *turns = n;
                *stretch = s;
            }
        }
    }
}

double PlanCost(const ArmPlan *plan, int turns_now)
{
    double cost = TURN_COST_PERCENT * Absolute(plan->turns - turns_now)
                  + STRETCH_COST_PERCENT * Absolute(plan->stretch_percent);
    if (plan->capacitor != CAPACITOR_NONE)
        cost += CAPACITOR_COST_PERCENT;
    if (plan->rewind_factor > 0)
        cost += TURN_COST_PERCENT;
    return cost;
}

void AddCandidate(Candidate *candidates, int *count, const ArmPlan *plan, int turns_now, double landing_percent,
                  double impedance_percent)
{
    for (int i = 0; i < *count; ++i) {
        const ArmPlan *other = &candidates[i].plan;
        if (other->turns == plan->turns && other->stretch_percent == plan->stretch_percent
            && other->capacitor == plan->capacitor && other->capacitor_pf[0] == plan->capacitor_pf[0]
            && other->capacitor_pf[1] == plan->capacitor_pf[1] && other->rewind_factor == plan->rewind_factor)
            return;
    }
    if (*count >= MOST_CANDIDATES)
        return;
    Candidate *c = &candidates[(*count)++];
    c->plan = *plan;
    c->ranking.cost_percent = PlanCost(plan, turns_now);
    c->ranking.landing_percent = landing_percent;
    c->ranking.impedance_percent = impedance_percent;
    c->ranking.off_percent = NOT_A_NUMBER;
    c->ranking.worst_db = NOT_A_NUMBER;
    c->ranking.through_db = NOT_A_NUMBER;
}

// A capacitor option, where it brings the capacitor nearer its design
// value: a capacitor is never taken further from it, however the board
// would predict, since the fit's C stands beside strays and leads that a
// new part does not move.
void AddCapacitorOption(ArmPlan *options, int *count, const ArmPlan *plan, double total_pf, double design_pf,
                        double now_off)
{
    if (Absolute(total_pf - design_pf) < now_off)
        options[(*count)++] = *plan;
}

// Whether the arm's capacitor lies beyond its tolerance of the one
// chosen by more than its own spread: only then is it the part to change.
// A capacitor not surely beyond it is left, however the board would
// predict, since the fit's C stands beside strays and leads that their
// priors alone tell apart from it, and changing it on a guess moves it
// from its value as often as toward it.
const double CAPACITOR_BEYOND_SPREADS = 1;

bool CapacitorBeyond(const CourseSetting *setting, int arm)
{
    double unit_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    double measured_pf = setting->p[CapacitorParameter(arm)] * unit_pf;
    double off_percent = Absolute(measured_pf / ChosenCapacitance(setting) - 1) * PERCENT;
    return off_percent - CAPACITOR_BEYOND_SPREADS * setting->capacitor_sigma_percent[arm] > CAPACITOR_TOLERANCE_PERCENT;
}

// The capacitors worth trying on an arm: as it is, a standard value or an
// E12 pair in its place, or a standard value across it, each aimed at the
// capacitance that brings the arm's C to the design's.
int CapacitorOptions(const CourseSetting *setting, int arm, ArmPlan *options)
{
    const BenchSetting *bench = setting->bench;
    double unit_pf = bench->nominal_farads * PICO_PER_UNIT;
    double measured_pf = setting->p[CapacitorParameter(arm)] * unit_pf;
    double target_pf = measured_pf + (unit_pf - setting->effective_pf[arm]);
    int count = 0;
    ArmPlan keep = {setting->turns[arm], 0, CAPACITOR_NONE, {0, 0}, 0};
    options[count++] = keep;
    if (!(target_pf > 0))
        return count;
    // A new capacitor aims at the ideal value, the design's own: the
    // report's choice is only the nearest standard one.
    double design_pf = unit_pf;
    double now_off = Absolute(measured_pf - design_pf);
    if (!CapacitorBeyond(setting, arm))
        return count;
    CapacitorChoice e12 = NearestE12Capacitor(target_pf), e24 = NearestE24Capacitor(target_pf);
    CapacitorPair pair = BestE12Pair(target_pf);
    double singles[2] = {e12.picofarads, e24.picofarads};
    for (double value : singles) {
        ArmPlan plan = keep;
        plan.capacitor = CAPACITOR_REPLACE;
        plan.capacitor_pf[0] = value;
        AddCapacitorOption(options, &count, &plan, value, design_pf, now_off);
    }
    if (Absolute(pair.error_percent) < Absolute(e12.error_percent) && pair.smaller > 0) {
        ArmPlan plan = keep;
        plan.capacitor = CAPACITOR_REPLACE;
        plan.capacitor_pf[0] = pair.larger;
        plan.capacitor_pf[1] = pair.smaller;
        AddCapacitorOption(options, &count, &plan, pair.total, design_pf, now_off);
    }
    if (target_pf > measured_pf) {
        ArmPlan plan = keep;
        plan.capacitor = CAPACITOR_ADD_ACROSS;
        plan.capacitor_pf[0] = NearestE12Capacitor(target_pf - measured_pf).picofarads;
        AddCapacitorOption(options, &count, &plan, measured_pf + plan.capacitor_pf[0], design_pf, now_off);
    }
    return count;
}

// The arm's effective L and the part of it that its winding is.
void ArmInductance(const CourseSetting *setting, int arm, double *henries, double *winding)
{
    const double *p = setting->p;
    *winding = p[InductanceParameter(arm)] * setting->bench->nominal_henries;
    double c = 1 / (setting->effective_pf[arm] / PICO_PER_UNIT);
    double w = TWO_PI * setting->resonance_mhz[arm] * HZ_PER_MHZ;
    // The arm's L is the one that resonates with its C where it does.
    *henries = c / (w * w);
}

bool LeftAlone(const CourseSetting *setting, int arm)
{
    double off = Absolute(setting->resonance_mhz[arm] / setting->design_mhz - 1) * PERCENT;
    return off <= LEAVE_WITHIN_UNCERTAINTIES * setting->uncertainty_percent[arm] && !CapacitorBeyond(setting, arm);
}

// How far an arm of L and C lies from the design's sqrt(L/C), in
// percent: with its resonance, what keeps the bridged-T at constant
// resistance, so that of courses alike in their response the one that
// mends the part that is off is taken.
double ImpedanceOffPercent(const CourseSetting *setting, double henries, double farads)
{
    const BenchSetting *bench = setting->bench;
    return Absolute(__builtin_sqrt(henries * bench->nominal_farads / (farads * bench->nominal_henries)) - 1) * PERCENT;
}

// Every way worth predicting for an arm: each capacitor option with the
// winding that brings the arm's L to the design's, and the one that puts
// its resonance on f with that capacitor.
int ArmCandidates(const CourseSetting *setting, int arm, Candidate *candidates)
{
    int count = 0;
    int turns_now = setting->turns[arm];
    double f = setting->design_mhz;
    ArmPlan keep = {turns_now, 0, CAPACITOR_NONE, {0, 0}, 0};
    double now_landing = (setting->resonance_mhz[arm] / f - 1) * PERCENT;
    double henries, winding;
    ArmInductance(setting, arm, &henries, &winding);
    AddCandidate(candidates, &count, &keep, turns_now, now_landing,
                 ImpedanceOffPercent(setting, henries, setting->effective_pf[arm] / PICO_PER_UNIT));
    if (LeftAlone(setting, arm))
        return count;
    ArmPlan options[5];
    int option_count = CapacitorOptions(setting, arm, options);
    double fixed = henries - winding;
    double unit_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    double measured_pf = setting->p[CapacitorParameter(arm)] * unit_pf;
    double w0 = TWO_PI * f * HZ_PER_MHZ;
    for (int i = 0; i < option_count; ++i) {
        double pf = setting->effective_pf[arm];
        if (options[i].capacitor == CAPACITOR_REPLACE)
            pf += PlannedCapacitance(&options[i]) - measured_pf;
        else if (options[i].capacitor == CAPACITOR_ADD_ACROSS)
            pf += PlannedCapacitance(&options[i]);
        double farads = pf / PICO_PER_UNIT;
        double targets[2] = {setting->bench->nominal_henries, 1 / (w0 * w0 * farads)};
        for (double target : targets) {
            double factor = (target - fixed) / winding;
            if (!(factor > 0))
                continue;
            ArmPlan plan = options[i];
            NearestWinding(turns_now, factor, &plan.turns, &plan.stretch_percent);
            // Without the turns, a winding no spread or squeeze reaches is
            // wound again to the inductance it needs.
            if (turns_now == 0 && Absolute(WindingFactor(0, 0, plan.stretch_percent) / factor - 1) * PERCENT > 1) {
                plan.stretch_percent = 0;
                plan.rewind_factor = factor;
            }
            double l = fixed + winding * (plan.rewind_factor > 0 ? plan.rewind_factor
                                                                  : WindingFactor(turns_now, plan.turns, plan.stretch_percent));
            double resonance_mhz = 1 / (TWO_PI * __builtin_sqrt(l * farads)) / HZ_PER_MHZ;
            // Never a way that lands the arm further from f than it is:
            // the board's response may predict better for it, but only by
            // what the fit leaves out.
            double landing = (resonance_mhz / f - 1) * PERCENT;
            if (Absolute(landing) < Absolute(now_landing))
                AddCandidate(candidates, &count, &plan, turns_now, landing, ImpedanceOffPercent(setting, l, farads));
        }
    }
    return count;
}

void AddStep(Course *course, const CourseStep *step)
{
    if (course->step_count < MOST_COURSE_STEPS)
        course->steps[course->step_count++] = *step;
}

// The steps of the plans in a builder's order, each with the board it
// leaves: the capacitors, then the coils, then a new sweep.
void WriteSteps(const CourseSetting *setting, const double *board, Course *course)
{
    static double p[BENCH_PARAMETERS];
    for (int k = 0; k < BENCH_PARAMETERS; ++k)
        p[k] = board[k];
    course->step_count = 0;
    double unit_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    for (int arm = 0; arm < ARMS; ++arm) {
        const ArmPlan *plan = &course->plans[arm];
        if (plan->capacitor == CAPACITOR_NONE)
            continue;
        CourseStep step = {};
        step.wind_microhenries = NOT_A_NUMBER;
        step.arm = arm;
        step.action = plan->capacitor == CAPACITOR_REPLACE ? STEP_REPLACE_CAPACITOR : STEP_ADD_CAPACITOR;
        step.measured_pf = p[CapacitorParameter(arm)] * unit_pf;
        step.capacitor_pf[0] = plan->capacitor_pf[0];
        step.capacitor_pf[1] = plan->capacitor_pf[1];
        step.turns_from = step.turns_to = setting->turns[arm];
        ArmPlan capacitor_only = {setting->turns[arm], 0, plan->capacitor, {plan->capacitor_pf[0], plan->capacitor_pf[1]}, 0};
        ApplyArmPlan(setting->bench, arm, setting->turns[arm], &capacitor_only, p);
        PredictBoard(setting->bench, p, &step.predicted);
        AddStep(course, &step);
    }
    for (int arm = 0; arm < ARMS; ++arm) {
        const ArmPlan *plan = &course->plans[arm];
        if (plan->turns == setting->turns[arm] && plan->stretch_percent == 0 && plan->rewind_factor == 0)
            continue;
        CourseStep step = {};
        step.arm = arm;
        step.action = STEP_WIND_COIL;
        step.turns_from = setting->turns[arm];
        step.turns_to = plan->turns;
        step.stretch_percent = plan->stretch_percent;
        step.wind_microhenries = plan->rewind_factor > 0 ? plan->rewind_factor * board[InductanceParameter(arm)]
                                                              * setting->bench->nominal_henries * MICRO_PER_UNIT
                                                        : NOT_A_NUMBER;
        ArmPlan coil_only = {plan->turns, plan->stretch_percent, CAPACITOR_NONE, {0, 0}, plan->rewind_factor};
        ApplyArmPlan(setting->bench, arm, setting->turns[arm], &coil_only, p);
        PredictBoard(setting->bench, p, &step.predicted);
        AddStep(course, &step);
    }
    PredictBoard(setting->bench, p, &course->after);
    if (course->step_count > 0) {
        CourseStep sweep = {};
        sweep.wind_microhenries = NOT_A_NUMBER;
        sweep.arm = -1;
        sweep.action = STEP_SWEEP_AGAIN;
        sweep.predicted = course->after;
        AddStep(course, &sweep);
    }
}

}  // namespace

void PredictBoard(const BenchSetting *setting, const double fitted[BENCH_PARAMETERS], BoardResponse *response)
{
    static double p[BENCH_PARAMETERS];
    static Grid grid;
    BenchBoardOnly(fitted, p);
    SweepGrid(setting, p, &grid);
    int worst = LargestAt(grid.reflected);
    double a = grid.hz[worst > 0 ? worst - 1 : 0], b = grid.hz[worst < GRID_POINTS - 1 ? worst + 1 : worst];
    double at = grid.hz[worst], largest = grid.reflected[worst];
    if (b > a) {
        double between_at;
        double between = LargestReflectionBetween(setting, p, a, b, &between_at);
        if (between > largest) {
            largest = between;
            at = between_at;
        }
    }
    response->known = true;
    response->worst_return_loss_db = LossDb(largest);
    response->worst_return_loss_mhz = at / HZ_PER_MHZ;
    double reflected, through;
    BoardPowers(setting, p, setting->design_hz, &reflected, &through);
    response->return_loss_db = LossDb(reflected);
    response->through_loss_db = LossDb(through);
    int peak = LargestAt(grid.through);
    double level = grid.through[peak] * HALF_POWER;
    response->band_mhz[0] = response->band_mhz[1] = NOT_A_NUMBER;
    for (int k = peak; k > 0; --k) {
        if (grid.through[k - 1] < level) {
            response->band_mhz[0] = ThroughCrossing(setting, p, grid.hz[k], grid.hz[k - 1], level) / HZ_PER_MHZ;
            break;
        }
    }
    for (int k = peak; k < GRID_POINTS - 1; ++k) {
        if (grid.through[k + 1] < level) {
            response->band_mhz[1] = ThroughCrossing(setting, p, grid.hz[k], grid.hz[k + 1], level) / HZ_PER_MHZ;
            break;
        }
    }
}

void ApplyArmPlan(const BenchSetting *setting, int arm, int turns_now, const ArmPlan *plan,
                  double p[BENCH_PARAMETERS])
{
    p[InductanceParameter(arm)] *= plan->rewind_factor > 0 ? plan->rewind_factor
                                                         : WindingFactor(turns_now, plan->turns, plan->stretch_percent);
    double unit_pf = setting->nominal_farads * PICO_PER_UNIT;
    int c = CapacitorParameter(arm);
    if (plan->capacitor == CAPACITOR_REPLACE)
        p[c] = PlannedCapacitance(plan) / unit_pf;
    else if (plan->capacitor == CAPACITOR_ADD_ACROSS)
        p[c] += PlannedCapacitance(plan) / unit_pf;
}

void PlanCourse(const CourseSetting *setting, Course *course)
{
    static double board[BENCH_PARAMETERS], p[BENCH_PARAMETERS];
    static Candidate candidates[ARMS][MOST_CANDIDATES];
    BenchBoardOnly(setting->p, board);
    PredictBoard(setting->bench, board, &course->now);
    for (int arm = 0; arm < ARMS; ++arm) {
        ArmPlan keep = {setting->turns[arm], 0, CAPACITOR_NONE, {0, 0}, 0};
        course->plans[arm] = keep;
    }
    course->step_count = 0;
    course->after = course->now;
    for (int arm = 0; arm < ARMS; ++arm)
        course->left_alone[arm] = setting->allowed && LeftAlone(setting, arm);
    if (!setting->allowed)
        return;
    int counts[ARMS];
    for (int arm = 0; arm < ARMS; ++arm)
        counts[arm] = ArmCandidates(setting, arm, candidates[arm]);
    // The arms together, every pairing: an arm brought to its design
    // values alone can leave the board worse than both off alike, so each
    // is judged with the other. Doing nothing is among them, so no course
    // is chosen that predicts a board worse than the one measured by more
    // than WORST_TIE_DB.
    static Ranking joint[MOST_CANDIDATES * MOST_CANDIDATES];
    static const Ranking *rankings[MOST_CANDIDATES * MOST_CANDIDATES];
    static bool taken[MOST_CANDIDATES * MOST_CANDIDATES];
    static Shown shown;
    ShownOfFit(setting->bench, setting->p, &shown);
    int count = 0;
    for (int i = 0; i < counts[0]; ++i) {
        for (int j = 0; j < counts[1]; ++j) {
            for (int k = 0; k < BENCH_PARAMETERS; ++k)
                p[k] = board[k];
            ApplyArmPlan(setting->bench, 0, setting->turns[0], &candidates[0][i].plan, p);
            ApplyArmPlan(setting->bench, 1, setting->turns[1], &candidates[1][j].plan, p);
            Ranking *r = &joint[count];
            RankOnData(setting->bench, p, &shown, r);
            const Ranking *a = &candidates[0][i].ranking, *b = &candidates[1][j].ranking;
            r->off_percent = Absolute(a->landing_percent) + Absolute(b->landing_percent)
                             + GAP_WEIGHT * Absolute(a->landing_percent - b->landing_percent)
                             + IMPEDANCE_WEIGHT * (a->impedance_percent + b->impedance_percent);
            r->cost_percent = a->cost_percent + b->cost_percent;
            rankings[count] = r;
            taken[count] = !(r->worst_db == r->worst_db);
            ++count;
        }
    }
    int best = BestRanking(rankings, count, taken);
    if (best >= 0) {
        course->plans[0] = candidates[0][best / counts[1]].plan;
        course->plans[1] = candidates[1][best % counts[1]].plan;
    }
    WriteSteps(setting, board, course);
}

void KeepFittedBoard(const CourseSetting *setting, const Course *course, FittedBoard *board)
{
    board->known = true;
    board->setting = *setting->bench;
    board->setting.points = NULL;
    board->setting.count = 0;
    BenchBoardOnly(setting->p, board->now);
    for (int k = 0; k < BENCH_PARAMETERS; ++k)
        board->followed[k] = board->now[k];
    for (int arm = 0; arm < ARMS; ++arm)
        ApplyArmPlan(setting->bench, arm, setting->turns[arm], &course->plans[arm], board->followed);
}

bool FittedBoardS(const MeasuredFigures *figures, bool followed, double hz, Matrix2 *s)
{
    const FittedBoard *board = &figures->fitted_board;
    if (!board->known)
        return false;
    double entries[3][2];
    BenchModelS(&board->setting, followed ? board->followed : board->now, hz, entries);
    s->m[0][0] = MakeComplex(entries[0][0], entries[0][1]);
    s->m[1][0] = s->m[0][1] = MakeComplex(entries[1][0], entries[1][1]);
    s->m[1][1] = MakeComplex(entries[2][0], entries[2][1]);
    return true;
}
