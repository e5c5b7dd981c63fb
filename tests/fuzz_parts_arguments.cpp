// libFuzzer entry: any command-line argument, read by the strict rules and,
// when accepted, carried through part selection and both reports.
#include "parts/report.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

struct Count {
    size_t bytes;
    int open;  // braces and brackets opened minus closed, outside strings
    bool in_string;
    bool escaped;
};

void CountJson(void *context, const char *text, size_t length)
{
    Count *c = (Count *)context;
    for (size_t i = 0; i < length; ++i, ++c->bytes) {
        char ch = text[i];
        if (c->in_string) {
            if ((unsigned char)ch < 0x20)
                abort();
            c->in_string = c->escaped || ch != '"';
            c->escaped = !c->escaped && ch == '\\';
        } else if (ch == '"') {
            c->in_string = true;
        } else {
            c->open += (ch == '{' || ch == '[') - (ch == '}' || ch == ']');
        }
    }
}

void Ignore(void *, const char *, size_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> argument(data, data + size);
    argument.push_back('\0');
    const char *text = argument.data();

    double frequency = -1;
    FrequencyVerdict verdict = ReadStrictFrequency(text, &frequency);
    const char *end = SkipNumberText(text, '.');
    bool whole = end != NULL && *end == '\0';
    if ((verdict == FREQUENCY_ACCEPTED || verdict == FREQUENCY_OUTSIDE_BAND) != whole)
        abort();
    if (verdict == FREQUENCY_ACCEPTED && !(frequency >= MIN_FREQUENCY_MHZ && frequency <= MAX_FREQUENCY_MHZ))
        abort();

    Count count = {0, 0, false, false};
    TextSink json = {CountJson, &count};
    TextSink nowhere = {Ignore, NULL};
    if (verdict != FREQUENCY_ACCEPTED) {
        WriteRefusalReason(&nowhere, text, verdict);
        WriteJsonRefusal(&json, text, verdict);
    } else {
        PartsReport report;
        ChooseParts(frequency, &report);
        if (report.coil_count == 0 || !report.has_as_built)
            abort();
        ReportAddenda addenda = {NULL, NULL};
        WriteTextReport(&nowhere, &report, &addenda);
        WriteJsonReport(&json, text, &report, &addenda);
    }
    // Every string closed, every object and array too.
    if (count.in_string || count.open != 0 || count.bytes == 0)
        abort();
    return 0;
}
