// The loop of vna/vna.h's caller, and the printing of its events, with
// fputs alone: mingw's printf would bring its x87 code into the program,
// which a test looks for.
#include "tests/vna/vna_driver.h"

#include "num/shortest.h"
#include "vna/vna.h"

#include <string.h>

namespace {

const int EXIT_FAULT = 1;
const size_t READ_CAPACITY = 4096;

void PrintNumber(double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    FormatShortest(text, value);
    PutText(stdout, " ");
    PutText(stdout, text);
}

void PrintPoints(const VnaEvent &event)
{
    PutText(stdout, "scan ");
    PutWhole(stdout, event.first);
    PutText(stdout, " ");
    PutWhole(stdout, event.count);
    PutText(stdout, "\n");
    for (uint32_t i = 0; i < event.count; ++i) {
        const VnaPoint &point = event.points[i];
        PutText(stdout, "point");
        PrintNumber(point.frequency_hz);
        PrintNumber(point.s11.re);
        PrintNumber(point.s11.im);
        PrintNumber(point.s21.re);
        PrintNumber(point.s21.im);
        PutText(stdout, "\n");
    }
}

void PrintDevice(const VnaDevice &device)
{
    PutText(stdout, device.family == VNA_SHELL ? "device shell \"" : "device v2 \"");
    PutText(stdout, device.name);
    PutText(stdout, "\" firmware \"");
    PutText(stdout, device.firmware);
    PutText(stdout, "\" scan ");
    PutWhole(stdout, device.scan_points);
    PutText(stdout, device.binary_scan ? " binary\n" : " text\n");
}

// Prints the events and asks for what comes next: the sweeps, then the
// close, which also follows a fault.
void TakeEvents(VnaSession *session, const VnaDriveOptions &options, const char *port, int *sweeps_done,
                bool *failed)
{
    VnaEvent event;
    while (NextVnaEvent(session, &event)) {
        switch (event.kind) {
        case VNA_EVENT_IDENTIFIED: {
            PrintDevice(*event.device);
            VnaPlanVerdict verdict = SweepVna(session, options.start_hz, options.stop_hz, options.points);
            if (verdict != VNA_PLAN_MADE) {
                Complain(VnaPlanWords(verdict));
                *failed = true;
                CloseVna(session);
            }
            break;
        }
        case VNA_EVENT_WARNING:
            PutText(stdout, "warning: ");
            PutText(stdout, event.text);
            PutText(stdout, "\n");
            break;
        case VNA_EVENT_POINTS:
            PrintPoints(event);
            break;
        case VNA_EVENT_SWEPT:
            PutText(stdout, "swept ");
            PutWhole(stdout, event.count);
            PutText(stdout, "\n");
            if (++*sweeps_done < options.sweeps)
                SweepVna(session, options.start_hz, options.stop_hz, options.points);
            else
                CloseVna(session);
            break;
        case VNA_EVENT_CLOSED:
            PutText(stdout, "closed\n");
            break;
        case VNA_EVENT_FAILED:
            Complain(port, event.text);
            *failed = true;
            CloseVna(session);
            break;
        }
    }
}

}  // namespace

void PutText(FILE *stream, const char *text)
{
    fputs(text, stream);
}

void PutWhole(FILE *stream, uint64_t value)
{
    char digits[24];
    size_t count = 0;
    digits[sizeof digits - 1] = '\0';
    do {
        digits[sizeof digits - 2 - count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    fputs(digits + sizeof digits - 1 - count, stream);
}

void PutHex4(FILE *stream, uint16_t value)
{
    static const char HEX[] = "0123456789abcdef";
    char text[5] = {HEX[value >> 12], HEX[(value >> 8) & 0xF], HEX[(value >> 4) & 0xF], HEX[value & 0xF], '\0'};
    fputs(text, stream);
}

void Complain(const char *first, const char *second, const char *third)
{
    PutText(stderr, "vna_probe: ");
    PutText(stderr, first);
    if (second) {
        PutText(stderr, ": ");
        PutText(stderr, second);
    }
    if (third)
        PutText(stderr, third);
    PutText(stderr, "\n");
}

int DriveVna(const VnaLink *link, const VnaDriveOptions *options, const char *port)
{
    static VnaSession session;
    static uint8_t bytes[READ_CAPACITY];
    StartVna(&session);
    int sweeps_done = 0;
    bool failed = false;
    bool closing = false;
    for (;;) {
        TakeEvents(&session, *options, port, &sweeps_done, &failed);
        if (VnaDone(&session))
            break;
        size_t length;
        const uint8_t *output = VnaOutput(&session, &length);
        if (length > 0) {
            if (!link->write(link->context, output, length)) {
                LoseVna(&session);
                continue;
            }
            MarkVnaWritten(&session, link->clock(link->context));
            if (options->close_mid_scan && !closing && session.phase == VNA_PHASE_SCANNING) {
                closing = true;
                CloseVna(&session);
            }
            continue;
        }
        int64_t deadline = VnaDeadline(&session);
        if (deadline == VNA_NO_DEADLINE) {
            Complain(port, "the session waits for nothing");
            failed = true;
            break;
        }
        int64_t wait = deadline - link->clock(link->context);
        long got = link->read(link->context, bytes, sizeof bytes, wait > 0 ? (int)wait : 0);
        if (got < 0)
            LoseVna(&session);
        else if (got > 0)
            FeedVna(&session, bytes, (size_t)got, link->clock(link->context));
        else
            TickVna(&session, link->clock(link->context));
    }
    fflush(stdout);
    return failed ? EXIT_FAULT : 0;
}
