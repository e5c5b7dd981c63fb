#include "output_file.h"

#include "console.h"
#include "options.h"

#include "num/decimal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char TEMPORARY_MARK[] = ".tmp-";
// Room for the mark, the process and the attempt in decimal, a dash and
// the terminator.
const size_t TEMPORARY_SUFFIX_CAPACITY = 64;
// A name taken already (left by a process of the same number that was
// killed, say) is passed over for the next.
const int TEMPORARY_ATTEMPTS = 100;
const int NEW_FILE_PERMISSIONS = 0666;  // as the umask allows
// A 100,001-point Touchstone file is 17 MB: written in pieces of this
// size, it takes a few system calls where 4 KiB pieces took thousands.
const size_t OUTPUT_BUFFER_SIZE = (size_t)1 << 20;
const size_t SMALL_WRITE_SIZE = 4096;

unsigned long ProcessNumber()
{
#ifdef _WIN32
    return (unsigned long)_getpid();
#else
    return (unsigned long)getpid();
#endif
}

// "PATH.tmp-PROCESS-ATTEMPT", beside the file asked for.
char *TemporaryName(const char *path, int attempt)
{
    size_t length = strlen(path);
    char *name = (char *)malloc(length + TEMPORARY_SUFFIX_CAPACITY);
    if (name == NULL)
        return NULL;
    memcpy(name, path, length);
    size_t n = length;
    memcpy(name + n, TEMPORARY_MARK, sizeof TEMPORARY_MARK - 1);
    n += sizeof TEMPORARY_MARK - 1;
    n += FormatDecimal(name + n, ProcessNumber());
    name[n++] = '-';
    n += FormatDecimal(name + n, (uint64_t)attempt);
    name[n] = '\0';
    return name;
}

// A new file that no one else has open: never one that was there.
FILE *CreateNewFile(const char *name)
{
#ifdef _WIN32
    int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    // The C runtime calls a read-only medium access denied; the system
    // tells them apart, as Linux does.
    if (descriptor < 0 && errno == EACCES && GetLastError() == ERROR_WRITE_PROTECT)
        errno = EROFS;
    return descriptor < 0 ? NULL : _fdopen(descriptor, "wb");
#else
    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, NEW_FILE_PERMISSIONS);
    return descriptor < 0 ? NULL : fdopen(descriptor, "wb");
#endif
}

#ifdef _WIN32
// The system's reason as the C library's errno, for the one table of words.
int ErrorFromSystem(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return 0;
    }
}
#endif

// Puts the written file under the name asked for, replacing what was
// there; returns 0 or the errno.
int ReplaceFile(const char *temporary, const char *path)
{
#ifdef _WIN32
    // Windows's rename refuses a name that exists.
    if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING))
        return 0;
    return ErrorFromSystem(GetLastError());
#else
    return rename(temporary, path) == 0 ? 0 : errno;
#endif
}

void Fail(OutputFile *output, int error)
{
    if (output->error == 0)
        output->error = error != 0 ? error : EIO;
}

// Writes the text to the descriptor, the rest again after a short write;
// false with the reason when a write takes nothing.
bool WriteWhole(int descriptor, const char *text, size_t length, int *error)
{
    while (length > 0) {
#ifdef _WIN32
        int written = _write(descriptor, text, (unsigned)length);
#else
        ssize_t written = write(descriptor, text, length);
        if (written < 0 && errno == EINTR)
            continue;
#endif
        if (written <= 0) {
            *error = written < 0 ? errno : EIO;
            return false;
        }
        text += written;
        length -= (size_t)written;
    }
    return true;
}

// The bytes go to the file's descriptor, past the C library's buffer of
// a few KiB, which the output's own buffer replaces. A large write that
// fails does not always say why (under Wine, a disk that fills part way
// through one is called an invalid argument), so the same bytes are tried
// again in pieces of the C library's size, which a file system takes
// whole or not at all, for the reason; the file is given up either way.
void PassToDescriptor(void *context, const char *text, size_t length)
{
    OutputFile *output = (OutputFile *)context;
    int descriptor = fileno(output->file);
    int error = 0;
    if (output->error != 0 || WriteWhole(descriptor, text, length, &error))
        return;
    for (size_t done = 0; done < length; done += SMALL_WRITE_SIZE) {
        size_t piece = length - done < SMALL_WRITE_SIZE ? length - done : SMALL_WRITE_SIZE;
        if (!WriteWhole(descriptor, text + done, piece, &error))
            break;
    }
    Fail(output, error);
}

void WriteToOutput(void *context, const char *text, size_t length)
{
    OutputFile *output = (OutputFile *)context;
    if (output->error != 0)
        return;
    TextSink buffered = BufferedTextSink(&output->buffered);
    buffered.write(buffered.context, text, length);
}

void FreeBuffer(OutputFile *output)
{
    free(output->buffer);
    output->buffer = NULL;
    StartBufferedSink(&output->buffered, NULL, 0, PassToDescriptor, output);
}

bool OpenInPlace(OutputFile *output)
{
    output->file = fopen(output->path, "wb");
    if (output->file == NULL)
        Fail(output, PathError(output->path, errno));
    return output->file != NULL;
}

bool OpenTemporary(OutputFile *output)
{
    for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
        output->temporary = TemporaryName(output->path, attempt);
        if (output->temporary == NULL) {
            Fail(output, ENOMEM);
            return false;
        }
        output->file = CreateNewFile(output->temporary);
        if (output->file != NULL)
            return true;
        int error = errno;
        free(output->temporary);
        output->temporary = NULL;
        if (error != EEXIST) {
            Fail(output, PathError(output->path, error));
            return false;
        }
    }
    Fail(output, EEXIST);
    return false;
}

void RemoveTemporary(OutputFile *output)
{
    if (output->temporary != NULL) {
        remove(output->temporary);
        free(output->temporary);
        output->temporary = NULL;
    }
}

// The stream the bytes go to: standard output, the file in place, or the
// temporary beside it.
bool OpenStream(OutputFile *output)
{
    if (output->is_standard_output) {
        fflush(stdout);
        UseBinaryMode(stdout);
        output->file = stdout;
        return true;
    }
    // A folder is refused before anything is written, in the same words
    // on every system (Windows would call it access denied).
    struct stat status;
    if (stat(output->path, &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            Fail(output, EISDIR);
            return false;
        }
        // A device or a pipe cannot be replaced, and must not be.
        if (!S_ISREG(status.st_mode))
            return OpenInPlace(output);
    }
    return OpenTemporary(output);
}

}  // namespace

bool OpenOutputFile(OutputFile *output, const char *path)
{
    output->path = path;
    output->temporary = NULL;
    output->file = NULL;
    output->buffer = NULL;
    StartBufferedSink(&output->buffered, NULL, 0, PassToDescriptor, output);
    output->error = 0;
    output->is_standard_output = strcmp(path, STANDARD_STREAM) == 0;
    if (!OpenStream(output))
        return false;
    output->buffer = (char *)malloc(OUTPUT_BUFFER_SIZE);
    StartBufferedSink(&output->buffered, output->buffer, OUTPUT_BUFFER_SIZE, PassToDescriptor, output);
    return true;
}

TextSink OutputFileSink(OutputFile *output)
{
    TextSink sink = {WriteToOutput, output};
    return sink;
}

bool CloseOutputFile(OutputFile *output)
{
    if (output->file == NULL)
        return false;
    FlushBufferedSink(&output->buffered);
    FreeBuffer(output);
    if (fflush(output->file) != 0)
        Fail(output, errno);
    if (!output->is_standard_output && fclose(output->file) != 0)
        Fail(output, errno);
    output->file = NULL;
    if (output->error == 0 && output->temporary != NULL) {
        int error = ReplaceFile(output->temporary, output->path);
        if (error != 0)
            Fail(output, error);
    }
    if (output->error != 0) {
        RemoveTemporary(output);
        return false;
    }
    free(output->temporary);
    output->temporary = NULL;
    return true;
}

void AbandonOutputFile(OutputFile *output)
{
    if (output->file != NULL && !output->is_standard_output)
        fclose(output->file);
    output->file = NULL;
    FreeBuffer(output);
    RemoveTemporary(output);
}
