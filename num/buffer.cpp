#include "buffer.h"

#include <stdlib.h>
#include <string.h>

namespace {

void WriteGrowing(void *context, const char *text, size_t length)
{
    AppendGrowing((GrowingText *)context, text, length);
}

void WriteBuffered(void *context, const char *text, size_t length)
{
    BufferedSink *buffered = (BufferedSink *)context;
    if (buffered->length + length > buffered->capacity)
        FlushBufferedSink(buffered);
    if (length >= buffered->capacity) {
        if (length > 0)
            buffered->pass_on(buffered->context, text, length);
        return;
    }
    memcpy(buffered->buffer + buffered->length, text, length);
    buffered->length += length;
}

}  // namespace

void StartGrowingText(GrowingText *text)
{
    text->text = NULL;
    text->length = 0;
    text->capacity = 0;
    text->failed = false;
}

bool AppendGrowing(GrowingText *text, const char *bytes, size_t length)
{
    if (text->failed)
        return false;
    size_t needed = text->length + length + 1;
    if (needed > text->capacity) {
        size_t capacity = text->capacity * 2 > needed ? text->capacity * 2 : needed;
        char *grown = (char *)realloc(text->text, capacity);
        if (grown == NULL) {
            text->failed = true;
            return false;
        }
        text->text = grown;
        text->capacity = capacity;
    }
    memcpy(text->text + text->length, bytes, length);
    text->length += length;
    text->text[text->length] = '\0';
    return true;
}

void ClearGrowingText(GrowingText *text)
{
    text->length = 0;
    text->failed = false;
    if (text->text != NULL)
        text->text[0] = '\0';
}

void FreeGrowingText(GrowingText *text)
{
    free(text->text);
    StartGrowingText(text);
}

TextSink GrowingTextSink(GrowingText *text)
{
    TextSink sink = {WriteGrowing, text};
    return sink;
}

void StartBufferedSink(BufferedSink *buffered, char *buffer, size_t capacity, PassOn pass_on, void *context)
{
    buffered->buffer = buffer;
    buffered->capacity = buffer != NULL ? capacity : 0;
    buffered->length = 0;
    buffered->pass_on = pass_on;
    buffered->context = context;
}

TextSink BufferedTextSink(BufferedSink *buffered)
{
    TextSink sink = {WriteBuffered, buffered};
    return sink;
}

void FlushBufferedSink(BufferedSink *buffered)
{
    if (buffered->length > 0)
        buffered->pass_on(buffered->context, buffered->buffer, buffered->length);
    buffered->length = 0;
}
