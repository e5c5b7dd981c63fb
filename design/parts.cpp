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
const int SERIES_DECADES = 5;  // 1 pF up to 82,000 pF (E12) or 91,000 pF
const int TENTHS_PER_PICOFARAD = 10;
// The top of the range, 100,000 pF, opens a sixth decade.
const int TOP_VALUE_TENTHS = 1000000;
const int MAX_SERIES_VALUES = 24 * SERIES_DECADES + 1;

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
    return NearestInSeries(E12_SERIES, sizeof E12_SERIES / sizeof E12_SERIES[0], ideal_picofarads);
}

CapacitorChoice NearestE24Capacitor(double ideal_picofarads)
{
    return NearestInSeries(E24_SERIES, sizeof E24_SERIES / sizeof E24_SERIES[0], ideal_picofarads);
}

CapacitorPair BestE12Pair(double ideal_picofarads)
{
    double values[MAX_SERIES_VALUES];
    int n = SeriesValues(E12_SERIES, sizeof E12_SERIES / sizeof E12_SERIES[0], values);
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
    built.coil = -1;
    built.needs_thinner_wire = false;
    built.picofarads = picofarads;
    built.capacitor_picofarads = picofarads;
    built.added_picofarads = 0;
    built.microhenries = microhenries;
    built.crossover_mhz = MHZ_NANOSECONDS / (TWO_PI * sqrt(microhenries * picofarads));
    built.crossover_error_percent = ErrorPercent(built.crossover_mhz, frequency_mhz);
    built.impedance_ohms = OHMS_PER_ROOT * sqrt(microhenries / picofarads);
    built.impedance_error_percent = ErrorPercent(built.impedance_ohms, DESIGN_RESISTANCE);
    double angular = TWO_PI * frequency_mhz;
    built.target_microhenries = MICROHENRIES_PER_RECIPROCAL / (angular * angular * picofarads);
    built.tune_percent = (built.target_microhenries / microhenries - 1) * PERCENT;
    built.target_turns = 0;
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
        report->as_built.needs_thinner_wire = needs_thinner_wire;
        report->as_built.target_turns = WindCoil(report->coils[best].core, report->as_built.target_microhenries).turns;
    }
}
