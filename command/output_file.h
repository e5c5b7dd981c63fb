// A file the command writes (--s2p, --svg): to a temporary name in the
// same folder, renamed over the name asked for only once every byte has
// been written, so no reader ever sees half a file and a failure leaves
// whatever was there before. "-" is standard output, in binary mode, and
// so is anything that is not a plain file (a device, a pipe): those are
// written in place.
#ifndef VANTREL_COMMAND_OUTPUT_FILE_H
#define VANTREL_COMMAND_OUTPUT_FILE_H

#include "num/buffer.h"
#include "num/sink.h"

#include <stdio.h>

struct OutputFile {
    const char *path;  // as given
    char *temporary;   // NULL when written in place
    FILE *file;
    // The bytes not yet written to the file's descriptor (the C library
    // would pass them on 4 KiB at a time, or a line at a time to a
    // console); no buffer when there was no room for it, and then every
    // write goes straight through.
    char *buffer;
    BufferedSink buffered;
    bool is_standard_output;
    int error;  // errno of the first failure, or 0
};

// Opens the file for writing; false (with error set, nothing left
// behind) when it cannot be.
bool OpenOutputFile(OutputFile *output, const char *path);
// Writes go to the file, a mebibyte at a time; the first failure is kept
// in error and the rest are dropped.
TextSink OutputFileSink(OutputFile *output);
// Every byte written and the file under its name; otherwise false with
// error set, and the temporary gone.
bool CloseOutputFile(OutputFile *output);
// Gives the file up: the temporary is removed, the name asked for keeps
// what it held.
void AbandonOutputFile(OutputFile *output);

#endif
