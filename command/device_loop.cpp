// The loop of a device measurement over the operating system's serial
// port: wait for bytes until the session's deadline, tick it with the
// clock, feed it what came, write what it sends (through the request
// sink), take its events. No printf: mingw's would bring its x87 code.
#include "device_loop.h"

#include "console.h"

#include "num/ieee.h"

#include <errno.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

const size_t READ_CAPACITY = 4096;
// The longest the loop waits without looking for an interrupt.
const int LONGEST_WAIT_MS = 200;
const double US_PER_SECOND = 1e6;

volatile bool interrupted;

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    interrupted = true;
    return TRUE;
}
#else
void OnInterrupt(int)
{
    interrupted = true;
}
#endif

uint8_t bytes[READ_CAPACITY];

// What the session sends goes to the port; a failure is kept for the
// loop, which then says the port is lost.
void WriteToPort(void *context, const char *text, size_t length)
{
    DeviceLoop *loop = (DeviceLoop *)context;
    SerialError error;
    if (!loop->write_failed && !WriteSerialPort(&loop->port, (const uint8_t *)text, length, &error))
        loop->write_failed = true;
}

// "vantrel-parts: PORT: words", and the note kept for a screen.
void Note(DeviceLoop *loop, const Session *session, const char *before, const char *words)
{
    const char *const pieces[] = {session->source.name, ": ", before, words};
    WriteMessage(pieces, sizeof pieces / sizeof pieces[0]);
    for (const char *piece : pieces)
        AppendGrowing(&loop->notes, piece, strlen(piece));
    AppendGrowing(&loop->notes, "\n", 1);
}

void ReportRefusal(const Refusal *refusal)
{
    if (refusal->code == REFUSED_NOTHING)
        return;
    TextSink err = FileSink(stderr);
    StartMessage();
    WriteRefusalWords(&err, refusal, WriteShortened);
    EndMessage();
}

bool AskSweep(DeviceLoop *loop, Session *session)
{
    Refusal refusal;
    loop->asked_us = SerialClockUs();
    if (SweepSessionMeasurement(session, &refusal))
        return true;
    ReportRefusal(&refusal);
    return false;
}

// The events so far; true once the one waited for came (a sweep whole,
// or with closing the device's close), false on a fault.
bool TakeEvents(DeviceLoop *loop, Session *session, bool again, bool closing, bool *done)
{
    SourceEvent event;
    while (!*done && NextSessionEvent(session, &event)) {
        switch (event.kind) {
        case SOURCE_IDENTIFIED:
            Note(loop, session, "", event.text);
            if (!closing && !AskSweep(loop, session))
                return false;
            break;
        case SOURCE_WARNING:
            Note(loop, session, "warning: ", event.text);
            break;
        case SOURCE_SWEPT:
            loop->swept_us = SerialClockUs();
            loop->sweep_seconds = ExactDouble(loop->swept_us - loop->asked_us) / US_PER_SECOND;
            if (closing)
                break;
            *done = true;
            if (again && !AskSweep(loop, session))
                return false;
            break;
        case SOURCE_CLOSED:
            *done = closing;
            break;
        }
    }
    return true;
}

// Waits for what comes until the deadline (or a short while, to see an
// interrupt), ticks the session and feeds it; false on a fault, the
// message written.
bool WaitAndFeed(DeviceLoop *loop, Session *session)
{
    Refusal refusal;
    int64_t deadline = SessionMeasurementDeadline(session);
    int64_t wait = deadline == SOURCE_NO_DEADLINE ? LONGEST_WAIT_MS : deadline - SerialClockMs();
    wait = wait < 0 ? 0 : wait > LONGEST_WAIT_MS ? LONGEST_WAIT_MS : wait;
    SerialError error;
    long got = ReadSerialPort(&loop->port, bytes, sizeof bytes, (int)wait, &error);
    if (got < 0 || loop->write_failed) {
        LoseSessionMeasurement(session, &refusal);
        ReportRefusal(&refusal);
        return false;
    }
    bool fed = TickSessionMeasurement(session, SerialClockMs(), &refusal) &&
               (got == 0 || FeedSessionMeasurement(session, (const char *)bytes, (size_t)got, &refusal));
    if (!fed || loop->write_failed) {
        if (fed)
            LoseSessionMeasurement(session, &refusal);
        ReportRefusal(&refusal);
        return false;
    }
    return true;
}

}  // namespace

void CatchInterrupts()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);
    // A reader of the watch's lines that goes away is a failed write, not
    // the end of the program with the device left paused.
    signal(SIGPIPE, SIG_IGN);
#endif
}

bool Interrupted()
{
    return interrupted;
}

bool OpenDevice(DeviceLoop *loop, const char *name, Session *session)
{
    memset(loop, 0, sizeof *loop);
    StartGrowingText(&loop->notes);
    SerialError error;
    SerialPortFound found;
    if (strcmp(name, SERIAL_AUTO_NAME) == 0) {
        if (!FindVnaPort(&found, &error)) {
            const char *const pieces[] = {error.message};
            WriteMessage(pieces, 1);
            FreeGrowingText(&loop->notes);
            return false;
        }
        const char *const pieces[] = {SERIAL_AUTO_NAME, ": found a ", found.family, " by its USB ids at ", found.name};
        WriteMessage(pieces, sizeof pieces / sizeof pieces[0]);
        name = found.name;
    }
    if (!OpenSerialPort(&loop->port, name, &error)) {
        const char *const pieces[] = {error.message};
        WriteMessage(pieces, 1);
        FreeGrowingText(&loop->notes);
        return false;
    }
    loop->open = true;
    TextSink request = {WriteToPort, loop};
    GrowingText source;
    StartGrowingText(&source);
    AppendGrowing(&source, VNA_DEVICE_SOURCE.prefix, strlen(VNA_DEVICE_SOURCE.prefix));
    AppendGrowing(&source, name, strlen(name) + 1);
    bool opened = !source.failed && OpenSessionMeasurement(session, source.text, &request);
    FreeGrowingText(&source);
    if (!opened) {
        ReportFileError(name, ENOMEM, FILE_READ);
        CloseSerialPort(&loop->port);
        loop->open = false;
        FreeGrowingText(&loop->notes);
    }
    return opened;
}

DeviceOutcome RunDevice(DeviceLoop *loop, Session *session, bool again)
{
    bool done = false;
    for (;;) {
        if (!TakeEvents(loop, session, again, false, &done))
            return DEVICE_FAILED;
        if (done)
            return DEVICE_SWEPT;
        if (Interrupted())
            return DEVICE_INTERRUPTED;
        if (!WaitAndFeed(loop, session))
            return DEVICE_FAILED;
    }
}

// Its own bounds end the wait, whatever the device does.
bool StopDevice(DeviceLoop *loop, Session *session)
{
    bool stopped = true;
    Refusal refusal;
    if (!session->source.refused) {
        bool done = false;
        stopped = FinishSessionMeasurement(session, &refusal);
        if (!stopped)
            ReportRefusal(&refusal);
        while (stopped && !done)
            stopped = TakeEvents(loop, session, false, true, &done) && (done || WaitAndFeed(loop, session));
    }
    if (loop->open)
        CloseSerialPort(&loop->port);
    loop->open = false;
    FreeGrowingText(&loop->notes);
    return stopped;
}
