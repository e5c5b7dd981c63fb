// The command's side of a VNA (--vna): the serial port opened, `auto`
// found, and the loop that carries the port's bytes to the session's
// device measurement and back, keeps its clock, and stops at an
// interrupt (Ctrl-C) leaving the device as it was found. Every fault goes
// to standard error as "vantrel-parts: PORT: what went wrong"; what the
// device says of itself too, and on a terminal's screen as well.
#ifndef VANTREL_COMMAND_DEVICE_LOOP_H
#define VANTREL_COMMAND_DEVICE_LOOP_H

#include "serial_port.h"

#include "num/buffer.h"
#include "session/session.h"

struct DeviceLoop {
    SerialPort port;
    bool open;
    bool write_failed;
    // What the device said it is and its warnings, a line each.
    GrowingText notes;
    int64_t asked_us;   // when the sweep being measured was asked for
    int64_t swept_us;   // when the last became whole
    double sweep_seconds;  // the last's own time
};

// Interrupts (Ctrl-C) from now on end the loop instead of the program.
void CatchInterrupts();
bool Interrupted();

// Opens the port (`auto`: the first VNA found, said on standard error)
// and the session's measurement of it; false with the message written.
bool OpenDevice(DeviceLoop *loop, const char *name, Session *session);

enum DeviceOutcome {
    DEVICE_SWEPT,        // a sweep is whole (and, asked to, the next begun)
    DEVICE_FAILED,       // the message written
    DEVICE_INTERRUPTED,
};

// Runs the device until its next sweep is whole; with again, the next is
// asked for at once.
DeviceOutcome RunDevice(DeviceLoop *loop, Session *session, bool again);
// Stops the device, runs it until it is left as it was found, and closes
// the port; false when that failed, with the message written.
bool StopDevice(DeviceLoop *loop, Session *session);

#endif
