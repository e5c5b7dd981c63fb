// The words of a stream, separated by any amount of white space or new
// lines: the frequencies that "-" reads from standard input. The stream is
// read in chunks, so a list of any length passes through a fixed buffer;
// only the word being read is kept, however long it is.
#ifndef VANTREL_COMMAND_WORD_READER_H
#define VANTREL_COMMAND_WORD_READER_H

#include "num/buffer.h"

#include <stddef.h>
#include <stdio.h>

const size_t WORD_CHUNK_SIZE = 65536;

struct WordReader {
    FILE *file;
    char chunk[WORD_CHUNK_SIZE];
    size_t position;
    size_t length;
    bool at_end;
    int error;  // errno of a failed read or allocation, or 0
    GrowingText word;  // the word being read
};

void StartWordReader(WordReader *reader, FILE *file);
// The next word, terminated; NULL at the end of the stream or on an error
// (then error is set). Valid until the next call.
const char *NextWord(WordReader *reader);
void EndWordReader(WordReader *reader);

#endif
