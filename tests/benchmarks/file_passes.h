// What the Touchstone reader's benchmark and its floor share, so the two
// figures differ by the reader alone: the pieces a file is read in, the
// command line "PROGRAM FILE [PASSES]" and the clock a pass is timed by.
#ifndef VANTREL_TESTS_FILE_PASSES_H
#define VANTREL_TESTS_FILE_PASSES_H

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

// The command feeds its reader pieces of this size
// (command/measurement_file.h).
const size_t PIECE_BYTES = 65536;
const int DEFAULT_PASSES = 3;

// The passes asked for (argv[2], DEFAULT_PASSES unless given); false,
// with the program's usage on standard error, when no file is named.
inline bool ReadPasses(int argc, char **argv, const char *program, int *passes)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE [PASSES]\n", program);
        return false;
    }
    *passes = argc > 2 ? atoi(argv[2]) : DEFAULT_PASSES;
    return true;
}

// Seconds on a clock no change of the time of day moves.
inline double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

#endif
