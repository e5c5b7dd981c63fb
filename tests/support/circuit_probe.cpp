#include "circuit_probe.h"

#include "num/units.h"
#include "session/circuits.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// --sweep START STOP POINTS.
const int SWEEP_VALUES = 3;
// Where the options begin: after the probe's name and the frequency.
const int FIRST_ARGUMENT = 2;

// The circuit's option at argv[*i] read, *i left at its last value;
// false when it is none of them or its values are missing.
bool ReadCircuitOption(int argc, char **argv, int *i, CircuitOptions *circuit)
{
    const char *name = argv[*i];
    if (strcmp(name, "--resistor") == 0 && *i + 1 < argc) {
        circuit->resistor_ohms = strtod(argv[++*i], NULL);
    } else if (strcmp(name, "--coil-q") == 0 && *i + 1 < argc) {
        circuit->coil_q = strtod(argv[++*i], NULL);
    } else if (strcmp(name, "--sweep") == 0 && *i + SWEEP_VALUES < argc) {
        circuit->linear = true;
        circuit->start_mhz = strtod(argv[++*i], NULL);
        circuit->stop_mhz = strtod(argv[++*i], NULL);
        circuit->points = atoi(argv[++*i]);
    } else {
        return false;
    }
    return true;
}

// The same for the probe's own options.
bool ReadOwnOption(int argc, char **argv, int *i, const ProbeOption *own, size_t own_count)
{
    for (size_t k = 0; k < own_count; ++k) {
        const ProbeOption *option = &own[k];
        if (strcmp(argv[*i], option->name) != 0)
            continue;
        if (option->kind == PROBE_FLAG) {
            *static_cast<bool *>(option->value) = true;
            return true;
        }
        if (*i + 1 >= argc)
            return false;
        const char *value = argv[++*i];
        if (option->kind == PROBE_NUMBER)
            *static_cast<double *>(option->value) = strtod(value, NULL);
        else
            *static_cast<const char **>(option->value) = value;
        return true;
    }
    return false;
}

}  // namespace

bool ReadProbeCommandLine(int argc, char **argv, CircuitOptions *circuit, const char **arguments,
                          int argument_count, const ProbeOption *own, size_t own_count)
{
    if (argc < FIRST_ARGUMENT + argument_count)
        return false;
    *circuit = CircuitOptions();
    circuit->mhz = strtod(argv[1], NULL);
    circuit->resistor_ohms = DEFAULT_RESISTOR_OHMS;
    circuit->coil_q = LOSSLESS_COIL_Q;
    for (int k = 0; k < argument_count; ++k)
        arguments[k] = argv[FIRST_ARGUMENT + k];
    for (int i = FIRST_ARGUMENT + argument_count; i < argc; ++i) {
        if (!ReadCircuitOption(argc, argv, &i, circuit) && !ReadOwnOption(argc, argv, &i, own, own_count))
            return false;
    }
    return true;
}

bool BuildProbeCircuit(const char *probe, const CircuitOptions *circuit, PartsReport *report,
                       DiplexerCircuit *built)
{
    ChooseParts(circuit->mhz, report);
    if (AsBuiltCircuit(report, circuit->resistor_ohms, circuit->coil_q, built))
        return true;
    fprintf(stderr, "%s: no core covers the frequency\n", probe);
    return false;
}

Sweep ProbeSweep(const CircuitOptions *circuit)
{
    if (circuit->linear)
        return LinearSweep(circuit->start_mhz * HZ_PER_MHZ, circuit->stop_mhz * HZ_PER_MHZ, circuit->points);
    return DefaultSweep(circuit->mhz * HZ_PER_MHZ);
}

void SetBinaryOutput()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

void WriteToFile(void *context, const char *text, size_t length)
{
    fwrite(text, 1, length, static_cast<FILE *>(context));
}

void PutBits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    char text[18];
    text[0] = ' ';
    for (int i = 0; i < 16; ++i)
        text[1 + i] = "0123456789abcdef"[(bits >> (60 - 4 * i)) & 0xf];
    text[17] = '\0';
    fputs(text, stdout);
}
