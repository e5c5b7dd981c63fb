#include "measurement_file.h"

#include "console.h"
#include "options.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

namespace {

char chunk[MEASUREMENT_CHUNK_SIZE];

// "vantrel-parts: FILE:LINE: reason", in the session's words.
void ReportRefusedFile(const Refusal *refusal)
{
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, refusal, WriteShortened);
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

// Every chunk into the session; false with the message written.
bool FeedWholeFile(const char *path, FILE *file, Session *session)
{
    Refusal refusal;
    for (;;) {
        size_t length = fread(chunk, 1, sizeof chunk, file);
        if (length > 0 && !FeedSessionMeasurement(session, chunk, length, &refusal)) {
            ReportRefusedFile(&refusal);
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
    if (!FinishSessionMeasurement(session, &refusal)) {
        ReportRefusedFile(&refusal);
        return false;
    }
    return true;
}

}  // namespace

bool ReadMeasurementFile(const char *path, Session *session)
{
    FILE *file = OpenMeasurement(path);
    if (file == NULL)
        return false;
    bool read = OpenSessionMeasurement(session, path, NULL);
    if (!read)
        ReportFileError(path, ENOMEM, FILE_READ);
    else
        read = FeedWholeFile(path, file, session);
    if (file != stdin)
        fclose(file);
    return read;
}
