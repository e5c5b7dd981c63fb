// The operating system's serial port, for the command: opened by its
// name (/dev/ttyACM0, COM3) in raw mode at 115200 8N1, for this program
// alone where the system allows (so that a port another program has open
// is reported busy), read with a bound, written whole. `auto` finds the
// first port whose USB ids are a VNA family's (vna/vna.h's table): on
// Linux through /sys/class/tty, on Windows through the system's list of
// serial ports. serial_port_posix.cpp and serial_port_win32.cpp are the
// two halves; the page has the browser's serial port instead.
#ifndef VANTREL_COMMAND_SERIAL_PORT_H
#define VANTREL_COMMAND_SERIAL_PORT_H

#include <stddef.h>
#include <stdint.h>

const size_t SERIAL_NAME_CAPACITY = 256;
const size_t SERIAL_MESSAGE_CAPACITY = 512;
// The name that asks for the first VNA found.
const char SERIAL_AUTO_NAME[] = "auto";

struct SerialPort {
    intptr_t handle;  // the file descriptor, or the HANDLE
    char name[SERIAL_NAME_CAPACITY];
};

// code is errno's: ENOENT no such port, EBUSY another program has it,
// EACCES not allowed, ENOTTY not a serial port, EIO the port went away;
// another errno (or a Windows error's) otherwise. message names the port:
// "/dev/ttyACM0: the port is busy: another program has it open".
struct SerialError {
    int code;
    char message[SERIAL_MESSAGE_CAPACITY];
};

bool OpenSerialPort(SerialPort *port, const char *name, SerialError *error);
// Waits up to timeout_ms (negative: without a bound) for bytes, and
// returns how many came (0 when none did), or -1 with the error.
long ReadSerialPort(SerialPort *port, uint8_t *buffer, size_t capacity, int timeout_ms, SerialError *error);
bool WriteSerialPort(SerialPort *port, const uint8_t *bytes, size_t length, SerialError *error);
void CloseSerialPort(SerialPort *port);

struct SerialPortFound {
    char name[SERIAL_NAME_CAPACITY];
    uint16_t usb_vendor;
    uint16_t usb_product;
    const char *family;  // the family's name in vna/vna.h's table
};
// The first port whose USB ids are a VNA family's. When none is, error
// says so, with the USB ids and the serial ports that were seen.
bool FindVnaPort(SerialPortFound *found, SerialError *error);
// The same under another root than /sys, and /dev, for the tests.
bool FindVnaPortUnder(const char *sysfs, const char *devices, SerialPortFound *found, SerialError *error);

// A clock that only goes forward, in milliseconds, and finer, in
// microseconds, for the time the command takes between two of its
// readings.
int64_t SerialClockMs();
int64_t SerialClockUs();

#endif
