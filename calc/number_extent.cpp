// Where a number in the entry's grammar ends: what the parts command needs
// to hold a whole argument to one number, and nothing after it.
#include "diplexer.h"
#include "number_grammar.h"

#include <stddef.h>

const char *SkipNumberText(const char *text, char decimal_point)
{
    const char *p = text;
    while (IsConversionSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    const char *digits = p;
    while (IsDigit(*p))
        ++p;
    bool has_digits = p != digits;
    if (*p == decimal_point) {
        const char *fraction = ++p;
        while (IsDigit(*p))
            ++p;
        has_digits = has_digits || p != fraction;
    }
    if (!has_digits)
        return NULL;
    if (IsExponentLetter(*p)) {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    return p;
}
