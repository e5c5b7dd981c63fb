#include "measurement_file.h"

#include "console.h"
#include "options.h"

#include "session/session.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

namespace {

char chunk[MEASUREMENT_CHUNK_SIZE];

// "vantrel-parts: FILE:LINE: reason", in the session's words.
void ReportRefusedFile(const char *path, const TouchstoneError *error)
{
    Refusal refusal;
    refusal.code = REFUSED_FILE;
    refusal.file = path;
    refusal.file_error = *error;
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, &refusal, WriteShortened);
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
