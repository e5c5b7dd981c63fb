"""The measured arms, held to a model of the circuit of their own: a nodal
analysis of the bridged-T in numpy, and its S-parameters from that.
Run with Debian's Python, which has numpy:

    arms_test.py PROBE [--other OTHER_PROBE]

PROBE is tests/rf/arms_probe (the native one, or the .exe under Wine); it
prints every figure with 17 digits, then the report's text and JSON.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
OPTIONS = None
Z0 = 50.0
NOISE = 0.003


# --- The circuit, independently --------------------------------------------

class Parts:
    """The as-built values in henries, farads and ohms. A coil's loss is a
    series resistance: q gives w L / q at each frequency, r a constant."""

    def __init__(self, l1, c1, l2, c2, resistor=51.0, resistor2=None, q1=None, q2=None, r1=0.0, r2=0.0):
        self.l1, self.c1, self.l2, self.c2 = l1, c1, l2, c2
        self.resistor = resistor
        self.resistor2 = resistor if resistor2 is None else resistor2
        self.q1, self.q2, self.r1, self.r2 = q1, q2, r1, r2


def coil_resistance(w, inductance, q, r):
    return w * inductance / q if q else r + 0 * w


def circuit_s(parts, frequencies):
    """S (n, 2, 2) at 50 ohms: the three-node admittance matrix (port 1,
    port 2, centre), the centre eliminated, S = (I - z0 Y)(I + z0 Y)^-1.
    Also the arms themselves, Za and 1/Zb."""
    w = 2 * np.pi * np.asarray(frequencies, dtype=float)
    za = coil_resistance(w, parts.l1, parts.q1, parts.r1) + 1j * w * parts.l1 + 1 / (1j * w * parts.c1)
    yb = 1 / (coil_resistance(w, parts.l2, parts.q2, parts.r2) + 1j * w * parts.l2) + 1j * w * parts.c2
    ya, g1, g2 = 1 / za, 1 / parts.resistor, 1 / parts.resistor2
    n = len(w)
    y = np.zeros((n, 3, 3), dtype=complex)
    y[:, 0, 0] = g1 + ya
    y[:, 1, 1] = g2 + ya
    y[:, 0, 1] = y[:, 1, 0] = -ya
    y[:, 0, 2] = y[:, 2, 0] = -g1
    y[:, 1, 2] = y[:, 2, 1] = -g2
    y[:, 2, 2] = g1 + g2 + yb
    ports = y[:, :2, :2] - y[:, :2, 2:3] * y[:, 2:3, :2] / y[:, 2:3, 2:3]
    unit = np.eye(2)[None, :, :]
    s = np.matmul(unit - Z0 * ports, np.linalg.inv(unit + Z0 * ports))
    return s, za, yb


def ideal_parts(frequency_mhz):
    """L and C whose reactance is 50 ohms at the frequency, with true pi."""
    w = 2 * math.pi * frequency_mhz * 1e6
    return 50 / w, 1 / (50 * w)


def sweep(frequency_mhz, low=0.5, high=2.0, points=401):
    f = frequency_mhz * 1e6
    return np.linspace(f * low, f * high, points)


def write_points(path, frequencies, s, ports=2, forward_only=False):
    with open(path, "w") as out:
        for f, m in zip(frequencies, s):
            values = [m[0, 0]] if ports == 1 else [m[0, 0], m[1, 0], m[0, 1], m[1, 1]]
            if forward_only:
                values[2] = values[3] = 0j
            out.write(" ".join([repr(float(f))] + ["%r %r" % (v.real, v.imag) for v in values]) + "\n")


def add_noise(s, seed, forward_only=True):
    """Gaussian noise on the real and imaginary parts of S11 and S21 (and
    of S12 and S22 for a full file), as a poor VNA adds it."""
    rng = np.random.default_rng(seed)
    noisy = s.copy()
    cells = [(0, 0), (1, 0)] if forward_only else [(0, 0), (1, 0), (0, 1), (1, 1)]
    for row, column in cells:
        noisy[:, row, column] += rng.normal(0, NOISE, len(s)) + 1j * rng.normal(0, NOISE, len(s))
    return noisy


# --- Running the probe ------------------------------------------------------

def command(program, args):
    if program.endswith(".exe"):
        return [WINE_RUN, program] + list(args)
    return [program] + list(args)


def run_probe(args, program=None):
    done = subprocess.run(command(program or OPTIONS.probe, args), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError("probe failed: %s" % done.stderr.decode("utf-8", "replace"))
    return done.stdout.replace(b"\r\n", b"\n").decode("utf-8")


class Result:
    """The probe's figures (a dict of floats), its text and its JSON."""

    def __init__(self, output):
        head, _, rest = output.partition("--- text\n")
        self.text, _, json_part = rest.partition("--- json\n")
        self.figures = {}
        for line in head.splitlines():
            key, value = line.split(" ", 1)
            self.figures[key] = value if key == "verdict" else float(value)
        self.json_text = json_part.strip()
        self.json = json.loads("{" + self.json_text + "}")["measured"] if self.json_text else None

    def __getitem__(self, key):
        return self.figures[key]


class Probe:
    """Writes a points file in a temporary folder and analyses it."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.count = 0

    def analyse(self, frequency_mhz, frequencies, s, ports=2, forward_only=False, resistor=51.0, turns=None,
                name="board.s2p", extra=()):
        self.count += 1
        path = os.path.join(self.folder.name, "points%d.txt" % self.count)
        write_points(path, frequencies, s, ports, forward_only)
        args = [path, repr(frequency_mhz), "--ports", str(ports), "--resistor", repr(resistor), "--name", name]
        if forward_only:
            args.append("--forward-only")
        if turns is not None:
            args += ["--turns", str(turns)]
        return Result(run_probe(args + list(extra)))

    def arms(self, frequencies, s, resistor, forward_only=False):
        self.count += 1
        path = os.path.join(self.folder.name, "points%d.txt" % self.count)
        write_points(path, frequencies, s, 2, forward_only)
        args = [path, "9", "--resistor", repr(resistor), "--arms"] + (["--forward-only"] if forward_only else [])
        rows = [[float(v) for v in line.split()] for line in run_probe(args).splitlines()]
        return np.array([complex(r[1], r[2]) for r in rows]), np.array([complex(r[3], r[4]) for r in rows])


PROBE = None


def setUpModule():
    global PROBE
    PROBE = Probe()


def relative(value, truth):
    return abs(value - truth) / abs(truth)


def true_figures(parts, frequency_mhz):
    """What each arm is, worked out from the parts themselves."""
    f = frequency_mhz * 1e6
    w = 2 * math.pi * f
    out = {}
    for arm, l, c, q, r in (("bridge", parts.l1, parts.c1, parts.q1, parts.r1),
                            ("shunt", parts.l2, parts.c2, parts.q2, parts.r2)):
        resonance = 1 / (2 * math.pi * math.sqrt(l * c))
        w_res = 2 * math.pi * resonance
        loss = w_res * l / q if q else r
        needed = 1 / (w * w * c)
        out[arm] = {
            "microhenries": l * 1e6, "picofarads": c * 1e12, "resonance_mhz": resonance / 1e6,
            "impedance_ohms": math.sqrt(l / c), "coil_q": w_res * l / loss if loss else None,
            "needed_microhenries": needed * 1e6, "change_percent": (needed / l - 1) * 100,
        }
    return out


# --- The tests ---------------------------------------------------------------

class Deembedding(unittest.TestCase):
    """The arms at every point against the model's own Za and 1/Zb."""

    def test_arms_come_back_from_s(self):
        for resistor, resistor2 in ((51.0, None), (20.0, None), (330.0, None)):
            l, c = ideal_parts(9)
            parts = Parts(l * 1.05, c * 0.9, l * 0.93, c * 1.1, resistor, resistor2, q1=80, r2=0.7)
            f = np.geomspace(0.9e6, 90e6, 301)
            s, za, yb = circuit_s(parts, f)
            for forward_only in (False, True):
                with self.subTest(resistor=resistor, forward_only=forward_only):
                    got_za, got_yb = PROBE.arms(f, s, resistor, forward_only)
                    # Near the bridge's resonance Za is a fraction of an ohm
                    # taken from S near 1: the error is in ohms, not relative.
                    self.assertLess(np.max(np.abs(got_za - za) / (np.abs(za) + 1)), 1e-9)
                    self.assertLess(np.max(np.abs(got_yb - yb) / (np.abs(yb) + 1e-3)), 1e-9)


CASES = [
    # name, design MHz, (L1, C1, L2, C2) against ideal, resistor, losses, sweep
    ("lossless, off in every part", 9.0, (1.031, 0.995, 0.97, 1.02), 51.0, {}, (0.5, 2.0)),
    ("lossy coils at constant Q, 47 ohms", 14.0, (0.98, 1.04, 1.03, 0.96), 47.0, {"q1": 120, "q2": 80}, (0.5, 2.0)),
    ("coils of constant series resistance", 3.6, (1.0, 1.0, 1.06, 0.97), 51.0, {"r1": 0.4, "r2": 1.5}, (0.25, 4.0)),
    ("low Q, 100 ohm resistors, wide sweep", 28.0, (1.1, 0.92, 0.9, 1.08), 100.0, {"q1": 15, "q2": 10}, (0.1, 10.0)),
]


class NoiselessFit(unittest.TestCase):
    """From a file without noise the parts come back to well within 0.1 %."""

    def check(self, result, truth, tolerance):
        for arm in ("bridge", "shunt"):
            for key in ("microhenries", "picofarads", "resonance_mhz", "impedance_ohms"):
                self.assertLess(relative(result[arm + "." + key], truth[arm][key]), tolerance, (arm, key))

    def test_parts_of_each_case(self):
        for name, mhz, factors, resistor, losses, (low, high) in CASES:
            for forward_only in (False, True):
                with self.subTest(case=name, forward_only=forward_only):
                    l, c = ideal_parts(mhz)
                    parts = Parts(l * factors[0], c * factors[1], l * factors[2], c * factors[3], resistor, **losses)
                    f = sweep(mhz, low, high)
                    s, _, _ = circuit_s(parts, f)
                    result = PROBE.analyse(mhz, f, s, forward_only=forward_only, resistor=resistor, turns=12)
                    truth = true_figures(parts, mhz)
                    self.check(result, truth, 1e-7)
                    for arm in ("bridge", "shunt"):
                        q = truth[arm]["coil_q"]
                        if q is None:
                            # No loss in the file: none found, or a Q far out of reach.
                            got = result[arm + ".coil_q"]
                            self.assertTrue(math.isnan(got) or got > 1e6, (arm, got))
                        else:
                            self.assertLess(relative(result[arm + ".coil_q"], q), 1e-6, arm)
                        for key, ideal in (("microhenries", "ideal_microhenries"), ("picofarads", "ideal_picofarads")):
                            error = (truth[arm][key] / result[ideal] - 1) * 100
                            got = result[arm + "." + ("inductance" if key == "microhenries" else "capacitance")
                                         + "_error_percent"]
                            self.assertAlmostEqual(got, error, delta=1e-5)
                        self.assertAlmostEqual(result[arm + ".resonance_error_percent"],
                                               (truth[arm]["resonance_mhz"] / mhz - 1) * 100, delta=1e-5)
                        self.assertAlmostEqual(result[arm + ".impedance_error_percent"],
                                               (truth[arm]["impedance_ohms"] / 50 - 1) * 100, delta=1e-5)


class NoisyFit(unittest.TestCase):
    """Noise of 0.003 on S11 and S21 (on all four for a full file), 401
    points: every part within 1 % on every one of 20 files; the coils' Q,
    a fraction of an ohm seen through 50, within a quarter."""

    def check_worst_errors(self, mhz, low, high, seeds, forward_only=True):
        l, c = ideal_parts(mhz)
        parts = Parts(l * 1.03, c * 0.98, l * 0.97, c * 1.01, 51.0, q1=150, q2=100)
        f = sweep(mhz, low, high)
        s, _, _ = circuit_s(parts, f)
        truth = true_figures(parts, mhz)
        worst = {}
        for seed in seeds:
            result = PROBE.analyse(mhz, f, add_noise(s, seed, forward_only), forward_only=forward_only)
            for arm in ("bridge", "shunt"):
                for key in ("microhenries", "picofarads", "coil_q"):
                    error = relative(result[arm + "." + key], truth[arm][key])
                    worst[arm, key] = max(worst.get((arm, key), 0), error)
        sys.stderr.write("\n%g to %g f, worst: %s\n" % (low, high, ", ".join(
            "%s %s %.3f %%" % (arm, key, 100 * e) for (arm, key), e in sorted(worst.items()))))
        for (arm, key), error in worst.items():
            self.assertLess(error, 0.25 if key == "coil_q" else 0.01, (arm, key, error))

    def test_forward_only_half_to_twice(self):
        self.check_worst_errors(9.0, 0.5, 2.0, range(20))

    def test_forward_only_quarter_to_four_times(self):
        # Far from f the arms barely touch S; the weights keep those points
        # from adding more noise than they tell.
        self.check_worst_errors(3.6, 0.25, 4.0, range(20, 40))

    def test_full_file_quarter_to_four_times(self):
        self.check_worst_errors(14.0, 0.25, 4.0, range(40, 60), forward_only=False)


def loss_db(z):
    return -20 * math.log10(abs(z))


def interpolated(frequencies, values, f):
    i = int(np.searchsorted(frequencies, f, side="right")) - 1
    i = min(max(i, 0), len(frequencies) - 2)
    t = (f - frequencies[i]) / (frequencies[i + 1] - frequencies[i])
    a, b = values[i], values[i + 1]
    return complex(a.real + t * (b.real - a.real), a.imag + t * (b.imag - a.imag))


class SweepFigures(unittest.TestCase):
    """Return and through loss at f, the worst return loss, the asymmetry,
    each worked out here from the points written."""

    def check_losses(self, result, f, reflection, transmission, mhz):
        self.assertLess(relative(result["return_loss_db"], loss_db(interpolated(f, reflection, mhz * 1e6))), 1e-9)
        if transmission is not None:
            self.assertLess(relative(result["through_loss_db"],
                                     loss_db(interpolated(f, transmission, mhz * 1e6))), 1e-9)
        losses = [loss_db(z) for z in reflection]
        worst = int(np.argmin(losses))
        self.assertLess(relative(result["worst_return_loss_db"], losses[worst]), 1e-12)
        self.assertEqual(result["worst_return_loss_mhz"], f[worst] / 1e6)
        self.assertEqual(result["from_mhz"], f[0] / 1e6)
        self.assertEqual(result["to_mhz"], f[-1] / 1e6)
        self.assertEqual(result["points"], len(f))

    def test_full_file_is_averaged(self):
        # Resistors of 51 and 56 ohms and noise on all four: the two ports
        # differ, and the figures are those of the averaged network. Then
        # one point's S12 off, as a loose cable gives it, so the largest
        # asymmetry is in the transmission instead.
        l, c = ideal_parts(9)
        parts = Parts(l * 1.02, c * 0.97, l, c * 1.03, 51.0, resistor2=56.0, q1=90, q2=70)
        f = sweep(9, 0.5, 2.0, 333)
        for glitch in (0, 0.06):
            with self.subTest(glitch=glitch):
                s = add_noise(circuit_s(parts, f)[0], 7, forward_only=False)
                s[200, 0, 1] += glitch
                result = PROBE.analyse(9.0, f, s)
                asymmetry = max(max(abs(m[0, 0] - m[1, 1]), abs(m[1, 0] - m[0, 1])) for m in s)
                self.assertLess(relative(result["asymmetry"], asymmetry), 1e-12)
                self.assertEqual(result["forward_only"], 0)
                self.check_losses(result, f, (s[:, 0, 0] + s[:, 1, 1]) / 2, (s[:, 1, 0] + s[:, 0, 1]) / 2, 9.0)

    def test_forward_only_file_takes_port_one(self):
        l, c = ideal_parts(21)
        s_full, _, _ = circuit_s(Parts(l * 0.96, c, l * 1.04, c * 0.99, 68.0), sweep(21, 0.5, 2.0, 202))
        f = sweep(21, 0.5, 2.0, 202)
        s = add_noise(s_full, 3)
        result = PROBE.analyse(21.0, f, s, forward_only=True, resistor=68.0)
        self.assertTrue(math.isnan(result["asymmetry"]))
        self.assertEqual(result["forward_only"], 1)
        self.check_losses(result, f, s[:, 0, 0], s[:, 1, 0], 21.0)
        self.assertEqual(result.json["asymmetry"], None)

    def test_one_port_gives_return_loss_alone(self):
        l, c = ideal_parts(7.1)
        f = sweep(7.1, 0.3, 3.0, 150)
        s = add_noise(circuit_s(Parts(l, c * 1.05, l, c), f)[0], 11)[:, :1, :1]
        result = PROBE.analyse(7.1, f, s, ports=1, name="board.s1p")
        self.check_losses(result, f, s[:, 0, 0], None, 7.1)
        self.assertEqual(result["has_arms"], 0)
        self.assertEqual(list(result.json), ["file", "points", "from_mhz", "to_mhz", "forward_only", "asymmetry",
                                             "return_loss_db", "through_loss_db", "worst_return_loss_db",
                                             "worst_return_loss_mhz"])
        self.assertEqual([result.json[k] for k in ("file", "forward_only", "asymmetry", "through_loss_db")],
                         ["board.s1p", False, None, None])
        self.assertIn("  arms          a two-port measurement (.s2p) is needed to tell the arms apart\n", result.text)
        self.assertNotIn("through loss", result.text)

    def test_ties_and_points_on_the_frequency(self):
        # |S11| of 0.3 twice: the worst is the lower. 9 MHz is a point, so
        # nothing is interpolated there.
        f = np.array([7e6, 8e6, 9e6, 10e6, 11e6])
        s = np.zeros((5, 1, 1), dtype=complex)
        s[:, 0, 0] = [0.1, 0.3, 0.25 + 0.05j, 0.3j, -0.05]
        result = PROBE.analyse(9.0, f, s, ports=1)
        self.assertIn("  worst return  10.5 dB at 8 MHz\n", result.text)
        self.assertEqual(result["worst_return_loss_mhz"], 8.0)
        self.assertLess(relative(result["worst_return_loss_db"], loss_db(0.3)), 1e-12)
        self.assertLess(relative(result["return_loss_db"], loss_db(0.25 + 0.05j)), 1e-12)
        for mhz in (7.0, 11.0):
            self.assertEqual(PROBE.analyse(mhz, f, s, ports=1)["verdict"], "analysed")
        # Beyond 60 dB no bench instrument resolves the loss.
        s[2, 0, 0] = 0.0009
        self.assertIn("  return loss   > 60 dB at 9 MHz\n", PROBE.analyse(9.0, f, s, ports=1).text)
        s[2, 0, 0] = 0.0011
        self.assertIn("  return loss   59.2 dB at 9 MHz\n", PROBE.analyse(9.0, f, s, ports=1).text)

    def test_refusals(self):
        f = np.array([7e6, 8e6, 9e6, 10e6, 11e6])
        s = np.full((5, 1, 1), 0.1 + 0j)
        self.assertEqual(PROBE.analyse(9.0, f[:4], s[:4], ports=1)["verdict"], "too_few_points")
        self.assertEqual(PROBE.analyse(6.99, f, s, ports=1)["verdict"], "outside_sweep")
        self.assertEqual(PROBE.analyse(11.01, f, s, ports=1)["verdict"], "outside_sweep")


def turns_text(n):
    return "%d turn%s" % (n, "" if n == 1 else "s")


def expected_advice(coil, truth, turns):
    """The advice line as the rules give it, from the true parts."""
    if turns is None:
        return "%s: wind it to %.3f uH (give --turns N for the turns to change)" % (coil, truth["needed_microhenries"])
    exact = turns * math.sqrt(truth["needed_microhenries"] / truth["microhenries"])
    advised = max(1, int(math.floor(exact + 0.5)))
    if advised == turns:
        change = truth["change_percent"]
        if round(abs(change), 1) == 0:
            return "%s: keep %s, the arm is on frequency" % (coil, turns_text(turns))
        how = "spread them apart to lower" if change < 0 else "squeeze them together to raise"
        return "%s: keep %s, %s L by %.1f %%" % (coil, turns_text(turns), how, abs(change))
    verb = "take off" if advised < turns else "add"
    resonance = truth["resonance_mhz"] * turns / advised
    return "%s: %s %s (%d -> %s: %.3f MHz)" % (coil, verb, turns_text(abs(advised - turns)), turns,
                                                turns_text(advised), resonance)


class Advice(unittest.TestCase):
    """The turns to wind, from noiseless files of coils wound off."""

    ADVICE_CASES = [
        # L1, L2 against ideal (C as ideal), turns wound; what must happen
        ((1.14, 1.02), 15),    # a turn comes off L1; spreading L2's is enough
        ((0.87, 0.985), 15),   # a turn on L1; squeezing L2's
        ((1.35, 1.0), 10),     # two turns off L1; L2 on frequency
        ((0.64, 1.0), 4),      # one turn on of a few: 4 -> 5
        ((1.14, 0.985), None),  # turns unknown: the inductance needed
    ]

    def test_advice_lines(self):
        for (f1, f2), turns in self.ADVICE_CASES:
            with self.subTest(factors=(f1, f2), turns=turns):
                mhz = 9.0
                l, c = ideal_parts(mhz)
                parts = Parts(l * f1, c, l * f2, c, 51.0, q1=200, q2=150)
                f = sweep(mhz)
                result = PROBE.analyse(mhz, f, circuit_s(parts, f)[0], forward_only=True, turns=turns)
                truth = true_figures(parts, mhz)
                lines = result.text.splitlines()
                self.assertEqual(lines[-2], "  advice        " + expected_advice("L1", truth["bridge"], turns))
                self.assertEqual(lines[-1], "                " + expected_advice("L2", truth["shunt"], turns))
                for arm in ("bridge", "shunt"):
                    got = result.json[arm]
                    if turns is None:
                        self.assertEqual([got["turns_now"], got["turns_advised"], got["advised_resonance_mhz"]],
                                         [None, None, None])
                        continue
                    exact = turns * math.sqrt(truth[arm]["needed_microhenries"] / truth[arm]["microhenries"])
                    self.assertEqual(got["turns_now"], turns)
                    self.assertEqual(got["turns_advised"], max(1, int(math.floor(exact + 0.5))))
                    self.assertLess(relative(got["advised_resonance_mhz"],
                                             truth[arm]["resonance_mhz"] * turns / got["turns_advised"]), 1e-7)


class Report(unittest.TestCase):
    """The text block line by line, and the JSON member's keys and numbers
    against the figures."""

    ARM_KEYS = ["microhenries", "picofarads", "resonance_mhz", "resonance_error_percent", "impedance_ohms",
                "coil_q", "turns_now", "turns_advised", "advised_resonance_mhz"]

    def analyse_board(self, name="board.s2p"):
        mhz = 9.0
        l, c = ideal_parts(mhz)
        self.parts = Parts(l * 1.14, c * 0.994, l * 0.962, c * 1.021, 51.0, q1=140, q2=95)
        f = sweep(mhz)
        return PROBE.analyse(mhz, f, circuit_s(self.parts, f)[0], forward_only=True, turns=15, name=name)

    def test_text_block(self):
        result = self.analyse_board()
        truth = true_figures(self.parts, 9.0)
        ideal = result["ideal_microhenries"], result["ideal_picofarads"]

        def error(value, reference):
            return "%+.1f %%" % ((value / reference - 1) * 100)

        lines = result.text.splitlines()
        self.assertEqual(lines[0], "  measured      board.s2p, 401 points, 4.5 to 18 MHz, "
                                   "forward only (S22 = S11, S12 = S21 assumed)")
        self.assertEqual(lines[1], "  return loss   %.1f dB at 9 MHz" % result["return_loss_db"])
        self.assertEqual(lines[2], "  through loss  %.2f dB at 9 MHz" % result["through_loss_db"])
        self.assertEqual(lines[3], "  worst return  %.1f dB at %s MHz" % (
            result["worst_return_loss_db"], ("%.3f" % result["worst_return_loss_mhz"]).rstrip("0").rstrip(".")))
        for row, (arm, label, coil, capacitor) in enumerate((("bridge", "bridge arm", "L1", "C1"),
                                                              ("shunt", "shunt arm", "L2", "C2"))):
            t = truth[arm]
            self.assertEqual(lines[4 + 2 * row], "  %-14s%s %.3f uH (%s)  %s %.1f pF (%s)  resonance %.3f MHz (%s)" % (
                label, coil, t["microhenries"], error(t["microhenries"], ideal[0]), capacitor, t["picofarads"],
                error(t["picofarads"], ideal[1]), t["resonance_mhz"], error(t["resonance_mhz"], 9.0)))
            self.assertEqual(lines[5 + 2 * row], "                sqrt(%s/%s) %.2f ohms (%s)  coil Q %.0f" % (
                coil, capacitor, t["impedance_ohms"], error(t["impedance_ohms"], 50), t["coil_q"]))
        self.assertEqual(len(lines), 10)

    def test_json_member(self):
        result = self.analyse_board(name='a "quoted" \\ name.s2p')
        got = result.json
        self.assertEqual(list(got), ["file", "points", "from_mhz", "to_mhz", "forward_only", "asymmetry",
                                     "return_loss_db", "through_loss_db", "worst_return_loss_db",
                                     "worst_return_loss_mhz", "bridge", "shunt"])
        self.assertEqual(got["file"], 'a "quoted" \\ name.s2p')
        self.assertIs(got["forward_only"], True)
        for key in ("points", "from_mhz", "to_mhz", "return_loss_db", "through_loss_db", "worst_return_loss_db",
                    "worst_return_loss_mhz"):
            self.assertEqual(got[key], result[key], key)
        for arm in ("bridge", "shunt"):
            self.assertEqual(list(got[arm]), self.ARM_KEYS)
            for key in self.ARM_KEYS:
                self.assertEqual(got[arm][key], result[arm + "." + key], (arm, key))
                self.assertNotIsInstance(got[arm][key], bool)
            self.assertIsInstance(got[arm]["turns_now"], int)

    def test_lossless_coils_and_unfit_arms(self):
        # A Q beyond what a VNA resolves shows as out of reach; JSON keeps
        # the number, and is null when no resistance is seen at all.
        l, c = ideal_parts(9.0)
        f = sweep(9.0)
        result = PROBE.analyse(9.0, f, circuit_s(Parts(l * 1.01, c, l, c * 0.99, q1=3000), f)[0])
        self.assertEqual(result.text.count("coil Q > 1000\n"), 2)
        self.assertLess(relative(result.json["bridge"]["coil_q"], 3000), 1e-6)
        q = result.json["shunt"]["coil_q"]
        self.assertTrue(q is None or q > 1e6, q)
        # A through line of 50 ohms is no diplexer: the arms are refused.
        s = np.zeros((len(f), 2, 2), dtype=complex)
        s[:, 1, 0] = s[:, 0, 1] = 1
        result = PROBE.analyse(9.0, f, s)
        self.assertEqual(result["has_arms"], 0)
        self.assertEqual([result.json["bridge"], result.json["shunt"]], [None, None])
        self.assertIn("  arms          the measurement does not fit an L and a C in each arm", result.text)


class BothBuilds(unittest.TestCase):
    """The native probe and the Windows one print the same bytes."""

    def test_same_output(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        l, c = ideal_parts(14.0)
        f = sweep(14.0, 0.25, 4.0, 1001)
        s = add_noise(circuit_s(Parts(l * 1.04, c * 0.97, l * 0.95, c * 1.02, 47.0, q1=120, q2=60), f)[0], 5,
                      forward_only=False)
        two_port, one_port = (os.path.join(PROBE.folder.name, name) for name in ("both2.txt", "both1.txt"))
        write_points(two_port, f, s)
        write_points(one_port, f, s, ports=1)
        for args in ([two_port, "14", "--resistor", "47", "--turns", "11"], [two_port, "14", "--forward-only"],
                     [one_port, "14", "--ports", "1"], [two_port, "3.6", "--arms"]):
            with self.subTest(args=args[1:]):
                self.assertEqual(run_probe(args), run_probe(args, OPTIONS.other))


def write_touchstone(path, frequencies, s, ports=2, forward_only=False, reference=50.0, form="RI"):
    """A Touchstone 1.1 file in MHz, S referred to reference ohms."""
    if reference != Z0:
        unit = np.eye(ports)[None, :, :]
        z = Z0 * np.matmul(unit + s, np.linalg.inv(unit - s))
        s = np.matmul(z - reference * unit, np.linalg.inv(z + reference * unit))
    with open(path, "w") as out:
        out.write("! made by the arms test\n# MHz S %s R %r\n" % (form, reference))
        for f, m in zip(frequencies, s):
            values = [m[0, 0]] if ports == 1 else [m[0, 0], m[1, 0], m[0, 1], m[1, 1]]
            if forward_only:
                values[2] = values[3] = 0j
            pairs = []
            for v in values:
                if form == "RI":
                    pairs.append("%r %r" % (v.real, v.imag))
                else:
                    pairs.append("%r %r" % (abs(v), math.degrees(math.atan2(v.imag, v.real))))
            out.write(" ".join([repr(f / 1e6)] + pairs) + "\n")


class ThroughTheReader(unittest.TestCase):
    """Files read by the program's Touchstone reader give the figures the
    same points give as plain numbers."""

    def test_dialects(self):
        l, c = ideal_parts(9)
        f = sweep(9)
        s = add_noise(circuit_s(Parts(l * 1.05, c * 0.98, l * 0.96, c, 51.0, q1=100, q2=80), f)[0], 13,
                      forward_only=False)
        cases = [("board.s2p", 2, True, 50.0, "RI"), ("board.s2p", 2, False, 75.0, "MA"),
                 ("board.s1p", 1, False, 50.0, "RI")]
        for name, ports, forward_only, reference, form in cases:
            with self.subTest(forward_only=forward_only, reference=reference, ports=ports):
                path = os.path.join(PROBE.folder.name, name)
                write_touchstone(path, f, s[:, :ports, :ports], ports, forward_only, reference, form)
                read = Result(run_probe([path, "9", "--touchstone", "--turns", "15"]))
                plain = PROBE.analyse(9.0, f, s[:, :ports, :ports], ports=ports, forward_only=forward_only,
                                      turns=15, name=path)
                self.assertEqual(read["forward_only"], 1 if forward_only else 0)
                self.assertEqual(read["has_arms"], 1 if ports == 2 else 0)
                for key, value in plain.figures.items():
                    if key == "verdict" or math.isnan(value):
                        self.assertEqual(str(read[key]), str(value), key)
                    else:
                        self.assertLess(abs(read[key] - value), 1e-9 * (abs(value) + 1), key)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
