// Messages and streams of the command. Plain fputs and fwrite throughout:
// mingw's printf would bring its x87 floating-point code into the exe.
#include "console.h"

#include "session/session.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

const char PROGRAM[] = "vantrel-parts";
const char SCREEN_REDRAW[] = "\x1b[H\x1b[2J";

namespace {

// The reasons in the program's own words: the C libraries of the builds
// word them differently, and some have no word for a few.
struct ErrorReason {
    int error;
    const char *reason;
};

const ErrorReason ERROR_REASONS[] = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EPERM, "Permission denied"},
    {ENOSPC, "No space left on device"},
    {EISDIR, "Is a folder"},
    {ENOTDIR, "Not a folder"},
    {EROFS, "Read-only file system"},
    {ENAMETOOLONG, "File name too long"},
    {ENOMEM, "Out of memory"},
};
const char CANNOT_BE_READ[] = "cannot be read";
const char CANNOT_BE_WRITTEN[] = "cannot be written";

bool IsPathSeparator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

}  // namespace

void WriteToFile(void *file, const char *text, size_t length)
{
    fwrite(text, 1, length, (FILE *)file);
}

TextSink FileSink(FILE *file)
{
    TextSink sink = {WriteToFile, file};
    return sink;
}

void StartMessage()
{
    fputs(PROGRAM, stderr);
    fputs(": ", stderr);
}

void EndMessage()
{
    fputs("\n", stderr);
}

void WriteMessage(const char *const *pieces, int count)
{
    StartMessage();
    for (int i = 0; i < count; ++i)
        fputs(pieces[i], stderr);
    EndMessage();
}

int UsageError(const char *const *pieces, int count)
{
    StartMessage();
    for (int i = 0; i < count; ++i)
        fputs(pieces[i], stderr);
    return EndUsageError();
}

int EndUsageError()
{
    const char *const help[] = {"\nTry '", PROGRAM, " --help' for more information.\n"};
    for (const char *piece : help)
        fputs(piece, stderr);
    return EXIT_USAGE;
}

void WriteQuotedArgument(const char *text)
{
    TextSink err = FileSink(stderr);
    WriteText(&err, "\"");
    WriteShortened(&err, text);
    WriteText(&err, "\"");
}

void WriteShortenedQuotes(const TextSink *sink, char *text)
{
    for (;;) {
        char *open = strchr(text, '"');
        char *close = open != NULL ? strchr(open + 1, '"') : NULL;
        if (close == NULL) {
            WriteText(sink, text);
            return;
        }
        sink->write(sink->context, text, (size_t)(open + 1 - text));
        *close = '\0';
        WriteShortened(sink, open + 1);
        *close = '"';
        text = close;
        sink->write(sink->context, text++, 1);
    }
}

const char *FileErrorReason(int error, FileUse use)
{
    for (const ErrorReason &known : ERROR_REASONS) {
        if (known.error == error)
            return known.reason;
    }
    return use == FILE_READ ? CANNOT_BE_READ : CANNOT_BE_WRITTEN;
}

int PathError(const char *path, int error)
{
    if (error != ENOENT && error != ENOTDIR)
        return error;
    size_t length = strlen(path);
    char *folder = (char *)malloc(length + 1);
    if (folder == NULL)
        return error;
    // Each folder on the path in turn, from the first: the first missing
    // one makes the file missing, the first that is not a folder decides.
    int refined = ENOENT;
    for (size_t i = 1; i < length; ++i) {
        if (!IsPathSeparator(path[i]) || IsPathSeparator(path[i - 1]))
            continue;
        memcpy(folder, path, i);
        folder[i] = '\0';
        struct stat status;
        if (stat(folder, &status) != 0)
            break;
        if (!S_ISDIR(status.st_mode)) {
            refined = ENOTDIR;
            break;
        }
    }
    free(folder);
    return refined;
}

void ReportFileError(const char *path, int error, FileUse use)
{
    const char *const pieces[] = {path, ": ", FileErrorReason(error, use)};
    WriteMessage(pieces, sizeof pieces / sizeof pieces[0]);
}

void UseBinaryMode(FILE *file)
{
#ifdef _WIN32
    _setmode(_fileno(file), _O_BINARY);
#else
    (void)file;
#endif
}

bool StartScreen()
{
#ifdef _WIN32
    const DWORD VIRTUAL_TERMINAL = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    return GetConsoleMode(output, &mode) && SetConsoleMode(output, mode | VIRTUAL_TERMINAL);
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}
