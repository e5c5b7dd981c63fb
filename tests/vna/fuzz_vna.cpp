// libFuzzer entry: whatever a device sends, in whatever pieces and with
// whatever silences, a session must never fault, must end (a bounded
// number of deadlines on), and its points must be finite and at the
// frequencies of the sweep it asked for. The input is read as records:
// a byte's low bits pick a piece's length or a silence, and the bytes
// after it are the piece. The dictionary beside this file holds the
// protocols' words, so the fuzzer finds its way past the probe.
#include "num/ieee.h"
#include "vna/vna.h"

#include <stdint.h>
#include <stdlib.h>

namespace {

const uint64_t START_HZ = 1000000;
const uint64_t STOP_HZ = 1000400;
const uint32_t POINTS = 41;
const uint8_t SILENCE = 0x3F;

VnaSession Session;

void TakeEvents(int64_t now)
{
    (void)now;
    VnaEvent event;
    while (NextVnaEvent(&Session, &event)) {
        if (event.kind == VNA_EVENT_IDENTIFIED || event.kind == VNA_EVENT_SWEPT) {
            if (event.kind == VNA_EVENT_SWEPT && event.count != POINTS)
                abort();
            SweepVna(&Session, START_HZ, STOP_HZ, POINTS);
        }
        if (event.kind == VNA_EVENT_POINTS) {
            for (uint32_t i = 0; i < event.count; ++i) {
                const VnaPoint &p = event.points[i];
                double expected = (double)(START_HZ + (event.first + i) * 10);
                double off = p.frequency_hz - expected;
                if (!IsFinite(p.s11.re) || !IsFinite(p.s11.im) || !IsFinite(p.s21.re) || !IsFinite(p.s21.im) ||
                    off > 5 || off < -5 || event.first + event.count > POINTS)
                    abort();
            }
        }
    }
}

void Write(int64_t now)
{
    size_t length;
    VnaOutput(&Session, &length);
    if (length > 0)
        MarkVnaWritten(&Session, now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StartVna(&Session);
    int64_t now = 0;
    size_t at = 0;
    while (at < size && !VnaDone(&Session)) {
        TakeEvents(now);
        Write(now);
        uint8_t control = data[at++];
        if ((control & SILENCE) == SILENCE) {
            int64_t deadline = VnaDeadline(&Session);
            now = deadline == VNA_NO_DEADLINE ? now + 1 : deadline;
            TickVna(&Session, now);
            continue;
        }
        size_t length = (size_t)(control & SILENCE) + 1;
        if (length > size - at)
            length = size - at;
        FeedVna(&Session, data + at, length, ++now);
        at += length;
    }
    CloseVna(&Session);
    // Once the device falls silent, every session ends within a few bounds.
    for (int round = 0; round < 64 && !VnaDone(&Session); ++round) {
        TakeEvents(now);
        Write(now);
        int64_t deadline = VnaDeadline(&Session);
        now = deadline == VNA_NO_DEADLINE ? now + 1 : deadline;
        TickVna(&Session, now);
        if (round == 32)
            CloseVna(&Session);
    }
    TakeEvents(now);
    Write(now);
    if (!VnaDone(&Session))
        abort();
    return 0;
}
