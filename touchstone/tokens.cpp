// The tokens of a line, which every stage of the reader reads its words
// with: white space between them, a word's letters in any case. Apart
// from the line stage, which calls the stages, so that calls run one way.
#include "touchstone/stages.h"

#include <string.h>

namespace touchstone {

char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

void SkipBlanks(Cursor *cursor)
{
    while (cursor->at < cursor->end && IsBlank(*cursor->at))
        ++cursor->at;
}

bool NextToken(Cursor *cursor, Token *token)
{
    SkipBlanks(cursor);
    if (cursor->at == cursor->end)
        return false;
    token->text = cursor->at;
    while (cursor->at < cursor->end && !IsBlank(*cursor->at))
        ++cursor->at;
    token->length = (size_t)(cursor->at - token->text);
    return true;
}

bool Is(Token token, const char *word)
{
    size_t length = strlen(word);
    if (token.length != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (LowerCase(token.text[i]) != LowerCase(word[i]))
            return false;
    return true;
}

bool EndsWith(Token token, const char *ending)
{
    size_t length = strlen(ending);
    if (token.length < length)
        return false;
    Token tail = {token.text + token.length - length, length};
    return Is(tail, ending);
}

}  // namespace touchstone
