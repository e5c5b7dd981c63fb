#include "measurement_file.h"

#include "console.h"
#include "options.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

namespace {

char chunk[MEASUREMENT_CHUNK_SIZE];

// The line as a decimal number, written by hand (no printf in the exe).
void WriteLineNumber(long line)
{
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = (char)('0' + line % 10);
        line /= 10;
    } while (line > 0);
    while (n > 0)
        fputc(reversed[--n], stderr);
}

// "vantrel-parts: FILE:LINE: reason".
void ReportRefusedFile(const char *path, const TouchstoneError *error)
{
    StartMessage();
    fputs(path, stderr);
    fputs(":", stderr);
    WriteLineNumber(error->line);
    fputs(": ", stderr);
    fputs(error->reason, stderr);
    EndMessage();
}

// The file, or standard input; NULL with the message written.
FILE *OpenMeasurement(const char *path)
{
    if (strcmp(path, STANDARD_STREAM) == 0) {
        UseBinaryMode(stdin);
        return stdin;
    }
    // A folder is named so on every system (Windows would deny access,
    // and Linux would open it and fail at the first read).
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
        ReportFileError(path, EISDIR, FILE_READ);
        return NULL;
    }
    FILE *file = fopen(path, "rb");
    if (file == NULL)
        ReportFileError(path, PathError(path, errno), FILE_READ);
    return file;
}

// Every chunk into the reader; false with the message written.
bool FeedWholeFile(const char *path, FILE *file, TouchstoneReader *reader)
{
    for (;;) {
        size_t length = fread(chunk, 1, sizeof chunk, file);
        if (length > 0 && !FeedTouchstone(reader, chunk, length)) {
            ReportRefusedFile(path, &reader->error);
            return false;
        }
        if (length < sizeof chunk) {
            if (ferror(file)) {
                ReportFileError(path, errno, FILE_READ);
                return false;
            }
            if (feof(file))
                break;
        }
    }
    if (!FinishTouchstone(reader)) {
        ReportRefusedFile(path, &reader->error);
        return false;
    }
    return true;
}

}  // namespace

bool ReadMeasurementFile(const char *path, double frequency_hz, TouchstoneReader *reader)
{
    StartTouchstone(reader, TouchstonePortsFromName(path));
    FILE *file = OpenMeasurement(path);
    if (file == NULL) {
        FreeTouchstone(reader);
        return false;
    }
    bool read = FeedWholeFile(path, file, reader);
    if (file != stdin)
        fclose(file);
    TouchstoneError error;
    if (read && !SweepCovers(reader, frequency_hz, &error)) {
        ReportRefusedFile(path, &error);
        read = false;
    }
    if (!read)
        FreeTouchstone(reader);
    return read;
}
