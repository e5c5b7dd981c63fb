// Part selection. Every comparison is of plain doubles, so the host and
// the 32-bit build choose the same parts and print the same figures.
#include "parts.h"

#include "calc/number_grammar.h"
#include "num/elementary.h"
#include "num/ieee.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

namespace {

// Standard values in one decade, in units of a tenth of a picofarad at the
// lowest decade (10 stands for 1.0 pF).
const int E12_SERIES[] = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
const int E24_SERIES[] = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                          33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
const int E12_COUNT = sizeof E12_SERIES / sizeof E12_SERIES[0];
const int E24_COUNT = sizeof E24_SERIES / sizeof E24_SERIES[0];
const int SERIES_DECADES = 5;  // 1 pF up to 82,000 pF (E12) or 91,000 pF
const int TENTHS_PER_PICOFARAD = 10;
// The top of the range, 100,000 pF, opens a sixth decade.
const int TOP_VALUE_TENTHS = 1000000;
const int MAX_SERIES_VALUES = E24_COUNT * SERIES_DECADES + 1;

// With L in uH and C in pF, sqrt(L C) is in nanoseconds and sqrt(L / C)
// in thousandths of an ohm.
const double MHZ_NANOSECONDS = 1000.0;
const double OHMS_PER_ROOT = 1000.0;
// And 1 / (w^2 C), with w in million radians a second, in microhenries.
const double MICROHENRIES_PER_RECIPROCAL = 1e6;
const double TURNS_PER_AL = 100.0;
// AL is per 100 turns, so AL x N^2 counts ten-thousandths of a microhenry.
const double SQUARED_TURNS_PER_AL = TURNS_PER_AL * TURNS_PER_AL;

// An inch is 25.4 mm exactly: 254 ten-thousandths of a millimetre per
// thousandth of an inch, 25.4 per ten-thousandth.
const int MM_TEN_THOUSANDTHS_PER_MIL = 254;
const double MM_TEN_THOUSANDTHS = 10000.0;
const double TENTHS_PER_MIL = 10.0;
// The gauge's definition: AWG 36 is 0.005 in, AWG 0000 is 0.46 in, and
// the 39 steps between them are in a constant ratio.
const double AWG_36_MILLIMETRES = 0.127;
const int AWG_REFERENCE = 36;
const double AWG_DIAMETER_RATIO = 92;
const double AWG_STEPS = 39;
const int LEADS = 2;
// The band's lower end as people write it; the band itself starts at its
// single-precision value, a little above.
const double WRITTEN_LOWER_BOUND_MHZ = 0.09;

// |a - b| by subtraction alone (the 32-bit compiler would take fabs to
// the x87 unit, which the program's arithmetic never uses).
double Distance(double a, double b)
{
    return a > b ? a - b : b - a;
}

// The series' values in ascending order, each the double nearest it.
int SeriesValues(const int *series, int count, double *values)
{
    int n = 0;
    int scale = 1;
    for (int decade = 0; decade < SERIES_DECADES; ++decade, scale *= 10) {
        for (int i = 0; i < count; ++i)
            values[n++] = (double)(series[i] * scale) / TENTHS_PER_PICOFARAD;
    }
    values[n++] = (double)TOP_VALUE_TENTHS / TENTHS_PER_PICOFARAD;
    return n;
}

CapacitorChoice NearestInSeries(const int *series, int count, double ideal)
{
    double values[MAX_SERIES_VALUES];
    int n = SeriesValues(series, count, values);
    double best = values[0];
    for (int i = 1; i < n; ++i) {
        // Ascending, so an equal distance moves on to the larger value.
        if (Distance(values[i], ideal) <= Distance(best, ideal))
            best = values[i];
    }
    CapacitorChoice choice = {best, ErrorPercent(best, ideal)};
    return choice;
}

double TenthMilsToMillimetres(int tenth_mils)
{
    return tenth_mils * MM_TEN_THOUSANDTHS_PER_MIL / (MM_TEN_THOUSANDTHS * TENTHS_PER_MIL);
}

bool HasBuiltWire(const CoilChoice *coil)
{
    return coil->wire.awg != 0 && coil->wire.awg <= THINNEST_BUILT_AWG;
}

// The coil of the report whose inductance is nearest the ideal, among those
// with a wire to build with or among all; -1 when there is none.
int NearestCoil(const PartsReport *report, bool with_built_wire)
{
    int best = -1;
    for (int i = 0; i < report->coil_count; ++i) {
        const CoilChoice *coil = &report->coils[i];
        if (with_built_wire && !HasBuiltWire(coil))
            continue;
        double miss = Distance(coil->microhenries, report->microhenries);
        // Strictly smaller only: a tie keeps the core higher in the table.
        if (best < 0 || miss < Distance(report->coils[best].microhenries, report->microhenries))
            best = i;
    }
    return best;
}

// The crossover and the impedance of a coil and a capacitance, the same
// expressions for the circuit built and for every set weighed, so that a
// set's figures are those the report would show for it.
double CrossoverMhz(double microhenries, double picofarads)
{
    return MHZ_NANOSECONDS / (TWO_PI * sqrt(microhenries * picofarads));
}

double ImpedanceOhms(double microhenries, double picofarads)
{
    return OHMS_PER_ROOT * sqrt(microhenries / picofarads);
}

// What is mounted for a set's total: an E12 value alone where the total
// is one, else the pair the pair's search keeps for it, the larger a.
void MountCapacitors(PartsSet *set)
{
    double values[MAX_SERIES_VALUES];
    int n = SeriesValues(E12_SERIES, E12_COUNT, values);
    set->capacitor_picofarads = set->picofarads;
    set->added_picofarads = 0;
    for (int a = 0; a < n; ++a) {
        if (values[a] == set->picofarads)
            return;
    }
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b <= a; ++b) {
            if (values[a] + values[b] == set->picofarads) {
                set->capacitor_picofarads = values[a];
                set->added_picofarads = values[b];
            }
        }
    }
}

// The totals of E12 values alone and in pairs within the window of the
// ideal, the same total once for each way it is made: never more than
// 164 for any ideal, so the room left is never used. With each its
// 1 / sqrt(C): on one coil both figures go as 1 / sqrt(C), the crossover
// as f'(1 pF) / sqrt(C) and the impedance as Z(1 pF) / sqrt(C), so a
// coil's totals are compared by two products each (the figures shown are
// then worked out as for the circuit built).
const int MAX_WINDOW_TOTALS = 256;

struct WindowTotal {
    double picofarads;
    double reciprocal_root;
};

int WindowTotals(double ideal_picofarads, WindowTotal *totals)
{
    double values[MAX_SERIES_VALUES];
    int n = SeriesValues(E12_SERIES, E12_COUNT, values);
    double lowest = ideal_picofarads * (1 - CAPACITOR_WINDOW_PERCENT / PERCENT);
    double highest = ideal_picofarads * (1 + CAPACITOR_WINDOW_PERCENT / PERCENT);
    int count = 0;
    // Ascending values, so each run of totals ends at the first above.
    for (int a = 0; a < n && values[a] <= highest; ++a) {
        for (int b = -1; b <= a && count < MAX_WINDOW_TOTALS; ++b) {
            double total = b < 0 ? values[a] : values[a] + values[b];
            if (total > highest)
                break;
            if (total >= lowest) {
                totals[count].picofarads = total;
                totals[count].reciprocal_root = 1 / sqrt(total);
                ++count;
            }
        }
    }
    return count;
}

PartsSet MakeSet(double frequency_mhz, int coil, int turns, double microhenries, double picofarads)
{
    PartsSet set = {coil, turns, microhenries, picofarads, picofarads, 0,
                    ErrorPercent(CrossoverMhz(microhenries, picofarads), frequency_mhz),
                    ErrorPercent(ImpedanceOhms(microhenries, picofarads), DESIGN_RESISTANCE)};
    return set;
}

bool SameCoil(const PartsSet *a, const PartsSet *b)
{
    return a->coil == b->coil && a->turns == b->turns;
}

// Whether x is a better figure than y for the totals tx and ty: equal
// goes to the smaller total.
bool BetterFigure(double x, double tx, double y, double ty)
{
    return x < y || (x == y && tx < ty);
}

// A coil weighed with every total: its best set and the one whose
// crossover is nearest f, and whether it takes a wire to build with.
struct WeighedCoil {
    bool built_wire;
    PartsSet best;
    PartsSet crossover;
};

// The totals a coil is weighed with, and the diameter of the wire of
// THINNEST_BUILT_AWG: n turns take that wire or a thicker one where it
// leaves room to tune, as a thicker one leaves less.
struct Weighing {
    double frequency_mhz;
    const WindowTotal *totals;
    int total_count;
    double built_wire_mm;
};

WeighedCoil WeighCoil(const Weighing *weighing, int coil, const ToroidCore *core, int turns)
{
    const WindowTotal *totals = weighing->totals;
    double frequency_mhz = weighing->frequency_mhz;
    WeighedCoil weighed;
    weighed.built_wire = TurnsLeaveRoomToTune(core, turns, weighing->built_wire_mm);
    double microhenries = CoilInductance(core, turns);
    // The crossover over f and the impedance over 50 ohms at 1 pF.
    double crossover_scale = CrossoverMhz(microhenries, 1) / frequency_mhz;
    double impedance_scale = ImpedanceOhms(microhenries, 1) / DESIGN_RESISTANCE;
    int best = 0, nearest_f = 0;
    double best_worse = 0, best_crossover = 0;
    for (int i = 0; i < weighing->total_count; ++i) {
        double crossover = Distance(crossover_scale * totals[i].reciprocal_root, 1);
        double impedance = Distance(impedance_scale * totals[i].reciprocal_root, 1);
        double worse = crossover > impedance ? crossover : impedance;
        double picofarads = totals[i].picofarads;
        if (i == 0 || BetterFigure(worse, picofarads, best_worse, totals[best].picofarads)) {
            best = i;
            best_worse = worse;
        }
        if (i == 0 || BetterFigure(crossover, picofarads, best_crossover, totals[nearest_f].picofarads)) {
            nearest_f = i;
            best_crossover = crossover;
        }
    }
    weighed.best = MakeSet(frequency_mhz, coil, turns, microhenries, totals[best].picofarads);
    weighed.crossover = MakeSet(frequency_mhz, coil, turns, microhenries, totals[nearest_f].picofarads);
    return weighed;
}

// The coils whose best sets are best, best first: the one to build and
// the alternatives beside it, whichever of them is built.
const int RANKED_COILS = ALTERNATIVE_COILS + 1;

struct Ranking {
    WeighedCoil coils[RANKED_COILS];
    int count;
    WeighedCoil nearest;  // the nearest parts' own coil
};

void RankCoil(Ranking *ranking, const WeighedCoil *coil)
{
    int at = ranking->count;
    // Strictly better only moves up: a tie keeps the coil weighed first.
    while (at > 0 && WorseErrorPercent(&coil->best) < WorseErrorPercent(&ranking->coils[at - 1].best))
        --at;
    if (at >= RANKED_COILS)
        return;
    if (ranking->count < RANKED_COILS)
        ++ranking->count;
    for (int i = ranking->count - 1; i > at; --i)
        ranking->coils[i] = ranking->coils[i - 1];
    ranking->coils[at] = *coil;
}

// The coils weighed, in the report's order and by turns: each core's
// turns and one either side, those that take a wire to build with and
// the nearest parts' own.
void RankCoils(const PartsReport *report, const Weighing *weighing, Ranking *ranking)
{
    const AsBuilt *nearest = &report->as_built;
    ranking->count = 0;
    for (int i = 0; i < report->coil_count; ++i) {
        const CoilChoice *coil = &report->coils[i];
        for (int turns = coil->turns - 1; turns <= coil->turns + 1; ++turns) {
            if (turns < 1 || turns > MAX_TURNS)
                continue;
            WeighedCoil weighed = WeighCoil(weighing, i, coil->core, turns);
            bool own = i == nearest->coil && turns == nearest->turns;
            if (own)
                ranking->nearest = weighed;
            if (weighed.built_wire || own)
                RankCoil(ranking, &weighed);
        }
    }
}

const char *SkipSpaces(const char *text)
{
    while (IsConversionSpace(*text))
        ++text;
    return text;
}

char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

}  // namespace

FrequencyVerdict ReadStrictFrequency(const char *text, double *frequency)
{
    *frequency = 0;
    const char *end = SkipNumberText(text, '.');
    if (end != NULL && *SkipSpaces(end) == '\0') {
        *frequency = ParseFrequencyText(text);
        if (IsFrequencyAccepted(*frequency))
            return FREQUENCY_ACCEPTED;
        bool below_bound = *frequency >= WRITTEN_LOWER_BOUND_MHZ && *frequency < MIN_FREQUENCY_MHZ;
        return below_bound ? FREQUENCY_BELOW_BOUND : FREQUENCY_OUTSIDE_BAND;
    }
    bool comma, mega;
    end = SkipArgumentNumber(text, &comma);
    if (end == NULL)
        return FREQUENCY_NOT_A_NUMBER;
    if (comma && *SkipSpaces(end) == '\0')
        return FREQUENCY_DECIMAL_COMMA;
    const char *unit = SkipFrequencyUnit(SkipSpaces(end), &mega);
    return unit != NULL && *SkipSpaces(unit) == '\0' ? FREQUENCY_UNIT_WRITTEN : FREQUENCY_NOT_A_NUMBER;
}

const char *SkipArgumentNumber(const char *text, bool *comma)
{
    const char *point = SkipNumberText(text, '.');
    const char *with_comma = SkipNumberText(text, ',');
    *comma = with_comma != NULL && (point == NULL || with_comma > point);
    return *comma ? with_comma : point;
}

const char *SkipFrequencyUnit(const char *text, bool *mega)
{
    char prefix = ToLower(text[0]);
    *mega = prefix == 'm';
    if (prefix == 'k' || prefix == 'm' || prefix == 'g')
        ++text;
    if (ToLower(text[0]) != 'h' || ToLower(text[1]) != 'z')
        return NULL;
    return text + 2;
}

CapacitorChoice NearestE12Capacitor(double ideal_picofarads)
{
    return NearestInSeries(E12_SERIES, E12_COUNT, ideal_picofarads);
}

CapacitorChoice NearestE24Capacitor(double ideal_picofarads)
{
    return NearestInSeries(E24_SERIES, E24_COUNT, ideal_picofarads);
}

CapacitorPair BestE12Pair(double ideal_picofarads)
{
    double values[MAX_SERIES_VALUES];
    int n = SeriesValues(E12_SERIES, E12_COUNT, values);
    CapacitorPair best = {values[0], values[0], values[0] + values[0], 0};
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b <= a; ++b) {
            double total = values[a] + values[b];
            // a ascends, so an equal distance moves on to the larger a.
            if (Distance(total, ideal_picofarads) <= Distance(best.total, ideal_picofarads)) {
                best.larger = values[a];
                best.smaller = values[b];
                best.total = total;
            }
        }
    }
    best.error_percent = ErrorPercent(best.total, ideal_picofarads);
    return best;
}

double CoilInductance(const ToroidCore *core, int turns)
{
    // Below 2^53 for any AL up to 900,000 at MAX_TURNS: one rounding, in
    // the division.
    int64_t ten_thousandths = (int64_t)core->al_microhenries * turns * turns;
    return ExactDouble(ten_thousandths) / SQUARED_TURNS_PER_AL;
}

double MilsToMillimetres(int mils)
{
    return mils * MM_TEN_THOUSANDTHS_PER_MIL / MM_TEN_THOUSANDTHS;
}

double BareWireMillimetres(int awg)
{
    return AWG_36_MILLIMETRES * Pow(AWG_DIAMETER_RATIO, (AWG_REFERENCE - awg) / AWG_STEPS);
}

double WireMillimetres(const MagnetWire *wire)
{
    double thinnest = BareWireMillimetres(wire->awg) + TenthMilsToMillimetres(wire->min_increase);
    return (thinnest + TenthMilsToMillimetres(wire->max_overall)) / 2;
}

double WireFillPercent(const ToroidCore *core, int turns, double diameter_mm)
{
    return turns * diameter_mm / (PI * (MilsToMillimetres(core->inner_mils) - diameter_mm)) * PERCENT;
}

bool TurnsLeaveRoomToTune(const ToroidCore *core, int turns, double diameter_mm)
{
    double circumference = PI * (MilsToMillimetres(core->inner_mils) - diameter_mm);
    return turns * diameter_mm <= MAX_FILL_PERCENT / PERCENT * circumference;
}

double WireLengthMillimetres(const ToroidCore *core, int turns, double diameter_mm)
{
    // The core's part in whole ten-thousandths of a millimetre, exact
    // below 2^53, divided once; the wire's own thickness on top.
    int turn_mils = (core->outer_mils - core->inner_mils) + 2 * core->height_mils;
    double turns_length = (double)turns * turn_mils * MM_TEN_THOUSANDTHS_PER_MIL;
    double section = (turns_length + LEADS * LEAD_MILLIMETRES * MM_TEN_THOUSANDTHS) / MM_TEN_THOUSANDTHS;
    return section + turns * (PI * diameter_mm);
}

WireChoice ChooseWire(const ToroidCore *core, int turns)
{
    WireChoice choice = {0, 0, 0, WireLengthMillimetres(core, turns, 0)};
    for (int i = 0; i < MAGNET_WIRE_COUNT; ++i) {
        double diameter = WireMillimetres(&MAGNET_WIRES[i]);
        if (TurnsLeaveRoomToTune(core, turns, diameter)) {
            choice.awg = MAGNET_WIRES[i].awg;
            choice.diameter_mm = diameter;
            choice.fill_percent = WireFillPercent(core, turns, diameter);
            choice.length_mm = WireLengthMillimetres(core, turns, diameter);
            break;
        }
    }
    return choice;
}

CoilChoice WindCoil(const ToroidCore *core, double ideal_microhenries)
{
    // The inductance grows with the turns, so the nearest count lies next
    // to the exact root; the neighbours cover its rounding.
    double exact = TURNS_PER_AL * sqrt(ideal_microhenries / core->al_microhenries);
    int first = exact < MAX_TURNS ? (int)exact - 1 : MAX_TURNS - 3;
    if (first < 1)
        first = 1;
    CoilChoice best = {core, first, CoilInductance(core, first), 0, {0, 0, 0, 0}};
    for (int turns = first + 1; turns <= first + 3 && turns <= MAX_TURNS; ++turns) {
        double inductance = CoilInductance(core, turns);
        // Strictly nearer only: a tie keeps the fewer turns.
        if (Distance(inductance, ideal_microhenries) < Distance(best.microhenries, ideal_microhenries)) {
            best.turns = turns;
            best.microhenries = inductance;
        }
    }
    best.error_percent = ErrorPercent(best.microhenries, ideal_microhenries);
    return best;
}

bool CoreCoversFrequency(const ToroidCore *core, double frequency_mhz)
{
    return frequency_mhz >= core->low_mhz && frequency_mhz <= core->high_mhz;
}

AsBuilt BuildCircuit(double frequency_mhz, double picofarads, double microhenries)
{
    AsBuilt built;
    memset(&built, 0, sizeof built);
    built.coil = -1;
    built.picofarads = picofarads;
    built.capacitor_picofarads = picofarads;
    built.added_picofarads = 0;
    built.microhenries = microhenries;
    built.crossover_mhz = CrossoverMhz(microhenries, picofarads);
    built.crossover_error_percent = ErrorPercent(built.crossover_mhz, frequency_mhz);
    built.impedance_ohms = ImpedanceOhms(microhenries, picofarads);
    built.impedance_error_percent = ErrorPercent(built.impedance_ohms, DESIGN_RESISTANCE);
    double angular = TWO_PI * frequency_mhz;
    built.target_microhenries = MICROHENRIES_PER_RECIPROCAL / (angular * angular * picofarads);
    built.tune_percent = (built.target_microhenries / microhenries - 1) * PERCENT;
    return built;
}

int ChooseBuiltCoil(const PartsReport *report, bool *needs_thinner_wire)
{
    int best = NearestCoil(report, true);
    *needs_thinner_wire = best < 0 && report->coil_count > 0;
    return best < 0 ? NearestCoil(report, false) : best;
}

void ChooseParts(double frequency_mhz, PartsReport *report)
{
    memset(report, 0, sizeof *report);
    report->frequency_mhz = frequency_mhz;
    FormatDiplexerValues(frequency_mhz, report->inductance_text, report->capacitance_text);
    float angular = AngularFrequency(frequency_mhz);
    report->microhenries = InductanceMicrohenries(angular);
    report->picofarads = CapacitancePicofarads(angular);
    report->e12 = NearestE12Capacitor(report->picofarads);
    report->e24 = NearestE24Capacitor(report->picofarads);
    report->e12_pair = BestE12Pair(report->picofarads);
    // Strictly nearer: where the pair's total is the single value, or no
    // nearer, one capacitor does.
    report->e12_pair_nearer = Distance(report->e12_pair.total, report->picofarads)
                              < Distance(report->e12.picofarads, report->picofarads);

    for (int i = 0; i < TOROID_CORE_COUNT && report->coil_count < MAX_COILS; ++i) {
        if (!CoreCoversFrequency(&TOROID_CORES[i], frequency_mhz))
            continue;
        CoilChoice coil = WindCoil(&TOROID_CORES[i], report->microhenries);
        coil.wire = ChooseWire(coil.core, coil.turns);
        report->coils[report->coil_count++] = coil;
    }
    bool needs_thinner_wire;
    int best = ChooseBuiltCoil(report, &needs_thinner_wire);
    report->has_as_built = best >= 0;
    if (report->has_as_built) {
        const CapacitorPair *pair = &report->e12_pair;
        double picofarads = report->e12_pair_nearer ? pair->total : report->e12.picofarads;
        report->as_built = BuildCircuit(frequency_mhz, picofarads, report->coils[best].microhenries);
        if (report->e12_pair_nearer) {
            report->as_built.capacitor_picofarads = pair->larger;
            report->as_built.added_picofarads = pair->smaller;
        }
        report->as_built.coil = best;
        report->as_built.turns = report->coils[best].turns;
        report->as_built.needs_thinner_wire = needs_thinner_wire;
        report->as_built.target_turns = WindCoil(report->coils[best].core, report->as_built.target_microhenries).turns;
        WeighParts(report);
    }
}

double WorseErrorPercent(const PartsSet *set)
{
    double crossover = Distance(set->crossover_error_percent, 0);
    double impedance = Distance(set->impedance_error_percent, 0);
    return crossover > impedance ? crossover : impedance;
}

void WeighParts(PartsReport *report)
{
    AsBuilt *built = &report->as_built;
    PartsSet nearest = {built->coil, built->turns, built->microhenries, built->picofarads, built->capacitor_picofarads,
                        built->added_picofarads, built->crossover_error_percent, built->impedance_error_percent};
    if (WorseErrorPercent(&nearest) <= MAX_NEAREST_ERROR_PERCENT)
        return;
    WindowTotal totals[MAX_WINDOW_TOTALS];
    // The wire table runs a gauge a row from its first.
    const MagnetWire *wire = &MAGNET_WIRES[THINNEST_BUILT_AWG - MAGNET_WIRES[0].awg];
    Weighing weighing = {report->frequency_mhz, totals, WindowTotals(report->picofarads, totals),
                         WireMillimetres(wire)};
    if (weighing.total_count == 0)
        return;
    Ranking ranking;
    RankCoils(report, &weighing, &ranking);
    const WeighedCoil *best = &ranking.coils[0];
    bool replace = WorseErrorPercent(&nearest) - WorseErrorPercent(&best->best) >= MIN_WEIGHED_GAIN_PERCENT;
    const WeighedCoil *wound = replace ? best : &ranking.nearest;
    if (replace) {
        PartsSet set = best->best;
        MountCapacitors(&set);
        *built = BuildCircuit(report->frequency_mhz, set.picofarads, set.microhenries);
        built->coil = set.coil;
        built->turns = set.turns;
        built->capacitor_picofarads = set.capacitor_picofarads;
        built->added_picofarads = set.added_picofarads;
        built->needs_thinner_wire = !best->built_wire;
        built->target_turns = WindCoil(report->coils[set.coil].core, built->target_microhenries).turns;
    }
    built->weighed = true;
    built->replaced = replace;
    built->nearest = nearest;
    built->worse_error_percent = WorseErrorPercent(replace ? &best->best : &nearest);
    built->alternative_count = 0;
    for (int i = 0; i < ranking.count && built->alternative_count < ALTERNATIVE_COILS; ++i) {
        if (!SameCoil(&ranking.coils[i].best, &wound->best)) {
            Alternative alternative = {AIM_BOTH, ranking.coils[i].best};
            built->alternatives[built->alternative_count++] = alternative;
        }
    }
    if (wound->crossover.picofarads != built->picofarads) {
        Alternative alternative = {AIM_CROSSOVER, wound->crossover};
        built->alternatives[built->alternative_count++] = alternative;
    }
    for (int i = 0; i < built->alternative_count; ++i)
        MountCapacitors(&built->alternatives[i].set);
}
