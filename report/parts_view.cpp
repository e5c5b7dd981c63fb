// The parts block: the window's values, the standard capacitors, the
// coils with their wire, and the circuit as built, each line with the
// figures it shows and the JSON members that keep them to the last bit.
#include "views.h"

#include "report.h"

#include <string.h>

namespace {

// Room for the widest capacitance, "35368.8 pF (35.3688 nF)", and a gap.
const int VALUE_WIDTH = 24;
const int CORE_WIDTH = 8;
const int AL_WIDTH = 16;
const int TURNS_WIDTH = 10;
const int INDUCTANCE_WIDTH = 12;
const int WIRE_DECIMALS = 3;
const int LENGTH_DECIMALS = 0;
const int FILL_DECIMALS = 0;
const int INCH_DECIMALS = 1;
// Where a coil's members go, and those of the circuit as built.
const char COIL_PREFIX[] = "coils.#.";
const char AS_BUILT_PREFIX[] = "as_built.";
const int TUNE_DECIMALS = 2;
// In the JSON the window's values come first, then the parts, then the
// way the wound coil is tuned (the members added last).
const int RANK_INDUCTANCE = 1;
const int RANK_PARTS = 2;
const int RANK_TUNING = 3;
const int RANK_WIRE_RULE = 4;
const int RANK_WEIGHING = 5;
const int WORSE_DECIMALS = 2;

// Where a set's figures go in the JSON.
struct SetPaths {
    const char *core;
    const char *turns;
    const char *microhenries;
    const char *picofarads;
    const char *capacitors;
    const char *crossover_error;
    const char *impedance_error;
};

const SetPaths NEAREST_PATHS = {
    "as_built.nearest_parts.core",         "as_built.nearest_parts.turns",
    "as_built.nearest_parts.microhenries", "as_built.nearest_parts.picofarads",
    "as_built.nearest_parts.capacitors_picofarads", "as_built.nearest_parts.crossover_error_percent",
    "as_built.nearest_parts.impedance_error_percent",
};
const SetPaths ALTERNATIVE_PATHS = {
    "as_built.alternatives.#.core",         "as_built.alternatives.#.turns",
    "as_built.alternatives.#.microhenries", "as_built.alternatives.#.picofarads",
    "as_built.alternatives.#.capacitors_picofarads", "as_built.alternatives.#.crossover_error_percent",
    "as_built.alternatives.#.impedance_error_percent",
};
const char *const AIM_NAMES[] = {"both", "crossover"};

// "+1.78 %"
void AppendError(View *view, double percent)
{
    AppendFormatted(view, FormatErrorPercent, percent);
    AppendCellText(view, " %");
}

// A capacitance in pF, and from 1000 pF up in nF beside it:
// "22000 pF (22 nF)", from the pF digits as shown.
void AppendCapacitanceText(View *view, const char *picofarads)
{
    char nanofarads[NUMBER_TEXT_CAPACITY];
    AppendCellText(view, picofarads);
    AppendCellText(view, " pF");
    if (FormatNanofarads(nanofarads, picofarads) > 0) {
        AppendCellText(view, " (");
        AppendCellText(view, nanofarads);
        AppendCellText(view, " nF)");
    }
}

void AppendCapacitance(View *view, double picofarads)
{
    char value[NUMBER_TEXT_CAPACITY];
    FormatPicofarads(value, picofarads);
    AppendCapacitanceText(view, value);
}

// The window's text for an ideal value, and beside it the value itself as
// the window computes it, with 6.283 for 2 pi.
void AddWindowValue(View *view, const char *unit, double value)
{
    AddCell(view, 0);
    AppendCellText(view, "window's value ");
    AppendFormatted(view, FormatRoundTrip, value);
    AppendCellText(view, " ");
    AppendCellText(view, unit);
}

void AddHeading(View *view, const char *argument, const PartsReport *report)
{
    AddLine(view, "frequency", NULL);
    AddCell(view, 0);
    AppendFormatted(view, FormatRoundTrip, report->frequency_mhz);
    AppendCellText(view, " MHz");
    AddStringMember(view, "input", argument);
    AddNumberMember(view, "frequency_mhz", report->frequency_mhz);
}

void AddIdealValues(View *view, const PartsReport *report)
{
    // The window's capacitance text is its number and " pF".
    char picofarads[VALUE_TEXT_CAPACITY];
    strcpy(picofarads, report->capacitance_text);
    *strchr(picofarads, ' ') = '\0';
    AddLine(view, "capacitance", "C1 and C2", RANK_PARTS);
    AddCell(view, VALUE_WIDTH);
    AppendCapacitanceText(view, picofarads);
    AddWindowValue(view, "pF", report->picofarads);
    AddStringMember(view, "capacitance.text", report->capacitance_text);
    AddNumberMember(view, "capacitance.picofarads", report->picofarads);

    AddLine(view, "inductance", "L1 and L2", RANK_INDUCTANCE);
    AddTextCell(view, report->inductance_text, VALUE_WIDTH);
    AddWindowValue(view, "uH", report->microhenries);
    AddStringMember(view, "inductance.text", report->inductance_text);
    AddNumberMember(view, "inductance.microhenries", report->microhenries);
}

void AddCapacitor(View *view, const char *key, const char *label, const char *path_picofarads,
                  const char *path_error, const CapacitorChoice *choice)
{
    AddLine(view, key, label, RANK_PARTS);
    AddCell(view, VALUE_WIDTH);
    AppendCapacitance(view, choice->picofarads);
    AddCell(view, 0);
    AppendError(view, choice->error_percent);
    AddNumberMember(view, path_picofarads, choice->picofarads);
    AddNumberMember(view, path_error, choice->error_percent);
}

// Shown only where the pair is nearer than the single E12 value; JSON
// null elsewhere, so the member's place stays fixed.
void AddPair(View *view, const PartsReport *report)
{
    const CapacitorPair *pair = &report->e12_pair;
    if (!report->e12_pair_nearer) {
        AddHiddenLine(view, "e12_pair", RANK_PARTS);
        AddNullMember(view, "capacitors.e12_pair");
        return;
    }
    AddLine(view, "e12_pair", "E12 pair", RANK_PARTS);
    AddCell(view, VALUE_WIDTH);
    AppendCapacitance(view, pair->total);
    AddCell(view, 0);
    AppendCellText(view, "= ");
    AppendCapacitance(view, pair->larger);
    AppendCellText(view, " + ");
    AppendCapacitance(view, pair->smaller);
    AppendCellText(view, ", ");
    AppendError(view, pair->error_percent);
    const double both[] = {pair->larger, pair->smaller};
    AddNumbersMember(view, "capacitors.e12_pair.picofarads", both, 2);
    AddNumberMember(view, "capacitors.e12_pair.total_picofarads", pair->total);
    AddNumberMember(view, "capacitors.e12_pair.error_percent", pair->error_percent);
}

// The coil's wire on a line of its own below it, under the core's name.
void AddWire(View *view, const CoilChoice *coil, int i)
{
    const WireChoice *wire = &coil->wire;
    AddLine(view, "wire", "", RANK_PARTS);
    AddTextCell(view, "", CORE_WIDTH);
    AddCell(view, 0);
    if (wire->awg == 0) {
        AppendCellText(view, "even AWG ");
        AppendFormatted(view, FormatRoundTrip, MAGNET_WIRES[MAGNET_WIRE_COUNT - 1].awg);
        AppendCellText(view, " fills more than ");
        AppendFormatted(view, FormatRoundTrip, MAX_FILL_PERCENT);
        AppendCellText(view, " % of the hole");
        AddNullMember(view, "wire", i);
    } else {
        AppendCellText(view, "AWG ");
        AppendFormatted(view, FormatRoundTrip, wire->awg);
        AppendCellText(view, " (");
        AppendFixed(view, wire->diameter_mm, WIRE_DECIMALS);
        AppendCellText(view, " mm) fills ");
        AppendFixed(view, wire->fill_percent, FILL_DECIMALS);
        AppendCellText(view, " % of the hole, cut ");
        AppendFixed(view, wire->length_mm, LENGTH_DECIMALS);
        AppendCellText(view, " mm (");
        AppendFixed(view, wire->length_mm / MM_PER_INCH, INCH_DECIMALS);
        AppendCellText(view, " in)");
        AddNumberMember(view, "wire.awg", wire->awg, i);
        AddNumberMember(view, "wire.diameter_mm", wire->diameter_mm, i);
        AddNumberMember(view, "wire.fill_percent", wire->fill_percent, i);
        AddNumberMember(view, "wire.length_mm", wire->length_mm, i);
    }
    AddNumberMember(view, "od_mm", MilsToMillimetres(coil->core->outer_mils), i);
    AddNumberMember(view, "id_mm", MilsToMillimetres(coil->core->inner_mils), i);
    AddNumberMember(view, "height_mm", MilsToMillimetres(coil->core->height_mils), i);
}

void AddCoil(View *view, const CoilChoice *coil, int i)
{
    SetMemberPrefix(view, COIL_PREFIX);
    AddLine(view, "coil", i == 0 ? "coils" : "", RANK_PARTS);
    AddTextCell(view, coil->core->name, CORE_WIDTH);
    AddCell(view, AL_WIDTH);
    AppendCellText(view, "AL ");
    AppendFormatted(view, FormatRoundTrip, coil->core->al_microhenries);
    AppendCellText(view, " uH/100t");
    AddCell(view, TURNS_WIDTH);
    AppendFormatted(view, FormatRoundTrip, coil->turns);
    AppendCellText(view, " turns");
    AddCell(view, INDUCTANCE_WIDTH);
    AppendFormatted(view, FormatCoilMicrohenries, coil->microhenries);
    AppendCellText(view, " uH");
    AddCell(view, 0);
    AppendError(view, coil->error_percent);
    AddStringMember(view, "core", coil->core->name, i);
    AddNumberMember(view, "al", coil->core->al_microhenries, i);
    AddNumberMember(view, "turns", coil->turns, i);
    AddNumberMember(view, "microhenries", coil->microhenries, i);
    AddNumberMember(view, "error_percent", coil->error_percent, i);
    AddWire(view, coil, i);
    SetMemberPrefix(view, "");
}

void AddCoils(View *view, const PartsReport *report)
{
    if (report->coil_count == 0) {
        AddHiddenLine(view, "coils", RANK_PARTS);
        AddNumbersMember(view, "coils", NULL, 0);
    }
    for (int i = 0; i < report->coil_count; ++i)
        AddCoil(view, &report->coils[i], i);
}

// When no coil of the built rule's wire fits, the one built needs thinner.
void AddWireRule(View *view, const AsBuilt *built)
{
    if (!built->needs_thinner_wire) {
        AddHiddenLine(view, "thinner_wire", RANK_WIRE_RULE);
    } else {
        AddLine(view, "thinner_wire", "", RANK_WIRE_RULE);
        AddCell(view, 0);
        AppendCellText(view, "which needs wire thinner than AWG ");
        AppendFormatted(view, FormatRoundTrip, THINNEST_BUILT_AWG);
        AppendCellText(view, " to fill ");
        AppendFormatted(view, FormatRoundTrip, MAX_FILL_PERCENT);
        AppendCellText(view, " % of the hole or less");
    }
    AddBoolMember(view, "needs_thinner_wire", built->needs_thinner_wire);
}

// Which way the wound coil must go to land on the frequency, and how far;
// or, beyond what spreading or squeezing reaches, the turns instead.
void AddTuning(View *view, const AsBuilt *built, const CoilChoice *coil)
{
    AddLine(view, "tuning", "to land on f", RANK_TUNING);
    AddCell(view, VALUE_WIDTH);
    AppendFormatted(view, FormatCoilMicrohenries, built->target_microhenries);
    AppendCellText(view, " uH");
    AddNumberMember(view, "target_microhenries", built->target_microhenries);
    AddNumberMember(view, "tune_percent", built->tune_percent);
    AddNumberMember(view, "target_turns", built->target_turns);
    AddCell(view, 0);
    if (built->tune_percent == 0) {
        AppendCellText(view, "as wound");
        return;
    }
    bool raise = built->tune_percent > 0;
    double magnitude = raise ? built->tune_percent : -built->tune_percent;
    bool reaches = magnitude <= MAX_TUNE_PERCENT;
    if (reaches)
        AppendCellText(view, raise ? "squeeze the turns to raise L by " : "spread the turns to lower L by ");
    else
        AppendCellText(view, raise ? "raise L by " : "lower L by ");
    AppendFixed(view, magnitude, TUNE_DECIMALS);
    AppendCellText(view, " %");
    if (reaches)
        return;
    AppendCellText(view, raise ? ": more than squeezing reaches" : ": more than spreading reaches");
    AddLine(view, "tuning_turns", "", RANK_TUNING);
    AddTextCell(view, "", VALUE_WIDTH);
    AddCell(view, 0);
    bool as_wound = built->target_turns == built->turns;
    AppendCellText(view, as_wound ? "" : "wind ");
    AppendFormatted(view, FormatRoundTrip, built->target_turns);
    AppendCellText(view, " turns on ");
    AppendCellText(view, coil->core->name);
    AppendCellText(view, as_wound ? " are already the nearest whole number" : " instead");
}

void AddMeasure(View *view, const char *key, const char *label, size_t (*format)(char *, double), double value,
                const char *unit, double error_percent)
{
    AddLine(view, key, label, RANK_PARTS);
    AddCell(view, VALUE_WIDTH);
    AppendFormatted(view, format, value);
    AppendCellText(view, " ");
    AppendCellText(view, unit);
    AddCell(view, 0);
    AppendError(view, error_percent);
}

// "120 pF" or "112 pF = 100 pF + 12 pF".
void AppendMounted(View *view, const PartsSet *set)
{
    AppendCapacitance(view, set->picofarads);
    if (set->added_picofarads == 0)
        return;
    AppendCellText(view, " = ");
    AppendCapacitance(view, set->capacitor_picofarads);
    AppendCellText(view, " + ");
    AppendCapacitance(view, set->added_picofarads);
}

void AddSetMembers(View *view, const SetPaths *paths, const PartsReport *report, const PartsSet *set, int i)
{
    const double capacitors[] = {set->capacitor_picofarads, set->added_picofarads};
    AddStringMember(view, paths->core, report->coils[set->coil].core->name, i);
    AddNumberMember(view, paths->turns, set->turns, i);
    AddNumberMember(view, paths->microhenries, set->microhenries, i);
    AddNumberMember(view, paths->picofarads, set->picofarads, i);
    AddNumbersMember(view, paths->capacitors, capacitors, set->added_picofarads == 0 ? 1 : 2, i);
    AddNumberMember(view, paths->crossover_error, set->crossover_error_percent, i);
    AddNumberMember(view, paths->impedance_error, set->impedance_error_percent, i);
}

// "with T68-10, 9 turns"
void AppendCoil(View *view, const PartsReport *report, const PartsSet *set)
{
    AppendCellText(view, "with ");
    AppendCellText(view, report->coils[set->coil].core->name);
    AppendCellText(view, ", ");
    AppendFormatted(view, FormatRoundTrip, set->turns);
    AppendCellText(view, " turns");
}

// An alternative on a line of its own, under the first one's label.
void AddAlternative(View *view, const PartsReport *report, const Alternative *alternative, int i)
{
    const PartsSet *set = &alternative->set;
    AddLine(view, "alternative", i == 0 ? "alternatives" : "", RANK_WEIGHING);
    AddCell(view, VALUE_WIDTH, true);
    AppendMounted(view, set);
    AddCell(view, 0);
    AppendCoil(view, report, set);
    AppendCellText(view, ": crossover ");
    AppendError(view, set->crossover_error_percent);
    AppendCellText(view, ", impedance ");
    AppendError(view, set->impedance_error_percent);
    if (alternative->aim == AIM_CROSSOVER)
        AppendCellText(view, " (the crossover nearest f)");
    AddStringMember(view, "as_built.alternatives.#.aim", AIM_NAMES[alternative->aim], i);
    AddSetMembers(view, &ALTERNATIVE_PATHS, report, set, i);
}

// Where the nearest parts miss by more than the rule allows: how near
// the set built keeps both figures, the nearest parts where they were
// bettered, and the alternatives.
void AddWeighing(View *view, const PartsReport *report)
{
    const AsBuilt *built = &report->as_built;
    const PartsSet *nearest = &built->nearest;
    AddLine(view, "weighed", "both within", RANK_WEIGHING);
    AddCell(view, VALUE_WIDTH);
    AppendFixed(view, built->worse_error_percent, WORSE_DECIMALS);
    AppendCellText(view, " %");
    AddCell(view, 0);
    if (built->replaced) {
        AppendCellText(view, "where the nearest parts, ");
        AppendCapacitance(view, nearest->picofarads);
        AppendCellText(view, " ");
        AppendCoil(view, report, nearest);
        AppendCellText(view, ", leave ");
        AppendFixed(view, WorseErrorPercent(nearest), WORSE_DECIMALS);
        AppendCellText(view, " %");
    } else {
        AppendCellText(view, "with the nearest parts: no set weighed betters them by ");
        AppendFormatted(view, FormatRoundTrip, MIN_WEIGHED_GAIN_PERCENT);
        AppendCellText(view, " %");
    }
    const double capacitors[] = {built->capacitor_picofarads, built->added_picofarads};
    AddNumberMember(view, "as_built.turns", built->turns);
    AddNumbersMember(view, "as_built.capacitors_picofarads", capacitors, built->added_picofarads == 0 ? 1 : 2);
    AddNumberMember(view, "as_built.worse_error_percent", built->worse_error_percent);
    if (built->replaced)
        AddSetMembers(view, &NEAREST_PATHS, report, nearest, -1);
    else
        AddNullMember(view, "as_built.nearest_parts");
    if (built->alternative_count == 0)
        AddNumbersMember(view, "as_built.alternatives", NULL, 0);
    for (int i = 0; i < built->alternative_count; ++i)
        AddAlternative(view, report, &built->alternatives[i], i);
}

void AddAsBuilt(View *view, const PartsReport *report)
{
    AddLine(view, "as_built", "as built", RANK_PARTS);
    if (!report->has_as_built) {
        AddTextCell(view, "no core in the table covers this frequency");
        AddNullMember(view, "as_built");
        return;
    }
    const AsBuilt *built = &report->as_built;
    const CoilChoice *coil = &report->coils[built->coil];
    SetMemberPrefix(view, AS_BUILT_PREFIX);
    AddCell(view, VALUE_WIDTH);
    AppendCapacitance(view, built->picofarads);
    AddCell(view, 0);
    AppendCellText(view, "with ");
    AppendCellText(view, coil->core->name);
    AppendCellText(view, ", ");
    AppendFormatted(view, FormatRoundTrip, built->turns);
    AppendCellText(view, " turns, ");
    AppendFormatted(view, FormatCoilMicrohenries, built->microhenries);
    AppendCellText(view, " uH");
    AddStringMember(view, "core", coil->core->name);
    AddNumberMember(view, "picofarads", built->picofarads);
    AddNumberMember(view, "microhenries", built->microhenries);
    AddWireRule(view, built);
    AddTuning(view, built, coil);
    AddMeasure(view, "crossover", "crossover", FormatCrossoverMhz, built->crossover_mhz, "MHz",
               built->crossover_error_percent);
    AddNumberMember(view, "crossover_mhz", built->crossover_mhz);
    AddNumberMember(view, "crossover_error_percent", built->crossover_error_percent);
    AddMeasure(view, "impedance", "impedance", FormatImpedanceOhms, built->impedance_ohms, "ohms",
               built->impedance_error_percent);
    AddNumberMember(view, "impedance_ohms", built->impedance_ohms);
    AddNumberMember(view, "impedance_error_percent", built->impedance_error_percent);
    SetMemberPrefix(view, "");
    if (built->weighed)
        AddWeighing(view, report);
}

}  // namespace

void BuildPartsView(View *view, const char *argument, const PartsReport *report)
{
    AddHeading(view, argument, report);
    AddIdealValues(view, report);
    AddCapacitor(view, "e12", "E12", "capacitors.e12.picofarads", "capacitors.e12.error_percent", &report->e12);
    AddCapacitor(view, "e24", "E24", "capacitors.e24.picofarads", "capacitors.e24.error_percent", &report->e24);
    AddPair(view, report);
    AddCoils(view, report);
    AddAsBuilt(view, report);
}
