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

bool AppendToWord(WordReader *reader, const char *bytes, size_t count)
{
    if (AppendGrowing(&reader->word, bytes, count))
        return true;
    reader->error = ENOMEM;
    return false;
}

}  // namespace

void StartWordReader(WordReader *reader, FILE *file)
{
    reader->file = file;
    reader->position = 0;
    reader->length = 0;
    reader->at_end = false;
    reader->error = 0;
    StartGrowingText(&reader->word);
}

const char *NextWord(WordReader *reader)
{
    ClearGrowingText(&reader->word);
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
    return reader->word.text;
}

void EndWordReader(WordReader *reader)
{
    FreeGrowingText(&reader->word);
}
