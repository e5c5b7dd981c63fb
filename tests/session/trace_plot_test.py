"""The command's plot of a 100,001-point measurement, its measured traces
drawn from the points its columns keep, read back: every point of the
file that lies in a panel is within the traces drawn at its pixel, the
vertical extent of the trace there; a notch of one point is drawn to its
depth, and stands on the Smith chart; and the group delay drawn at each
point kept is the file's own there, over that point's neighbours in the
file, whose phase is noisy enough that over any others it would differ.
The levels and the delay are the file's own, worked out here by numpy
(the delay as scikit-rf takes it, numpy's gradient of the unwrapped
phase over the angular frequency).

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
# S21's delay, and the noise on its phase: about half a nanosecond of
# delay from point to point, some pixels on the delay panel, and a
# twentieth of that over points a dozen apart.
DELAY_S = 5e-9
PHASE_NOISE = 1e-6
# A pixel of the drawing is a user unit; its coordinates are rounded to
# a tenth of one.
PIXEL = 1.0
ROUNDING = 0.051
# What the plot's 2,048 columns keep at most: six points a column, and a
# column beyond each end of the axis.
COLUMNS_KEEP = 6 * (2048 + 2)


def write_file(path):
    """A two-port board in RI: |S11| a smooth dip with noise over it, and
    one point of it far down; |S21| near 0 dB with noise of its own, its
    phase a delay with noise over it."""
    f = np.linspace(LOW_HZ, HIGH_HZ, POINTS)
    x = (f - 14e6) / 7e6
    random = np.random.default_rng(7)
    s11 = (0.02 + 0.15 * x * x + random.normal(0, 0.004, POINTS)) * np.exp(1j * x)
    s11[NOTCH] *= 0.1
    phase = -2 * np.pi * f * DELAY_S + random.normal(0, PHASE_NOISE, POINTS)
    # |S21| with noise of its own, so its extremes are not |S11|'s.
    s21 = np.sqrt(1 - np.abs(s11) ** 2) * (0.97 + random.normal(0, 0.01, POINTS)) * np.exp(1j * phase)
    columns = [f / 1e6]
    for s in (s11, s21, s21, s11):
        columns += [s.real, s.imag]
    with open(path, "w") as out:
        out.write("# MHz S RI R 50\n")
        np.savetxt(out, np.column_stack(columns), fmt="%.12g")
    # Read back as the file has them, to its twelve digits.
    data = np.loadtxt(path, comments=["#", "!"])
    s11 = data[:, 1] + 1j * data[:, 2]
    s21 = data[:, 3] + 1j * data[:, 4]
    omega = 2 * np.pi * data[:, 0] * 1e6
    delay_ns = -np.gradient(np.unwrap(np.angle(s21)), omega) * 1e9
    return data[:, 0], s11, 20 * np.log10(np.abs(s11)), 20 * np.log10(np.abs(s21)), delay_ns


class Panel:
    """A frequency panel's frame and its axes, as its rectangle states
    them: levels in dB, or the delay panel's in ns."""

    def __init__(self, group):
        rect = [r for r in group.iter(SVG + "rect") if "data-mhz" in r.attrib][0]
        self.left, self.top = float(rect.get("x")), float(rect.get("y"))
        self.width, self.height = float(rect.get("width")), float(rect.get("height"))
        self.low, self.high = map(float, rect.get("data-mhz").split())
        self.top_level, self.bottom_level = map(float, (rect.get("data-db") or rect.get("data-ns")).split())
        self.group = group

    def x(self, mhz):
        return self.left + self.width * np.log10(mhz / self.low) / math.log10(self.high / self.low)

    def y(self, level):
        return self.top + self.height * (self.top_level - level) / (self.top_level - self.bottom_level)


class Chart:
    """The Smith chart's rim: its centre, radius and the |S11| there."""

    def __init__(self, group):
        rim = [c for c in group.iter(SVG + "circle") if "data-gamma" in c.attrib][0]
        self.x, self.y, self.radius = (float(rim.get(k)) for k in ("cx", "cy", "r"))
        self.gamma = float(rim.get("data-gamma"))
        self.group = group

    def point(self, s11):
        return self.x + self.radius * s11.real / self.gamma, self.y - self.radius * s11.imag / self.gamma


def vertices(group, trace):
    """The trace's polylines' points, (x, y), each line apart."""
    lines = []
    for g in group.iter(SVG + "g"):
        if g.get("data-trace") == trace:
            for line in g.iter(SVG + "polyline"):
                lines.append(np.array([[float(v) for v in p.split(",")] for p in line.get("points").split()]))
    return lines


class ReducedTraces(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vantrel-traces-")
        cls.mhz, cls.s11, cls.s11_db, cls.s21_db, cls.delay_ns = write_file(os.path.join(cls.folder, "long.s2p"))
        args = ["--measured", "long.s2p", "--svg", "-", "14"]
        command = ([WINE_RUN, PROGRAM] if PROGRAM.endswith(".exe") else [PROGRAM]) + args
        done = subprocess.run(command, cwd=cls.folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        if done.returncode != 0:
            raise AssertionError(done.stderr.decode(errors="replace"))
        cls.svg = done.stdout
        cls.root = ElementTree.fromstring(cls.svg)
        groups = {g.get("data-panel"): g for g in cls.root.iter(SVG + "g") if g.get("data-panel")}
        cls.chart = Chart(groups.pop("smith"))
        cls.panels = {name: Panel(g) for name, g in groups.items()}

    def extents(self, panel, trace):
        """Of each pixel column, the lowest and highest y the trace is drawn
        at there: over each segment's part in the column."""
        columns = {}
        for line in vertices(panel.group, trace):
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
        inside = (levels <= panel.top_level) & (levels >= panel.bottom_level)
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
        deepest = max(y for line in vertices(panel.group, "s11-measured") for px, y in line if abs(px - x) <= PIXEL)
        self.assertAlmostEqual(deepest, panel.y(self.s11_db[NOTCH]), delta=ROUNDING)
        self.assertLess(self.s11_db[NOTCH], max(self.s11_db[NOTCH - 100:NOTCH + 100]) - 15)
        # And the chart's curve passes through its S11.
        x, y = self.chart.point(self.s11[NOTCH])
        drawn = np.concatenate(vertices(self.chart.group, "s11-measured"))
        self.assertLessEqual(np.min(np.hypot(drawn[:, 0] - x, drawn[:, 1] - y)), ROUNDING * math.sqrt(2))

    def test_the_delay_at_each_point_is_the_files_own(self):
        # Each vertex of the measured delay is where a point of the file
        # is, at that point's own delay: the file's points run left to
        # right, so those at the vertex's x are a slice of them.
        panel = self.panels["delay"]
        xs, ys = panel.x(self.mhz), panel.y(self.delay_ns)
        drawn = vertices(panel.group, "s21-measured")
        self.assertTrue(drawn)
        misses = total = 0
        for line in drawn:
            for x, y in line:
                start, end = np.searchsorted(xs, [x - ROUNDING, x + ROUNDING])
                total += 1
                misses += not np.any(np.abs(ys[start:end] - y) <= ROUNDING)
        self.assertEqual(misses, 0, "%d of %d delays drawn are no point's own" % (misses, total))
        # Noise of some pixels, so that a delay over other points would
        # show.
        self.assertGreater(np.std(ys), 2 * PIXEL)

    def test_the_traces_are_a_few_points_a_column(self):
        # Six a column at most, of the plot's 2,048 across the axis, the
        # same points on every panel and the chart.
        drawn = {(name, trace): sum(len(line) for line in vertices(group, trace))
                 for name, group in [(n, p.group) for n, p in self.panels.items()] + [("smith", self.chart.group)]
                 for trace in ("s11-measured", "s21-measured")}
        for (name, trace), count in drawn.items():
            self.assertLessEqual(count, COLUMNS_KEEP, (name, trace))
        self.assertGreater(drawn[("main", "s11-measured")], 2048)
        # Under a megabyte, where every point drawn makes over four.
        self.assertLess(len(self.svg), 1000000)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
