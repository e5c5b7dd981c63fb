#!/usr/bin/python3
"""vantrel-parts --vna against the tests' simulated VNA (tests/vna/
vna_simulator.py) on a pseudo-terminal: a sweep saved and read back with
--measured gives the same report, its points the device's own; every
fault of a bench its words naming the port, status 1, within its bound
and no file left; --watch a line (or a JSON object) a sweep, the step
kept while the board is not touched and moved when it is, and stopped by
an interrupt with the device left as found; and a builder who follows
the steps on the simulated board brings its worst return loss from f/3
to 3f above 30 dB within a few rounds.

    vna_command_test.py VANTREL_PARTS [--other HOST_VANTREL_PARTS]

A program ending in .exe runs under Wine with a COM port mapped to the
pseudo-terminal, and with --other its reports, messages and the bytes it
sent the device must be the host's, case by case.
"""
import argparse
import concurrent.futures
import copy
import fcntl
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "vna"))
import vna_probe_test as probe  # noqa: E402
from vna_probe_test import check, with_changes  # noqa: E402
import vna_simulator  # noqa: E402

# COM ports of this test's own: the probe's test maps others in the same
# prefix, and may run beside this one.
probe.COM_PORTS = probe.ComPorts(range(70, 120))

import numpy as np  # noqa: E402

WINE_LIVE = os.path.join(HERE, "wine_live.sh")
PROGRAM = "vantrel-parts: "
FREQUENCY = 14
# The board off as a builder first winds it: the bridge's coil 4 % high,
# the shunt's 3 % low, a capacitor 2 % low; coils of Q 150.
BOARD = {"r1": 51, "r2": 51, "l1": 5.687e-7 * 1.04, "c1": 2.27e-10 * 0.98, "l2": 5.687e-7 * 0.97,
         "c2": 2.27e-10, "q": 150}
# What the builder starts from: 24 dB at worst from f/3 to 3f.
BUILDER_BOARD = dict(BOARD, l1=5.687e-7 * 1.08, c1=2.27e-10, l2=5.687e-7 * 0.94, c2=2.27e-10 * 1.02)
OWN_SWEEP = [50000, 900000000, 101]
CONTROL = {"board": BOARD, "noise": 1e-4, "seed": 1, "firmware": "new", "calibrated": True,
           "own_sweep": OWN_SWEEP, "faults": {}}
# The points a sweep takes: one scan of the device's, or as many scans of
# a short one as reach 201 (session/vna_source.cpp).
FEWEST_SWEEP_POINTS = 201
SCAN_POINTS = {("shell", "new"): 401, ("shell", "old"): 101, ("v2", "new"): 1024}
IDENTITY = {
    ("shell", "new"): "NanoVNA-H 4 (simulated), firmware 1.2.00-sim, 401 points a scan",
    ("shell", "old"): "NanoVNA, firmware 1.2.00-sim, 101 points a scan, as text",
    ("v2", "new"): "NanoVNA V2 (board 2), firmware 1.3, 1024 points a scan",
}
V2_RAW = "a V2 sends its points over USB without its own calibration: the points are raw"
# Where the V2 and the first NanoVNA begin (vna/words.cpp).
LOWEST_HZ = 50000
WORST_RETURN_GOAL_DB = 30
MOST_ROUNDS = 8
WINE_ALLOWANCE_S = 5.0
WATCH_LINE = re.compile(
    r"sweep (\d+): bridge (\d+\.\d{3}) MHz ± (\d+\.\d) %( (?:steady|(?:up|down) \d+\.\d %))?, "
    r"shunt (\d+\.\d{3}) MHz ± (\d+\.\d) %( (?:steady|(?:up|down) \d+\.\d %))?; next: (.+); "
    r"swept in \d+\.\d\d s, advised in \d+\.\d ms")

OPTIONS = None


def is_wine(program):
    return program.endswith(".exe")


class Run:
    def __init__(self, status, out, err, seconds):
        self.status, self.out, self.err, self.seconds = status, out, err, seconds


def run(program, port, arguments, simulated=True, timeout=120, cwd=None):
    """The command with "{port}" among its arguments standing for port (a
    simulator's pseudo-terminal, mapped to a COM port under Wine, and then
    written PORT in what it printed), or a name as it is."""
    name = port
    if is_wine(program) and simulated:
        name = probe.COM_PORTS.map(port)
    command = ([probe.WINE_RUN] if is_wine(program) else []) + [program] + [
        name if a == "{port}" else str(a) for a in arguments]
    began = time.monotonic()
    try:
        done = subprocess.run(command, capture_output=True, timeout=timeout, cwd=cwd, stdin=subprocess.DEVNULL)
    finally:
        if is_wine(program) and simulated:
            probe.COM_PORTS.unmap(name)
    seconds = time.monotonic() - began

    def normal(data):
        text = data.decode("utf-8").replace("\r\n", "\n")
        return text.replace(name, "PORT").replace(port, "PORT") if simulated else text

    return Run(done.returncode, normal(done.stdout), normal(done.stderr), seconds)


class Live:
    """The command started with its output read as it comes, for --watch."""

    def __init__(self, program, pts, arguments):
        self.name = probe.COM_PORTS.map(pts) if is_wine(program) else pts
        self.program = program
        command = ([WINE_LIVE] if is_wine(program) else []) + [program] + [
            self.name if a == "{port}" else str(a) for a in arguments]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, text=True)
        self.errors = []
        threading.Thread(target=lambda: self.errors.extend(self.process.stderr), daemon=True).start()

    def line(self, seconds=60):
        """The next line, or None when none comes in time."""
        result = []
        reader = threading.Thread(target=lambda: result.append(self.process.stdout.readline()), daemon=True)
        reader.start()
        reader.join(seconds)
        return result[0].rstrip("\r\n") if result and result[0] else None

    def interrupt(self, seconds=30):
        """Ctrl-C; the status and how long the program took to end."""
        began = time.monotonic()
        self.process.send_signal(signal.SIGINT)
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = None
        if is_wine(self.program):
            probe.COM_PORTS.unmap(self.name)
        return status, time.monotonic() - began

    def stderr(self):
        return "".join(self.errors).replace("\r\n", "\n").replace(self.name, "PORT")


# --- What the device must have been asked, and left as -----------------------

def window(frequency_mhz):
    """The sweep the fit's window asks for: f/3 to 3f in whole hertz."""
    hz = frequency_mhz * 1e6
    return int(hz / 3 + 0.5), int(hz * 3 + 0.5)


def sweep_points(protocol, firmware):
    scan = SCAN_POINTS[(protocol, firmware)]
    return scan * -(-FEWEST_SWEEP_POINTS // scan)


def left_as_found(protocol, entries):
    if protocol == "shell":
        commands = [e["command"] for e in entries if "command" in e]
        return commands[-2:] == ["sweep %d %d %d" % tuple(OWN_SWEEP), "resume"]
    return [e["write"] for e in entries if "write" in e][-1:] == [[0x26, 2]]


def sent(entries):
    """What the device was asked, in order: the shell's commands, the V2's
    register writes and reads of records."""
    return [e.get("command", e.get("write")) for e in entries if "command" in e or "write" in e]


def check_points(name, protocol, firmware, saved, entries, start, step, points):
    """The saved file, read by scikit-rf, holds the device's very points:
    the frequencies the plan asks, the shell's singles exactly, the V2's
    waves divided within the roundings of one complex division, S12 and
    S22 zero."""
    warnings.filterwarnings("ignore")
    for alias, kind in (("complex", complex), ("float", float), ("int", int)):
        if not hasattr(np, alias):
            setattr(np, alias, kind)
    import skrf
    network = skrf.Network(saved)
    f = network.f
    check(len(f) == points and all(f == start + step * np.arange(points)),
          "%s: the saved sweep's frequencies %r..." % (name, list(f[:3])))
    check(not network.s[:, 0, 1].any() and not network.s[:, 1, 1].any(), "%s: S12 or S22 not zero" % name)
    logged = probe.log_scans(entries)
    if protocol == "shell":
        values = []
        for scan in logged:
            if scan["range"]["start"] >= start and scan["range"]["stop"] <= start + step * (points - 1):
                # The text scan's digits, the binary scan's singles.
                values += [[float(t) for t in point[5:9]] if firmware == "old" else point[1:5]
                           for point in scan["points"]]
        values = values[-points:]
        for i in range(min(points, len(values))):
            s11, s21 = network.s[i, 0, 0], network.s[i, 1, 0]
            if [s11.real, s11.imag, s21.real, s21.imag] != values[i]:
                check(False, "%s: point %d is %r, the device sent %r" % (name, i, (s11, s21), values[i]))
                return
        check(len(values) == points, "%s: %d points in the log" % (name, len(values)))
    else:
        records = logged[-1]["records"]
        for i in range(points):
            record = records.get(i)
            if record is None:
                check(False, "%s: no record for index %d" % (name, i))
                return
            forward, rev0, rev1 = record[2], record[3], record[4]
            s11, s21 = probe.exact_quotient(rev0, forward), probe.exact_quotient(rev1, forward)
            got = network.s[i]
            if not (probe.within_division((got[0, 0].real, got[0, 0].imag), s11) and
                    probe.within_division((got[1, 0].real, got[1, 0].imag), s21)):
                check(False, "%s: point %d is %r, the record %r" % (name, i, got[:, 0], record))
                return


# --- A sweep saved, and read back -------------------------------------------

def same_report_cases():
    """(name, protocol, control, frequency, arguments, the warnings)"""
    interpolated = ("the device interpolates its calibration unless it was made for this sweep: its own sweep "
                    "is 50000 to 900000000 Hz in 101 points, this one %d to %d Hz in %d scans of up to %d points")

    def interpolation(protocol, firmware, frequency):
        start, stop = window(frequency)
        points = sweep_points(protocol, firmware)
        step = (stop - start) // (points - 1)
        scans = points // SCAN_POINTS[(protocol, firmware)]
        return interpolated % (start, start + step * (points - 1), scans, SCAN_POINTS[(protocol, firmware)])

    return [
        ("shell", "shell", CONTROL, FREQUENCY, [], [interpolation("shell", "new", FREQUENCY)]),
        ("shell, the report as JSON", "shell", CONTROL, FREQUENCY, ["--json"],
         [interpolation("shell", "new", FREQUENCY)]),
        ("shell without info and scan_bin: 101 points a scan, as text", "shell",
         with_changes(CONTROL, firmware="old"), FREQUENCY, [], [interpolation("shell", "old", FREQUENCY)]),
        ("shell cut short once, asked again", "shell", with_changes(CONTROL, cut_short=1), FREQUENCY, [],
         [interpolation("shell", "new", FREQUENCY)]),
        ("shell stray bytes once, asked again", "shell", with_changes(CONTROL, stray=1), FREQUENCY, [],
         [interpolation("shell", "new", FREQUENCY)]),
        ("v2", "v2", CONTROL, FREQUENCY, [], [V2_RAW]),
        ("v2 a bad checksum once, asked again", "v2", with_changes(CONTROL, bad_checksum=1), FREQUENCY, [],
         [V2_RAW]),
        ("v2 below its 50 kHz", "v2", CONTROL, 0.1, [],
         [V2_RAW, "the device measures from 50 kHz up: the sweep starts there, not at 33.333 kHz"]),
    ]


def run_same_report(case, directory):
    name, protocol, control, frequency, arguments, expected_warnings = case
    firmware = control["firmware"]
    simulator = probe.Simulator(protocol, control, directory)
    saved, plot = os.path.join(directory, "sweep.s2p"), os.path.join(directory, "sweep.svg")
    try:
        live = run(OPTIONS.program, simulator.pts,
                   ["--vna", "{port}", "--save", saved, "--svg", plot, frequency] + arguments, cwd=directory)
        entries = simulator.wait_for(lambda e: left_as_found(protocol, e))
    finally:
        simulator.stop()
    if not check(live.status == 0, "%s: status %d: %s" % (name, live.status, live.err)):
        return None
    identity = PROGRAM + "PORT: " + IDENTITY[(protocol, firmware)]
    said = [identity] + [PROGRAM + "PORT: warning: " + w for w in expected_warnings]
    check(live.err.splitlines() == said, "%s: said %r" % (name, live.err.splitlines()))
    check(left_as_found(protocol, entries), "%s: the device left with %r" % (name, sent(entries)[-2:]))
    # The same report and plot from the saved sweep, but for the name the
    # measured line gives its source.
    report = run(OPTIONS.program, "", ["--measured", saved, "--svg", plot + ".read", frequency] + arguments,
                 simulated=False, cwd=directory)
    if not check(report.status == 0, "%s: --measured the saved sweep: %s" % (name, report.err)):
        return None
    if "--json" in arguments:
        ours, theirs = json.loads(live.out), json.loads(report.out)
        ours[0]["measured"]["file"] = theirs[0]["measured"]["file"]
        check(ours == theirs, "%s: the JSON report differs from --measured's" % name)
    else:
        check(live.out.replace("measured      PORT,", "measured      %s," % saved) == report.out,
              "%s: the report differs from --measured's" % name)
    with open(plot, "rb") as ours, open(plot + ".read", "rb") as theirs:
        check(ours.read() == theirs.read(), "%s: the plot differs from --measured's" % name)
    start, stop = window(frequency)
    start = max(start, LOWEST_HZ)
    points = sweep_points(protocol, firmware)
    step = (stop - start) // (points - 1)
    check_points(name, protocol, firmware, saved, entries, start, step, points)
    return live, sent(entries)


# --- Faults ------------------------------------------------------------------

def fault_cases():
    """(name, protocol, control, arguments, words (a regular expression), bound in ms)"""
    few = 21
    start, stop = window(FREQUENCY)
    few_step = (42000000 - 4666667) // (few - 1)
    few_scan = '"scan_bin 4666667 %d %d 7"' % (4666667 + few_step * (few - 1), few)
    step = (stop - start) // 400
    full_scan = '"scan_bin %d %d 401 7"' % (start, start + 400 * step)
    old_step = (stop - start) // 201
    old_scan = '"scan %d %d 101 7"' % (start, start + 100 * old_step)
    v2_step = (stop - start) // 1023
    v2_sweep = "the V2's sweep of %d to %d Hz in 1024 points" % (start, start + 1023 * v2_step)
    e = re.escape
    return [
        ("hung", "shell", with_changes(CONTROL, hung=True), [],
         e("no answer within 1500 ms to the probe (16 NUL bytes and a CR)"), probe.PROBE_MS),
        ("chatter", "shell", with_changes(CONTROL, chatter=True), [],
         e('neither a NanoVNA nor a V2 answered the probe (16 NUL bytes and a CR): the answer was "?!"'),
         2 * probe.PROBE_MS + probe.SETTLE_MS),
        ("hung in a scan", "shell", with_changes(CONTROL, hung_scan=1), ["--sweep", "4.666667:42:%d" % few],
         e("no answer within %d ms to %s" % (probe.scan_bound_ms(few), few_scan)), probe.scan_bound_ms(few)),
        ("a scan cut short twice", "shell", with_changes(CONTROL, cut_short=99), [],
         e("the answer to %s ended after 200 of 401 points (asked twice)" % full_scan),
         2 * probe.IDLE_MS + probe.SETTLE_MS),
        ("a malformed line twice", "shell", with_changes(CONTROL, firmware="old", stray=99), [],
         e("the answer to %s is not the protocol's: the line \"" % old_scan) + r".*\\x07\\xfe\?~.*\(asked twice\)$",
         probe.SETTLE_MS),
        ("stray bytes twice", "v2", with_changes(CONTROL, stray=99), [],
         e("the answer to %s is not the protocol's: a record whose checksum fails (asked twice)" % v2_sweep),
         probe.SETTLE_MS),
        ("unplugged mid-sweep", "shell", with_changes(CONTROL, unplug_scan=1), [],
         e("the device went away (unplugged?) while the answer to %s was awaited" % full_scan), 0),
        ("v2 unplugged mid-sweep", "v2", with_changes(CONTROL, unplug_scan=1), [],
         e("the device went away (unplugged?) while the answer to %s was awaited" % v2_sweep), 0),
        ("v2 waiting for firmware", "v2", with_changes(CONTROL, firmware="update"), [],
         e("the V2 is waiting for new firmware (its register 0xF3 reads 0xFF)"), 0),
    ]


def run_fault(case, directory):
    name, protocol, control, arguments, words, bound_ms = case
    simulator = probe.Simulator(protocol, control, directory)
    files = os.path.join(directory, "files")
    os.makedirs(files)
    try:
        result = run(OPTIONS.program, simulator.pts, ["--vna", "{port}", "--save", os.path.join(files, "s.s2p"),
                                                      "--svg", os.path.join(files, "s.svg"), FREQUENCY] + arguments)
        entries = simulator.wait_for(lambda e: left_as_found(protocol, e), 3.0)
    finally:
        simulator.stop()
    check(result.status == 1 and result.out == "", "%s: status %d, %r" % (name, result.status, result.out[:80]))
    last = result.err.strip().splitlines()[-1] if result.err.strip() else ""
    check(re.fullmatch(re.escape(PROGRAM + "PORT: ") + words, last) is not None, "%s: %r" % (name, last))
    check(os.listdir(files) == [], "%s: left %r" % (name, os.listdir(files)))
    allowance = (WINE_ALLOWANCE_S if is_wine(OPTIONS.program) else 0) + 3.0
    check(result.seconds <= bound_ms / 1000 + allowance, "%s: took %.1f s, bound %.1f s" % (
        name, result.seconds, bound_ms / 1000))
    check(result.seconds >= bound_ms / 1000 * 0.95, "%s: gave up after %.1f s, before its bound" % (
        name, result.seconds))
    # A device that still listens is given back what it was, without
    # waiting for its answer.
    if "twice" in name:
        check(left_as_found(protocol, entries), "%s: the device left with %r" % (name, sent(entries)[-2:]))
    return result


def run_port_faults(directory):
    """The port itself: missing, not a serial port, busy; `auto`."""
    wine = is_wine(OPTIONS.program)
    missing = "COM250" if wine else "/dev/pts/99999"
    result = run(OPTIONS.program, missing, ["--vna", missing, FREQUENCY], simulated=False)
    check((result.status, result.err) == (1, PROGRAM + "%s: no such serial port\n" % missing),
          "missing port: %d %r" % (result.status, result.err))
    found = run(OPTIONS.program, "auto", ["--vna", "auto", FREQUENCY], simulated=False)
    check(found.status == 1 and found.err.startswith(
        PROGRAM + "auto: no VNA found by its USB ids 0483:5740 or 04b4:0008; "), "auto without a VNA: %r" % found.err)
    if wine:
        return
    result = run(OPTIONS.program, "/dev/null", ["--vna", "/dev/null", FREQUENCY], simulated=False)
    check((result.status, result.err) == (1, PROGRAM + "/dev/null: not a serial port\n"),
          "not a serial port: %r" % result.err)
    simulator = probe.Simulator("shell", with_changes(CONTROL, hung=True), directory)
    try:
        with open(simulator.pts, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            result = run(OPTIONS.program, simulator.pts, ["--vna", "{port}", FREQUENCY])
    finally:
        simulator.stop()
    check((result.status, result.err) == (1, PROGRAM + "PORT: the port is busy: another program has it open\n"),
          "busy port: %r" % result.err)


def run_interrupted_sweep(directory):
    """Ctrl-C in the middle of a slow sweep: status 1, said, no file, the
    device left as found."""
    simulator = probe.Simulator("shell", with_changes(CONTROL, slow=0.002), directory)
    saved = os.path.join(directory, "s.s2p")
    try:
        live = Live(OPTIONS.program, simulator.pts, ["--vna", "{port}", "--save", saved, FREQUENCY])
        simulator.wait_for(lambda e: any("scan" in x for x in e), 20)
        time.sleep(0.3)
        status, seconds = live.interrupt()
        entries = simulator.wait_for(lambda e: left_as_found("shell", e))
    finally:
        simulator.stop()
    check(status == 1, "interrupted sweep: status %r" % status)
    check(live.stderr().splitlines()[-1:] == [PROGRAM + "PORT: interrupted before the sweep was whole"],
          "interrupted sweep: %r" % live.stderr())
    check(not os.path.exists(saved), "interrupted sweep: the file was written")
    check(left_as_found("shell", entries), "interrupted sweep: left with %r" % sent(entries)[-2:])


# --- Watching ----------------------------------------------------------------

def run_watch(directory):
    """A line a sweep; the step held while nothing is touched; a coil
    changed and the arm seen moving, the step with it; Ctrl-C ends it with
    status 0 and the device left as found."""
    name = "watch"
    simulator = probe.Simulator("shell", CONTROL, directory)
    try:
        live = Live(OPTIONS.program, simulator.pts, ["--vna", "{port}", "--watch", FREQUENCY])
        before = [live.line() for _ in range(3)]
        changed = copy.deepcopy(CONTROL)
        changed["board"]["l1"] = BOARD["l1"] * 0.96
        simulator.set_control(changed)
        after = [live.line() for _ in range(3)]
        status, seconds = live.interrupt()
        entries = simulator.wait_for(lambda e: left_as_found("shell", e))
    finally:
        simulator.stop()
    lines = before + after
    matches = [WATCH_LINE.fullmatch(line or "") for line in lines]
    if not check(all(matches), "%s: lines %r" % (name, lines)):
        return
    check([int(m.group(1)) for m in matches] == list(range(1, 7)), "%s: sweeps %r" % (name, lines))
    check(matches[0].group(4) is None and matches[0].group(7) is None, "%s: the first moved: %r" % (name, lines[0]))
    check(all(m.group(4) == " steady" and m.group(7) == " steady" for m in matches[1:3]),
          "%s: an untouched board moved: %r" % (name, lines[1:3]))
    check(len(set(m.group(8) for m in matches[:3])) == 1, "%s: the step flickered: %r" % (name, lines[:3]))
    # The sweep in flight when the coil was changed may be the old board's.
    moved = [m for m in matches[4:] if (m.group(4) or "").startswith(" up")]
    check(len(moved) >= 1 and all(m.group(7) == " steady" for m in matches[4:]),
          "%s: the bridge did not move up alone: %r" % (name, lines[3:]))
    check(matches[-1].group(8) != matches[0].group(8), "%s: the step stayed %r" % (name, matches[-1].group(8)))
    resonance = float(matches[-1].group(2))
    truth = 1 / (2 * np.pi * np.sqrt(changed["board"]["l1"] * changed["board"]["c1"])) / 1e6
    check(abs(resonance - truth) <= truth * float(matches[-1].group(3)) / 100,
          "%s: the bridge at %.3f MHz, its truth %.3f MHz" % (name, resonance, truth))
    check(status == 0 and seconds < 5 + (WINE_ALLOWANCE_S if is_wine(OPTIONS.program) else 0),
          "%s: ended with %r after %.1f s" % (name, status, seconds))
    check(left_as_found("shell", entries), "%s: the device left with %r" % (name, sent(entries)[-2:]))
    check(live.stderr().splitlines()[:1] == [PROGRAM + "PORT: " + IDENTITY[("shell", "new")]],
          "%s: said %r" % (name, live.stderr()))


def run_watch_reader_gone(directory):
    """What reads the watch's lines going away ends it as an interrupt
    does, the device left as found, with the failed write said."""
    name = "watch, its reader gone"
    simulator = probe.Simulator("shell", CONTROL, directory)
    try:
        live = Live(OPTIONS.program, simulator.pts, ["--vna", "{port}", "--watch", FREQUENCY])
        first = live.line()
        live.process.stdout.close()
        try:
            status = live.process.wait(10 + (WINE_ALLOWANCE_S if is_wine(OPTIONS.program) else 0))
        except subprocess.TimeoutExpired:
            live.process.kill()
            status = None
        if is_wine(OPTIONS.program):
            probe.COM_PORTS.unmap(live.name)
        entries = simulator.wait_for(lambda e: left_as_found("shell", e))
    finally:
        simulator.stop()
    check(first is not None and WATCH_LINE.fullmatch(first) is not None, "%s: %r" % (name, first))
    check(status == 1, "%s: ended with %r" % (name, status))
    check(live.stderr().splitlines()[-1:] == [PROGRAM + "standard output: cannot be written"],
          "%s: said %r" % (name, live.stderr()))
    check(left_as_found("shell", entries), "%s: the device left with %r" % (name, sent(entries)[-2:]))


def run_watch_json(directory):
    """With --json an object a line, each with the whole report."""
    name = "watch --json"
    simulator = probe.Simulator("v2", CONTROL, directory)
    try:
        live = Live(OPTIONS.program, simulator.pts, ["--vna", "{port}", "--watch", "--json", FREQUENCY])
        lines = [live.line() for _ in range(2)]
        status, _ = live.interrupt()
        entries = simulator.wait_for(lambda e: left_as_found("v2", e))
    finally:
        simulator.stop()
    try:
        objects = [json.loads(line) for line in lines]
    except (TypeError, ValueError):
        check(False, "%s: not JSON lines: %r" % (name, lines))
        return
    check([o["sweep"] for o in objects] == [1, 2], "%s: sweeps %r" % (name, [o.get("sweep") for o in objects]))
    for o in objects:
        measured = o["report"]["measured"]
        check(o["arms"]["bridge"]["resonance_mhz"] == measured["bridge"]["resonance_mhz"] and
              o["arms"]["shunt"]["uncertainty_percent"] == measured["shunt"]["resonance_uncertainty_percent"],
              "%s: the arms are not the report's" % name)
        check(measured["points"] == 1024 and o["sweep_seconds"] > 0 and o["advice_milliseconds"] > 0,
              "%s: %r points, %r s" % (name, measured["points"], o["sweep_seconds"]))
    check([o["step_changed"] for o in objects] == [True, False] and objects[0]["step"] == objects[1]["step"],
          "%s: steps %r" % (name, [(o["step"], o["step_changed"]) for o in objects]))
    check(status == 0 and left_as_found("v2", entries), "%s: ended %r" % (name, status))


# --- The builder -------------------------------------------------------------

def worst_return_db(board, frequency_mhz):
    """The board's own worst return loss from f/3 to 3f, by the
    simulator's model: a symmetric board's S22 is its S11."""
    f = np.linspace(frequency_mhz * 1e6 / 3, frequency_mhz * 3e6, 4001)
    s11, _ = vna_simulator.board_s(board, f)
    return float(-20 * np.log10(np.abs(s11).max()))


def arm_of(step):
    """Which arm the step names, and whether it is its capacitor's."""
    for part, arm, capacitor in (("L1", "bridge", False), ("L2", "shunt", False), ("C1", "bridge", True),
                                 ("C2", "shunt", True)):
        if re.search(r"\b%s\b" % part, step):
            return arm, capacitor
    return None, False


def follow(board, step, measured):
    """The board with the step done, as the report's figures for it say:
    turns wound (L as N^2), then a spread or squeeze of L, or a capacitor
    across or in place."""
    steps = measured.get("steps")
    if steps:
        first = steps[0]
        if first["action"] == "sweep_again":
            return board, False
        part = first["part"]
        key = {"L1": "l1", "L2": "l2", "C1": "c1", "C2": "c2"}[part]
        if first["action"] == "wind_coil":
            board[key] *= (first["turns_to"] / first["turns_from"]) ** 2 * (1 + first["stretch_percent"] / 100)
        elif first["action"] == "add_capacitor":
            board[key] += sum(first["picofarads"]) * 1e-12
        else:
            board[key] = sum(first["picofarads"]) * 1e-12
        return board, True
    arm, capacitor = arm_of(step)
    if arm is None:
        return board, False
    figures = measured[arm]
    if capacitor:
        advice = figures["capacitor_advice"]
        key = "c1" if arm == "bridge" else "c2"
        board[key] = board[key] + advice["picofarads"] * 1e-12 if "across" in advice["text"] \
            else advice["picofarads"] * 1e-12
        return board, True
    if figures["advice"] in ("leave", "none"):
        return board, False
    key = "l1" if arm == "bridge" else "l2"
    turns = (figures["turns_advised"] / figures["turns_now"]) ** 2 if figures["turns_now"] else 1
    board[key] *= turns * (1 + figures["inductance_change_percent"] / 100)
    return board, True


def run_builder(directory, protocol="shell"):
    """The builder follows the watch's next step on the simulated board
    after each sweep that saw the last change, until the steps are done."""
    name = "builder (%s)" % protocol
    simulator = probe.Simulator(protocol, with_changes(CONTROL, board=BUILDER_BOARD), directory)
    board = dict(BUILDER_BOARD)
    history = ["start: worst return %.1f dB" % worst_return_db(board, FREQUENCY)]
    rounds = 0
    try:
        live = Live(OPTIONS.program, simulator.pts, ["--vna", "{port}", "--watch", "--json", FREQUENCY])
        wanted = 1
        while rounds <= MOST_ROUNDS:
            line = live.line()
            if line is None:
                break
            watched = json.loads(line)
            if watched["sweep"] < wanted:
                continue
            board, changed = follow(board, watched["step"], watched["report"]["measured"])
            if not changed:
                break
            rounds += 1
            simulator.set_control(with_changes(CONTROL, board=board))
            history.append("%s -> worst return %.1f dB" % (watched["step"], worst_return_db(board, FREQUENCY)))
            # The device reads the board as each scan begins, and the
            # command asks for the next sweep before it analyses one: a
            # scan begun since the change, and the sweep after it, are the
            # first sure to be of the new board (a sweep is one scan here).
            wanted = sum(1 for e in simulator.entries() if "scan" in e) + 2
        status, _ = live.interrupt()
    finally:
        simulator.stop()
    worst = worst_return_db(board, FREQUENCY)
    print("%s: %s; %d rounds" % (name, "; ".join(history), rounds), flush=True)
    check(worst > WORST_RETURN_GOAL_DB and rounds <= MOST_ROUNDS,
          "%s: worst return %.1f dB after %d rounds: %s" % (name, worst, rounds, history))
    check(status == 0, "%s: ended %r" % (name, status))


# --- The same bytes as the host's ---------------------------------------------

def compare_with_other(done, directory):
    """The host's command on the same cases: the same reports, words and
    bytes to the device."""
    if not OPTIONS.other:
        return
    ours_program = OPTIONS.program
    OPTIONS.program = OPTIONS.other
    try:
        for case, ours in done:
            own = tempfile.mkdtemp(dir=directory)
            theirs = run_same_report(case, own)
            if ours is None or theirs is None:
                check(False, "%s: no run to compare" % case[0])
                continue
            (ours_run, ours_sent), (theirs_run, theirs_sent) = ours, theirs
            check((ours_run.out, ours_run.err) == (theirs_run.out, theirs_run.err),
                  "%s: the report or the words differ from the host's" % case[0])
            check(ours_sent == theirs_sent, "%s: the device was asked other things than by the host's" % case[0])
    finally:
        OPTIONS.program = ours_program


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--other")
    OPTIONS = parser.parse_args()
    OPTIONS.program = os.path.abspath(OPTIONS.program)
    OPTIONS.other = OPTIONS.other and os.path.abspath(OPTIONS.other)
    if is_wine(OPTIONS.program):
        # The prefix and its display exist before any COM port is mapped.
        subprocess.run([probe.WINE_RUN, OPTIONS.program, "--version"], capture_output=True)
    with tempfile.TemporaryDirectory() as directory:
        def in_own(function, *arguments):
            return function(*arguments, tempfile.mkdtemp(dir=directory))

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            reports = [(c, pool.submit(in_own, run_same_report, c)) for c in same_report_cases()]
            faults = [pool.submit(in_own, run_fault, c) for c in fault_cases()]
            others = [pool.submit(in_own, f) for f in (run_port_faults, run_interrupted_sweep, run_watch,
                                                        run_watch_reader_gone, run_watch_json, run_builder)]
            others.append(pool.submit(in_own, lambda d: run_builder(d, "v2")))
            done = [(c, f.result()) for c, f in reports]
            for future in faults + others:
                future.result()
        compare_with_other(done, directory)
    print("%d reports, %d faults, the port, the watch and the builder: %s" % (
        len(same_report_cases()), len(fault_cases()), "all as they should be" if not probe.FAILURES else
        "%d failures" % len(probe.FAILURES)))
    return 1 if probe.FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
