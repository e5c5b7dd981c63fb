// The command's side of the console: its messages on standard error, the
// standard streams as sinks, and the words for what went wrong with a file,
// the same on every build whatever its C library would say.
#ifndef VANTREL_COMMAND_CONSOLE_H
#define VANTREL_COMMAND_CONSOLE_H

#include "num/sink.h"

#include <stddef.h>
#include <stdio.h>

extern const char PROGRAM[];

const int EXIT_ALL_CALCULATED = 0;
const int EXIT_SOME_REFUSED = 1;
const int EXIT_USAGE = 2;

// The bytes to the stream (the context), as a sink or as what a buffered
// sink passes on.
void WriteToFile(void *file, const char *text, size_t length);
TextSink FileSink(FILE *file);

// "vantrel-parts: " and the pieces, then a new line, on standard error.
void WriteMessage(const char *const *pieces, int count);
// The start and the end of such a message, for one written in parts.
void StartMessage();
void EndMessage();
// A usage error: the message and where the help is; returns EXIT_USAGE.
// The end of one written in parts, after StartMessage.
int UsageError(const char *const *pieces, int count);
int EndUsageError();

// A text shortened as the report's WriteShortened shortens it, between
// double quotes, on standard error.
void WriteQuotedArgument(const char *text);
// A reason, with what it quotes between double quotes shortened the same
// way (a suggestion such as write "14.2" repeats the argument). The text
// is the caller's to change while it is written.
void WriteShortenedQuotes(const TextSink *sink, char *text);

enum FileUse { FILE_READ, FILE_WRITTEN };
// Why a file could not be opened, read or written, from the errno value.
const char *FileErrorReason(int error, FileUse use);
// A missing file's errno made the same on every system: ENOTDIR when a
// folder on the path is a file (Linux says so, Windows says the path is
// not found), ENOENT otherwise. Any other errno is returned as it is.
int PathError(const char *path, int error);
// "vantrel-parts: PATH: reason".
void ReportFileError(const char *path, int error, FileUse use);

// The bytes pass unchanged: on Windows the stream leaves text mode, where
// a line feed would become CR LF and a ^Z would end the input.
void UseBinaryMode(FILE *file);

// Whether standard output is a terminal whose screen can be redrawn (on
// Windows, a console once told to take the escapes that do so).
bool StartScreen();
// What starts each redrawing: the cursor home, the screen cleared.
extern const char SCREEN_REDRAW[];

#endif
