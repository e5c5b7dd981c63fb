// A text built up in a buffer of fixed size: what does not fit is
// dropped, and the text always ends in its terminator.
#ifndef VANTREL_NUM_TEXT_APPEND_H
#define VANTREL_NUM_TEXT_APPEND_H

#include <stddef.h>
#include <string.h>

// Appends length bytes of text to the length already in buffer (of
// capacity bytes, terminator included); returns the new length.
inline size_t AppendBounded(char *buffer, size_t capacity, size_t length, const char *text, size_t text_length)
{
    size_t room = capacity - 1 - length;
    size_t n = text_length < room ? text_length : room;
    memcpy(buffer + length, text, n);
    length += n;
    buffer[length] = '\0';
    return length;
}

inline size_t AppendBounded(char *buffer, size_t capacity, size_t length, const char *text)
{
    return AppendBounded(buffer, capacity, length, text, strlen(text));
}

#endif
