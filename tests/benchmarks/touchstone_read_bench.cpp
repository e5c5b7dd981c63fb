// The Touchstone reader alone, timed as touchstone_floor times its bare
// pass: the file read in the same 64 KiB pieces and fed to the reader,
// checked and kept as points (and referred to 50 ohms), from its opening.
//
//     touchstone_read_bench FILE [PASSES]
//
// Prints "seconds S points N", S the fastest of PASSES passes (3 by
// default).
#include "file_passes.h"

#include "touchstone/touchstone.h"

#include <stdio.h>

namespace {

bool ReadFile(const char *path, TouchstoneReader *reader)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return false;
    static char buffer[PIECE_BYTES];
    StartTouchstone(reader, TouchstonePortsFromName(path));
    bool read = true;
    size_t length;
    while (read && (length = fread(buffer, 1, PIECE_BYTES, file)) > 0)
        read = FeedTouchstone(reader, buffer, length);
    fclose(file);
    return read && FinishTouchstone(reader);
}

}  // namespace

int main(int argc, char **argv)
{
    int passes;
    if (!ReadPasses(argc, argv, "touchstone_read_bench", &passes))
        return 2;
    double fastest = 0;
    size_t points = 0;
    for (int pass = 0; pass < passes; ++pass) {
        TouchstoneReader reader;
        double start = Now();
        bool read = ReadFile(argv[1], &reader);
        double seconds = Now() - start;
        if (!read) {
            fprintf(stderr, "%s:%ld: %s\n", argv[1], reader.error.line, reader.error.reason);
            FreeTouchstone(&reader);
            return 1;
        }
        points = reader.point_count;
        FreeTouchstone(&reader);
        if (pass == 0 || seconds < fastest)
            fastest = seconds;
    }
    printf("seconds %.6f points %lu\n", fastest, (unsigned long)points);
    return 0;
}
