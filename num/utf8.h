// UTF-8 as every writer and reader of text here takes it: a well-formed
// sequence is one character, anything else a byte of its own.
#ifndef VANTREL_NUM_UTF8_H
#define VANTREL_NUM_UTF8_H

#include <stddef.h>

// A byte that goes on a sequence begun before it (10xxxxxx).
inline bool IsUtf8Continuation(char c)
{
    return ((unsigned char)c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at p, of at most room bytes,
// or 0: no overlong form, no surrogate, nothing beyond U+10FFFF.
inline int Utf8SequenceLength(const unsigned char *p, size_t room)
{
    int length = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 0;
    if (length == 0 || p[0] > 0xF4 || (size_t)length > room)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0) || (p[0] == 0xF0 && p[1] < 0x90)
        || (p[0] == 0xF4 && p[1] >= 0x90))
        return 0;
    return length;
}

#endif
