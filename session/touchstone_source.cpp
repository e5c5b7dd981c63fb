// A measurement from a Touchstone file (.s1p, .s2p): the streaming
// reader fed the file's bytes as they come.
#include "session.h"

#include <stdlib.h>

namespace {

bool TakesAnyName(const char *)
{
    return true;
}

// The file's name says its ports; a name that does not lets the first
// record decide.
void *StartFile(const char *name, const TextSink *)
{
    TouchstoneReader *reader = (TouchstoneReader *)malloc(sizeof(TouchstoneReader));
    if (reader != NULL)
        StartTouchstone(reader, TouchstonePortsFromName(name));
    return reader;
}

bool FeedFile(void *state, const char *bytes, size_t length)
{
    return FeedTouchstone((TouchstoneReader *)state, bytes, length);
}

bool FinishFile(void *state)
{
    return FinishTouchstone((TouchstoneReader *)state);
}

Measurement FilePoints(const void *state, const char *name)
{
    return MeasurementFromReader((const TouchstoneReader *)state, name);
}

bool FileCovers(const void *state, double frequency_hz, TouchstoneError *error)
{
    return SweepCovers((const TouchstoneReader *)state, frequency_hz, error);
}

const TouchstoneError *FileRefusal(const void *state)
{
    return &((const TouchstoneReader *)state)->error;
}

void ReleaseFile(void *state)
{
    FreeTouchstone((TouchstoneReader *)state);
    free(state);
}

}  // namespace

// A file keeps no clock and says nothing but its points.
const SourceKind TOUCHSTONE_FILE_SOURCE = {
    "file", "", TakesAnyName, StartFile, FeedFile, FinishFile, FilePoints, FileCovers, FileRefusal, ReleaseFile,
    NULL, NULL, NULL, NULL, NULL,
};
