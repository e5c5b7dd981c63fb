#include "sink.h"

#include <string.h>

// On the page, kept as written: the link-time optimiser would otherwise
// pass the sink's two fields, loaded at each of its hundreds of calls, in
// place of the one pointer to them (argument promotion), which costs the
// page's module two kilobytes.
#ifdef __wasm__
#define KEPT_AS_WRITTEN __attribute__((noinline, optnone))
#else
#define KEPT_AS_WRITTEN
#endif

KEPT_AS_WRITTEN void WriteText(const TextSink *sink, const char *text)
{
    sink->write(sink->context, text, strlen(text));
}
