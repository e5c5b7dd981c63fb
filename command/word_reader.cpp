#include "word_reader.h"

#include "calc/number_grammar.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A command line cannot hold a NUL either, so it parts words as a blank
// does, rather than ending one unseen in the middle.
bool IsSeparator(char c)
{
    return IsConversionSpace(c) || c == '\0';
}

bool FillChunk(WordReader *reader)
{
    if (reader->at_end)
        return false;
    reader->position = 0;
    reader->length = fread(reader->chunk, 1, WORD_CHUNK_SIZE, reader->file);
    if (reader->length > 0)
        return true;
    reader->at_end = true;
    if (ferror(reader->file))
        reader->error = errno != 0 ? errno : EIO;
    return false;
}

// Room for the word so far, the new bytes and a terminator, doubled as it
// grows so that a long word costs few copies.
bool AppendToWord(WordReader *reader, const char *bytes, size_t count)
{
    size_t needed = reader->word_length + count + 1;
    if (needed > reader->word_capacity) {
        size_t capacity = reader->word_capacity * 2 > needed ? reader->word_capacity * 2 : needed;
        char *grown = (char *)realloc(reader->word, capacity);
        if (grown == NULL) {
            reader->error = ENOMEM;
            return false;
        }
        reader->word = grown;
        reader->word_capacity = capacity;
    }
    memcpy(reader->word + reader->word_length, bytes, count);
    reader->word_length += count;
    return true;
}

}  // namespace

void StartWordReader(WordReader *reader, FILE *file)
{
    reader->file = file;
    reader->position = 0;
    reader->length = 0;
    reader->at_end = false;
    reader->error = 0;
    reader->word = NULL;
    reader->word_length = 0;
    reader->word_capacity = 0;
}

const char *NextWord(WordReader *reader)
{
    reader->word_length = 0;
    for (;;) {
        while (reader->position < reader->length && IsSeparator(reader->chunk[reader->position]))
            ++reader->position;
        if (reader->position < reader->length)
            break;
        if (!FillChunk(reader))
            return NULL;
    }
    // A word may run on over the end of the chunk into the next.
    for (;;) {
        size_t start = reader->position;
        while (reader->position < reader->length && !IsSeparator(reader->chunk[reader->position]))
            ++reader->position;
        if (!AppendToWord(reader, reader->chunk + start, reader->position - start))
            return NULL;
        if (reader->position < reader->length || !FillChunk(reader))
            break;
    }
    if (reader->error != 0)
        return NULL;
    reader->word[reader->word_length] = '\0';
    return reader->word;
}

void EndWordReader(WordReader *reader)
{
    free(reader->word);
    reader->word = NULL;
    reader->word_capacity = 0;
}
