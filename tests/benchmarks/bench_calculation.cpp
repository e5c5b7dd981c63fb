// One whole calculation, entry text in and both value texts out, against
// the C library's strtod and snprintf doing the same on the same entries;
// and the response block's figures of one report (both circuits), against
// the circuit's S at the default sweep's 1,001 points, the model alone.
#include "calc/diplexer.h"
#include "design/parts.h"
#include "circuit/circuit.h"
#include "session/circuits.h"
#include "circuit/circuit.h"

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

// The command's default: 14 MHz, 51-ohm resistors, lossless coils.
const double RESPONSE_MHZ = 14;

void VantrelResponse(benchmark::State &state)
{
    static PartsReport report;
    static ResponseFigures response;
    ChooseParts(RESPONSE_MHZ, &report);
    for (auto _ : state) {
        ComputeResponse(&report, DEFAULT_RESISTOR_OHMS, LOSSLESS_COIL_Q, &response);
        benchmark::DoNotOptimize(&response);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(VantrelResponse);

// The peer: CircuitS of the as-built circuit at the sweep's frequencies,
// worked out beforehand.
void ModelSweep(benchmark::State &state)
{
    static PartsReport report;
    static ResponseFigures response;
    ChooseParts(RESPONSE_MHZ, &report);
    ComputeResponse(&report, DEFAULT_RESISTOR_OHMS, LOSSLESS_COIL_Q, &response);
    Sweep sweep = DefaultSweep(response.frequency_hz);
    static double hz[DEFAULT_SWEEP_POINTS];
    for (int k = 0; k < sweep.points; ++k)
        hz[k] = SweepFrequency(&sweep, k);
    for (auto _ : state) {
        for (int k = 0; k < sweep.points; ++k) {
            Matrix2 s = CircuitS(&response.as_built, hz[k]);
            benchmark::DoNotOptimize(s);
        }
    }
}
BENCHMARK(ModelSweep);

}  // namespace

BENCHMARK_MAIN();
