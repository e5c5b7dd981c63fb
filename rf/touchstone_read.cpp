// Reading Touchstone files: being written; the interface is final.
#include "rf/touchstone_read.h"

#include <string.h>

int TouchstonePortsFromName(const char *) { return 0; }

void StartTouchstone(TouchstoneReader *reader, int ports_hint) {
    memset(reader, 0, sizeof *reader);
    reader->ports = ports_hint;
}

static bool RefuseForNow(TouchstoneReader *reader) {
    reader->error.line = 1;
    strcpy(reader->error.reason, "Touchstone files cannot be read yet");
    return false;
}

bool FeedTouchstone(TouchstoneReader *reader, const char *, size_t) { return RefuseForNow(reader); }
bool FinishTouchstone(TouchstoneReader *reader) { return RefuseForNow(reader); }
void FreeTouchstone(TouchstoneReader *) {}
bool SweepCovers(const TouchstoneReader *, double, TouchstoneError *) { return false; }
