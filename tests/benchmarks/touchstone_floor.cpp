// The floor the Touchstone reader is measured against: the least a program
// must do to take the numbers out of a file, and no more. It reads the file
// in the reader's 64 KiB pieces, skips comment and option lines, hands
// every other blank-separated token to fast_float::from_chars and sums the
// values (so the compiler cannot drop them). No checks, no records, no
// points kept.
//
//     touchstone_floor FILE [PASSES]
//
// Prints "seconds S numbers N sum X", S the fastest of PASSES passes (3 by
// default) over the file, each from its opening.
#include "file_passes.h"

#include <fast_float/fast_float.h>
#include <stdio.h>
#include <string.h>

namespace {

struct Totals {
    double sum;
    unsigned long numbers;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The numbers of whole lines in [at, end).
void SumLines(const char *at, const char *end, Totals *totals)
{
    while (at < end) {
        while (at < end && IsSpace(*at))
            ++at;
        if (at == end)
            return;
        if (*at == '!' || *at == '#') {
            const char *line_end = (const char *)memchr(at, '\n', (size_t)(end - at));
            at = line_end == NULL ? end : line_end + 1;
            continue;
        }
        double value = 0;
        fast_float::from_chars_result read = fast_float::from_chars(at, end, value);
        totals->sum += value;
        ++totals->numbers;
        at = read.ptr;
        while (at < end && !IsSpace(*at))
            ++at;
    }
}

// One pass: each piece's whole lines are summed where they lie; the line
// a piece ends inside is carried to the front of the next.
bool SumFile(const char *path, Totals *totals)
{
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        return false;
    static char buffer[2 * PIECE_BYTES];
    size_t carried = 0;
    size_t length;
    while ((length = fread(buffer + carried, 1, PIECE_BYTES, file)) > 0) {
        size_t filled = carried + length;
        const char *last_end = (const char *)memrchr(buffer, '\n', filled);
        size_t whole = last_end == NULL ? 0 : (size_t)(last_end - buffer) + 1;
        SumLines(buffer, buffer + whole, totals);
        carried = filled - whole;
        if (carried > PIECE_BYTES) {
            fclose(file);
            return false;  // a line longer than a piece: not a Touchstone file
        }
        memmove(buffer, buffer + whole, carried);
    }
    SumLines(buffer, buffer + carried, totals);
    fclose(file);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    int passes;
    if (!ReadPasses(argc, argv, "touchstone_floor", &passes))
        return 2;
    double fastest = 0;
    Totals totals = {0, 0};
    for (int pass = 0; pass < passes; ++pass) {
        totals = Totals{0, 0};
        double start = Now();
        if (!SumFile(argv[1], &totals)) {
            perror(argv[1]);
            return 1;
        }
        double seconds = Now() - start;
        if (pass == 0 || seconds < fastest)
            fastest = seconds;
    }
    printf("seconds %.6f numbers %lu sum %.17g\n", fastest, totals.numbers, totals.sum);
    return 0;
}
