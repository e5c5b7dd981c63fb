// The report for a person: one aligned block per frequency, units written
// out, errors with a sign and two decimals.
#include "report.h"

#include <string.h>

namespace {

const int LABEL_WIDTH = 14;
// Room for the widest capacitance, "35368.8 pF (35.3688 nF)", and a gap;
// the response's columns are as wide.
const int VALUE_WIDTH = 24;
const int CORE_WIDTH = 8;
const int AL_WIDTH = 16;
const int TURNS_WIDTH = 10;
const int INDUCTANCE_WIDTH = 12;
const int WIRE_DECIMALS = 3;
const int LENGTH_DECIMALS = 0;
const int FILL_DECIMALS = 0;
const int INCH_DECIMALS = 1;
const double MM_PER_INCH = 25.4;
const int TUNE_DECIMALS = 2;

// A value followed by its unit, as one column.
void WriteQuantity(const TextSink *sink, const char *number, const char *unit, int width)
{
    char text[NUMBER_TEXT_CAPACITY + 16];
    size_t n = strlen(number);
    memcpy(text, number, n);
    text[n] = ' ';
    strcpy(text + n + 1, unit);
    WritePadded(sink, text, width);
}

void WriteError(const TextSink *sink, double percent)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatErrorPercent(text, percent);
    WriteText(sink, text);
    WriteText(sink, " %\n");
}

// A capacitance in pF, and from 1000 pF up in nF beside it:
// "22000 pF (22 nF)".
void FormatCapacitance(char *text, const char *picofarads)
{
    char nanofarads[NUMBER_TEXT_CAPACITY];
    strcpy(text, picofarads);
    strcat(text, " pF");
    if (FormatNanofarads(nanofarads, picofarads) > 0) {
        strcat(text, " (");
        strcat(text, nanofarads);
        strcat(text, " nF)");
    }
}

void WriteCapacitance(const TextSink *sink, double picofarads, int width)
{
    char value[NUMBER_TEXT_CAPACITY], text[2 * NUMBER_TEXT_CAPACITY];
    FormatPicofarads(value, picofarads);
    FormatCapacitance(text, value);
    WritePadded(sink, text, width);
}

void WriteCapacitor(const TextSink *sink, const char *label, const CapacitorChoice *choice)
{
    WriteLabel(sink, label);
    WriteCapacitance(sink, choice->picofarads, VALUE_WIDTH);
    WriteError(sink, choice->error_percent);
}

void WritePair(const TextSink *sink, const CapacitorPair *pair)
{
    WriteLabel(sink, "E12 pair");
    WriteCapacitance(sink, pair->total, VALUE_WIDTH);
    WriteText(sink, "= ");
    WriteCapacitance(sink, pair->larger, 0);
    WriteText(sink, " + ");
    WriteCapacitance(sink, pair->smaller, 0);
    WriteText(sink, ", ");
    WriteError(sink, pair->error_percent);
}

void WriteFixed(const TextSink *sink, double value, int decimals)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatFixed(text, sizeof text, value, decimals);
    WriteText(sink, text);
}

// The coil's wire on a line of its own below it, under the core's name.
void WriteWire(const TextSink *sink, const WireChoice *wire)
{
    char number[NUMBER_TEXT_CAPACITY];
    WriteLabel(sink, "");
    WritePadded(sink, "", CORE_WIDTH);
    if (wire->awg == 0) {
        FormatRoundTrip(number, MAGNET_WIRES[MAGNET_WIRE_COUNT - 1].awg);
        WriteText(sink, "even AWG ");
        WriteText(sink, number);
        WriteText(sink, " fills more than ");
        FormatRoundTrip(number, MAX_FILL_PERCENT);
        WriteText(sink, number);
        WriteText(sink, " % of the hole\n");
        return;
    }
    FormatRoundTrip(number, wire->awg);
    WriteText(sink, "AWG ");
    WriteText(sink, number);
    WriteText(sink, " (");
    WriteFixed(sink, wire->diameter_mm, WIRE_DECIMALS);
    WriteText(sink, " mm) fills ");
    WriteFixed(sink, wire->fill_percent, FILL_DECIMALS);
    WriteText(sink, " % of the hole, cut ");
    WriteFixed(sink, wire->length_mm, LENGTH_DECIMALS);
    WriteText(sink, " mm (");
    WriteFixed(sink, wire->length_mm / MM_PER_INCH, INCH_DECIMALS);
    WriteText(sink, " in)\n");
}

void WriteCoil(const TextSink *sink, const CoilChoice *coil, const char *label)
{
    char al[NUMBER_TEXT_CAPACITY], turns[NUMBER_TEXT_CAPACITY], inductance[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(al, coil->core->al_microhenries);
    FormatRoundTrip(turns, coil->turns);
    FormatCoilMicrohenries(inductance, coil->microhenries);
    WriteLabel(sink, label);
    WritePadded(sink, coil->core->name, CORE_WIDTH);
    char al_text[NUMBER_TEXT_CAPACITY + 16] = "AL ";
    strcat(al_text, al);
    WriteQuantity(sink, al_text, "uH/100t", AL_WIDTH);
    WriteQuantity(sink, turns, "turns", TURNS_WIDTH);
    WriteQuantity(sink, inductance, "uH", INDUCTANCE_WIDTH);
    WriteError(sink, coil->error_percent);
    WriteWire(sink, &coil->wire);
}

// The window's text for an ideal value, and beside it the value itself as
// the window computes it, with 6.283 for 2 pi.
void WriteIdeal(const TextSink *sink, const char *label, const char *text, double value, const char *unit)
{
    char exact[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(exact, value);
    WriteLabel(sink, label);
    WritePadded(sink, text, VALUE_WIDTH);
    WriteText(sink, "window's value ");
    WriteText(sink, exact);
    WriteText(sink, " ");
    WriteText(sink, unit);
    WriteText(sink, "\n");
}

void WriteMeasure(const TextSink *sink, const char *label, double value, size_t (*format)(char *, double),
                  const char *unit, double error_percent)
{
    char text[NUMBER_TEXT_CAPACITY];
    format(text, value);
    WriteLabel(sink, label);
    WriteQuantity(sink, text, unit, VALUE_WIDTH);
    WriteError(sink, error_percent);
}

// Which way the wound coil must go to land on the frequency, and how far;
// or, beyond what spreading or squeezing reaches, the turns instead.
void WriteTuning(const TextSink *sink, const AsBuilt *built, const CoilChoice *coil)
{
    char target[NUMBER_TEXT_CAPACITY], amount[NUMBER_TEXT_CAPACITY], turns[NUMBER_TEXT_CAPACITY];
    FormatCoilMicrohenries(target, built->target_microhenries);
    bool raise = built->tune_percent > 0;
    double magnitude = raise ? built->tune_percent : -built->tune_percent;
    FormatFixed(amount, sizeof amount, magnitude, TUNE_DECIMALS);
    WriteLabel(sink, "to land on f");
    WriteQuantity(sink, target, "uH", VALUE_WIDTH);
    if (built->tune_percent == 0) {
        WriteText(sink, "as wound\n");
        return;
    }
    if (magnitude <= MAX_TUNE_PERCENT)
        WriteText(sink, raise ? "squeeze the turns to raise L by " : "spread the turns to lower L by ");
    else
        WriteText(sink, raise ? "raise L by " : "lower L by ");
    WriteText(sink, amount);
    WriteText(sink, " %");
    if (magnitude <= MAX_TUNE_PERCENT) {
        WriteText(sink, "\n");
        return;
    }
    WriteText(sink, raise ? ": more than squeezing reaches\n" : ": more than spreading reaches\n");
    WriteLabel(sink, "");
    WritePadded(sink, "", VALUE_WIDTH);
    FormatRoundTrip(turns, built->target_turns);
    bool as_wound = built->target_turns == coil->turns;
    WriteText(sink, as_wound ? "" : "wind ");
    WriteText(sink, turns);
    WriteText(sink, " turns on ");
    WriteText(sink, coil->core->name);
    WriteText(sink, as_wound ? " are already the nearest whole number\n" : " instead\n");
}

void WriteAsBuilt(const TextSink *sink, const PartsReport *report)
{
    WriteLabel(sink, "as built");
    if (!report->has_as_built) {
        WriteText(sink, "no core in the table covers this frequency\n");
        return;
    }
    const AsBuilt *built = &report->as_built;
    const CoilChoice *coil = &report->coils[built->coil];
    char turns[NUMBER_TEXT_CAPACITY], inductance[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(turns, coil->turns);
    FormatCoilMicrohenries(inductance, built->microhenries);
    WriteCapacitance(sink, built->picofarads, VALUE_WIDTH);
    WriteText(sink, "with ");
    WriteText(sink, coil->core->name);
    WriteText(sink, ", ");
    WriteText(sink, turns);
    WriteText(sink, " turns, ");
    WriteText(sink, inductance);
    WriteText(sink, " uH\n");
    if (built->needs_thinner_wire) {
        char number[NUMBER_TEXT_CAPACITY];
        WriteLabel(sink, "");
        WriteText(sink, "which needs wire thinner than AWG ");
        FormatRoundTrip(number, THINNEST_BUILT_AWG);
        WriteText(sink, number);
        WriteText(sink, " to fill ");
        FormatRoundTrip(number, MAX_FILL_PERCENT);
        WriteText(sink, number);
        WriteText(sink, " % of the hole or less\n");
    }
    WriteTuning(sink, built, coil);
    WriteMeasure(sink, "crossover", built->crossover_mhz, FormatCrossoverMhz, "MHz", built->crossover_error_percent);
    WriteMeasure(sink, "impedance", built->impedance_ohms, FormatImpedanceOhms, "ohms", built->impedance_error_percent);
}

}  // namespace

void WritePadded(const TextSink *sink, const char *text, int width)
{
    WriteText(sink, text);
    for (int n = (int)strlen(text); n < width; ++n)
        WriteText(sink, " ");
}

void WriteLabel(const TextSink *sink, const char *label)
{
    WriteText(sink, "  ");
    WritePadded(sink, label, LABEL_WIDTH);
}

void WriteTextReport(const TextSink *sink, const PartsReport *report, const ReportAddenda *addenda)
{
    char frequency[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(frequency, report->frequency_mhz);
    WriteText(sink, frequency);
    WriteText(sink, " MHz\n");
    // The window's capacitance text is its number and " pF".
    char picofarads[VALUE_TEXT_CAPACITY], capacitance[2 * NUMBER_TEXT_CAPACITY];
    strcpy(picofarads, report->capacitance_text);
    *strchr(picofarads, ' ') = '\0';
    FormatCapacitance(capacitance, picofarads);
    WriteIdeal(sink, "C1 and C2", capacitance, report->picofarads, "pF");
    WriteIdeal(sink, "L1 and L2", report->inductance_text, report->microhenries, "uH");
    WriteCapacitor(sink, "E12", &report->e12);
    WriteCapacitor(sink, "E24", &report->e24);
    if (report->e12_pair_nearer)
        WritePair(sink, &report->e12_pair);
    for (int i = 0; i < report->coil_count; ++i)
        WriteCoil(sink, &report->coils[i], i == 0 ? "coils" : "");
    WriteAsBuilt(sink, report);
    if (addenda->response)
        WriteResponseText(sink, addenda->response);
    if (addenda->measured)
        WriteMeasuredText(sink, addenda->measured);
}
