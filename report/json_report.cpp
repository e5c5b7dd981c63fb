// The report for scripts: one JSON array, an object per argument in the
// order given, numbers as JSON numbers that read back to the same double.
#include "report.h"

#include <string.h>

namespace {

const char HEX_DIGITS[] = "0123456789abcdef";

void WriteEscape(const TextSink *sink, unsigned char c)
{
    char text[] = "\\u00XX";
    text[4] = HEX_DIGITS[c >> 4];
    text[5] = HEX_DIGITS[c & 15];
    WriteText(sink, text);
}

// Length of the well-formed UTF-8 sequence at p (of at most room bytes),
// or 0.
int Utf8SequenceLength(const unsigned char *p, size_t room)
{
    int length = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 0;
    if (length == 0 || p[0] > 0xF4 || (size_t)length > room)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    // Neither an overlong form, a surrogate nor beyond U+10FFFF.
    if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0) || (p[0] == 0xF0 && p[1] < 0x90)
        || (p[0] == 0xF4 && p[1] >= 0x90))
        return 0;
    return length;
}

// Writes text as the inside of a JSON string; the context is the sink
// the escaped text goes to. Any bytes become valid JSON: UTF-8 passes
// through, and a byte that is not part of it stands for the Latin-1
// character it would be.
void WriteEscaped(void *context, const char *text, size_t length)
{
    const TextSink *sink = (const TextSink *)context;
    const unsigned char *p = (const unsigned char *)text;
    const unsigned char *end = p + length;
    while (p < end) {
        if (*p == '"' || *p == '\\') {
            char escaped[] = {'\\', (char)*p, '\0'};
            WriteText(sink, escaped);
            ++p;
        } else if (*p < 0x20 || *p == 0x7F) {
            WriteEscape(sink, *p++);
        } else if (*p < 0x80) {
            sink->write(sink->context, (const char *)p++, 1);
        } else if (int n = Utf8SequenceLength(p, (size_t)(end - p))) {
            sink->write(sink->context, (const char *)p, (size_t)n);
            p += n;
        } else {
            WriteEscape(sink, *p++);
        }
    }
}

}  // namespace

void WriteJsonNumber(const TextSink *sink, double value)
{
    char text[NUMBER_TEXT_CAPACITY];
    FormatRoundTrip(text, value);
    WriteText(sink, text);
}

void WriteJsonKey(const TextSink *sink, const char *key)
{
    WriteText(sink, "\"");
    WriteText(sink, key);
    WriteText(sink, "\": ");
}

void WriteJsonNumberMember(const TextSink *sink, const char *key, double value, bool last)
{
    WriteJsonKey(sink, key);
    WriteJsonNumber(sink, value);
    if (!last)
        WriteText(sink, ", ");
}

void WriteJsonStringContent(const TextSink *sink, const char *text)
{
    WriteEscaped((void *)sink, text, strlen(text));
}

void WriteJsonString(const TextSink *sink, const char *text)
{
    WriteText(sink, "\"");
    WriteJsonStringContent(sink, text);
    WriteText(sink, "\"");
}

TextSink JsonEscapingSink(const TextSink *out)
{
    TextSink escaped = {WriteEscaped, (void *)out};
    return escaped;
}

namespace {

void WriteCapacitor(const TextSink *sink, const char *key, const CapacitorChoice *choice)
{
    WriteJsonKey(sink, key);
    WriteText(sink, "{");
    WriteJsonNumberMember(sink, "picofarads", choice->picofarads);
    WriteJsonNumberMember(sink, "error_percent", choice->error_percent, true);
    WriteText(sink, "}");
}

// null where the pair is no nearer than the single E12 value, as the text
// leaves its row out.
void WritePair(const TextSink *sink, const PartsReport *report)
{
    const CapacitorPair *pair = &report->e12_pair;
    WriteJsonKey(sink, "e12_pair");
    if (!report->e12_pair_nearer) {
        WriteText(sink, "null");
        return;
    }
    WriteText(sink, "{\"picofarads\": [");
    WriteJsonNumber(sink, pair->larger);
    WriteText(sink, ", ");
    WriteJsonNumber(sink, pair->smaller);
    WriteText(sink, "], ");
    WriteJsonNumberMember(sink, "total_picofarads", pair->total);
    WriteJsonNumberMember(sink, "error_percent", pair->error_percent, true);
    WriteText(sink, "}");
}

void WriteCoil(const TextSink *sink, const CoilChoice *coil)
{
    WriteText(sink, "{");
    WriteJsonKey(sink, "core");
    WriteJsonString(sink, coil->core->name);
    WriteText(sink, ", ");
    WriteJsonNumberMember(sink, "al", coil->core->al_microhenries);
    WriteJsonNumberMember(sink, "turns", coil->turns);
    WriteJsonNumberMember(sink, "microhenries", coil->microhenries);
    WriteJsonNumberMember(sink, "error_percent", coil->error_percent);
    WriteJsonKey(sink, "wire");
    if (coil->wire.awg == 0) {
        WriteText(sink, "null, ");
    } else {
        WriteText(sink, "{");
        WriteJsonNumberMember(sink, "awg", coil->wire.awg);
        WriteJsonNumberMember(sink, "diameter_mm", coil->wire.diameter_mm);
        WriteJsonNumberMember(sink, "fill_percent", coil->wire.fill_percent);
        WriteJsonNumberMember(sink, "length_mm", coil->wire.length_mm, true);
        WriteText(sink, "}, ");
    }
    WriteJsonNumberMember(sink, "od_mm", MilsToMillimetres(coil->core->outer_mils));
    WriteJsonNumberMember(sink, "id_mm", MilsToMillimetres(coil->core->inner_mils));
    WriteJsonNumberMember(sink, "height_mm", MilsToMillimetres(coil->core->height_mils), true);
    WriteText(sink, "}");
}

void WriteAsBuilt(const TextSink *sink, const PartsReport *report)
{
    WriteJsonKey(sink, "as_built");
    if (!report->has_as_built) {
        WriteText(sink, "null");
        return;
    }
    const AsBuilt *built = &report->as_built;
    WriteText(sink, "{");
    WriteJsonKey(sink, "core");
    WriteJsonString(sink, report->coils[built->coil].core->name);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "needs_thinner_wire");
    WriteText(sink, built->needs_thinner_wire ? "true, " : "false, ");
    WriteJsonNumberMember(sink, "picofarads", built->picofarads);
    WriteJsonNumberMember(sink, "microhenries", built->microhenries);
    WriteJsonNumberMember(sink, "crossover_mhz", built->crossover_mhz);
    WriteJsonNumberMember(sink, "crossover_error_percent", built->crossover_error_percent);
    WriteJsonNumberMember(sink, "impedance_ohms", built->impedance_ohms);
    WriteJsonNumberMember(sink, "impedance_error_percent", built->impedance_error_percent);
    WriteJsonNumberMember(sink, "target_microhenries", built->target_microhenries);
    WriteJsonNumberMember(sink, "tune_percent", built->tune_percent);
    WriteJsonNumberMember(sink, "target_turns", built->target_turns, true);
    WriteText(sink, "}");
}

void WriteValue(const TextSink *sink, const char *key, const char *text, const char *unit_key, double value)
{
    WriteJsonKey(sink, key);
    WriteText(sink, "{\"text\": ");
    WriteJsonString(sink, text);
    WriteText(sink, ", ");
    WriteJsonNumberMember(sink, unit_key, value, true);
    WriteText(sink, "}, ");
}

}  // namespace

void WriteJsonArrayStart(const TextSink *sink)
{
    WriteText(sink, "[\n");
}

void WriteJsonSeparator(const TextSink *sink)
{
    WriteText(sink, ",\n");
}

void WriteJsonArrayEnd(const TextSink *sink)
{
    WriteText(sink, "\n]\n");
}

void WriteJsonReport(const TextSink *sink, const char *argument, const PartsReport *report,
                     const ReportAddenda *addenda)
{
    WriteText(sink, "{");
    WriteJsonKey(sink, "input");
    WriteJsonString(sink, argument);
    WriteText(sink, ", ");
    WriteJsonNumberMember(sink, "frequency_mhz", report->frequency_mhz);
    WriteValue(sink, "inductance", report->inductance_text, "microhenries", report->microhenries);
    WriteValue(sink, "capacitance", report->capacitance_text, "picofarads", report->picofarads);
    WriteJsonKey(sink, "capacitors");
    WriteText(sink, "{");
    WriteCapacitor(sink, "e12", &report->e12);
    WriteText(sink, ", ");
    WriteCapacitor(sink, "e24", &report->e24);
    WriteText(sink, ", ");
    WritePair(sink, report);
    WriteText(sink, "}, ");
    WriteJsonKey(sink, "coils");
    WriteText(sink, "[");
    for (int i = 0; i < report->coil_count; ++i) {
        if (i > 0)
            WriteText(sink, ", ");
        WriteCoil(sink, &report->coils[i]);
    }
    WriteText(sink, "], ");
    WriteAsBuilt(sink, report);
    if (addenda->response) {
        WriteText(sink, ", ");
        WriteResponseJson(sink, addenda->response);
    }
    if (addenda->measured) {
        WriteText(sink, ", ");
        WriteMeasuredJson(sink, addenda->measured);
    }
    WriteText(sink, "}");
}

void WriteJsonRefusal(const TextSink *sink, const char *argument, FrequencyVerdict verdict)
{
    WriteText(sink, "{");
    WriteJsonKey(sink, "input");
    WriteJsonString(sink, argument);
    WriteText(sink, ", ");
    WriteJsonKey(sink, "error");
    TextSink escaped = JsonEscapingSink(sink);
    WriteText(sink, "\"");
    WriteRefusalReason(&escaped, argument, verdict);
    WriteText(sink, "\"}");
}
