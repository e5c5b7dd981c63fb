// Reads one Touchstone file with the reader, fed in pieces as the console
// feeds it, and prints what the reader made of it, for the tests:
//
//     touchstone_probe [--hint PORTS] [--chunk BYTES] [--covers HZ] [--summary] FILE...
//
// For each file, "file PATH", then what was read: "ports", "forward_only",
// "reference", "points", "lines FIRST LAST", "repeated" (the records
// merged into the point before them), then a line per point (frequency in
// Hz, then S11, S21, S12, S22 as real and imaginary parts), each number in
// the core's shortest text so that every build prints the same bytes.
// --summary leaves the points out and prints the peak memory in kB
// ("maxrss_kb_before", "maxrss_kb_after") where the system tells it.
// Refused: "error LINE: REASON". The exit status is 1 when any file was
// refused.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "num/shortest.h"
#include "touchstone/touchstone.h"

namespace {

const size_t DEFAULT_CHUNK = 65536;

void PrintNumber(double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    FormatShortest(text, value);
    printf(" %s", text);
}

// The peak resident size of this process's own address space (getrusage's
// figure would carry the parent's peak over the exec).
void PrintPeakMemory(const char *when)
{
#ifdef __linux__
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    while (status != NULL && fgets(line, sizeof line, status) != NULL)
        if (strncmp(line, "VmHWM:", 6) == 0)
            printf("maxrss_kb_%s %ld\n", when, strtol(line + 6, NULL, 10));
    if (status != NULL)
        fclose(status);
#else
    (void)when;
#endif
}

int Refused(const TouchstoneError &error)
{
    printf("error %ld: %s\n", error.line, error.reason);
    return 1;
}

void PrintReader(const TouchstoneReader &reader, bool summary)
{
    printf("ports %d\n", reader.ports);
    printf("forward_only %s\n", reader.forward_only ? "true" : "false");
    printf("reference");
    PrintNumber(reader.file_reference_ohms);
    printf("\npoints %lu\n", (unsigned long)reader.point_count);
    printf("lines %ld %ld\n", reader.first_point_line, reader.last_point_line);
    printf("repeated %lu\n", (unsigned long)TouchstoneRepeatedFrequencies(&reader));
    if (summary)
        return;
    for (size_t i = 0; i < reader.point_count; ++i) {
        const TouchstonePoint &point = reader.points[i];
        PrintNumber(point.frequency_hz);
        const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto &entry : order) {
            PrintNumber(point.s.m[entry[0]][entry[1]].re);
            PrintNumber(point.s.m[entry[0]][entry[1]].im);
        }
        printf("\n");
    }
}

int ReadFile(const char *path, int hint, size_t chunk, const char *covers, bool summary)
{
    printf("file %s\n", path);
    FILE *file = fopen(path, "rb");
    if (file == NULL) {
        perror(path);
        return 2;
    }
    if (summary)
        PrintPeakMemory("before");
    char *buffer = (char *)malloc(chunk);
    TouchstoneReader reader;
    StartTouchstone(&reader, hint >= 0 ? hint : TouchstonePortsFromName(path));
    bool read = true;
    size_t length;
    while (read && (length = fread(buffer, 1, chunk, file)) > 0)
        read = FeedTouchstone(&reader, buffer, length);
    fclose(file);
    free(buffer);
    int status = 0;
    if (!read || !FinishTouchstone(&reader)) {
        status = Refused(reader.error);
    } else {
        PrintReader(reader, summary);
        TouchstoneError error;
        if (covers != NULL && !SweepCovers(&reader, strtod(covers, NULL), &error))
            status = Refused(error);
    }
    if (summary)
        PrintPeakMemory("after");
    FreeTouchstone(&reader);
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    int hint = -1;
    size_t chunk = DEFAULT_CHUNK;
    const char *covers = NULL;
    bool summary = false;
    int first_path = argc;
    for (int i = 1; i < argc && first_path == argc; ++i) {
        if (strcmp(argv[i], "--hint") == 0 && i + 1 < argc)
            hint = atoi(argv[++i]);
        else if (strcmp(argv[i], "--chunk") == 0 && i + 1 < argc)
            chunk = (size_t)atol(argv[++i]);
        else if (strcmp(argv[i], "--covers") == 0 && i + 1 < argc)
            covers = argv[++i];
        else if (strcmp(argv[i], "--summary") == 0)
            summary = true;
        else
            first_path = i;
    }
    if (first_path == argc || chunk == 0) {
        fprintf(stderr, "usage: touchstone_probe [--hint PORTS] [--chunk BYTES] [--covers HZ] [--summary] FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = first_path; i < argc; ++i) {
        int file_status = ReadFile(argv[i], hint, chunk, covers, summary);
        status = file_status > status ? file_status : status;
    }
    return status;
}
