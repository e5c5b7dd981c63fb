// Drives a VNA session over a real serial port, for the tests until the
// command takes --vna:
//   vna_probe [OPTIONS] PORT START_HZ STOP_HZ POINTS
// PORT is a device (/dev/pts/3, COM5) or "auto". It prints what answered,
// every warning, every point of each sweep (frequency, S11 and S21 as the
// shortest texts that read back to the same doubles) and how the session
// ended; a fault goes to standard error as "vna_probe: PORT: words" with
// status 1, a wrong command line with status 2.
//   --sweeps N         sweep N times, as --watch would (1)
//   --close-mid-scan   close as soon as the first scan has been asked for
//   --sysfs ROOT DEV   find `auto` under ROOT for sysfs and DEV for /dev
// It writes with fputs alone, as the command does: mingw's printf would
// bring its x87 code into the program, which a test looks for.
#include "command/serial_port.h"
#include "num/shortest.h"
#include "num/text_append.h"
#include "vna/vna.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int EXIT_FAULT = 1;
const int EXIT_USAGE = 2;
const size_t READ_CAPACITY = 4096;

struct Options {
    const char *port;
    uint64_t start_hz;
    uint64_t stop_hz;
    uint32_t points;
    int sweeps;
    bool close_mid_scan;
    const char *sysfs;
    const char *devices;
};

void Put(FILE *stream, const char *text)
{
    fputs(text, stream);
}

void PutWhole(FILE *stream, uint64_t value)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[sizeof digits - 2 - count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    digits[sizeof digits - 1] = '\0';
    fputs(digits + sizeof digits - 1 - count, stream);
}

void PutHex4(FILE *stream, uint16_t value)
{
    static const char HEX[] = "0123456789abcdef";
    char text[5] = {HEX[value >> 12], HEX[(value >> 8) & 0xF], HEX[(value >> 4) & 0xF], HEX[value & 0xF], '\0'};
    fputs(text, stream);
}

// "vna_probe: " and the pieces, then a new line, on standard error.
void Complain(const char *first, const char *second = NULL, const char *third = NULL)
{
    Put(stderr, "vna_probe: ");
    Put(stderr, first);
    if (second) {
        Put(stderr, ": ");
        Put(stderr, second);
    }
    if (third)
        Put(stderr, third);
    Put(stderr, "\n");
}

int Usage(const char *why)
{
    Complain(why, NULL, "\nusage: vna_probe [--sweeps N] [--close-mid-scan] [--sysfs ROOT DEV] "
                        "PORT START_HZ STOP_HZ POINTS");
    return EXIT_USAGE;
}

bool ReadCount(const char *text, uint64_t *value)
{
    char *end;
    *value = strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

bool ParseOptions(int argc, char **argv, Options *options)
{
    memset(options, 0, sizeof *options);
    options->sweeps = 1;
    const char *positional[4];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        uint64_t value;
        if (strcmp(argv[i], "--sweeps") == 0 && i + 1 < argc && ReadCount(argv[i + 1], &value)) {
            options->sweeps = (int)value;
            ++i;
        } else if (strcmp(argv[i], "--close-mid-scan") == 0) {
            options->close_mid_scan = true;
        } else if (strcmp(argv[i], "--sysfs") == 0 && i + 2 < argc) {
            options->sysfs = argv[i + 1];
            options->devices = argv[i + 2];
            i += 2;
        } else if (count < 4) {
            positional[count++] = argv[i];
        } else {
            return false;
        }
    }
    uint64_t points;
    if (count != 4 || !ReadCount(positional[1], &options->start_hz) || !ReadCount(positional[2], &options->stop_hz) ||
        !ReadCount(positional[3], &points) || points > 0xFFFFFFFFu)
        return false;
    options->port = positional[0];
    options->points = (uint32_t)points;
    return true;
}

void PrintNumber(double value)
{
    char text[SHORTEST_TEXT_CAPACITY];
    FormatShortest(text, value);
    Put(stdout, " ");
    Put(stdout, text);
}

void PrintPoints(const VnaEvent &event)
{
    Put(stdout, "scan ");
    PutWhole(stdout, event.first);
    Put(stdout, " ");
    PutWhole(stdout, event.count);
    Put(stdout, "\n");
    for (uint32_t i = 0; i < event.count; ++i) {
        const VnaPoint &point = event.points[i];
        Put(stdout, "point");
        PrintNumber(point.frequency_hz);
        PrintNumber(point.s11.re);
        PrintNumber(point.s11.im);
        PrintNumber(point.s21.re);
        PrintNumber(point.s21.im);
        Put(stdout, "\n");
    }
}

void PrintDevice(const VnaDevice &device)
{
    Put(stdout, device.family == VNA_SHELL ? "device shell \"" : "device v2 \"");
    Put(stdout, device.name);
    Put(stdout, "\" firmware \"");
    Put(stdout, device.firmware);
    Put(stdout, "\" scan ");
    PutWhole(stdout, device.scan_points);
    Put(stdout, device.binary_scan ? " binary\n" : " text\n");
}

// The events: what to print, and whether the session went wrong.
bool TakeEvents(VnaSession *session, const Options &options, const char *port, int *sweeps_done, bool *failed)
{
    VnaEvent event;
    bool any = false;
    while (NextVnaEvent(session, &event)) {
        any = true;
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
            Put(stdout, "warning: ");
            Put(stdout, event.text);
            Put(stdout, "\n");
            break;
        case VNA_EVENT_POINTS:
            PrintPoints(event);
            break;
        case VNA_EVENT_SWEPT:
            Put(stdout, "swept ");
            PutWhole(stdout, event.count);
            Put(stdout, "\n");
            if (++*sweeps_done < options.sweeps)
                SweepVna(session, options.start_hz, options.stop_hz, options.points);
            else
                CloseVna(session);
            break;
        case VNA_EVENT_CLOSED:
            Put(stdout, "closed\n");
            break;
        case VNA_EVENT_FAILED:
            Complain(port, event.text);
            *failed = true;
            CloseVna(session);
            break;
        }
    }
    return any;
}

int Run(const Options &options)
{
    char name[SERIAL_NAME_CAPACITY];
    SerialError error;
    AppendBounded(name, sizeof name, 0, options.port);
    if (strcmp(options.port, SERIAL_AUTO_NAME) == 0) {
        SerialPortFound found;
        bool any = options.sysfs ? FindVnaPortUnder(options.sysfs, options.devices, &found, &error)
                                 : FindVnaPort(&found, &error);
        if (!any) {
            Complain(error.message);
            return EXIT_FAULT;
        }
        Put(stdout, "found ");
        Put(stdout, found.family);
        Put(stdout, " (");
        PutHex4(stdout, found.usb_vendor);
        Put(stdout, ":");
        PutHex4(stdout, found.usb_product);
        Put(stdout, ") at ");
        Put(stdout, found.name);
        Put(stdout, "\n");
        AppendBounded(name, sizeof name, 0, found.name);
    }
    SerialPort port;
    if (!OpenSerialPort(&port, name, &error)) {
        Complain(error.message);
        return EXIT_FAULT;
    }
    static VnaSession session;
    StartVna(&session);
    int sweeps_done = 0;
    bool failed = false;
    bool closing = false;
    static uint8_t bytes[READ_CAPACITY];
    for (;;) {
        TakeEvents(&session, options, name, &sweeps_done, &failed);
        if (VnaDone(&session))
            break;
        size_t length;
        const uint8_t *output = VnaOutput(&session, &length);
        if (length > 0) {
            if (!WriteSerialPort(&port, output, length, &error)) {
                LoseVna(&session);
                continue;
            }
            MarkVnaWritten(&session, SerialClockMs());
            if (options.close_mid_scan && !closing && session.phase == VNA_PHASE_SCANNING) {
                closing = true;
                CloseVna(&session);
            }
            continue;
        }
        int64_t deadline = VnaDeadline(&session);
        if (deadline == VNA_NO_DEADLINE) {
            Complain(name, "the session waits for nothing");
            failed = true;
            break;
        }
        int64_t wait = deadline - SerialClockMs();
        long got = ReadSerialPort(&port, bytes, sizeof bytes, wait > 0 ? (int)wait : 0, &error);
        if (got < 0)
            LoseVna(&session);
        else if (got > 0)
            FeedVna(&session, bytes, (size_t)got, SerialClockMs());
        else
            TickVna(&session, SerialClockMs());
    }
    CloseSerialPort(&port);
    fflush(stdout);
    return failed ? EXIT_FAULT : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return Usage("wrong command line");
    return Run(options);
}
