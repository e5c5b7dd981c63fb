// The course of action: each arm's ways to its design values, judged by
// the response they predict for the fitted board, and the steps of the
// best. The board is the fit with the bench taken out, so what is
// predicted is what the builder will measure once the steps are done.
#include "course.h"

#include "circuit/circuit.h"
#include "design/parts.h"
#include "num/elementary.h"
#include "num/ieee.h"
#include "num/units.h"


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

// An arm within its resonance's uncertainty of f, and whose capacitor
// is not beyond its tolerance of the ideal value by more than twice its
// own spread, is left as it is.
const double CAPACITOR_TOLERANCE_PERCENT = 5;
const double CAPACITOR_SPREADS = 2;

// A change moves an arm by what the fitted board predicts; the real arm
// lies within its uncertainty u of where the fit puts it (on 95 % of
// boards, two spreads). A landing is allowed where even an arm at the
// edge of that range would not end further from f: for an arm measured r
// off, from r itself to 2u - r (past f by r - 2u at most once r > 2u,
// short of it by 2u - r while r < 2u); an arm within u is not moved.
const double LANDING_UNCERTAINTIES = 2;

// The two arms resonate together on a board that is matched at every
// frequency: an arm brought in while the other lags parts them, and the
// board's return loss falls between them. So the gap between the arms'
// resonances lands as an arm does (LANDING_UNCERTAINTIES, with the
// gap's own uncertainty), and a gap within its uncertainty moves by
// GAP_PERCENT at most.
const double GAP_PERCENT = 1.0;

// Of the courses allowed, the one whose arms land nearest f (the further
// arm first, then both), for the least work: a capacitor changed is worth
// a percent of the resonance's error, a turn 0.3 %, a percent of spread or
// squeeze a hundredth of a percent. Its predicted worst return loss must
// not fall below the board's now by more than WORST_DROP_DB (the
// prediction's own spread), else the next is taken, up to MOST_TRIED.
const double FURTHER_ARM_WEIGHT = 2;
const double CAPACITOR_COST_PERCENT = 1;
// A capacitor surely beyond its tolerance is the cause to mend: a way that
// keeps it so costs each percent it is beyond, and a way that puts a
// standard value in its place is then the cheaper.
const double OFF_CAPACITOR_COST = 1;
const double TURN_COST_PERCENT = 0.3;
const double STRETCH_COST_PERCENT = 0.01;
const double WORST_DROP_DB = 0.4;
const int MOST_TRIED = 40;

// The stretch a spread or squeeze gives, in whole percents, and how far
// the turns may move: half the turns wound, as a coil wound far off is
// not this circuit's, and at most MOST_TURN_CHANGE either way, beyond
// which no arm of a board lies.
const int MOST_STRETCH = (int)MAX_TUNE_PERCENT;
const int MOST_TURN_CHANGE = 3;
const int MOST_CAPACITOR_OPTIONS = 5;
// Room for them all while the reach is the design report's 5 %; ArmOptions
// keeps within it whatever the reach.
const int MOST_OPTIONS = MOST_CAPACITOR_OPTIONS * (2 * MOST_TURN_CHANGE + 1) * 11;
const int ARMS = 2;

// One way for one arm, with where it lands the arm (in percent of f, by
// the fitted arm's L and C) and the work it takes.
struct Option {
    ArmPlan plan;
    double landing_percent;
    double cost_percent;
};

// What a course is judged by: its predicted worst return loss within the
// file's points, and its through loss at f.
struct Ranking {
    double worst_db;
    double through_db;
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

// The board's parameters: the fit's with the bench taken out.
void BoardParameters(const double *fitted, double p[BENCH_PARAMETERS])
{
    BenchBoardOnly(fitted, p);
}

// What the file shows of the board at each of its points: the fit's
// residuals taken back to the board's connectors (BenchBoardResiduals).
struct Shown {
    size_t count;
    Complex residual[BENCH_MOST_POINTS][2];
};

void ShownOfFit(const BenchSetting *setting, const double *fitted, Shown *shown)
{
    shown->count = setting->count;
    for (size_t i = 0; i < setting->count; ++i)
        BenchBoardResiduals(setting, fitted, &setting->points[i], shown->residual[i]);
}

// The worst return loss from f/3 to 3f of the board with p's arms: at
// the file's points that of the model with what the fit leaves there
// added (for the board as fitted, the file's own with the bench taken
// out; for a change of its arms, the change the model predicts added to
// that, so that what the model misses of the board falls alike on both
// and a course is judged by what it changes), and beyond the file's
// points the model's alone. And the through loss at f.
void RankOnData(const BenchSetting *setting, const double *board, const Shown *shown, Ranking *ranking)
{
    double largest = 0;
    for (size_t i = 0; i < shown->count; ++i) {
        double s[3][2];
        BenchModelS(setting, board, setting->points[i].frequency_hz, s);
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

// The capacitor the design calls for: the ideal value, which the
// window's calculation gives.
double DesignCapacitance(const CourseSetting *setting)
{
    return setting->bench->nominal_farads * PICO_PER_UNIT;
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

double PlanCost(const ArmPlan *plan, int turns_now)
{
    double cost = TURN_COST_PERCENT * Absolute(plan->turns - turns_now)
                  + STRETCH_COST_PERCENT * Absolute(plan->stretch_percent);
    if (plan->capacitor != CAPACITOR_NONE)
        cost += CAPACITOR_COST_PERCENT;
    return cost;
}

// Whether a capacitor of value_pf in place of one measured at
// measured_pf, within its spread, surely lies nearer the design's: nearer
// by twice the spread, so that the real one, wherever within it, is
// further.
bool SurelyNearer(double value_pf, double measured_pf, double spread_pf, double design_pf)
{
    return Absolute(value_pf - design_pf) < Absolute(measured_pf - design_pf) - CAPACITOR_SPREADS * spread_pf;
}

// The capacitors worth trying on an arm: as it is, and, where it is
// surely off the design's value, a standard value or an E12 pair in its
// place or a standard value across it, each aimed at the capacitance that
// brings the arm's C to the design's and surely nearer it.
int CapacitorOptions(const CourseSetting *setting, int arm, ArmPlan *options)
{
    const BenchSetting *bench = setting->bench;
    double unit_pf = bench->nominal_farads * PICO_PER_UNIT;
    double measured_pf = setting->p[CapacitorParameter(arm)] * unit_pf;
    double spread_pf = measured_pf * setting->capacitor_sigma_percent[arm] / PERCENT;
    double target_pf = measured_pf + (unit_pf - setting->effective_pf[arm]);
    double design_pf = DesignCapacitance(setting);
    int count = 0;
    ArmPlan keep = {setting->turns[arm], 0, CAPACITOR_NONE, {0, 0}};
    options[count++] = keep;
    if (!(target_pf > 0))
        return count;
    CapacitorChoice e12 = NearestE12Capacitor(target_pf), e24 = NearestE24Capacitor(target_pf);
    CapacitorPair pair = BestE12Pair(target_pf);
    double singles[2] = {e12.picofarads, e24.picofarads};
    for (double value : singles) {
        ArmPlan plan = keep;
        plan.capacitor = CAPACITOR_REPLACE;
        plan.capacitor_pf[0] = value;
        if (SurelyNearer(value, measured_pf, spread_pf, design_pf))
            options[count++] = plan;
    }
    if (Absolute(pair.error_percent) < Absolute(e12.error_percent) && pair.smaller > 0) {
        ArmPlan plan = keep;
        plan.capacitor = CAPACITOR_REPLACE;
        plan.capacitor_pf[0] = pair.larger;
        plan.capacitor_pf[1] = pair.smaller;
        if (SurelyNearer(pair.total, measured_pf, spread_pf, design_pf))
            options[count++] = plan;
    }
    if (target_pf > measured_pf) {
        ArmPlan plan = keep;
        plan.capacitor = CAPACITOR_ADD_ACROSS;
        plan.capacitor_pf[0] = NearestE12Capacitor(target_pf - measured_pf).picofarads;
        if (SurelyNearer(measured_pf + plan.capacitor_pf[0], measured_pf, spread_pf, design_pf))
            options[count++] = plan;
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

// The arm's resonance, in percent off f.
double OffPercent(const CourseSetting *setting, int arm)
{
    return (setting->resonance_mhz[arm] / setting->design_mhz - 1) * PERCENT;
}

bool LeftAlone(const CourseSetting *setting, int arm)
{
    double unit_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    double capacitor_off = Absolute(setting->p[CapacitorParameter(arm)] * unit_pf / DesignCapacitance(setting) - 1) * PERCENT;
    return Absolute(OffPercent(setting, arm)) <= setting->uncertainty_percent[arm]
           && capacitor_off - CAPACITOR_SPREADS * setting->capacitor_sigma_percent[arm] <= CAPACITOR_TOLERANCE_PERCENT;
}

// Whether a figure measured r off its aim, within u, may land at landing
// (see LANDING_UNCERTAINTIES).
bool Lands(double r, double u, double landing)
{
    double side = r < 0 ? -1 : 1;
    double along = landing * side;  // toward r's side of the aim
    return along <= Absolute(r) && along >= LANDING_UNCERTAINTIES * u - Absolute(r);
}

// The gap's uncertainty counted at this share: on modelled boards this
// parts the arms no more often than their return loss allows, while a
// full share holds back arms that could be brought in.
const double GAP_UNCERTAINTIES = 0.7;

bool LandingAllowed(const CourseSetting *setting, int arm, double landing_percent)
{
    return Lands(OffPercent(setting, arm), setting->uncertainty_percent[arm], landing_percent);
}

// Whether the arms may land gap apart (see GAP_PERCENT).
bool GapAllowed(const CourseSetting *setting, double gap)
{
    double now = OffPercent(setting, 0) - OffPercent(setting, 1);
    double u = setting->gap_uncertainty_percent;
    u *= GAP_UNCERTAINTIES;
    if (Absolute(now) <= u)
        return Absolute(gap - now) <= GAP_PERCENT;
    return Lands(now, u, gap) || Absolute(gap - now) <= GAP_PERCENT;
}

// How far the arm's capacitor, as the plan leaves it, lies surely beyond
// its tolerance of the design's value, in percent.
double CapacitorBeyondPercent(const CourseSetting *setting, int arm, const ArmPlan *plan)
{
    double unit_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    double measured_pf = setting->p[CapacitorParameter(arm)] * unit_pf;
    double pf = measured_pf;
    double spread = CAPACITOR_SPREADS * setting->capacitor_sigma_percent[arm];
    if (plan->capacitor == CAPACITOR_REPLACE) {
        pf = PlannedCapacitance(plan);
        spread = 0;  // a new capacitor is as its value says
    } else if (plan->capacitor == CAPACITOR_ADD_ACROSS) {
        pf += PlannedCapacitance(plan);
    }
    double beyond = Absolute(pf / DesignCapacitance(setting) - 1) * PERCENT - spread - CAPACITOR_TOLERANCE_PERCENT;
    return beyond > 0 ? beyond : 0;
}

// Every way for an arm: as it is, and, unless it is left alone, each
// capacitor option with every whole turn change and spread or squeeze
// within reach whose landing is allowed. Without the turns wound, a
// spread or squeeze only, and only where it brings the arm within its
// uncertainty of f: else the inductance to wind is the advice.
int ArmOptions(const CourseSetting *setting, int arm, Option *options)
{
    int turns_now = setting->turns[arm];
    double f = setting->design_mhz;
    int count = 0;
    Option keep = {{turns_now, 0, CAPACITOR_NONE, {0, 0}}, OffPercent(setting, arm), 0};
    keep.cost_percent = OFF_CAPACITOR_COST * CapacitorBeyondPercent(setting, arm, &keep.plan);
    options[count++] = keep;
    if (LeftAlone(setting, arm))
        return count;
    ArmPlan capacitors[MOST_CAPACITOR_OPTIONS];
    int capacitor_count = CapacitorOptions(setting, arm, capacitors);
    double henries, winding;
    ArmInductance(setting, arm, &henries, &winding);
    double fixed = henries - winding;
    double unit_pf = setting->bench->nominal_farads * PICO_PER_UNIT;
    double measured_pf = setting->p[CapacitorParameter(arm)] * unit_pf;
    int reach = turns_now / 2 < MOST_TURN_CHANGE ? turns_now / 2 : MOST_TURN_CHANGE;
    for (int i = 0; i < capacitor_count; ++i) {
        double pf = setting->effective_pf[arm];
        if (capacitors[i].capacitor == CAPACITOR_REPLACE)
            pf += PlannedCapacitance(&capacitors[i]) - measured_pf;
        else if (capacitors[i].capacitor == CAPACITOR_ADD_ACROSS)
            pf += PlannedCapacitance(&capacitors[i]);
        double farads = pf / PICO_PER_UNIT;
        for (int n = turns_now - reach; n <= turns_now + reach; ++n) {
            if (turns_now > 0 && n < 1)
                continue;
            for (int stretch = -MOST_STRETCH; stretch <= MOST_STRETCH; ++stretch) {
                Option option;
                option.plan = capacitors[i];
                option.plan.turns = n;
                option.plan.stretch_percent = stretch;
                if (n == turns_now && stretch == 0 && option.plan.capacitor == CAPACITOR_NONE)
                    continue;
                double l = fixed + winding * WindingFactor(turns_now, n, stretch);
                double resonance_mhz = 1 / (TWO_PI * __builtin_sqrt(l * farads)) / HZ_PER_MHZ;
                option.landing_percent = (resonance_mhz / f - 1) * PERCENT;
                option.cost_percent = PlanCost(&option.plan, turns_now)
                                      + OFF_CAPACITOR_COST * CapacitorBeyondPercent(setting, arm, &option.plan);
                bool known = turns_now > 0 || Absolute(option.landing_percent) <= setting->uncertainty_percent[arm];
                if (known && LandingAllowed(setting, arm, option.landing_percent) && count < MOST_OPTIONS)
                    options[count++] = option;
            }
        }
    }
    return count;
}

// A pairing's score: the further arm's landing weighed more, both arms',
// and the work; lower is better.
double PairScore(const Option *a, const Option *b)
{
    double x = Absolute(a->landing_percent), y = Absolute(b->landing_percent);
    double further = x > y ? x : y;
    return FURTHER_ARM_WEIGHT * further + x + y + a->cost_percent + b->cost_percent;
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
        step.arm = arm;
        step.action = plan->capacitor == CAPACITOR_REPLACE ? STEP_REPLACE_CAPACITOR : STEP_ADD_CAPACITOR;
        step.measured_pf = p[CapacitorParameter(arm)] * unit_pf;
        step.capacitor_pf[0] = plan->capacitor_pf[0];
        step.capacitor_pf[1] = plan->capacitor_pf[1];
        step.turns_from = step.turns_to = setting->turns[arm];
        ArmPlan capacitor_only = {setting->turns[arm], 0, plan->capacitor, {plan->capacitor_pf[0], plan->capacitor_pf[1]}};
        ApplyArmPlan(setting->bench, arm, setting->turns[arm], &capacitor_only, p);
        PredictBoard(setting->bench, p, &step.predicted);
        AddStep(course, &step);
    }
    for (int arm = 0; arm < ARMS; ++arm) {
        const ArmPlan *plan = &course->plans[arm];
        if (plan->turns == setting->turns[arm] && plan->stretch_percent == 0)
            continue;
        CourseStep step = {};
        step.arm = arm;
        step.action = STEP_WIND_COIL;
        step.turns_from = setting->turns[arm];
        step.turns_to = plan->turns;
        step.stretch_percent = plan->stretch_percent;
        ArmPlan coil_only = {plan->turns, plan->stretch_percent, CAPACITOR_NONE, {0, 0}};
        ApplyArmPlan(setting->bench, arm, setting->turns[arm], &coil_only, p);
        PredictBoard(setting->bench, p, &step.predicted);
        AddStep(course, &step);
    }
    PredictBoard(setting->bench, p, &course->after);
    if (course->step_count > 0) {
        CourseStep sweep = {};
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
    BoardParameters(fitted, p);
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
    p[InductanceParameter(arm)] *= WindingFactor(turns_now, plan->turns, plan->stretch_percent);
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
    static Option options[ARMS][MOST_OPTIONS];
    BoardParameters(setting->p, board);
    PredictBoard(setting->bench, board, &course->now);
    for (int arm = 0; arm < ARMS; ++arm) {
        ArmPlan keep = {setting->turns[arm], 0, CAPACITOR_NONE, {0, 0}};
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
        counts[arm] = ArmOptions(setting, arm, options[arm]);
    // The arms together, every pairing that keeps them together: the best
    // MOST_TRIED of them by their landings, in order, until one predicts
    // no fall of the worst return loss; doing nothing (the first of each)
    // is the last resort.
    // What the file shows of the board, worked out once a pairing is to be
    // judged.
    static Shown shown;
    bool shown_known = false;
    double floor_db = 0;
    int chosen[ARMS] = {0, 0};
    double last_score = -__builtin_inf();
    for (int attempt = 0; attempt < MOST_TRIED; ++attempt) {
        int best_i = -1, best_j = -1;
        double best_score = __builtin_inf();
        for (int i = 0; i < counts[0]; ++i) {
            for (int j = 0; j < counts[1]; ++j) {
                if (i == 0 && j == 0)
                    continue;
                if (!GapAllowed(setting, options[0][i].landing_percent - options[1][j].landing_percent))
                    continue;
                double score = PairScore(&options[0][i], &options[1][j]);
                // Each attempt the next in order: above the last score, or
                // equal to it and later in the loops.
                bool after_last = score > last_score
                                  || (score == last_score && i * counts[1] + j > chosen[0] * counts[1] + chosen[1]);
                if (after_last && score < best_score) {
                    best_score = score;
                    best_i = i;
                    best_j = j;
                }
            }
        }
        if (best_i < 0)
            break;
        // Never worse than leaving both: a pairing that scores above doing
        // nothing is no gain.
        if (best_score >= PairScore(&options[0][0], &options[1][0]))
            break;
        last_score = best_score;
        chosen[0] = best_i;
        chosen[1] = best_j;
        for (int k = 0; k < BENCH_PARAMETERS; ++k)
            p[k] = board[k];
        ApplyArmPlan(setting->bench, 0, setting->turns[0], &options[0][best_i].plan, p);
        ApplyArmPlan(setting->bench, 1, setting->turns[1], &options[1][best_j].plan, p);
        if (!shown_known) {
            ShownOfFit(setting->bench, setting->p, &shown);
            Ranking now;
            RankOnData(setting->bench, board, &shown, &now);
            floor_db = now.worst_db - WORST_DROP_DB;
            shown_known = true;
        }
        Ranking ranking;
        RankOnData(setting->bench, p, &shown, &ranking);
        if (ranking.worst_db >= floor_db) {
            course->plans[0] = options[0][best_i].plan;
            course->plans[1] = options[1][best_j].plan;
            break;
        }
    }
    // An arm kept as it is within twice its uncertainty is kept for what
    // the measurement can tell.
    for (int arm = 0; arm < ARMS; ++arm) {
        const ArmPlan *plan = &course->plans[arm];
        bool kept = plan->turns == setting->turns[arm] && plan->stretch_percent == 0 && plan->capacitor == CAPACITOR_NONE;
        if (kept && Absolute(OffPercent(setting, arm)) <= LANDING_UNCERTAINTIES * setting->uncertainty_percent[arm]
            && CapacitorBeyondPercent(setting, arm, plan) == 0)
            course->left_alone[arm] = true;
    }
    WriteSteps(setting, board, course);
}
