"""The probe's plots: well-formed (xmllint), within the size bound, and
every point of every curve read back through the axes each panel's frame
states (data-mhz, data-db) into the figures the probe plotted, which it
prints as the bits of each double, and the Smith chart's curve through its
rim (data-gamma) into the S11 it printed. The levels of the circuit as
built are also held to 20 log10 |S| worked out here from its S-parameters.

Then the command's own plots (--command): the model's Smith chart and
group delay held to scikit-rf's of the command's own .s2p; of measurement
files made here with numpy (two-port, forward only, one-port), each
measured trace read back into dB, S11 and delay and held to the file's as
scikit-rf reads them, and the measured band's markers to the band worked
out here from the file; the fitted board over a file of a board with no
bench, and the board if the advice is followed only where there are steps,
each at the figures the report gives; the markers' dots and texts held to
a nodal model of the circuit as built written here; the description's
figures of the circuit as built.

    plot_test.py PROBE [--other OTHER_PROBE] [--command VANTREL_PARTS]

With --other (the host build's probe, when this is the Windows one), both
write the same bytes."""

import argparse
import bisect
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import warnings
import xml.etree.ElementTree as ElementTree

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
SVG = "{http://www.w3.org/2000/svg}"
OPTIONS = None

# Half a tenth of a user unit, the coordinates' rounding, and a hair more
# for this side's own logarithms.
ROUNDING = 0.05 + 1e-6
SIZE_BOUND = 100000
# ASCII alone: a Windows command line would not carry other characters
# through unchanged.
TITLE_WITH_MARKUP = "R&D <\"14\"> 'MHz' & more"

CASES = {
    "default": ["14"],
    "narrow": ["14", "--narrow", "--measured"],
    "measured": ["14", "--measured"],
    "lossy": ["0.1", "--coil-q", "5", "--resistor", "1000", "--measured"],
    "linear": ["9", "--resistor", "50", "--sweep", "1", "30", "401"],
    "markup": ["54", "--coil-q", "1000", "--resistor", "1", "--title", TITLE_WITH_MARKUP],
}


def command(probe, args):
    return ([WINE_RUN, probe] if probe.endswith(".exe") else [probe]) + list(args)


def run_probe(probe, case, folder):
    s2p = os.path.join(folder, "out.s2p")
    svg = os.path.join(folder, "out.svg")
    args = [case[0], s2p, svg] + case[1:]
    done = subprocess.run(command(probe, args), stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError("probe failed: %r\n%s" % (args, done.stderr.decode(errors="replace")))
    with open(svg, "rb") as f:
        return done.stdout, svg, f.read()


def from_bits(word):
    return struct.unpack("<d", bytes.fromhex(word)[::-1])[0]


def figures(stdout):
    """The plotted curves, each a list of (MHz, dB), by trace name, and the
    as-built levels worked out here from the probe's S-parameters."""
    curves = {name: [] for name in ["s21-built", "s11-built", "s21-ideal", "s11-ideal", "s21-measured",
                                    "s11-measured", "s21-from-s", "s11-from-s"]}
    for line in stdout.decode().splitlines():
        tag, *words = line.split()
        values = [from_bits(w) for w in words]
        if tag == "p":
            mhz = values[0] / 1e6
            for name, db in zip(["s21-built", "s11-built", "s21-ideal", "s11-ideal"], values[9:13]):
                curves[name].append((mhz, db))
            s11 = complex(values[1], values[2])
            s21 = complex(values[3], values[4])
            for name, s in [("s21-from-s", s21), ("s11-from-s", s11)]:
                curves[name].append((mhz, 20 * math.log10(abs(s)) if s != 0 else -math.inf))
        elif tag == "m":
            curves["s21-measured"].append((values[0], values[1]))
            curves["s11-measured"].append((values[0], values[2]))
    return {name: points for name, points in curves.items() if points}


def panel_of(root, panel):
    return [g for g in root.iter(SVG + "g") if g.get("data-panel") == panel][0]


class Frame:
    """A panel's frame rectangle and the axes it carries, as the plot
    states: levels in dB, or in ns on the delay panel."""

    def __init__(self, root, panel="main"):
        rect = [r for r in panel_of(root, panel).iter(SVG + "rect") if "data-mhz" in r.attrib][0]
        self.left, self.top = float(rect.get("x")), float(rect.get("y"))
        self.right = self.left + float(rect.get("width"))
        self.bottom = self.top + float(rect.get("height"))
        self.low, self.high = map(float, rect.get("data-mhz").split())
        self.top_db, self.bottom_db = map(float, rect.get("data-ns" if panel == "delay" else "data-db").split())

    def x(self, mhz):
        return self.left + (self.right - self.left) * math.log10(mhz / self.low) / math.log10(self.high / self.low)

    def y(self, db):
        return self.top + (self.bottom - self.top) * (self.top_db - db) / (self.top_db - self.bottom_db)

    def mhz(self, x):
        return self.low * (self.high / self.low) ** ((x - self.left) / (self.right - self.left))

    def db(self, y):
        return self.top_db - (y - self.top) / (self.bottom - self.top) * (self.top_db - self.bottom_db)

    def holds(self, mhz, db):
        return self.low <= mhz <= self.high and self.bottom_db <= db <= self.top_db


class Smith:
    """The Smith chart's rim and the scale it carries."""

    def __init__(self, root):
        rim = [c for c in panel_of(root, "smith").iter(SVG + "circle") if "data-gamma" in c.attrib][0]
        self.x, self.y, self.radius = (float(rim.get(k)) for k in ("cx", "cy", "r"))
        self.gamma = float(rim.get("data-gamma"))

    def point(self, s11):
        return (self.x + self.radius * s11.real / self.gamma, self.y - self.radius * s11.imag / self.gamma)

    def s11(self, x, y):
        return complex(x - self.x, self.y - y) * self.gamma / self.radius


def check_locus(test, root, trace, s11, tolerance=0):
    """The chart's curve against S11 in order: every point drawn is one of
    them (within the coordinates' rounding, and tolerance in |S11| more)
    or on the rim, and every one inside the rim is drawn."""
    import numpy as np
    chart = Smith(root)
    lines = polylines(root, trace, "smith")
    test.assertIsNotNone(lines, trace)
    drawn = np.array([p for line in lines for p in line])
    expected = np.array([chart.point(s) for s in s11])
    near = ROUNDING * math.sqrt(2) + tolerance * chart.radius / chart.gamma
    distances = np.hypot(drawn[:, None, 0] - expected[None, :, 0], drawn[:, None, 1] - expected[None, :, 1])
    on_rim = np.abs(np.hypot(drawn[:, 0] - chart.x, drawn[:, 1] - chart.y) - chart.radius) <= near
    test.assertTrue(np.all((distances.min(axis=1) <= near) | on_rim), trace)
    inside = np.abs(np.asarray(s11)) < chart.gamma
    test.assertTrue(np.all(distances.min(axis=0)[inside] <= near), trace)
    return chart, drawn


def polylines(root, trace, panel="main"):
    groups = [g for g in panel_of(root, panel).iter(SVG + "g") if g.get("data-trace") == trace]
    if not groups:
        return None
    return [[tuple(map(float, p.split(","))) for p in line.get("points").split()]
            for line in groups[0].iter(SVG + "polyline")]


def runs_inside(frame, points):
    """How many stretches of the curve the frame shows: a segment shows
    when it is not wholly beyond one edge, and a stretch starts at a
    shown segment whose start lies outside, or after one not shown."""
    runs = 0
    shown_before = False
    for (f0, d0), (f1, d1) in zip(points, points[1:]):
        beyond = (d0 < frame.bottom_db and d1 < frame.bottom_db) or (d0 > frame.top_db and d1 > frame.top_db)
        shown = not beyond
        if shown and (not shown_before or not frame.holds(f0, d0)):
            runs += 1
        shown_before = shown and frame.holds(f1, d1)
    return runs


class Plots(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vantrel-svg-")
        cls.runs = {}
        for name, case in CASES.items():
            folder = os.path.join(cls.folder, name)
            os.mkdir(folder)
            stdout, path, data = run_probe(OPTIONS.probe, case, folder)
            cls.runs[name] = (stdout, path, data, ElementTree.fromstring(data))

    def test_xmllint_finds_every_plot_well_formed(self):
        for name, (_, path, _, _) in self.runs.items():
            with self.subTest(case=name):
                done = subprocess.run(["xmllint", "--noout", path], capture_output=True)
                self.assertEqual((done.returncode, done.stderr), (0, b""))

    def test_a_thousand_and_one_points_stay_within_the_bound(self):
        for name in ["default", "measured", "linear"]:
            size = len(self.runs[name][2])
            print("%s: %d bytes" % (name, size), file=sys.stderr)
            self.assertLessEqual(size, SIZE_BOUND, name)

    def check_read_back(self, root, curve_name, points, panel="main"):
        frame = Frame(root, panel)
        lines = polylines(root, curve_name, panel)
        self.assertIsNotNone(lines, curve_name)
        drawn = [p for line in lines for p in line]
        xs = [frame.x(f) for f, _ in points]
        # Every point drawn is a figure, or where the curve crosses an edge.
        for x, y in drawn:
            self.assertTrue(frame.left <= x <= frame.right and frame.top <= y <= frame.bottom, (x, y))
            k = bisect.bisect_left(xs, x)
            k = min([i for i in (k - 1, k) if 0 <= i < len(xs)], key=lambda i: abs(xs[i] - x))
            f, db = points[k]
            on_edge = y in (frame.top, frame.bottom)
            if abs(frame.x(f) - x) <= ROUNDING and frame.holds(f, db) and (
                    not on_edge or abs(frame.y(db) - y) <= ROUNDING):
                # Half a tenth of a unit across, as a factor of frequency.
                factor = (frame.high / frame.low) ** (ROUNDING / (frame.right - frame.left))
                self.assertAlmostEqual(frame.mhz(x), f, delta=f * (factor - 1))
                self.assertLessEqual(abs(frame.y(db) - y), ROUNDING, (curve_name, f, db, y))
                continue
            # A crossing: on an edge, between two figures of which one lies
            # beyond that edge.
            self.assertIn(y, (frame.top, frame.bottom), (curve_name, x, y))
            k = bisect.bisect_right(xs, x + ROUNDING) - 1
            pair = [db for _, db in points[max(k - 1, 0):k + 2]]
            edge = frame.top_db if y == frame.top else frame.bottom_db
            self.assertTrue(any((d <= edge if edge == frame.bottom_db else d >= edge) for d in pair),
                            (curve_name, x, y, pair))
        # Every figure within the frame is drawn.
        for f, db in points:
            if frame.low <= f <= frame.high and frame.bottom_db < db < frame.top_db:
                x, y = frame.x(f), frame.y(db)
                self.assertTrue(any(abs(px - x) <= ROUNDING and abs(py - y) <= ROUNDING for px, py in drawn),
                                (curve_name, f, db))
        self.assertEqual(len(lines), runs_inside(frame, points), curve_name)

    def test_every_curve_reads_back_into_its_figures(self):
        for name, (stdout, _, _, root) in self.runs.items():
            for curve_name, points in figures(stdout).items():
                trace = curve_name.replace("-from-s", "-built")
                # The passband panel shows the |S21| curves again.
                for panel in ["main", "passband"] if trace.startswith("s21") else ["main"]:
                    with self.subTest(case=name, curve=curve_name, panel=panel):
                        self.check_read_back(root, trace, points, panel)

    def test_levels_below_the_floor_are_cut_at_it(self):
        # At 14 MHz the return loss passes 60 dB: |S11| leaves the frame and
        # comes back, two stretches meeting the floor.
        stdout, _, _, root = self.runs["default"]
        frame = Frame(root)
        lines = polylines(root, "s11-built")
        self.assertEqual(len(lines), 2)
        self.assertEqual((lines[0][-1][1], lines[1][0][1]), (frame.bottom, frame.bottom))
        points = figures(stdout)["s11-built"]
        self.assertLess(min(db for _, db in points), -60)
        below = [f for f, db in points if db < -60]
        self.assertLess(frame.mhz(lines[0][-1][0]), below[0])
        self.assertGreater(frame.mhz(lines[1][0][0]), below[-1])

    def test_the_smith_chart_reads_back_into_s11(self):
        for name, (stdout, _, _, root) in self.runs.items():
            with self.subTest(case=name):
                s11 = [complex(from_bits(w[1]), from_bits(w[2]))
                       for w in (line.split()[1:] for line in stdout.decode().splitlines() if line.startswith("p "))]
                chart, _ = check_locus(self, root, "s11-built", s11)
                # The rim the deepest whole 10 dB of return loss that holds
                # the curve, down to 40 dB.
                largest = max(abs(s) for s in s11)
                self.assertGreaterEqual(chart.gamma, largest)
                self.assertTrue(chart.gamma == 0.01 or chart.gamma * math.sqrt(0.1) < largest, (chart.gamma, largest))

    def test_it_scales_and_names_itself_for_screen_readers(self):
        for name, (_, _, _, root) in self.runs.items():
            with self.subTest(case=name):
                width, height = map(float, root.get("viewBox").split()[2:])
                self.assertEqual(width, 320 if "--narrow" in CASES[name] else 900)
                main, passband, delay = Frame(root), Frame(root, "passband"), Frame(root, "delay")
                self.assertEqual((main.top_db, main.bottom_db, passband.top_db, passband.bottom_db), (0, -60, 0, -4))
                self.assertEqual((main.left, main.right), (passband.left, passband.right))
                self.assertEqual((main.left, main.right), (delay.left, delay.right))
                self.assertTrue(0 < main.left < main.right < width)
                self.assertTrue(0 < main.top < main.bottom < passband.top < passband.bottom < delay.top < delay.bottom)
                chart = Smith(root)
                self.assertTrue(0 < chart.x - chart.radius and chart.x + chart.radius < width)
                self.assertTrue(delay.bottom < chart.y - chart.radius and chart.y + chart.radius < height)
                self.assertNotIn("width", root.attrib)
                self.assertNotIn("height", root.attrib)
                title = root.find(SVG + "title").text
                self.assertTrue(root.find(SVG + "desc").text)
                self.assertEqual(root.get("role"), "img")
                if name == "markup":
                    self.assertEqual(title, TITLE_WITH_MARKUP)
                else:
                    self.assertIn(" %s MHz" % CASES[name][0], title)

    def test_styles_tell_the_parameters_and_the_sources_apart(self):
        root = self.runs["measured"][3]
        # Okabe and Ito's blue and vermillion, the ideal ones darker, and
        # the measurement in the same palette's bluish green and purple.
        colours = {"s21-built": "#0072B2", "s11-built": "#D55E00", "s21-ideal": "#00446B", "s11-ideal": "#803800",
                   "s21-measured": "#009E73", "s11-measured": "#CC79A7"}
        for trace in ["s21-built", "s11-built", "s21-ideal", "s11-ideal", "s21-measured", "s11-measured"]:
            with self.subTest(trace=trace):
                group = [g for g in root.iter(SVG + "g") if g.get("data-trace") == trace][0]
                styled = [e for e in group.iter() if e.get("stroke", "#fff") != "#fff"][0]
                self.assertEqual(styled.get("stroke"), colours[trace])
                dashes = styled.get("stroke-dasharray")
                source = trace[4:]
                if source == "built":
                    self.assertIsNone(dashes)
                elif source == "ideal":
                    self.assertLess(float(styled.get("stroke-width")), 2)
                    self.assertEqual(dashes, "7 4")
                else:
                    self.assertEqual((dashes, styled.get("stroke-linecap")), ("0.1 4.6", "round"))
        legend = [t.text for t in root.iter(SVG + "text") if t.text and t.text.startswith("|S")]
        self.assertEqual(legend, ["|S| (dB)", "|S21| (dB)", "|S21|", "|S11|", "|S21| as built", "|S21| ideal",
                                  "|S21| measured", "|S11| as built", "|S11| ideal", "|S11| measured"])

    def test_the_marker_stands_at_the_design_frequency(self):
        root = self.runs["default"][3]
        frame = Frame(root)
        for panel in ["main", "passband"]:
            marker = [p for p in panel_of(root, panel).iter(SVG + "path") if p.get("data-marker")][0]
            self.assertEqual(marker.get("data-marker"), "design")
            x = float(marker.get("d")[1:].split()[0])
            self.assertLessEqual(abs(x - frame.x(14)), ROUNDING)

    def test_the_other_build_writes_the_same_bytes(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        for name, (stdout, _, data, _) in self.runs.items():
            with self.subTest(case=name):
                folder = os.path.join(self.folder, "other-" + name)
                os.mkdir(folder)
                other_stdout, _, other_data = run_probe(OPTIONS.other, CASES[name], folder)
                self.assertEqual(other_stdout, stdout)
                self.assertEqual(other_data, data)


# --- The command's plots of measurement files -------------------------------

Z0 = 50.0
RESISTOR = 51.0
# The command's choice at 14 MHz as built: the E12 pair's total and
# T68-6's 11 turns (47 uH/100 turns x 11^2).
BUILT = {"l1": 0.5687e-6, "c1": 227e-12, "l2": 0.5687e-6, "c2": 227e-12, "q": None}
# A board as soldered: each part a little off, coils of Q 120; and one
# whose coils are off by more than the fit's uncertainty, which gets
# advice.
BOARD = {"l1": 0.5687e-6 * 1.04, "c1": 227e-12 * 0.98, "l2": 0.5687e-6 * 0.97, "c2": 227e-12 * 1.015, "q": 120.0}
ADVISED_BOARD = dict(BOARD, l1=0.5687e-6 * 1.09, l2=0.5687e-6 * 0.93)
FILE_POINTS = 401


def bridged_t_s(hz, parts):
    """S at 50 ohms of the bridged-T: L1 with C1 across the two series
    resistors, L2 with C2 from their junction to ground; the three nodes'
    admittance matrix with the junction eliminated. A coil of quality q has
    w L / q in series (none when q is None)."""
    import numpy as np
    w = 2 * np.pi * np.asarray(hz, dtype=float)
    loss = 0 if parts["q"] is None else 1 / parts["q"]
    za = w * parts["l1"] * loss + 1j * w * parts["l1"] + 1 / (1j * w * parts["c1"])
    yb = 1 / (w * parts["l2"] * loss + 1j * w * parts["l2"]) + 1j * w * parts["c2"]
    y = np.zeros((len(w), 3, 3), dtype=complex)
    y[:, 0, 0] = y[:, 1, 1] = 1 / RESISTOR + 1 / za
    y[:, 0, 1] = y[:, 1, 0] = -1 / za
    y[:, 0, 2] = y[:, 2, 0] = y[:, 1, 2] = y[:, 2, 1] = -1 / RESISTOR
    y[:, 2, 2] = 2 / RESISTOR + yb
    ports = y[:, :2, :2] - y[:, :2, 2:3] * y[:, 2:3, :2] / y[:, 2:3, 2:3]
    unit = np.eye(2)[None, :, :]
    return np.matmul(unit - Z0 * ports, np.linalg.inv(unit + Z0 * ports))


def write_measurements(folder):
    """The board swept from 7 to 28 MHz as three VNAs write it: a two-port
    file in MA, one measured from port 1 alone (S12 and S22 zeros) in RI,
    and a one-port file in DB."""
    import numpy as np
    hz = np.linspace(7e6, 28e6, FILE_POINTS)
    s = bridged_t_s(hz, BOARD)
    forward = s.copy()
    forward[:, 0, 1] = forward[:, 1, 1] = 0
    ma = lambda v: [np.abs(v), np.angle(v, deg=True)]
    ri = lambda v: [v.real, v.imag]
    order = [(0, 0), (1, 0), (0, 1), (1, 1)]
    advised = bridged_t_s(hz, ADVISED_BOARD)
    tables = {
        "board.s2p": ("# MHz S MA R 50", hz / 1e6, [c for r, k in order for c in ma(s[:, r, k])]),
        "advised.s2p": ("# Hz S RI R 50", hz, [c for r, k in order for c in ri(advised[:, r, k])]),
        "forward.s2p": ("# Hz S RI R 50", hz, [c for r, k in order for c in ri(forward[:, r, k])]),
        "reflection.s1p": ("# MHz S DB R 50", hz / 1e6,
                           [20 * np.log10(np.abs(s[:, 0, 0])), np.angle(s[:, 0, 0], deg=True)]),
    }
    for name, (option_line, frequencies, columns) in tables.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write("! the test's model of a built board\n%s\n" % option_line)
            np.savetxt(out, np.column_stack([frequencies] + columns), fmt="%.17g")


def cut_half_up(value, decimals):
    """value with the given decimals, half a last digit rounded up, from its
    exact decimal expansion."""
    from decimal import Decimal, ROUND_HALF_UP
    return str(Decimal(value).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))


def level_text(db):
    """A marker's level as the plot writes it."""
    if db < -60:
        return "< -60 dB"
    text = cut_half_up(abs(db), 2)
    return ("-" if db < 0 and text != "0.00" else "") + text + " dB"


def swr_text(s11):
    """The SWR as the table writes it: two decimals, up to 100."""
    swr = (1 + abs(s11)) / (1 - abs(s11)) if abs(s11) < 1 else math.inf
    return cut_half_up(swr, 2) if swr < 100 else "> 100"


def mhz_text(mhz):
    """Four significant digits at least, as the response block writes a
    frequency."""
    return cut_half_up(mhz, max(0, 3 - math.floor(math.log10(mhz))))


def interpolated(network, hz):
    """S at hz, linear in the real and imaginary parts between the points
    around it."""
    import numpy as np
    return np.array([[np.interp(hz, network.f, network.s[:, r, k].real)
                      + 1j * np.interp(hz, network.f, network.s[:, r, k].imag) for k in range(2)] for r in range(2)])


def measured_band(network):
    """The nearest frequencies either side of the largest |S21|^2 of the
    points where, between points, it is half that: the root in [0, 1] of
    |a + t (b - a)|^2 = level."""
    import numpy as np
    s21 = network.s[:, 1, 0]
    power = np.abs(s21) ** 2
    peak = int(np.argmax(power))
    level = power[peak] / 2
    edges = []
    for step in (-1, 1):
        k = peak
        while power[k + step] >= level:
            k += step
        a, d = s21[k], s21[k + step] - s21[k]
        qa, qb, qc = abs(d) ** 2, 2 * (a * d.conjugate()).real, abs(a) ** 2 - level
        t = (-qb + math.sqrt(qb * qb - 4 * qa * qc)) / (2 * qa)
        t = min(t, (-qb - math.sqrt(qb * qb - 4 * qa * qc)) / (2 * qa), key=lambda r: abs(r - 0.5))
        edges.append(network.f[k] + t * (network.f[k + step] - network.f[k]))
    return edges


def read_curve(root, trace, panel):
    """A curve's drawn points as (MHz, level) through its frame."""
    frame = Frame(root, panel)
    return [(frame.mhz(x), frame.db(y)) for line in polylines(root, trace, panel) for x, y in line]


def level_at(points, mhz):
    """A drawn curve's level at mhz, between the points around it."""
    import numpy as np
    return float(np.interp(mhz, [f for f, _ in points], [v for _, v in points]))


class CommandPlots(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not OPTIONS.command:
            raise unittest.SkipTest("no vantrel-parts named")
        cls.folder = tempfile.mkdtemp(prefix="vantrel-svg-command-")
        write_measurements(cls.folder)

    def plot(self, args):
        done = subprocess.run(command(OPTIONS.command, ["--svg", "-"] + args), cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        path = os.path.join(self.folder, "plot.svg")
        with open(path, "wb") as out:
            out.write(done.stdout)
        lint = subprocess.run(["xmllint", "--noout", path], capture_output=True)
        self.assertEqual((lint.returncode, lint.stderr), (0, b""))
        return ElementTree.fromstring(done.stdout)

    def test_the_measured_traces_are_the_files_own_levels(self):
        import numpy as np
        import skrf
        for name in ["board.s2p", "forward.s2p", "reflection.s1p"]:
            with self.subTest(file=name):
                root = self.plot(["--measured", name, "14"])
                network = skrf.Network(os.path.join(self.folder, name))
                mhz = network.f / 1e6
                # With no --sweep the model follows the file's span.
                self.assertEqual((Frame(root).low, Frame(root).high), (7, 28))
                s11 = list(zip(mhz, network.s_db[:, 0, 0]))
                self.check_read_back(root, "s11-measured", s11)
                legend = [t.text for t in root.iter(SVG + "text") if t.text and t.text.endswith(" measured")]
                if network.nports == 1:
                    self.assertIsNone(polylines(root, "s21-measured"))
                    self.assertIsNone(polylines(root, "s21-measured", "passband"))
                    self.assertEqual(legend, ["|S11| measured"])
                    continue
                self.assertEqual(legend, ["|S21| measured", "|S11| measured"])
                # A file measured from port 1 alone has no S12: |S21| is
                # its S21, which is the board's.
                s21_db = network.s_db[:, 1, 0]
                self.assertLess(np.max(np.abs(s21_db - 20 * np.log10(np.abs(bridged_t_s(network.f, BOARD)[:, 1, 0])))),
                                1e-9)
                for panel in ["main", "passband"]:
                    self.check_read_back(root, "s21-measured", list(zip(mhz, s21_db)), panel)

    check_read_back = Plots.check_read_back

    def network_of(self, args):
        """The command's as-built .s2p of the same sweep, as scikit-rf reads it."""
        import skrf
        done = subprocess.run(command(OPTIONS.command, ["--s2p", "-"] + args), cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual(done.returncode, 0)
        path = os.path.join(self.folder, "built.s2p")
        with open(path, "wb") as out:
            out.write(done.stdout)
        return skrf.Network(path)

    def test_the_model_s_smith_chart_and_delay_are_scikit_rf_s(self):
        import numpy as np
        # The chart's curve is the file's S11; the delay, -d(phase S21) /
        # d(omega) as scikit-rf takes it, is held to the coordinates'
        # rounding, far inside 1 % of its peak.
        # A sweep of 31 points steps the phase by up to half a radian from
        # point to point.
        for args in [["14"], ["--coil-q", "30", "1.8"], ["--sweep", "5:40:401", "--resistor", "75", "28"],
                     ["--coil-q", "5", "--resistor", "1000", "0.1"], ["--sweep", "1:60:31", "14"]]:
            with self.subTest(args=args):
                network = self.network_of(args)
                root = self.plot(args)
                check_locus(self, root, "s11-built", network.s[:, 0, 0])
                delay_ns = network.group_delay[:, 1, 0].real * 1e9
                self.check_read_back(root, "s21-built", list(zip(network.f / 1e6, delay_ns)), "delay")
                drawn = read_curve(root, "s21-built", "delay")
                off = max(abs(ns - float(np.interp(f * 1e6, network.f, delay_ns))) for f, ns in drawn)
                self.assertLess(off, 0.01 * max(delay_ns))

    def test_the_measured_band_s_markers_and_readouts(self):
        import numpy as np
        import skrf
        for name in ["board.s2p", "forward.s2p", "reflection.s1p"]:
            with self.subTest(file=name):
                root = self.plot(["--measured", name, "14"])
                network = skrf.Network(os.path.join(self.folder, name))
                groups = {g.get("data-marker"): g for g in root.iter(SVG + "g")
                          if g.get("data-marker") and g.get("data-source") == "measured"}
                edges = measured_band(network) if network.nports == 2 else []
                self.assertEqual(list(groups), ["design", "low-edge", "high-edge"][:1 + len(edges)])
                for marker, hz in zip(groups, [14e6] + edges):
                    group = groups[marker]
                    self.assertAlmostEqual(float(group.get("data-mhz")), hz / 1e6, delta=hz / 1e6 * 1e-9)
                    s = interpolated(network, hz) if network.nports == 2 else [[np.interp(hz, network.f, network.s[:, 0, 0].real) + 1j * np.interp(hz, network.f, network.s[:, 0, 0].imag)]]
                    texts = {t.get("data-readout"): t.text for t in group.iter(SVG + "text")}
                    label = "14" if marker == "design" else mhz_text(hz / 1e6)
                    expected = {"mhz": label + " MHz", "s11": level_text(20 * math.log10(abs(s[0][0]))),
                                "swr": swr_text(s[0][0])}
                    if network.nports == 2:
                        expected["s21"] = level_text(20 * math.log10(abs(s[1][0])))
                    self.assertEqual(texts, expected)
                    dots = {c.get("data-readout"): c for c in group.iter(SVG + "circle")}
                    chart = Smith(root)
                    x, y = chart.point(s[0][0])
                    self.assertLessEqual(math.hypot(float(dots["smith"].get("cx")) - x,
                                                    float(dots["smith"].get("cy")) - y), ROUNDING * math.sqrt(2))
                # The file's own S11 on the chart, and its delay.
                check_locus(self, root, "s11-measured", network.s[:, 0, 0])
                if network.nports == 2:
                    delay_ns = network.group_delay[:, 1, 0].real * 1e9
                    self.check_read_back(root, "s21-measured", list(zip(network.f / 1e6, delay_ns)), "delay")
                else:
                    self.assertIsNone(polylines(root, "s21-measured", "delay"))

    def report(self, args):
        done = subprocess.run(command(OPTIONS.command, ["--json"] + args), cwd=self.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=300)
        return json.loads(done.stdout)[0]

    def test_the_fitted_board_lies_over_a_board_with_no_bench(self):
        import numpy as np
        # The board the fit gives, with the bench taken out, over the file
        # of a board measured with none, on the window fitted. Its strays'
        # priors (1.5 pF each) are taken up by lines a few tens of ps short
        # and by the ports' mismatch, which go with the bench, so it lies a
        # little off the file: within 0.05 dB of |S21| (a part 1 % off moves
        # it by about 0.1 dB at the band's edges) and 0.012 of S11 (a part
        # 1 % off moves S11 by 0.0054 at most: the mismatch a board with no
        # strays leaves is its widest share). No steps, no board if followed.
        import skrf
        network = skrf.Network(os.path.join(self.folder, "board.s2p"))
        root = self.plot(["--measured", "board.s2p", "14"])
        measured = self.report(["--measured", "board.s2p", "14"])["measured"]
        self.assertEqual(measured["steps"], [])
        for panel in ["main", "passband", "delay"]:
            self.assertIsNone(polylines(root, "s21-followed", panel))
        self.assertIsNone(polylines(root, "s11-followed", "smith"))
        s21_db = 20 * np.log10(np.abs(network.s[:, 1, 0]))
        drawn = read_curve(root, "s21-fitted", "main")
        off = max(abs(db - float(np.interp(f * 1e6, network.f, s21_db))) for f, db in drawn)
        # On the chart, each curve within the tolerance of the other (the
        # file's points within the window), both ways.
        chart = Smith(root)
        drawn_s11 = np.array([chart.s11(x, y) for line in polylines(root, "s11-fitted", "smith") for x, y in line])
        low, high = measured["window_mhz"]
        window = (network.f >= low * 1e6) & (network.f <= high * 1e6)
        distances = np.abs(drawn_s11[:, None] - network.s[window, 0, 0][None, :])
        s11_off = max(distances.min(axis=1).max(), distances.min(axis=0).max())
        mhz = [f for f, _ in read_curve(root, "s11-fitted", "main")]
        print("fitted board off the file by %.3f dB of |S21| and %.4f of S11 at most" % (off, s11_off),
              file=sys.stderr)
        self.assertLess(off, 0.05)
        self.assertLess(s11_off, 0.012)
        self.assertAlmostEqual(min(mhz), low, delta=0.03)
        self.assertAlmostEqual(max(mhz), high, delta=0.03)
        # At f, the figure the report gives of the fitted board.
        self.assertAlmostEqual(-level_at(read_curve(root, "s21-fitted", "passband"), 14),
                               measured["board"]["through_loss_db"], delta=0.002)

    def test_the_board_if_followed_only_where_there_are_steps(self):
        root = self.plot(["--measured", "advised.s2p", "14"])
        measured = self.report(["--measured", "advised.s2p", "14"])["measured"]
        self.assertNotEqual(measured["steps"], [])
        for trace, board in [("s21-fitted", measured["board"]), ("s21-followed", measured["if_followed"])]:
            with self.subTest(trace=trace):
                points = read_curve(root, trace, "passband")
                self.assertAlmostEqual(-level_at(points, 14), board["through_loss_db"], delta=0.002)
                # Its band's edges, 3 dB under its peak on the window.
                main = read_curve(root, trace, "main")
                peak = max(db for _, db in main)
                crossings = [f0 + (f1 - f0) * (peak - 3.0103 - d0) / (d1 - d0)
                             for (f0, d0), (f1, d1) in zip(main, main[1:]) if (d0 - peak + 3.0103) * (d1 - peak + 3.0103) < 0]
                for edge, crossing in zip(board["band_mhz"], crossings):
                    self.assertAlmostEqual(crossing, edge, delta=edge * 0.002)

    def test_a_sweep_asked_for_is_kept_with_a_measurement(self):
        root = self.plot(["--sweep", "10:20:101", "--measured", "board.s2p", "14"])
        self.assertEqual((Frame(root).low, Frame(root).high), (10, 20))

    def test_the_markers_read_out_the_circuit_as_built(self):
        import numpy as np
        root = self.plot(["14"])
        report = json.loads(subprocess.run(command(OPTIONS.command, ["--json", "14"]), capture_output=True,
                                           stdin=subprocess.DEVNULL, timeout=300).stdout)[0]
        low, high = report["response"]["as_built"]["band_mhz"]
        markers = {g.get("data-marker"): g for g in root.iter(SVG + "g") if g.get("data-marker")}
        self.assertEqual(list(markers), ["design", "low-edge", "high-edge"])
        # The labels as the response block writes the band: 8.657-22.66 MHz.
        expected = {"design": (14, "14 MHz"), "low-edge": (low, "8.657"), "high-edge": (high, "22.66")}
        panels = {"s21": (Frame(root, "passband"), 1), "s11": (Frame(root), 0)}
        for name, (mhz, label) in expected.items():
            with self.subTest(marker=name):
                group = markers[name]
                self.assertEqual(float(group.get("data-mhz")), mhz)
                texts = {t.get("data-readout"): t.text for t in group.iter(SVG + "text")}
                self.assertEqual(texts[None], label)
                s = bridged_t_s([mhz * 1e6], BUILT)[0]
                # Its row of the table: the frequency, and the SWR beside
                # the levels.
                self.assertEqual(texts["mhz"], label if name == "design" else label + " MHz")
                self.assertEqual(texts["swr"], swr_text(s[0, 0]))
                for readout, (frame, row) in panels.items():
                    db = 20 * np.log10(abs(s[row, 0]))
                    self.assertEqual(texts[readout], level_text(db))
                    dots = [c for c in group.iter(SVG + "circle") if c.get("data-readout") == readout]
                    if not frame.holds(mhz, db):
                        self.assertEqual(dots, [])
                        continue
                    x, y = float(dots[0].get("cx")), float(dots[0].get("cy"))
                    self.assertLessEqual(abs(frame.x(mhz) - x), ROUNDING)
                    self.assertAlmostEqual(frame.db(y), db, delta=ROUNDING * (frame.top_db - frame.bottom_db) /
                                           (frame.bottom - frame.top))
        # The band's edges are 3 dB under the peak.
        self.assertEqual([markers[m].find(SVG + "text[@data-readout='s21']").text for m in ["low-edge", "high-edge"]],
                         ["-3.01 dB", "-3.01 dB"])

    def test_the_description_gives_the_circuit_as_built(self):
        # Coils of Q 30 at 28 MHz: the ideal circuit's return loss is more
        # than 60 dB, the built one's 54.55 dB (the report's as-built column).
        root = self.plot(["--coil-q", "30", "28"])
        self.assertIn(" As built at 28 MHz: through loss 0.30 dB, return loss 54.55 dB. Markers at the band's edges,"
                      " 16.53 and 44.41 MHz,", root.find(SVG + "desc").text)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    parser.add_argument("--command")
    OPTIONS, rest = parser.parse_known_args()
    if OPTIONS.command:
        OPTIONS.command = os.path.abspath(OPTIONS.command)
    # scikit-rf leaves its file to the collector.
    warnings.simplefilter("ignore", ResourceWarning)
    unittest.main(argv=[sys.argv[0]] + rest)
