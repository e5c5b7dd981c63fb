#include "sink.h"

#include <string.h>

void WriteText(const TextSink *sink, const char *text)
{
    sink->write(sink->context, text, strlen(text));
}
