#!/usr/bin/python3
"""The vna layer through a real serial port: the probe (vna_probe.cpp)
against the tests' simulated device (vna_simulator.py) on a
pseudo-terminal, for both families, each firmware, the cutting of a sweep
into scans and every fault a bench has.

    vna_probe_test.py PROBE [--other HOST_PROBE]

Every point the probe prints must be what the device sent, read back
independently from the simulator's log: the shell's singles exactly, its
printed texts as Python reads them, the V2's waves divided exactly (by
Fraction) to within the rounding of one complex division. Every fault
must end in its words, status 1 and within its time. PROBE ending in .exe
runs under Wine with a COM port mapped to the pseudo-terminal (Wine's
dosdevices/comN link), and with --other every case must also print byte
for byte what the host's probe prints against a fresh simulator.
"""
import argparse
import concurrent.futures
import copy
import fcntl
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from fractions import Fraction

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIMULATOR = os.path.join(ROOT, "tests", "vna", "vna_simulator.py")
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
PYTHON = "/usr/bin/python3"

BOARD = {"r1": 51, "r2": 51, "l1": 5.687e-7, "c1": 2.27e-10, "l2": 5.687e-7, "c2": 2.27e-10, "q": 150}
OWN_SWEEP = [50000, 900000000, 101]
CONTROL = {"board": BOARD, "noise": 1e-4, "seed": 1, "firmware": "new", "calibrated": True,
           "own_sweep": OWN_SWEEP, "faults": {}}
# The window a 14 MHz board's fit sweeps: a third to three times.
START, STOP = 4666666, 42000000
SHELL_POINTS, V2_POINTS = 801, 1501
# The bounds the session waits (vna/vna.h).
PROBE_MS, IDLE_MS, SETTLE_MS, SCAN_BASE_MS, SCAN_POINT_MS = 1500, 2000, 200, 3000, 50
# What the simulated devices say they are.
DEVICES = {
    ("shell", "new"): 'device shell "NanoVNA-H 4 (simulated)" firmware "1.2.00-sim" scan 401 binary',
    ("shell", "old"): 'device shell "NanoVNA" firmware "1.2.00-sim" scan 101 text',
    ("v2", "new"): 'device v2 "NanoVNA V2 (board 2)" firmware "1.3" scan 1024 binary',
    ("v2", "old"): 'device v2 "NanoVNA V2 (board 2)" firmware "1.3" scan 1024 binary',
}
MOST_POINTS = {("shell", "new"): 401, ("shell", "old"): 101, ("v2", "new"): 1024, ("v2", "old"): 1024}
# A double's relative rounding, and how many of them a complex division may lose.
EPSILON = 2.0 ** -52
DIVISION_ROUNDINGS = 4
# A start-up under Wine, over the bounds.
WINE_ALLOWANCE_S = 4.0

OPTIONS = None
FAILURES = []
LOCK = threading.Lock()


def check(condition, what):
    if not condition:
        with LOCK:
            FAILURES.append(what)
            print("FAIL:", what, flush=True)
    return condition


def wine_prefix():
    return os.environ.get("VANTREL_WINEPREFIX", os.path.join(ROOT, "build", "wineprefix-test"))


class ComPorts:
    """Wine's COM ports, each a link in the prefix's dosdevices to a
    pseudo-terminal; a number for each case running, from numbers of this
    test's own, since the tests that map them share the prefix and may run
    at once."""

    def __init__(self, numbers):
        self.free = list(numbers)
        self.lock = threading.Lock()

    def map(self, pts):
        with self.lock:
            number = self.free.pop(0)
        link = os.path.join(wine_prefix(), "dosdevices", "com%d" % number)
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(pts, link)
        return "COM%d" % number

    def unmap(self, name):
        number = int(name[3:])
        link = os.path.join(wine_prefix(), "dosdevices", "com%d" % number)
        if os.path.lexists(link):
            os.unlink(link)
        with self.lock:
            self.free.append(number)


COM_PORTS = ComPorts(range(20, 70))


class Simulator:
    def __init__(self, protocol, control, directory):
        self.protocol = protocol
        self.control_path = os.path.join(directory, "control-%s.json" % protocol)
        self.log_path = os.path.join(directory, "log-%s.jsonl" % protocol)
        self.set_control(control)
        self.process = subprocess.Popen([PYTHON, SIMULATOR, "--protocol", protocol, "--control", self.control_path,
                                         "--log", self.log_path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.pts = self.process.stdout.readline().strip()
        if not self.pts.startswith("/dev/"):
            sys.exit("the simulator did not start: %s" % self.process.stderr.read())

    def set_control(self, control):
        with open(self.control_path + ".new", "w") as stream:
            json.dump(control, stream)
        os.replace(self.control_path + ".new", self.control_path)

    def entries(self):
        with open(self.log_path) as stream:
            return [json.loads(line) for line in stream if line.strip()]

    def wait_for(self, predicate, seconds=5.0):
        """The log, once predicate holds for it or the time is up: the
        device may still be taking what the probe wrote before it ended."""
        until = time.monotonic() + seconds
        while True:
            entries = self.entries()
            if predicate(entries) or time.monotonic() > until:
                return entries
            time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


class Run:
    def __init__(self, status, out, err, seconds):
        self.status, self.out, self.err, self.seconds = status, out, err, seconds


def run_probe(program, port, arguments, simulated=True, timeout=120):
    """The probe with "{port}" among its arguments standing for port: a
    simulator's pseudo-terminal (mapped to a COM port under Wine, and then
    written PORT in the output), or a name as it is."""
    name = port
    wine = program.endswith(".exe")
    if wine and simulated:
        name = COM_PORTS.map(port)
    command = ([WINE_RUN] if wine else []) + [program] + [name if a == "{port}" else a for a in arguments]
    began = time.monotonic()
    try:
        result = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    finally:
        if wine and simulated:
            COM_PORTS.unmap(name)
    seconds = time.monotonic() - began

    def normal(text):
        text = text.replace("\r\n", "\n")
        return text.replace(name, "PORT").replace(port, "PORT") if simulated else text

    return Run(result.returncode, normal(result.stdout), normal(result.stderr), seconds)


def plan(start, stop, points, most):
    """The sweep and its scans as vna/vna.h says: the whole-hertz step at or
    below the span over the steps, and near equal scans of at most most."""
    step = (stop - start) // (points - 1)
    most = min(max(most, 11), 1024)
    count = -(-points // most)
    base, longer = divmod(points, count)
    scans, first = [], 0
    for i in range(count):
        n = base + (1 if i < longer else 0)
        scans.append((first, n))
        first += n
    return step, scans


def parse(out):
    """The probe's lines: the device, warnings, scans with their points."""
    result = {"device": None, "warnings": [], "scans": [], "swept": [], "closed": False, "found": None}
    for line in out.splitlines():
        word, _, rest = line.partition(" ")
        if word == "device":
            result["device"] = line
        elif word == "found":
            result["found"] = line
        elif line.startswith("warning: "):
            result["warnings"].append(line[len("warning: "):])
        elif word == "scan":
            first, count = (int(v) for v in rest.split())
            result["scans"].append({"first": first, "count": count, "points": []})
        elif word == "point":
            result["scans"][-1]["points"].append([float(v) for v in rest.split()])
        elif word == "swept":
            result["swept"].append(int(rest))
        elif word == "closed":
            result["closed"] = True
    return result


def log_scans(entries):
    """The simulator's scans in order, each with its points (a shell
    point's values, a V2 scan's last record of each index); a scan a fault
    spoiled is left out, since the probe asked it again."""
    scans = []
    for entry in entries:
        if "scan" in entry:
            scans.append({"range": entry["scan"], "points": entry["points"], "records": {}, "spoiled": False})
        elif "record" in entry and scans:
            scans[-1]["records"][entry["record"][0]] = entry["record"]
        elif "spoiled" in entry and scans:
            scans[-1]["spoiled"] = True
    return [scan for scan in scans if not scan["spoiled"]]


def matching_scans(logged, probe_scans, start, step):
    """For each scan the probe printed, the simulator's answer it took."""
    chosen, at = [], 0
    for scan in probe_scans:
        begin = start + scan["first"] * step
        while at < len(logged) and not (logged[at]["range"]["start"] == begin and
                                         logged[at]["range"]["points"] == scan["count"]):
            at += 1
        chosen.append(logged[at] if at < len(logged) else None)
        at += 1
    return chosen


def within_division(value, exact):
    """value, a pair of doubles, within DIVISION_ROUNDINGS roundings of the
    exact complex quotient's larger part."""
    scale = max(abs(exact[0]), abs(exact[1]))
    return all(abs(Fraction(v) - e) <= DIVISION_ROUNDINGS * EPSILON * scale for v, e in zip(value, exact))


def exact_quotient(a, b):
    """(a.re + j a.im) / (b.re + j b.im) in Fractions."""
    d = b[0] * b[0] + b[1] * b[1]
    return (Fraction(a[0] * b[0] + a[1] * b[1], d), Fraction(a[1] * b[0] - a[0] * b[1], d))


def check_points(name, protocol, firmware, parsed, logged, start, stop, points):
    """The scans cut the sweep as planned, and every point is the device's."""
    step, scans = plan(start, stop, points, MOST_POINTS[(protocol, firmware)])
    printed = [(s["first"], s["count"]) for s in parsed["scans"]]
    sweeps = max(len(parsed["swept"]), 1)
    check(printed == scans * sweeps, "%s: scans %s, planned %s" % (name, printed[:4], scans[:4]))
    check(all(n <= MOST_POINTS[(protocol, firmware)] for _, n in printed), "%s: a scan over the device's most" % name)
    chosen = matching_scans(logged, parsed["scans"], start, step)
    for scan, answer in zip(parsed["scans"], chosen):
        if answer is None:
            check(False, "%s: scan %d has no answer in the log" % (name, scan["first"]))
            continue
        check(answer["range"]["stop"] == start + (scan["first"] + scan["count"] - 1) * step,
              "%s: scan %d stops at %d" % (name, scan["first"], answer["range"]["stop"]))
        check(answer["range"]["binary"] == (protocol == "v2" or firmware == "new"),
              "%s: scan %d binary is %s" % (name, scan["first"], answer["range"]["binary"]))
        for i, point in enumerate(scan["points"]):
            frequency = start + (scan["first"] + i) * step
            if point[0] != frequency:
                check(False, "%s: point %d at %r Hz, not %d" % (name, scan["first"] + i, point[0], frequency))
                break
            if protocol == "shell":
                truth = answer["points"][i]
                singles, texts = truth[1:5], truth[5:9]
                if firmware == "new":
                    same = point[1:] == singles
                else:
                    same = point[1:] == [float(t) for t in texts] and all(
                        abs(float(t) - v) <= 5e-10 for t, v in zip(texts, singles))
                if not same:
                    check(False, "%s: point %d is %r, the device sent %r" % (name, scan["first"] + i, point, truth))
                    break
            else:
                record = answer["records"].get(i)
                if record is None or record[1] != frequency:
                    check(False, "%s: no record for index %d" % (name, i))
                    break
                forward, rev0, rev1 = record[2], record[3], record[4]
                s11, s21 = exact_quotient(rev0, forward), exact_quotient(rev1, forward)
                if firmware == "new":
                    same = point[1:] == [float(s11[0]), float(s11[1]), float(s21[0]), float(s21[1])]
                else:
                    same = within_division(point[1:3], s11) and within_division(point[3:5], s21)
                if not same:
                    check(False, "%s: point %d is %r, the record %r" % (name, i, point, record))
                    break


def with_changes(control, **changes):
    result = copy.deepcopy(control)
    for key, value in changes.items():
        if key in ("firmware", "calibrated", "own_sweep", "noise", "board"):
            result[key] = value
        else:
            result["faults"][key] = value
    return result


def scan_bound_ms(points):
    return SCAN_BASE_MS + SCAN_POINT_MS * points


def first_scan(start, stop, points, most):
    """The first scan's first and last frequency and its points."""
    step, scans = plan(start, stop, points, most)
    return start, start + (scans[0][1] - 1) * step, scans[0][1]


def scan_command(binary, start, stop, points):
    """The shell's command for the sweep's first scan."""
    first, last, count = first_scan(start, stop, points, 401 if binary else 101)
    return '"%s %d %d %d 7"' % ("scan_bin" if binary else "scan", first, last, count)


def v2_words(start, stop, points):
    first, last, count = first_scan(start, stop, points, 1024)
    return "the V2's sweep of %d to %d Hz in %d points" % (first, last, count)


# --- The cases: what to set, what to ask, what must come ---

def good_cases():
    """(name, protocol, control, arguments, extra check)"""
    return [
        ("shell binary in 2 scans", "shell", CONTROL, [START, STOP, SHELL_POINTS], None),
        ("shell old firmware, text in 3 scans", "shell", with_changes(CONTROL, firmware="old"), [START, STOP, 301], None),
        ("shell uncalibrated", "shell", with_changes(CONTROL, calibrated=False), [START, STOP, 401], None),
        ("shell on its own sweep", "shell", with_changes(CONTROL, own_sweep=[1000000, 9000000, 401]),
         [1000000, 9000000, 401], None),
        ("shell slow", "shell", with_changes(CONTROL, slow=0.0005), [START, STOP, 401], None),
        ("shell cut short once", "shell", with_changes(CONTROL, cut_short=1), [START, STOP, SHELL_POINTS], None),
        ("shell stray bytes once", "shell", with_changes(CONTROL, stray=1), [START, STOP, SHELL_POINTS], None),
        ("shell old firmware stray bytes once", "shell", with_changes(CONTROL, firmware="old", stray=1),
         [START, STOP, 101], None),
        ("shell two sweeps", "shell", CONTROL, ["--sweeps", 2, START, STOP, SHELL_POINTS], None),
        ("v2 in 2 scans", "v2", CONTROL, [START, STOP, V2_POINTS], None),
        ("v2 old firmware", "v2", with_changes(CONTROL, firmware="old"), [START, STOP, 401], None),
        ("v2 from mid-sweep", "v2", with_changes(CONTROL, start_index=300), [START, STOP, 401], None),
        ("v2 slow", "v2", with_changes(CONTROL, slow=0.0002), [START, STOP, 401], None),
        ("v2 cut short once", "v2", with_changes(CONTROL, cut_short=1), [START, STOP, 401], None),
        ("v2 bad index once", "v2", with_changes(CONTROL, bad_index=1), [START, STOP, 401], None),
        ("v2 bad checksum once", "v2", with_changes(CONTROL, bad_checksum=1), [START, STOP, 401], None),
        ("v2 stray bytes once", "v2", with_changes(CONTROL, stray=1), [START, STOP, 401], None),
        ("v2 two sweeps", "v2", CONTROL, ["--sweeps", 2, START, STOP, 401], None),
    ]


def fault_cases():
    """(name, protocol, control, arguments, words (a regular expression), bound in ms)"""
    few = 21
    return [
        ("shell hung", "shell", with_changes(CONTROL, hung=True), [START, STOP, 401],
         re.escape("no answer within 1500 ms to the probe (16 NUL bytes and a CR)"), PROBE_MS),
        ("v2 hung", "v2", with_changes(CONTROL, hung=True), [START, STOP, 401],
         re.escape("no answer within 1500 ms to the probe (16 NUL bytes and a CR)"), PROBE_MS),
        ("chatter", "shell", with_changes(CONTROL, chatter=True), [START, STOP, 401],
         re.escape('neither a NanoVNA nor a V2 answered the probe (16 NUL bytes and a CR): the answer was "?!"'),
         2 * PROBE_MS + SETTLE_MS),
        ("shell hung in a scan", "shell", with_changes(CONTROL, hung_scan=1), [START, STOP, few],
         re.escape("no answer within %d ms to %s" % (scan_bound_ms(few), scan_command(True, START, STOP, few))),
         scan_bound_ms(few)),
        ("v2 hung in a scan", "v2", with_changes(CONTROL, hung_scan=1), [START, STOP, few],
         re.escape("no answer within %d ms to %s" % (scan_bound_ms(few), v2_words(START, STOP, few))),
         scan_bound_ms(few)),
        ("shell cut short", "shell", with_changes(CONTROL, cut_short=99), [START, STOP, SHELL_POINTS],
         re.escape("the answer to %s ended after 200 of 401 points (asked twice)"
                   % scan_command(True, START, STOP, SHELL_POINTS)), 2 * IDLE_MS + SETTLE_MS),
        ("shell old firmware cut short", "shell", with_changes(CONTROL, firmware="old", cut_short=99),
         [START, STOP, 101],
         re.escape("the answer to %s ended after 50 of 101 points (asked twice)" % scan_command(False, START, STOP, 101)),
         SETTLE_MS),
        ("shell stray bytes", "shell", with_changes(CONTROL, stray=99), [START, STOP, 401],
         re.escape("the answer to %s is not the protocol's: a point at " % scan_command(True, START, STOP, 401)) +
         r"\d+" + re.escape(" Hz where %d Hz was asked (asked twice)" % (START + 201 * ((STOP - START) // 400))),
         SETTLE_MS),
        ("shell old firmware stray bytes", "shell", with_changes(CONTROL, firmware="old", stray=99), [START, STOP, 101],
         re.escape("the answer to %s is not the protocol's: the line \"" % scan_command(False, START, STOP, 101)) +
         r".*\\x07\\xfe\?~.*\(asked twice\)$", SETTLE_MS),
        ("shell answers another sweep", "shell", with_changes(CONTROL, skew=99), [START, STOP, 401],
         re.escape("the answer to %s is not the protocol's: a point at %d Hz where %d Hz was asked (asked twice)"
                   % (scan_command(True, START, STOP, 401), START + (STOP - START) // 400, START)), SETTLE_MS),
        ("v2 cut short", "v2", with_changes(CONTROL, cut_short=99), [START, STOP, 401],
         re.escape("the answer to %s ended after 127 of 401 points (asked twice)" % v2_words(START, STOP, 401)),
         2 * IDLE_MS + SETTLE_MS),
        ("v2 bad index", "v2", with_changes(CONTROL, bad_index=99), [START, STOP, 401],
         re.escape("the answer to %s is not the protocol's: a record for frequency index 7003 of 401 (asked twice)"
                   % v2_words(START, STOP, 401)), SETTLE_MS),
        ("v2 bad checksum", "v2", with_changes(CONTROL, bad_checksum=99), [START, STOP, 401],
         re.escape("the answer to %s is not the protocol's: a record whose checksum fails (asked twice)"
                   % v2_words(START, STOP, 401)), SETTLE_MS),
        ("v2 stray bytes", "v2", with_changes(CONTROL, stray=99), [START, STOP, 401],
         re.escape("the answer to %s is not the protocol's: a record whose checksum fails (asked twice)"
                   % v2_words(START, STOP, 401)), SETTLE_MS),
        ("v2 waiting for firmware", "v2", with_changes(CONTROL, firmware="update"), [START, STOP, 401],
         re.escape("the V2 is waiting for new firmware (its register 0xF3 reads 0xFF)"), 0),
        ("shell unplugged", "shell", with_changes(CONTROL, unplug_scan=1), [START, STOP, 401],
         re.escape("the device went away (unplugged?) while the answer to %s was awaited"
                   % scan_command(True, START, STOP, 401)), 0),
        ("v2 unplugged", "v2", with_changes(CONTROL, unplug_scan=1), [START, STOP, 401],
         re.escape("the device went away (unplugged?) while the answer to %s was awaited" % v2_words(START, STOP, 401)),
         0),
    ]


def run_good(case, directory):
    name, protocol, control, arguments, _ = case
    simulator = Simulator(protocol, control, directory)
    try:
        run = run_probe(OPTIONS.probe, simulator.pts, ["{port}"] + [str(a) for a in arguments])
        entries = simulator.wait_for(lambda entries: left_as_found(protocol, entries))
    finally:
        simulator.stop()
    check(run.status == 0, "%s: status %d: %s" % (name, run.status, run.err.strip()))
    parsed = parse(run.out)
    firmware = control["firmware"]
    check(parsed["device"] == DEVICES[(protocol, firmware)], "%s: %r" % (name, parsed["device"]))
    numbers = [a for a in arguments if not isinstance(a, str)]
    start, stop, points = numbers[-3:]
    check_points(name, protocol, firmware, parsed, log_scans(entries), start, stop, points)
    check(parsed["swept"] == [points] * (2 if "--sweeps" in arguments else 1), "%s: swept %r" % (name, parsed["swept"]))
    check(parsed["closed"], "%s: not closed" % name)
    check_warnings(name, protocol, control, parsed, arguments)
    check_left_as_found(name, protocol, entries)
    return run


def check_warnings(name, protocol, control, parsed, arguments):
    expected = []
    if protocol == "v2":
        expected.append("a V2 sends its points over USB without its own calibration: the points are raw")
    elif not control["calibrated"]:
        expected.append("the device applies no calibration of its own (its cal answers without cal'ed): "
                        "the points are raw")
    elif control["own_sweep"] != [a for a in arguments if not isinstance(a, str)][-3:]:
        start, stop, points = [a for a in arguments if not isinstance(a, str)][-3:]
        step, scans = plan(start, stop, points, MOST_POINTS[(protocol, control["firmware"])])
        own = control["own_sweep"]
        expected.append("the device interpolates its calibration unless it was made for this sweep: its own sweep "
                        "is %d to %d Hz in %d points, this one %d to %d Hz in %d scans of up to %d points"
                        % (own[0], own[1], own[2], start, start + (points - 1) * step, len(scans), scans[0][1]))
    check(parsed["warnings"] == expected, "%s: warnings %r" % (name, parsed["warnings"]))


def left_as_found(protocol, entries):
    if protocol == "shell":
        commands = [e["command"] for e in entries if "command" in e]
        return commands[-1:] == ["resume"]
    return [e["write"] for e in entries if "write" in e][-1:] == [[0x26, 2]]


def check_left_as_found(name, protocol, entries):
    """The shell given back its own sweep and running; the V2 out of USB mode."""
    if protocol == "shell":
        commands = [e["command"] for e in entries if "command" in e]
        scans = [i for i, c in enumerate(commands) if c.startswith("scan")]
        check("pause" in commands[:scans[0] if scans else len(commands)], "%s: not paused before scanning" % name)
        check(commands[-2:] == ["sweep %d %d %d" % tuple(OWN_SWEEP), "resume"] or
              commands[-2:] == ["sweep 1000000 9000000 401", "resume"],
              "%s: the device left with %r" % (name, commands[-2:]))
    else:
        writes = [e["write"] for e in entries if "write" in e]
        check(writes[-1:] == [[0x26, 2]], "%s: the V2 left with %r" % (name, writes[-1:]))


def run_fault(case, directory):
    name, protocol, control, arguments, words, bound_ms = case
    simulator = Simulator(protocol, control, directory)
    try:
        run = run_probe(OPTIONS.probe, simulator.pts, ["{port}"] + [str(a) for a in arguments])
    finally:
        simulator.stop()
    check(run.status == 1, "%s: status %d" % (name, run.status))
    message = run.err.strip()
    check(re.fullmatch(r"vna_probe: PORT: " + words, message) is not None, "%s: %r" % (name, message))
    allowance = (WINE_ALLOWANCE_S if OPTIONS.probe.endswith(".exe") else 0) + 3.0
    check(run.seconds <= bound_ms / 1000 + allowance, "%s: took %.1f s, bound %.1f s" % (name, run.seconds, bound_ms / 1000))
    check(run.seconds >= bound_ms / 1000 * 0.95, "%s: gave up after %.1f s, before its bound" % (name, run.seconds))
    return run


def run_close_mid_scan(protocol, directory):
    """Closed in the middle of a scan, the device is still left as found."""
    name = "%s closed mid-scan" % protocol
    simulator = Simulator(protocol, CONTROL, directory)
    try:
        run = run_probe(OPTIONS.probe, simulator.pts, ["--close-mid-scan", "{port}", str(START), str(STOP), "401"])
        entries = simulator.wait_for(lambda entries: left_as_found(protocol, entries))
    finally:
        simulator.stop()
    check(run.status == 0 and parse(run.out)["closed"], "%s: status %d %s" % (name, run.status, run.err))
    check(not parse(run.out)["swept"], "%s: swept nonetheless" % name)
    check_left_as_found(name, protocol, entries)
    return run


def run_board_change(directory):
    """The board's parts changed between two sweeps: the second sees them."""
    name = "board changed between sweeps"
    simulator = Simulator("shell", CONTROL, directory)
    try:
        first = run_probe(OPTIONS.probe, simulator.pts, ["{port}", str(START), str(STOP), "401"])
        changed = copy.deepcopy(CONTROL)
        changed["board"]["l1"] *= 1.05
        simulator.set_control(changed)
        second = run_probe(OPTIONS.probe, simulator.pts, ["{port}", str(START), str(STOP), "401"])
        entries = simulator.entries()
    finally:
        simulator.stop()
    logged = log_scans(entries)
    check(first.status == 0 and second.status == 0, "%s: status %d, %d" % (name, first.status, second.status))
    before, after = parse(first.out), parse(second.out)
    check_points(name + " (after)", "shell", "new", after, logged[1:], START, STOP, 401)
    shift = max(abs(a[3] - b[3]) for a, b in zip(before["scans"][0]["points"], after["scans"][0]["points"]))
    check(shift > 1e-2, "%s: S21 moved by %.3g only" % (name, shift))
    return first.out + second.out


def run_port_faults(directory):
    """The port itself: missing, not a serial port, busy; and `auto`."""
    wine = OPTIONS.probe.endswith(".exe")
    missing = "COM250" if wine else "/dev/pts/99999"
    run = run_probe(OPTIONS.probe, missing, [missing, str(START), str(STOP), "401"], simulated=False)
    check(run.status == 1 and run.err.strip() == "vna_probe: %s: no such serial port" % missing,
          "missing port: %d %r" % (run.status, run.err))
    if not wine:
        run = run_probe(OPTIONS.probe, "/dev/null", ["/dev/null", str(START), str(STOP), "401"], simulated=False)
        check(run.status == 1 and run.err.strip() == "vna_probe: /dev/null: not a serial port",
              "not a serial port: %r" % run.err)
    # Wine lets a second program open a COM port another has open, as no
    # Windows does (it refuses with access denied, which the port takes as
    # busy), so only the host's lock is tried.
    if not wine:
        simulator = Simulator("shell", with_changes(CONTROL, hung=True), directory)
        try:
            with open(simulator.pts, "rb") as held:
                fcntl.flock(held, fcntl.LOCK_EX)
                run = run_probe(OPTIONS.probe, simulator.pts, ["{port}", str(START), str(STOP), "401"])
            check(run.status == 1 and run.err.strip() == "vna_probe: PORT: the port is busy: another program has it open",
                  "busy port: %r" % run.err)
        finally:
            simulator.stop()
    if wine:
        run = run_probe(OPTIONS.probe, "auto", ["auto", str(START), str(STOP), "401"], simulated=False)
        check(run.status == 1 and run.err.startswith(
            "vna_probe: auto: no VNA found by its USB ids 0483:5740 or 04b4:0008; the system"),
            "auto without a VNA: %r" % run.err)
    else:
        run_auto(directory)


def run_auto(directory):
    """`auto` on a tree laid out as Linux's sysfs lays out a USB modem: the
    VNA's port is found and answers; without one, the ports seen are named."""
    sysfs = os.path.join(directory, "sys")
    devices = os.path.join(directory, "dev")
    os.makedirs(devices, exist_ok=True)

    def add_tty(name, vendor, product, target):
        usb = os.path.join(sysfs, "devices", "pci0000:00", "usb1", "1-%s" % name)
        interface = os.path.join(usb, "1-%s:1.0" % name)
        os.makedirs(interface, exist_ok=True)
        for file, value in (("idVendor", vendor), ("idProduct", product)):
            with open(os.path.join(usb, file), "w") as stream:
                stream.write(value + "\n")
        tty = os.path.join(sysfs, "class", "tty", name)
        os.makedirs(tty, exist_ok=True)
        os.symlink(interface, os.path.join(tty, "device"))
        os.symlink(target, os.path.join(devices, name))

    simulator = Simulator("v2", CONTROL, directory)
    try:
        add_tty("ttyUSB0", "1a86", "7523", "/dev/null")
        run = run_probe(OPTIONS.probe, "auto", ["--sysfs", sysfs, devices, "auto", str(START), str(STOP), "401"],
                        simulated=False)
        check(run.status == 1 and run.err.strip() ==
              "vna_probe: auto: no VNA found by its USB ids 0483:5740 or 04b4:0008; the USB serial ports are "
              "%s/ttyUSB0 (1a86:7523)" % devices, "auto without a VNA: %r" % run.err)
        add_tty("ttyACM0", "04b4", "0008", simulator.pts)
        run = run_probe(OPTIONS.probe, "auto", ["--sysfs", sysfs, devices, "auto", str(START), str(STOP), "401"],
                        simulated=False)
    finally:
        simulator.stop()
    parsed = parse(run.out)
    check(run.status == 0 and parsed["found"] == "found NanoVNA V2 (04b4:0008) at %s/ttyACM0" % devices,
          "auto: %r %r" % (parsed["found"], run.err))
    check(parsed["device"] == DEVICES[("v2", "new")], "auto: %r" % parsed["device"])


def compare_with_other(cases, directory):
    """The same cases through the host's probe: the same bytes."""
    if not OPTIONS.other:
        return
    if not os.path.exists(OPTIONS.other):
        check(False, "no host probe at %s" % OPTIONS.other)
        return
    for (name, protocol, control, arguments), ours in cases:
        simulator = Simulator(protocol, control, directory)
        try:
            theirs = run_probe(OPTIONS.other, simulator.pts, ["{port}"] + [str(a) for a in arguments])
        finally:
            simulator.stop()
        check((theirs.status, theirs.out, theirs.err) == (ours.status, ours.out, ours.err),
              "%s: differs from the host's probe (status %d, %d)" % (name, ours.status, theirs.status))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    OPTIONS = parser.parse_args()
    OPTIONS.probe = os.path.abspath(OPTIONS.probe)
    if OPTIONS.probe.endswith(".exe"):
        # The prefix and its display exist before any COM port is mapped.
        subprocess.run([WINE_RUN, OPTIONS.probe], capture_output=True)
    with tempfile.TemporaryDirectory() as directory:
        def in_own(function, case):
            own = tempfile.mkdtemp(dir=directory)
            return function(case, own)

        done = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            goods = [(c, pool.submit(in_own, run_good, c)) for c in good_cases()]
            faults = [(c, pool.submit(in_own, run_fault, c)) for c in fault_cases()]
            closes = [pool.submit(in_own, run_close_mid_scan, p) for p in ("shell", "v2")]
            for case, future in goods + faults:
                done.append((case[:4], future.result()))
            for future in closes:
                future.result()
        run_board_change(tempfile.mkdtemp(dir=directory))
        run_port_faults(tempfile.mkdtemp(dir=directory))
        compare_with_other(done, tempfile.mkdtemp(dir=directory))
    print("%d good cases, %d faults: %s" % (len(good_cases()), len(fault_cases()),
                                            "all as they should be" if not FAILURES else "%d failures" % len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
