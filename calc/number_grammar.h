// The characters of the entry's number grammar, shared by the reader and
// by the check of where a number ends.
#ifndef VANTREL_CALC_NUMBER_GRAMMAR_H
#define VANTREL_CALC_NUMBER_GRAMMAR_H

// The white space skipped before a number: blank, tab, line feed,
// vertical tab, form feed and carriage return.
inline bool IsConversionSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsExponentLetter(char c)
{
    return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

#endif
