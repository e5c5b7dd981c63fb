// The C library's string functions the core calls on its short texts, a
// byte at a time, in place of the library's own, which read a word at a
// time and are four times the size: a kilobyte of the page's module.
// memchr, over the lines of a measurement's file, keeps the library's.
#include <stddef.h>
#include <string.h>

extern "C" size_t strlen(const char *text)
{
    const char *end = text;
    while (*end != '\0')
        ++end;
    return (size_t)(end - text);
}

extern "C" int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    for (; n > 0; --n, ++p, ++q) {
        if (*p != *q)
            return *p - *q;
    }
    return 0;
}

extern "C" int strncmp(const char *a, const char *b, size_t n)
{
    for (; n > 0; --n, ++a, ++b) {
        if (*a != *b || *a == '\0')
            return (unsigned char)*a - (unsigned char)*b;
    }
    return 0;
}

extern "C" int strcmp(const char *a, const char *b)
{
    return strncmp(a, b, (size_t)-1);
}

extern "C" char *strchr(const char *text, int c)
{
    for (;; ++text) {
        if (*text == (char)c)
            return (char *)text;
        if (*text == '\0')
            return NULL;
    }
}

// Whether c is one of the set's characters.
static bool InSet(char c, const char *set)
{
    for (; *set != '\0'; ++set) {
        if (*set == c)
            return true;
    }
    return false;
}

extern "C" size_t strspn(const char *text, const char *set)
{
    size_t n = 0;
    while (text[n] != '\0' && InSet(text[n], set))
        ++n;
    return n;
}

extern "C" size_t strcspn(const char *text, const char *set)
{
    size_t n = 0;
    while (text[n] != '\0' && !InSet(text[n], set))
        ++n;
    return n;
}

extern "C" char *strcpy(char *to, const char *from)
{
    char *at = to;
    while ((*at++ = *from++) != '\0') {
    }
    return to;
}

extern "C" char *strcat(char *to, const char *from)
{
    strcpy(to + strlen(to), from);
    return to;
}
