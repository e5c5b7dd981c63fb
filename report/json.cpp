#include "json.h"

#include "num/shortest.h"
#include "num/utf8.h"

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

// Writes text as the inside of a JSON string; the context is the sink
// the escaped text goes to.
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
    char text[SHORTEST_TEXT_CAPACITY];
    FormatShortest(text, value);
    WriteText(sink, text);
}

void WriteJsonKey(const TextSink *sink, const char *key)
{
    WriteText(sink, "\"");
    WriteText(sink, key);
    WriteText(sink, "\": ");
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
