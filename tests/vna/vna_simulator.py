#!/usr/bin/python3
"""A VNA on a pseudo-terminal, for the tests: either family's protocol,
with a bridged-T board behind it and the faults a bench has.

    vna_simulator.py --protocol shell|v2 --control FILE --log FILE
    vna_simulator.py --check-board

It opens a pseudo-terminal in raw mode, prints its slave's path on a line
of its own and answers there until it is killed (or, unplugged, it closes
the master and ends). The control file (JSON) is read at the start and
again before each scan, so a test may change the board between sweeps:

    {"board": {"r1": 51, "r2": 51, "l1": 5.687e-7, "c1": 2.27e-10,
               "l2": 5.687e-7, "c2": 2.27e-10, "q": 150},
     "noise": 1e-4, "seed": 1, "firmware": "new" or "old",
     "calibrated": true, "own_sweep": [50000, 900000000, 101],
     "faults": {"hung": false, "chatter": false, "hung_scan": 0, "slow": 0.0,
                "cut_short": 0, "stray": 0, "bad_index": 0,
                "bad_checksum": 0, "skew": 0, "unplug_scan": 0, "start_index": 0}}

A hung device answers nothing, a chattering one "?!" to everything. A
count fault spoils that many scans from the first (skew: the shell
answers another sweep's frequencies, a step higher); unplug_scan N pulls
the cable during the Nth scan's answer. "old" firmware is, for the shell,
one of 101 points that knows neither info nor scan_bin, and for the V2
one that sends the raw forward wave and no checksum; "update" is a V2
waiting for new firmware.

Every command received and every scan's exact values go to the log, one
JSON object a line: {"command": TEXT} (the V2's register writes as
{"write": [ADDRESS, VALUE]}), and {"scan": {start, stop, points,
binary}, "points": [...]} where a shell point is [frequency, the four
singles as doubles, the four texts printed] and a V2 point is [index,
frequency, fwd, rev0, rev1] with each wave a pair of int32.

--check-board holds the board's S-parameters to scikit-rf's Circuit.
"""
import argparse
import json
import math
import os
import select
import struct
import sys
import time
import tty
import warnings

import numpy as np

Z0 = 50.0
PI = np.longdouble("3.14159265358979323846264338327950288")
SHELL_PROMPT = b"ch> "
SHELL_BANNER = b"\r\n\r\nNanoVNA Shell\r\n" + SHELL_PROMPT
SHELL_LINE_LIMIT = 48
SHELL_NEW_POINTS = 401
SHELL_OLD_POINTS = 101
SHELL_COMMANDS = ("scan scan_bin data frequencies freq sweep power bandwidth pause resume cal save recall "
                  "help info version")
SHELL_OLD_COMMANDS = "scan data frequencies freq sweep power bandwidth pause resume cal save recall help version"
V2_VARIANT, V2_PROTOCOL, V2_BOARD, V2_MAJOR, V2_MINOR = 2, 1, 2, 1, 3
V2_UPDATE_MODE = 0xFF
V2_POINTS_LIMIT = 1024
V2_UNIT = 1 << 30
V2_OLD_FORWARD = (123456789, -23456789)
STRAY = b"\x07\xfe?~"
DROP_AFTER_S = 1.0


def board_s(board, frequencies):
    """S11 and S21 of the board at each frequency, by nodal analysis: port
    1 -R1- centre -R2- port 2, L1 in series with C1 from port 1 to port 2,
    L2 parallel C2 from the centre to ground, each coil with a series loss
    of w L / Q; the centre eliminated from the admittance matrix, then
    S = 2 (I + z0 Y)^-1 - I. In extended precision: where the board is
    matched, S11 is the small difference of large terms."""
    f = np.asarray(frequencies, dtype=np.longdouble)
    w = 2 * PI * f
    value = {name: np.longdouble(board[name]) for name in ("r1", "r2", "l1", "c1", "l2", "c2", "q")}
    coil1 = w * value["l1"] / value["q"] + 1j * w * value["l1"]
    coil2 = w * value["l2"] / value["q"] + 1j * w * value["l2"]
    yb = 1 / (coil1 + 1 / (1j * w * value["c1"]))
    ys = 1 / coil2 + 1j * w * value["c2"]
    g1, g2 = 1 / value["r1"], 1 / value["r2"]
    d = g1 + g2 + ys
    a11 = 1 + Z0 * (g1 + yb - g1 * g1 / d)
    a22 = 1 + Z0 * (g2 + yb - g2 * g2 / d)
    a12 = Z0 * (-yb - g1 * g2 / d)
    determinant = a11 * a22 - a12 * a12
    s11 = 2 * a22 / determinant - 1
    s21 = -2 * a12 / determinant
    return s11.astype(complex), s21.astype(complex)


def check_board():
    """The model against scikit-rf's Circuit, built from each element's
    impedance through ABCD, for boards symmetric and not, lossy coils."""
    for alias, kind in (("complex", complex), ("float", float), ("int", int)):
        if not hasattr(np, alias):
            setattr(np, alias, kind)
    warnings.filterwarnings("ignore")
    import skrf
    boards = [
        {"r1": 51, "r2": 51, "l1": 5.687e-7, "c1": 2.27e-10, "l2": 5.687e-7, "c2": 2.27e-10, "q": 150},
        {"r1": 47, "r2": 56, "l1": 1.2e-6, "c1": 1.5e-10, "l2": 0.9e-6, "c2": 3.3e-10, "q": 40},
    ]
    f = np.geomspace(1e5, 3e8, 401)
    freq = skrf.Frequency.from_f(f, unit="hz")
    worst = 0.0
    for board in boards:
        w = freq.w

        def series(impedance, name):
            abcd = np.zeros((len(f), 2, 2), dtype=complex)
            abcd[:, 0, 0] = abcd[:, 1, 1] = 1
            abcd[:, 0, 1] = impedance
            element = skrf.Network(frequency=freq, z0=Z0, name=name)
            element.s = skrf.network.a2s(abcd, Z0)
            return element

        coil = lambda l: w * l / board["q"] + 1j * w * l  # noqa: E731
        bridge = series(coil(board["l1"]) + 1 / (1j * w * board["c1"]), "bridge")
        r1 = series(np.full(len(f), float(board["r1"])), "r1")
        r2 = series(np.full(len(f), float(board["r2"])), "r2")
        y = 1 / coil(board["l2"]) + 1j * w * board["c2"]
        shunt = skrf.Network(frequency=freq, z0=Z0, name="shunt")
        shunt.s = ((1 - Z0 * y) / (1 + Z0 * y)).reshape(-1, 1, 1)
        port1 = skrf.Circuit.Port(freq, "port1", z0=Z0)
        port2 = skrf.Circuit.Port(freq, "port2", z0=Z0)
        circuit = skrf.Circuit([[(port1, 0), (r1, 0), (bridge, 0)], [(port2, 0), (r2, 1), (bridge, 1)],
                                [(r1, 1), (r2, 0), (shunt, 0)]])
        s = circuit.network.s
        s11, s21 = board_s(board, f)
        for ours, theirs in ((s11, s[:, 0, 0]), (s21, s[:, 1, 0])):
            error = np.abs(ours - theirs) / np.maximum(np.abs(theirs), 1e-3)
            worst = max(worst, float(error.max()))
    print("board model against scikit-rf: worst relative difference %.3g" % worst)
    return 0 if worst <= 1e-12 else 1


class Device:
    def __init__(self, options):
        self.options = options
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.log = open(options.log, "a", buffering=1)
        self.control = {}
        self.scans = 0
        self.read_control()
        self.banner_sent = False
        self.line = b""
        self.paused = False
        own = self.control.get("own_sweep", [50000, 900000000, 101])
        self.own_sweep = [int(own[0]), int(own[1]), int(own[2])]
        self.registers = bytearray(256)
        major = V2_UPDATE_MODE if self.control.get("firmware") == "update" else V2_MAJOR
        self.registers[0xF0:0xF5] = bytes([V2_VARIANT, V2_PROTOCOL, V2_BOARD, major, V2_MINOR])
        self.v2_pending = b""
        self.v2_position = 0
        self.v2_records = 0
        self.v2_values = None

    def read_control(self):
        with open(self.options.control) as stream:
            self.control = json.load(stream)

    def fault(self, name):
        return self.control.get("faults", {}).get(name, 0)

    def spoils(self, name):
        """Whether the count fault name spoils the scan being answered (and
        the log says so)."""
        spoiled = self.scans <= int(self.fault(name))
        if spoiled:
            self.record({"spoiled": name})
        return spoiled

    def record(self, entry):
        self.log.write(json.dumps(entry) + "\n")

    def send(self, data):
        """Writes data, slowly when the fault says so. What no one reads for
        a while is dropped, as a USB port no program has open drops it."""
        slow = float(self.fault("slow"))
        piece = 7 if slow > 0 else len(data)
        at = 0
        while at < len(data):
            _, writable, _ = select.select([], [self.master], [], DROP_AFTER_S)
            if not writable:
                self.record({"dropped": len(data) - at})
                return
            try:
                at += os.write(self.master, data[at:at + piece])
            except BlockingIOError:
                continue
            if slow > 0:
                time.sleep(slow)

    def unplug(self):
        os.close(self.master)
        self.record({"unplugged": True})
        sys.exit(0)

    def measure(self, frequencies):
        board = self.control["board"]
        s11, s21 = board_s(board, frequencies)
        noise = float(self.control.get("noise", 0))
        if noise > 0:
            rng = np.random.default_rng(int(self.control.get("seed", 1)) * 1000 + self.scans)
            shape = len(frequencies)
            s11 = s11 + noise * (rng.standard_normal(shape) + 1j * rng.standard_normal(shape))
            s21 = s21 + noise * (rng.standard_normal(shape) + 1j * rng.standard_normal(shape))
        return s11, s21

    # --- The shell ---

    def shell_points_limit(self):
        return SHELL_OLD_POINTS if self.control.get("firmware") == "old" else SHELL_NEW_POINTS

    def shell_input(self, data):
        if not self.banner_sent:
            self.banner_sent = True
            self.send(SHELL_BANNER)
        for byte in data:
            if byte in (0x08, 0x7F):
                self.line = self.line[:-1]
            elif byte == 0x0D:
                line = self.line.decode("latin-1")
                self.line = b""
                self.send(b"\r\n")
                self.shell_execute(line)
                self.send(SHELL_PROMPT)
            elif byte >= 0x20 and len(self.line) < SHELL_LINE_LIMIT - 1:
                self.send(bytes([byte]))
                self.line += bytes([byte])

    def shell_execute(self, line):
        words = line.split()
        if not words:
            return
        self.record({"command": line})
        name, arguments = words[0], words[1:]
        old = self.control.get("firmware") == "old"
        if name == "version":
            self.send(b"1.2.00-sim\r\n")
        elif name == "info" and not old:
            self.send(b"Board: NanoVNA-H 4 (simulated)\r\n"
                      b"Version: 1.2.00-sim [p:%d, IF:12k, ADC:384k, Lcd:480x320]\r\n"
                      b"Platform: the tests' simulator\r\n" % self.shell_points_limit())
        elif name == "help":
            self.send(b"Commands: " + (SHELL_OLD_COMMANDS if old else SHELL_COMMANDS).encode() + b"\r\n")
        elif name == "cal":
            self.send(b"load open short thru isoln Es Er Et cal'ed \r\n" if self.control.get("calibrated", True)
                      else b"\r\n")
        elif name == "sweep":
            if arguments:
                self.own_sweep = [int(arguments[0]), int(arguments[1]), int(arguments[2])]
            else:
                self.send(b"%d %d %d\r\n" % tuple(self.own_sweep))
        elif name == "pause":
            self.paused = True
        elif name == "resume":
            self.paused = False
        elif name == "scan" or (name == "scan_bin" and not old):
            self.shell_scan(arguments, name == "scan_bin")
        else:
            self.send(name.encode("latin-1") + b"?\r\n")

    def shell_frequencies(self, start, stop, points):
        """The firmware's: the span's remainder spread over the steps."""
        if points == 1:
            return [start]
        steps = points - 1
        delta, error = divmod(stop - start, steps)
        return [start + delta * i + (steps // 2 + error * i) // steps for i in range(points)]

    def shell_scan(self, arguments, binary):
        start, stop = int(arguments[0]), int(arguments[1])
        points = int(arguments[2])
        if start == 0 or stop == 0 or start > stop:
            self.send(b"frequency range is invalid\r\n")
            return
        if points == 0 or points > self.shell_points_limit():
            self.send(b"sweep points exceeds range %d\r\n" % self.shell_points_limit())
            return
        self.scans += 1
        self.read_control()
        if self.spoils("hung_scan"):
            while True:
                time.sleep(1)
        frequencies = self.shell_frequencies(start, stop, points)
        if self.spoils("skew"):
            step = (stop - start) // max(points - 1, 1)
            frequencies = [f + step for f in frequencies]
        s11, s21 = self.measure(frequencies)
        values = np.empty((points, 4), dtype=np.float32)
        values[:, 0], values[:, 1] = s11.real, s11.imag
        values[:, 2], values[:, 3] = s21.real, s21.imag
        self.paused = True
        entries = []
        chunks = []
        if binary:
            chunks.append(struct.pack("<HH", 0x87, points))
        for i, f in enumerate(frequencies):
            singles = [float(v) for v in values[i]]
            texts = ["%.9f" % v for v in singles]
            entries.append([f] + singles + texts)
            if binary:
                chunks.append(struct.pack("<Iffff", f, *values[i]))
            else:
                chunks.append(("%d %s %s %s %s \r\n" % tuple([f] + texts)).encode())
        self.record({"scan": {"start": start, "stop": stop, "points": points, "binary": binary}, "points": entries})
        if self.spoils("cut_short"):
            chunks = chunks[:len(chunks) // 2]
        if self.spoils("stray"):
            middle = len(chunks) // 2
            chunks[middle] = chunks[middle][:5] + STRAY + chunks[middle][5:]
        answer = b"".join(chunks)
        if self.scans == int(self.fault("unplug_scan")):
            self.send(answer[:len(answer) // 3])
            self.unplug()
        self.send(answer)

    # --- The V2 ---

    def v2_input(self, data):
        self.v2_pending += data
        while self.v2_pending:
            used = self.v2_command(self.v2_pending)
            if used == 0:
                return
            self.v2_pending = self.v2_pending[used:]

    def v2_command(self, data):
        """Takes one command from data; returns its length, 0 for not yet whole."""
        operation = data[0]
        if operation == 0x00:
            return 1
        if operation == 0x0D:
            self.send(b"2")
            return 1
        sizes = {0x10: 1, 0x11: 2, 0x12: 4}
        if operation in sizes:
            if len(data) < 2:
                return 0
            address = data[1]
            self.send(bytes(self.registers[(address + i) & 0xFF] for i in range(sizes[operation])))
            return 2
        if operation == 0x18:
            if len(data) < 3:
                return 0
            if data[1] == 0x30:
                self.v2_read(data[2])
            return 3
        writes = {0x20: 1, 0x21: 2, 0x22: 4, 0x23: 8}
        if operation in writes:
            length = 2 + writes[operation]
            if len(data) < length:
                return 0
            address = data[1]
            value = int.from_bytes(data[2:length], "little")
            for i in range(writes[operation]):
                self.registers[(address + i) & 0xFF] = data[2 + i]
            self.record({"write": [address, value]})
            self.v2_written(address)
            return length
        return 1

    def v2_sweep(self):
        start = int.from_bytes(self.registers[0x00:0x08], "little")
        step = int.from_bytes(self.registers[0x10:0x18], "little")
        points = min(int.from_bytes(self.registers[0x20:0x22], "little"), V2_POINTS_LIMIT)
        return start, step, points

    def v2_written(self, address):
        if address in (0x00, 0x10, 0x20):
            self.v2_position = int(self.fault("start_index"))
            self.v2_records = 0
        if address == 0x30:
            self.scans += 1
            self.read_control()
            start, step, points = self.v2_sweep()
            self.v2_position = int(self.fault("start_index")) % max(points, 1)
            self.v2_records = 0
            self.v2_values = self.measure([start + i * step for i in range(points)]) if points else None
            self.record({"scan": {"start": start, "stop": start + (points - 1) * step, "points": points,
                                  "binary": True}, "points": []})

    def v2_record(self, index, start, step, s11, s21):
        old = self.control.get("firmware") == "old"
        forward = V2_OLD_FORWARD if old else (V2_UNIT, 0)
        fwd = complex(*forward)

        def wave(s):
            value = s * fwd
            return (int(np.clip(round(value.real), -2**31, 2**31 - 1)),
                    int(np.clip(round(value.imag), -2**31, 2**31 - 1)))

        rev0, rev1 = wave(s11), wave(s21)
        shown = index
        if self.spoils("bad_index") and self.v2_records == 3:
            shown = index + 7000
        record = bytearray(struct.pack("<iiiiiiH", *forward, *rev0, *rev1, shown) + bytes(6))
        if not old:
            checksum = 0x46
            for byte in record[:31]:
                checksum = ((checksum ^ ((checksum << 1) | 1)) ^ byte) & 0xFF
            record[31] = checksum
            if self.spoils("bad_checksum") and self.v2_records == 5:
                record[31] ^= 0x5A
        self.log.write(json.dumps({"record": [index, start + index * step, list(forward), list(rev0),
                                              list(rev1)]}) + "\n")
        return bytes(record)

    def v2_read(self, count):
        start, step, points = self.v2_sweep()
        if points == 0:
            return
        if self.spoils("hung_scan"):
            while True:
                time.sleep(1)
        answer = b""
        cut = self.spoils("cut_short") and self.v2_records == 0
        if self.v2_values is None or len(self.v2_values[0]) != points:
            self.v2_values = self.measure([start + i * step for i in range(points)])
        s11, s21 = self.v2_values
        for _ in range(count):
            index = self.v2_position
            self.v2_position = (self.v2_position + 1) % points
            answer += self.v2_record(index, start, step, s11[index], s21[index])
            self.v2_records += 1
        if cut:
            answer = answer[:len(answer) // 2]
        if self.spoils("stray") and self.v2_records == count:
            answer = answer[:40] + STRAY + answer[40:]
        if self.scans == int(self.fault("unplug_scan")):
            self.send(answer[:len(answer) // 3])
            self.unplug()
        self.send(answer)

    def serve(self):
        print(os.ttyname(self.slave), flush=True)
        take = self.shell_input if self.options.protocol == "shell" else self.v2_input
        while True:
            ready, _, _ = select.select([self.master], [], [], 1.0)
            if not ready:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                # No one has the slave open for now: wait for the next.
                time.sleep(0.01)
                continue
            if not data or self.control.get("faults", {}).get("hung"):
                continue
            if self.control.get("faults", {}).get("chatter"):
                self.send(b"?!")
                continue
            take(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--protocol", choices=("shell", "v2"), default="shell")
    parser.add_argument("--control")
    parser.add_argument("--log")
    parser.add_argument("--check-board", action="store_true")
    options = parser.parse_args()
    if options.check_board:
        return check_board()
    Device(options).serve()
    return 0


if __name__ == "__main__":
    sys.exit(main())
