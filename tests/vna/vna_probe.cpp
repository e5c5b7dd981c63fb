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
#include "command/serial_port.h"
#include "num/shortest.h"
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

int Usage(const char *why)
{
    fprintf(stderr, "vna_probe: %s\nusage: vna_probe [--sweeps N] [--close-mid-scan] [--sysfs ROOT DEV] "
                    "PORT START_HZ STOP_HZ POINTS\n", why);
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
    printf(" %s", text);
}

void PrintPoints(const VnaEvent &event)
{
    printf("scan %u %u\n", (unsigned)event.first, (unsigned)event.count);
    for (uint32_t i = 0; i < event.count; ++i) {
        const VnaPoint &point = event.points[i];
        printf("point");
        PrintNumber(point.frequency_hz);
        PrintNumber(point.s11.re);
        PrintNumber(point.s11.im);
        PrintNumber(point.s21.re);
        PrintNumber(point.s21.im);
        printf("\n");
    }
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
            const VnaDevice &device = *event.device;
            printf("device %s \"%s\" firmware \"%s\" scan %u %s\n",
                   device.family == VNA_SHELL ? "shell" : "v2", device.name, device.firmware,
                   (unsigned)device.scan_points, device.binary_scan ? "binary" : "text");
            VnaPlanVerdict verdict = SweepVna(session, options.start_hz, options.stop_hz, options.points);
            if (verdict != VNA_PLAN_MADE) {
                fprintf(stderr, "vna_probe: %s\n", VnaPlanWords(verdict));
                *failed = true;
                CloseVna(session);
            }
            break;
        }
        case VNA_EVENT_WARNING:
            printf("warning: %s\n", event.text);
            break;
        case VNA_EVENT_POINTS:
            PrintPoints(event);
            break;
        case VNA_EVENT_SWEPT:
            printf("swept %u\n", (unsigned)event.count);
            if (++*sweeps_done < options.sweeps)
                SweepVna(session, options.start_hz, options.stop_hz, options.points);
            else
                CloseVna(session);
            break;
        case VNA_EVENT_CLOSED:
            printf("closed\n");
            break;
        case VNA_EVENT_FAILED:
            fprintf(stderr, "vna_probe: %s: %s\n", port, event.text);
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
    snprintf(name, sizeof name, "%s", options.port);
    if (strcmp(options.port, SERIAL_AUTO_NAME) == 0) {
        SerialPortFound found;
        bool any = options.sysfs ? FindVnaPortUnder(options.sysfs, options.devices, &found, &error)
                                 : FindVnaPort(&found, &error);
        if (!any) {
            fprintf(stderr, "vna_probe: %s\n", error.message);
            return EXIT_FAULT;
        }
        printf("found %s (%04x:%04x) at %s\n", found.family, found.usb_vendor, found.usb_product, found.name);
        snprintf(name, sizeof name, "%s", found.name);
    }
    SerialPort port;
    if (!OpenSerialPort(&port, name, &error)) {
        fprintf(stderr, "vna_probe: %s\n", error.message);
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
            fprintf(stderr, "vna_probe: %s: the session waits for nothing\n", name);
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
