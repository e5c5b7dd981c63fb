// libFuzzer entry: any text the entry read can hand over (up to nine
// characters and a terminator) must give two finite value texts or a
// refusal, never a fault, and be refused exactly when its value lies
// outside the band. The dictionary beside this file leads it to the
// band's edges.
#include "calc/diplexer.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char entry[FREQUENCY_TEXT_CAPACITY];
    size_t length = size < sizeof entry - 1 ? size : sizeof entry - 1;
    memcpy(entry, data, length);
    entry[length] = '\0';

    // The band's bounds written out, not taken from the program.
    const double LOWEST = 0.0900000035762786865234375;
    const double HIGHEST = 54.0;
    double f = ParseFrequencyText(entry);
    bool in_band = f >= LOWEST && f <= HIGHEST;
    if (IsFrequencyAccepted(f) != in_band)
        abort();
    if (!in_band)
        return 0;
    char inductance[VALUE_TEXT_CAPACITY];
    char capacitance[VALUE_TEXT_CAPACITY];
    FormatDiplexerValues(f, inductance, capacitance);
    // Values of an accepted frequency always have digits, never "inf".
    const char *texts[] = {inductance, capacitance};
    for (const char *text : texts) {
        if (text[0] < '0' || text[0] > '9' || strchr(text, '.') == NULL || strlen(text) < 7)
            abort();
    }
    return 0;
}
