// Two ways of holding text on its way out: a text that grows in memory as
// it is written, and a sink that gathers what is written into a buffer
// and passes it on whole buffers at a time, for writers that write many
// small pieces (a report is hundreds) to a destination where each call
// costs (a C library's stream, a file's descriptor, a page's import).
#ifndef VANTREL_NUM_BUFFER_H
#define VANTREL_NUM_BUFFER_H

#include "sink.h"

#include <stddef.h>

// A text in memory, doubled as it grows so that a long one costs few
// copies, and always ended by its terminator once anything is in it
// (text is NULL before). Once memory runs out it is failed, and what
// comes after is dropped.
struct GrowingText {
    char *text;
    size_t length;
    size_t capacity;
    bool failed;
};

void StartGrowingText(GrowingText *text);
// Appends the bytes; false once the text has failed.
bool AppendGrowing(GrowingText *text, const char *bytes, size_t length);
// Empties the text, keeping its room, and clears a failure.
void ClearGrowingText(GrowingText *text);
void FreeGrowingText(GrowingText *text);
TextSink GrowingTextSink(GrowingText *text);

// What is written is gathered in the buffer (of the caller's) and passed
// on when the next piece would not fit; a piece as large as the buffer
// passes straight on, and with no buffer every piece does.
typedef void (*PassOn)(void *context, const char *text, size_t length);

struct BufferedSink {
    char *buffer;  // or NULL
    size_t capacity;
    size_t length;
    PassOn pass_on;
    void *context;
};

void StartBufferedSink(BufferedSink *buffered, char *buffer, size_t capacity, PassOn pass_on, void *context);
TextSink BufferedTextSink(BufferedSink *buffered);
// What is gathered, passed on.
void FlushBufferedSink(BufferedSink *buffered);

#endif
