"""The probe's plots: well-formed (xmllint), within the size bound, and
every point of every curve read back through the axes the frame states
(data-mhz, data-db) into the figures the probe plotted, which it prints
as the bits of each double. The levels of the circuit as built are also
held to 20 log10 |S| worked out here from its S-parameters.

    plot_test.py PROBE [--other OTHER_PROBE]

With --other (the host build's probe, when this is the Windows one), both
write the same bytes."""

import argparse
import bisect
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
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


class Frame:
    """The frame's rectangle and the axes it carries, as the plot states."""

    def __init__(self, root):
        rect = [r for r in root.iter(SVG + "rect") if "data-mhz" in r.attrib][0]
        self.left, self.top = float(rect.get("x")), float(rect.get("y"))
        self.right = self.left + float(rect.get("width"))
        self.bottom = self.top + float(rect.get("height"))
        self.low, self.high = map(float, rect.get("data-mhz").split())
        self.top_db, self.bottom_db = map(float, rect.get("data-db").split())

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


def polylines(root, trace):
    groups = [g for g in root.iter(SVG + "g") if g.get("data-trace") == trace]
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

    def check_read_back(self, root, curve_name, points):
        frame = Frame(root)
        lines = polylines(root, curve_name)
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
                self.assertAlmostEqual(frame.mhz(x), f, delta=f * ROUNDING * 0.01)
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
                with self.subTest(case=name, curve=curve_name):
                    self.check_read_back(root, trace, points)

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

    def test_it_scales_and_names_itself_for_screen_readers(self):
        for name, (_, _, _, root) in self.runs.items():
            with self.subTest(case=name):
                self.assertEqual(root.get("viewBox"), "0 0 900 560")
                frame = Frame(root)
                self.assertTrue(0 < frame.left < frame.right < 900 and 0 < frame.top < frame.bottom < 560)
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
        # Okabe and Ito's blue and vermillion, the ideal ones darker.
        colours = {"s21-built": "#0072B2", "s11-built": "#D55E00", "s21-ideal": "#00446B", "s11-ideal": "#803800"}
        colours.update({"s21-measured": colours["s21-built"], "s11-measured": colours["s11-built"]})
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
        self.assertEqual(legend, ["|S| (dB)", "|S21| as built", "|S21| ideal", "|S21| measured",
                                  "|S11| as built", "|S11| ideal", "|S11| measured"])

    def test_the_marker_stands_at_the_design_frequency(self):
        root = self.runs["default"][3]
        frame = Frame(root)
        marker = [p for p in root.iter(SVG + "path") if p.get("data-marker")][0]
        self.assertEqual(marker.get("data-marker"), "14")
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


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
