"""The command's plot of a 100,001-point measurement, its measured traces
reduced to the plot's columns, read back: every point of the file that
lies in a panel is within the traces drawn at its pixel, the vertical
extent of the trace there, and a notch of one point is drawn to its
depth. The levels are the file's own, worked out here by numpy.

    trace_plot_test.py PROGRAM

PROGRAM is the native vantrel-parts or the Windows exe (run under Wine).
Run with Debian's python3, which has numpy."""

import math
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
PROGRAM = None
SVG = "{http://www.w3.org/2000/svg}"

POINTS = 100001
LOW_HZ, HIGH_HZ = 7e6, 28e6
# The notch: one point, its |S11| 20 dB under its neighbours'.
NOTCH = 54321
# A pixel of the drawing is a user unit; its coordinates are rounded to
# a tenth of one.
PIXEL = 1.0
ROUNDING = 0.051


def write_file(path):
    """A two-port board in RI: |S11| a smooth dip with noise over it, |S21|
    near 0 dB, and one point of |S11| far down."""
    f = np.linspace(LOW_HZ, HIGH_HZ, POINTS)
    x = (f - 14e6) / 7e6
    noise = np.random.default_rng(7).normal(0, 0.004, POINTS)
    s11 = (0.02 + 0.15 * x * x + noise) * np.exp(1j * x)
    s11[NOTCH] *= 0.1
    s21 = np.sqrt(1 - np.abs(s11) ** 2) * np.exp(-2j * x)
    columns = [f / 1e6]
    for s in (s11, s21, s21, s11):
        columns += [s.real, s.imag]
    with open(path, "w") as out:
        out.write("# MHz S RI R 50\n")
        np.savetxt(out, np.column_stack(columns), fmt="%.12g")
    return f / 1e6, 20 * np.log10(np.abs(s11)), 20 * np.log10(np.abs(s21))


class Panel:
    """A panel's frame and its axes, as its rectangle states them."""

    def __init__(self, group):
        rect = [r for r in group.iter(SVG + "rect") if "data-mhz" in r.attrib][0]
        self.left, self.top = float(rect.get("x")), float(rect.get("y"))
        self.width, self.height = float(rect.get("width")), float(rect.get("height"))
        self.low, self.high = map(float, rect.get("data-mhz").split())
        self.top_db, self.bottom_db = map(float, rect.get("data-db").split())
        self.group = group

    def x(self, mhz):
        return self.left + self.width * np.log10(mhz / self.low) / math.log10(self.high / self.low)

    def y(self, db):
        return self.top + self.height * (self.top_db - db) / (self.top_db - self.bottom_db)

    def vertices(self, trace):
        """The trace's polylines' points, (x, y), each line apart."""
        lines = []
        for g in self.group.iter(SVG + "g"):
            if g.get("data-trace") == trace:
                for line in g.iter(SVG + "polyline"):
                    lines.append(np.array([[float(v) for v in p.split(",")] for p in line.get("points").split()]))
        return lines


class ReducedTraces(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vantrel-traces-")
        cls.mhz, cls.s11_db, cls.s21_db = write_file(os.path.join(cls.folder, "long.s2p"))
        args = ["--measured", "long.s2p", "--svg", "-", "14"]
        command = ([WINE_RUN, PROGRAM] if PROGRAM.endswith(".exe") else [PROGRAM]) + args
        done = subprocess.run(command, cwd=cls.folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        if done.returncode != 0:
            raise AssertionError(done.stderr.decode(errors="replace"))
        cls.svg = done.stdout
        cls.root = ElementTree.fromstring(cls.svg)
        cls.panels = {g.get("data-panel"): Panel(g) for g in cls.root.iter(SVG + "g") if g.get("data-panel")}

    def extents(self, panel, trace):
        """Of each pixel column, the lowest and highest y the trace is drawn
        at there: over each segment's part in the column."""
        columns = {}
        for line in panel.vertices(trace):
            for (x0, y0), (x1, y1) in zip(line[:-1], line[1:]):
                first, last = sorted((x0, x1))
                for column in range(int(math.floor(first)), int(math.floor(last)) + 1):
                    if x0 == x1:
                        ys = (y0, y1)
                    else:
                        ys = [y0 + (y1 - y0) * (t - x0) / (x1 - x0) for t in (max(first, column), min(last, column + 1))]
                    low, high = columns.get(column, (math.inf, -math.inf))
                    columns[column] = (min(low, *ys), max(high, *ys))
        return columns

    def assert_within_pixels(self, panel_name, trace, levels):
        panel = self.panels[panel_name]
        columns = self.extents(panel, trace)
        inside = (levels <= panel.top_db) & (levels >= panel.bottom_db)
        xs, ys = panel.x(self.mhz[inside]), panel.y(levels[inside])
        misses = 0
        for x, y in zip(xs, ys):
            near = [columns[c] for c in (int(math.floor(x - PIXEL / 2)), int(math.floor(x + PIXEL / 2))) if c in columns]
            if not near or not (min(n[0] for n in near) - ROUNDING <= y <= max(n[1] for n in near) + ROUNDING):
                misses += 1
        self.assertEqual(misses, 0, "%s in %s: %d of %d points outside the trace at their pixel"
                         % (trace, panel_name, misses, len(xs)))
        return len(xs)

    def test_every_point_is_within_its_pixel(self):
        shown = self.assert_within_pixels("main", "s11-measured", self.s11_db)
        self.assertGreater(shown, POINTS * 0.9)
        self.assert_within_pixels("main", "s21-measured", self.s21_db)
        self.assert_within_pixels("passband", "s21-measured", self.s21_db)

    def test_the_notch_is_drawn_to_its_depth(self):
        # At its pixel the trace reaches the notch, far under its
        # neighbours' levels.
        panel = self.panels["main"]
        x = panel.x(self.mhz[NOTCH])
        deepest = max(y for line in panel.vertices("s11-measured") for px, y in line if abs(px - x) <= PIXEL)
        self.assertAlmostEqual(deepest, panel.y(self.s11_db[NOTCH]), delta=ROUNDING)
        self.assertLess(self.s11_db[NOTCH], max(self.s11_db[NOTCH - 100:NOTCH + 100]) - 15)

    def test_the_traces_are_a_few_points_a_column(self):
        # Four a column at most, of the plot's 2,048 across the axis.
        panel = self.panels["main"]
        drawn = sum(len(line) for line in panel.vertices("s11-measured"))
        self.assertLessEqual(drawn, 4 * 2048)
        self.assertLess(len(self.svg), 400000)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
