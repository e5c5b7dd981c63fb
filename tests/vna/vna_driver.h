// The caller's loop of vna/vna.h over a link, and what it prints: the
// probe drives a real serial port through it, the replay a transcript the
// probe recorded, so the two print the same text whenever the session
// does the same on their targets.
#ifndef VANTREL_TESTS_VNA_DRIVER_H
#define VANTREL_TESTS_VNA_DRIVER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// Where the bytes go and come from, and the clock. read waits up to
// timeout_ms and returns how many bytes came, 0 for none, -1 when the
// port went away; write returns false when it did.
struct VnaLink {
    void *context;
    bool (*write)(void *context, const uint8_t *bytes, size_t length);
    long (*read)(void *context, uint8_t *buffer, size_t capacity, int timeout_ms);
    int64_t (*clock)(void *context);
};

struct VnaDriveOptions {
    uint64_t start_hz;
    uint64_t stop_hz;
    uint32_t points;
    int sweeps;
    bool close_mid_scan;
};

// Runs a session over link to its end, printing its events on standard
// output and its fault as "vna_probe: PORT: words" on standard error;
// returns the exit status, 0 or 1.
int DriveVna(const VnaLink *link, const VnaDriveOptions *options, const char *port);

void PutText(FILE *stream, const char *text);
void PutWhole(FILE *stream, uint64_t value);
void PutHex4(FILE *stream, uint16_t value);
// "vna_probe: " and the pieces, then a new line, on standard error.
void Complain(const char *first, const char *second = NULL, const char *third = NULL);

#endif
