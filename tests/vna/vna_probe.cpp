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
//   --record FILE      write every write, read and clock reading to FILE,
//                      for vna_replay: "w TIME HEX", "r TIME HEX", "t TIME"
//                      for a read that found nothing, "l TIME" for a lost port
#include "command/serial_port.h"
#include "num/text_append.h"
#include "tests/vna/vna_driver.h"
#include "vna/vna.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int EXIT_FAULT = 1;
const int EXIT_USAGE = 2;

struct Options {
    const char *port;
    VnaDriveOptions drive;
    const char *sysfs;
    const char *devices;
    const char *record;
};

int Usage(const char *why)
{
    Complain(why, NULL,
             "\nusage: vna_probe [--sweeps N] [--close-mid-scan] [--sysfs ROOT DEV] [--record FILE] "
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
    options->drive.sweeps = 1;
    const char *positional[4];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        uint64_t value;
        if (strcmp(argv[i], "--sweeps") == 0 && i + 1 < argc && ReadCount(argv[i + 1], &value)) {
            options->drive.sweeps = (int)value;
            ++i;
        } else if (strcmp(argv[i], "--close-mid-scan") == 0) {
            options->drive.close_mid_scan = true;
        } else if (strcmp(argv[i], "--sysfs") == 0 && i + 2 < argc) {
            options->sysfs = argv[i + 1];
            options->devices = argv[i + 2];
            i += 2;
        } else if (strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            options->record = argv[++i];
        } else if (count < 4) {
            positional[count++] = argv[i];
        } else {
            return false;
        }
    }
    uint64_t points;
    if (count != 4 || !ReadCount(positional[1], &options->drive.start_hz) ||
        !ReadCount(positional[2], &options->drive.stop_hz) || !ReadCount(positional[3], &points) ||
        points > 0xFFFFFFFFu)
        return false;
    options->port = positional[0];
    options->drive.points = (uint32_t)points;
    return true;
}

struct PortLink {
    SerialPort port;
    FILE *record;
    int64_t began;
    int64_t last_ms;  // the clock at the last write or read
};

// The clock is read once for each write or read, and that reading is
// both recorded and the one the session is given.
void Record(PortLink *link, char kind, const uint8_t *bytes, size_t length)
{
    link->last_ms = SerialClockMs() - link->began;
    if (!link->record)
        return;
    static const char HEX[] = "0123456789abcdef";
    fputc(kind, link->record);
    fputc(' ', link->record);
    PutWhole(link->record, (uint64_t)link->last_ms);
    if (length > 0)
        fputc(' ', link->record);
    for (size_t i = 0; i < length; ++i) {
        fputc(HEX[bytes[i] >> 4], link->record);
        fputc(HEX[bytes[i] & 0xF], link->record);
    }
    fputc('\n', link->record);
}

int64_t PortClock(void *context)
{
    return ((PortLink *)context)->last_ms;
}

bool PortWrite(void *context, const uint8_t *bytes, size_t length)
{
    PortLink *link = (PortLink *)context;
    SerialError error;
    bool written = WriteSerialPort(&link->port, bytes, length, &error);
    Record(link, written ? 'w' : 'l', bytes, written ? length : 0);
    return written;
}

long PortRead(void *context, uint8_t *buffer, size_t capacity, int timeout_ms)
{
    PortLink *link = (PortLink *)context;
    SerialError error;
    long got = ReadSerialPort(&link->port, buffer, capacity, timeout_ms, &error);
    Record(link, got > 0 ? 'r' : got == 0 ? 't' : 'l', buffer, got > 0 ? (size_t)got : 0);
    return got;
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
        PutText(stdout, "found ");
        PutText(stdout, found.family);
        PutText(stdout, " (");
        PutHex4(stdout, found.usb_vendor);
        PutText(stdout, ":");
        PutHex4(stdout, found.usb_product);
        PutText(stdout, ") at ");
        PutText(stdout, found.name);
        PutText(stdout, "\n");
        AppendBounded(name, sizeof name, 0, found.name);
    }
    static PortLink port;
    if (!OpenSerialPort(&port.port, name, &error)) {
        Complain(error.message);
        return EXIT_FAULT;
    }
    port.record = options.record ? fopen(options.record, "w") : NULL;
    port.began = SerialClockMs();
    VnaLink link = {&port, PortWrite, PortRead, PortClock};
    int status = DriveVna(&link, &options.drive, name);
    CloseSerialPort(&port.port);
    if (port.record)
        fclose(port.record);
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return Usage("wrong command line");
    return Run(options);
}
