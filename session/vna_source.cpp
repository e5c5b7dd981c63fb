// A measurement from a VNA on a serial port: the vna layer's session
// (vna/vna.h) run on the front end's bytes and clock. Its scans are
// gathered into a sweep, which once whole is the measurement's points and
// stays so while the next sweep is measured; what it says of itself and
// its points comes as events, with its words.
#include "session.h"

#include "vna/vna.h"

#include "num/ieee.h"
#include "num/shortest.h"
#include "num/text_append.h"
#include "num/units.h"

#include <stdlib.h>
#include <string.h>

namespace {

const char PREFIX[] = "vna:";
// A sweep of fewer points leaves the fit too few about the arms'
// resonances: a device that scans fewer at once is asked for as many
// scans as reach this.
const uint32_t FEWEST_SWEEP_POINTS = 201;
const int EVENT_CAPACITY = 8;
const double HZ_PER_KHZ = 1000;

struct DeviceEvent {
    SourceEventKind kind;
    char text[VNA_MESSAGE_CAPACITY];
};

struct DeviceState {
    VnaSession vna;
    TextSink request;
    int64_t now_ms;
    uint32_t scan_points;  // the device's, once identified
    uint64_t lowest_hz;
    bool identified;
    bool clamp_said;
    // The last whole sweep, the measurement's points, and the one being
    // measured, each of capacity points.
    TouchstonePoint *points;
    size_t point_count;
    TouchstonePoint *incoming;
    size_t capacity;
    DeviceEvent events[EVENT_CAPACITY];
    int event_head;
    int event_count;
    bool refused;
    TouchstoneError error;
};

DeviceState *State(void *state)
{
    return (DeviceState *)state;
}

bool TakesDevice(const char *name)
{
    return strncmp(name, PREFIX, sizeof PREFIX - 1) == 0;
}

// Its text is copied: the vna session's words last only to its next call.
void Queue(DeviceState *device, SourceEventKind kind, const char *text)
{
    if (device->event_count == EVENT_CAPACITY)
        return;
    DeviceEvent &event = device->events[(device->event_head + device->event_count++) % EVENT_CAPACITY];
    event.kind = kind;
    AppendBounded(event.text, sizeof event.text, 0, text);
}

void Refuse(DeviceState *device, const char *words)
{
    device->refused = true;
    device->error.line = 0;
    AppendBounded(device->error.reason, sizeof device->error.reason, 0, words);
}

size_t AppendWhole(char *text, size_t capacity, size_t length, double value)
{
    char digits[SHORTEST_TEXT_CAPACITY];
    FormatShortest(digits, value);
    return AppendBounded(text, capacity, length, digits);
}

// "NanoVNA-H 4, firmware 1.2.00, 401 points a scan", and how a shell
// firmware without scan_bin sends them.
void Identify(DeviceState *device, const VnaDevice *found)
{
    char text[VNA_MESSAGE_CAPACITY];
    size_t length = AppendBounded(text, sizeof text, 0, found->name);
    if (found->firmware[0] != '\0') {
        length = AppendBounded(text, sizeof text, length, ", firmware ");
        length = AppendBounded(text, sizeof text, length, found->firmware);
    }
    length = AppendBounded(text, sizeof text, length, ", ");
    length = AppendWhole(text, sizeof text, length, ExactDouble(found->scan_points));
    AppendBounded(text, sizeof text, length, found->binary_scan ? " points a scan" : " points a scan, as text");
    device->identified = true;
    device->scan_points = found->scan_points;
    const VnaFamily *family = FindVnaFamily(found->family);
    device->lowest_hz = family != NULL ? family->lowest_hz : 0;
    Queue(device, SOURCE_IDENTIFIED, text);
}

void TakePoints(DeviceState *device, const VnaEvent *event)
{
    for (uint32_t i = 0; i < event->count && event->first + i < device->capacity; ++i) {
        const VnaPoint &point = event->points[i];
        TouchstonePoint &taken = device->incoming[event->first + i];
        taken.frequency_hz = point.frequency_hz;
        taken.s.m[0][0] = point.s11;
        taken.s.m[1][0] = point.s21;
        taken.s.m[0][1] = MakeComplex(0, 0);
        taken.s.m[1][1] = MakeComplex(0, 0);
    }
}

// The sweep whole: it becomes the points, and the old points' room the
// next sweep's.
void TakeSweep(DeviceState *device, uint32_t count)
{
    TouchstonePoint *whole = device->incoming;
    device->incoming = device->points;
    device->points = whole;
    device->point_count = count;
    Queue(device, SOURCE_SWEPT, "");
}

void TakeEvent(DeviceState *device, const VnaEvent *event)
{
    switch (event->kind) {
    case VNA_EVENT_IDENTIFIED:
        Identify(device, event->device);
        return;
    case VNA_EVENT_WARNING:
        Queue(device, SOURCE_WARNING, event->text);
        return;
    case VNA_EVENT_POINTS:
        TakePoints(device, event);
        return;
    case VNA_EVENT_SWEPT:
        TakeSweep(device, event->count);
        return;
    case VNA_EVENT_CLOSED:
        Queue(device, SOURCE_CLOSED, "");
        return;
    case VNA_EVENT_FAILED:
        Refuse(device, event->text);
        // What restores the device is written without waiting for an
        // answer, unless the port itself went away.
        CloseVna(&device->vna);
        return;
    }
}

// Every event taken and every byte the session has to send written, for
// as long as taking them gives more.
void Pump(DeviceState *device)
{
    for (;;) {
        VnaEvent event;
        while (NextVnaEvent(&device->vna, &event))
            TakeEvent(device, &event);
        size_t length;
        const uint8_t *bytes = VnaOutput(&device->vna, &length);
        if (length == 0)
            return;
        device->request.write(device->request.context, (const char *)bytes, length);
        MarkVnaWritten(&device->vna, device->now_ms);
    }
}

// A request sink is needed: a device is asked before it answers.
void *StartDevice(const char *, const TextSink *request)
{
    if (request == NULL)
        return NULL;
    // Each field set, the vna session by its own start: a block zeroed
    // whole just after it is had the compiler would make a calloc, which
    // the page's heap does not have.
    DeviceState *device = (DeviceState *)malloc(sizeof(DeviceState));
    if (device == NULL)
        return NULL;
    StartVna(&device->vna);
    device->request = *request;
    device->now_ms = 0;
    device->scan_points = 0;
    device->lowest_hz = 0;
    device->identified = false;
    device->clamp_said = false;
    device->points = NULL;
    device->point_count = 0;
    device->incoming = NULL;
    device->capacity = 0;
    device->event_head = 0;
    device->event_count = 0;
    device->refused = false;
    device->error.line = 0;
    device->error.reason[0] = '\0';
    return device;
}

bool FeedDevice(void *state, const char *bytes, size_t length)
{
    DeviceState *device = State(state);
    if (!device->refused) {
        FeedVna(&device->vna, (const uint8_t *)bytes, length, device->now_ms);
        Pump(device);
    }
    return !device->refused;
}

// The probe waits for the first tick, which gives the clock its bound
// counts from.
bool TickDevice(void *state, int64_t now_ms)
{
    DeviceState *device = State(state);
    device->now_ms = now_ms;
    if (!device->refused) {
        TickVna(&device->vna, now_ms);
        Pump(device);
    }
    return !device->refused;
}

int64_t DeviceDeadline(const void *state)
{
    const DeviceState *device = (const DeviceState *)state;
    size_t length;
    VnaOutput(&device->vna, &length);
    if (length > 0 || device->event_count > 0)
        return device->now_ms;
    if (VnaDone(&device->vna))
        return SOURCE_NO_DEADLINE;
    int64_t deadline = VnaDeadline(&device->vna);
    return deadline == VNA_NO_DEADLINE ? SOURCE_NO_DEADLINE : deadline;
}

// Stopping: the device left as it was found, then CLOSED.
bool FinishDevice(void *state)
{
    DeviceState *device = State(state);
    if (!device->refused) {
        CloseVna(&device->vna);
        Pump(device);
    }
    return !device->refused;
}

bool NextDeviceEvent(void *state, SourceEvent *event)
{
    DeviceState *device = State(state);
    if (device->event_count == 0)
        return false;
    const DeviceEvent &next = device->events[device->event_head];
    device->event_head = (device->event_head + 1) % EVENT_CAPACITY;
    --device->event_count;
    event->kind = next.kind;
    event->text = next.text;
    return true;
}

// Whole hertz: every frequency asked is below 2^31 Hz (the options' and
// the band's bounds), so the 32-bit conversion, which the 32-bit build
// makes without the x87 unit, holds it.
uint64_t WholeHertz(double hz)
{
    return (uint64_t)(int32_t)(hz + 0.5);
}

// "the device measures from 50 kHz up: the sweep starts there, not at
// 30 kHz", said once.
void SayClamped(DeviceState *device, uint64_t asked_hz)
{
    if (device->clamp_said)
        return;
    device->clamp_said = true;
    char text[VNA_MESSAGE_CAPACITY];
    size_t length = AppendBounded(text, sizeof text, 0, "the device measures from ");
    length = AppendWhole(text, sizeof text, length, ExactDouble((int64_t)device->lowest_hz) / HZ_PER_KHZ);
    length = AppendBounded(text, sizeof text, length, " kHz up: the sweep starts there, not at ");
    length = AppendWhole(text, sizeof text, length, ExactDouble((int64_t)asked_hz) / HZ_PER_KHZ);
    AppendBounded(text, sizeof text, length, " kHz");
    Queue(device, SOURCE_WARNING, text);
}

bool MakeRoom(DeviceState *device, uint32_t points)
{
    if (points <= device->capacity)
        return true;
    size_t size = points * sizeof(TouchstonePoint);
    TouchstonePoint *whole = (TouchstonePoint *)realloc(device->points, size);
    if (whole != NULL)
        device->points = whole;
    TouchstonePoint *incoming = (TouchstonePoint *)realloc(device->incoming, size);
    if (incoming != NULL)
        device->incoming = incoming;
    if (whole == NULL || incoming == NULL)
        return false;
    device->capacity = points;
    return true;
}

// The device's own count of points (and more scans of it where that is
// too few), its lowest frequency kept to.
bool SweepDevice(void *state, const SourceSweep *asked)
{
    DeviceState *device = State(state);
    if (device->refused)
        return false;
    if (!device->identified) {
        Refuse(device, VnaPlanWords(VNA_PLAN_NOT_IDLE));
        return false;
    }
    uint64_t start_hz = WholeHertz(asked->start_hz);
    uint64_t stop_hz = WholeHertz(asked->stop_hz);
    if (start_hz < device->lowest_hz) {
        SayClamped(device, start_hz);
        start_hz = device->lowest_hz;
    }
    uint32_t points = (uint32_t)asked->points;
    if (asked->points <= 0) {
        uint32_t scan = device->scan_points;
        points = scan * ((FEWEST_SWEEP_POINTS + scan - 1) / scan);
    }
    // A count beyond the protocols' is refused by the plan, in its words.
    if (points <= VNA_MOST_POINTS && !MakeRoom(device, points)) {
        Refuse(device, "no room for the sweep's points");
        return false;
    }
    VnaPlanVerdict verdict = SweepVna(&device->vna, start_hz, stop_hz, points);
    if (verdict != VNA_PLAN_MADE) {
        Refuse(device, VnaPlanWords(verdict));
        CloseVna(&device->vna);
    }
    Pump(device);
    return !device->refused;
}

void LoseDevice(void *state)
{
    DeviceState *device = State(state);
    if (device->refused)
        return;
    LoseVna(&device->vna);
    Pump(device);
}

Measurement DevicePoints(const void *state, const char *name)
{
    const DeviceState *device = (const DeviceState *)state;
    Measurement measurement = {name, device->points, device->point_count, 2, true, 0, TOUCHSTONE_REFERENCE_OHMS};
    return measurement;
}

// A device's points have no lines to name.
bool DeviceCovers(const void *state, double frequency_hz, TouchstoneError *error)
{
    const DeviceState *device = (const DeviceState *)state;
    if (PointsCover(device->points, device->point_count, frequency_hz, 0, 0, error))
        return true;
    error->line = 0;
    return false;
}

const TouchstoneError *DeviceRefusal(const void *state)
{
    return &((const DeviceState *)state)->error;
}

void ReleaseDevice(void *state)
{
    DeviceState *device = State(state);
    free(device->points);
    free(device->incoming);
    free(device);
}

}  // namespace

const SourceKind VNA_DEVICE_SOURCE = {
    "device", PREFIX, TakesDevice, StartDevice, FeedDevice, FinishDevice, DevicePoints, DeviceCovers, DeviceRefusal,
    ReleaseDevice, TickDevice, DeviceDeadline, NextDeviceEvent, SweepDevice, LoseDevice,
};
