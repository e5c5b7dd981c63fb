// Where text goes: every writer (reports, Touchstone files, plots) writes
// through a sink, so the same bytes reach a console, a file or a page's
// buffer on every target.
#ifndef VANTREL_NUM_SINK_H
#define VANTREL_NUM_SINK_H

#include <stddef.h>

struct TextSink {
    void (*write)(void *context, const char *text, size_t length);
    void *context;
};

void WriteText(const TextSink *sink, const char *text);

#endif
