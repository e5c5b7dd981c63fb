// A VNA's measurement file for --measured: read in chunks into the
// session's measurement, so only the points are kept however long the
// file, and every refusal on standard error as "vantrel-parts: FILE:LINE:
// what is wrong" (or "FILE: reason" for a file that cannot be opened).
#ifndef VANTREL_COMMAND_MEASUREMENT_FILE_H
#define VANTREL_COMMAND_MEASUREMENT_FILE_H

#include "session/session.h"

// What fread is given at a time.
const size_t MEASUREMENT_CHUNK_SIZE = 65536;

// Reads the whole file ("-" for standard input) into the session; false
// with the message written.
bool ReadMeasurementFile(const char *path, Session *session);

#endif
