// One whole calculation, entry text in and both value texts out, against
// the C library's strtod and snprintf doing the same on the same entries.
#include "calc/diplexer.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

const char *const ENTRIES[] = {"9.0", "0.1", ".091", "3.5", "7", "14", "28", "54", "1e1", "50.5"};

void VantrelCalculation(benchmark::State &state)
{
    char inductance[VALUE_TEXT_CAPACITY];
    char capacitance[VALUE_TEXT_CAPACITY];
    size_t i = 0;
    for (auto _ : state) {
        const char *entry = ENTRIES[i++ % (sizeof ENTRIES / sizeof ENTRIES[0])];
        double f = ParseFrequencyText(entry);
        if (IsFrequencyAccepted(f))
            FormatDiplexerValues(f, inductance, capacitance);
        benchmark::DoNotOptimize(inductance);
        benchmark::DoNotOptimize(capacitance);
    }
}
BENCHMARK(VantrelCalculation);

void CLibraryCalculation(benchmark::State &state)
{
    char inductance[VALUE_TEXT_CAPACITY];
    char capacitance[VALUE_TEXT_CAPACITY];
    size_t i = 0;
    for (auto _ : state) {
        const char *entry = ENTRIES[i++ % (sizeof ENTRIES / sizeof ENTRIES[0])];
        double f = strtod(entry, NULL);
        if (IsFrequencyAccepted(f)) {
            float w = AngularFrequency(f);
            snprintf(inductance, sizeof inductance, "%.2f uH", InductanceMicrohenries(w));
            snprintf(capacitance, sizeof capacitance, "%.1f pF", CapacitancePicofarads(w));
        }
        benchmark::DoNotOptimize(inductance);
        benchmark::DoNotOptimize(capacitance);
    }
}
BENCHMARK(CLibraryCalculation);

}  // namespace

BENCHMARK_MAIN();
