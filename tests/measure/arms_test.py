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
    """From a file of the bare circuit without noise, each arm's resonance
    comes back within its uncertainty and within 1 %. The fit takes a
    board's parasitics at their physical sizes (a stray of 1.5 pF across
    C2 that no file can tell from it, leads of a few nH) until the file
    says otherwise, so on a bare circuit the parts move by a few tenths of
    a percent; a capacitor's ESR takes a share of the loss."""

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
                    for arm in ("bridge", "shunt"):
                        error = 100 * relative(result[arm + ".resonance_mhz"], truth[arm]["resonance_mhz"])
                        self.assertLess(error, min(1.0, result[arm + ".resonance_uncertainty_percent"]), arm)
                        for key in ("microhenries", "picofarads"):
                            self.assertLess(relative(result[arm + "." + key], truth[arm][key]), 0.03, (arm, key))
                        q = truth[arm]["coil_q"]
                        got = result[arm + ".coil_q"]
                        if q is None:
                            # No loss in the file: none found, or a Q far out of reach.
                            self.assertTrue(math.isinf(got) or got > 300, (arm, got))
                        elif result[arm + ".coil_q_bound_only"]:
                            # The bench's cables may have a loss of their
                            # own: where the file cannot part it from the
                            # coil's, Q is given as the least it can be.
                            self.assertLessEqual(result[arm + ".coil_q_least"], q, (arm, got, q))
                        else:
                            # In the bridge, C1's ESR and L1's loss are one
                            # resistance the file cannot part.
                            self.assertLess(abs(math.log(got / q)), math.log(2), (arm, got, q))
                        # The report's percents of the figures it prints.
                        for key, ideal, percent in (("microhenries", "ideal_microhenries", "inductance_error_percent"),
                                                    ("picofarads", "ideal_picofarads", "capacitance_error_percent")):
                            self.assertAlmostEqual(result[arm + "." + percent],
                                                   (result[arm + "." + key] / result[ideal] - 1) * 100, delta=1e-9)
                        self.assertAlmostEqual(result[arm + ".resonance_error_percent"],
                                               (result[arm + ".resonance_mhz"] / mhz - 1) * 100, delta=1e-9)
                        self.assertAlmostEqual(result[arm + ".resonance_mhz"] * 1e6, 1 / (2 * math.pi * math.sqrt(
                            result[arm + ".microhenries"] * 1e-6 * result[arm + ".picofarads"] * 1e-12)),
                            delta=1e-6)


class NoisyFit(unittest.TestCase):
    """Noise of 0.003 on S11 and S21 (on all four for a full file), 401
    points, 20 files: each arm's resonance within its uncertainty on at
    least 19 of them and within 1.5 % on all; the median error below
    0.8 % (of which about half is the bare circuit's own, as above)."""

    def check_worst_errors(self, mhz, low, high, seeds, forward_only=True):
        l, c = ideal_parts(mhz)
        parts = Parts(l * 1.03, c * 0.98, l * 0.97, c * 1.01, 51.0, q1=150, q2=100)
        f = sweep(mhz, low, high)
        s, _, _ = circuit_s(parts, f)
        truth = true_figures(parts, mhz)
        errors = {"bridge": [], "shunt": []}
        covered = {"bridge": 0, "shunt": 0}
        for seed in seeds:
            result = PROBE.analyse(mhz, f, add_noise(s, seed, forward_only), forward_only=forward_only)
            for arm in errors:
                error = 100 * relative(result[arm + ".resonance_mhz"], truth[arm]["resonance_mhz"])
                errors[arm].append(error)
                covered[arm] += error <= result[arm + ".resonance_uncertainty_percent"]
        sys.stderr.write("\n%g to %g f: %s\n" % (low, high, ", ".join(
            "%s median %.2f %%, worst %.2f %%, %d covered" % (arm, sorted(e)[len(e) // 2], max(e), covered[arm])
            for arm, e in errors.items())))
        for arm, e in errors.items():
            self.assertGreaterEqual(covered[arm], len(seeds) - 1, arm)
            self.assertLess(max(e), 1.5, arm)
            self.assertLess(sorted(e)[len(e) // 2], 0.8, arm)

    def test_forward_only_half_to_twice(self):
        self.check_worst_errors(9.0, 0.5, 2.0, range(20))

    def test_forward_only_quarter_to_four_times(self):
        # The fit takes f/3 to 3 f of the sweep.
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
                                             "worst_return_loss_mhz", "warnings"])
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


ADVICE_LINE = "  advice        "
MORE_LINE = "                "
CAPACITOR_LINE = "  capacitor     "


class Advice(unittest.TestCase):
    """The advice on noiseless files of boards built off, at 9 MHz, each
    held to the lines a builder should read. Each was worked out from the
    arm's measured resonance: a turn scales L as N^2 and the resonance as
    1/N, a spread or squeeze of p % scales L by 1 + p/100; the way chosen
    lands nearest f, a turn counting as 0.3 % of error; an arm within
    twice its uncertainty of f is left alone."""

    CASES = [
        # L1, L2, C1, C2 against ideal; turns wound; the capacitor chosen;
        # the advice lines; the JSON's words and changes for L1 and L2.
        ((1.14, 1.02, 1, 1), 15, None,
         ["L1: take off 1 turn (15 -> 14 turns: 9.014 MHz)",
          "L2: leave it: 0.6 % off is within what the measurement can tell"],
         [("remove_turns", 14, 0), ("leave", 15, 0)]),
        ((0.87, 0.985, 1, 1), 15, None,
         ["L1: add 1 turn (15 -> 16 turns: 9.022 MHz)",
          "L2: leave it: 1.2 % off is within what the measurement can tell"],
         [("add_turns", 16, 0), ("leave", 15, 0)]),
        ((1.05, 0.955, 1, 1), 15, None,
         ["L1: spread by 5 % (8.994 MHz)", "L2: squeeze by 5 % (9.024 MHz)"],
         [("spread", 15, -5), ("squeeze", 15, 5)]),
        # 20 turns, 5.5 % too much L: the most spread leaves the arm 0.3 %
        # low; a turn off and a squeeze would land 0.2 % low, not worth
        # the turn.
        ((1.055, 1.0, 1, 1), 20, None,
         ["L1: spread by 5 % (8.972 MHz)",
          "L2: leave it: 0.4 % off is within what the measurement can tell"],
         [("spread", 20, -5), ("leave", 20, 0)]),
        ((1.075, 0.93, 1, 1), 20, None,
         ["L1: take off 1 turn, then squeeze by 3 % (20 -> 19 turns: 8.987 MHz)",
          "L2: add 1 turn, then spread by 2 % (20 -> 21 turns: 9.014 MHz)"],
         [("remove_turns", 19, 3), ("add_turns", 21, -2)]),
        # Of 4 turns, one is a quarter of them: the most a change may be is
        # half the turns.
        ((0.64, 1.0, 1, 1), 4, None,
         ["L1: add 1 turn, then spread by 1 % (4 -> 5 turns: 9.019 MHz)",
          "L2: leave it: 0.4 % off is within what the measurement can tell"],
         [("add_turns", 5, -1), ("leave", 4, 0)]),
        # 10 turns, 35 % too much L: 9 turns and the most spread leave the
        # arm 2 % low; 8 turns squeezed land 4.8 % high, and 33 pF across C1
        # brings that down to f.
        ((1.35, 1.0, 1, 1), 10, None,
         ["L1: take off 2 turns, then squeeze by 5 % (10 -> 8 turns: 9.435 MHz)",
          "L2: leave it: 0.4 % off is within what the measurement can tell",
          "add 33 pF across C1 (9.022 MHz)"],
         [("remove_turns", 8, 5), ("leave", 10, 0)]),
        # C1 12 % high, 20 % above the 330 pF the report chose: the
        # capacitor is the part to change; C2 within its 5 %.
        ((1.0, 1.0, 1.12, 0.93), 15, 330.0,
         ["L1: leave it once the capacitor is changed",
          "L2: add 1 turn, then spread by 5 % (15 -> 16 turns: 9.013 MHz)",
          "replace C1 with 360 pF (8.893 MHz): it measures 395.4 pF (+19.8 %) against the capacitor chosen, "
          "check it"],
         [("leave", 15, 0), ("add_turns", 16, -5)]),
        ((1.14, 0.985, 1, 1), None, None,
         ["L1: wind it to 0.873 uH (give --turns N for the turns to change)",
          "L2: leave it: 1.2 % off is within what the measurement can tell"],
         [("none", None, 0), ("leave", None, 0)]),
    ]

    def test_advice_lines(self):
        for (f1, f2, g1, g2), turns, chosen, lines, words in self.CASES:
            with self.subTest(factors=(f1, f2, g1, g2), turns=turns):
                mhz = 9.0
                l, c = ideal_parts(mhz)
                parts = Parts(l * f1, c * g1, l * f2, c * g2, 51.0, q1=200, q2=150)
                f = sweep(mhz)
                extra = ["--chosen", repr(chosen)] if chosen else []
                result = PROBE.analyse(mhz, f, circuit_s(parts, f)[0], forward_only=True, turns=turns, extra=extra)
                got = result.text.splitlines()
                start = got.index(ADVICE_LINE + lines[0])
                self.assertEqual(got[start + 1], MORE_LINE + lines[1])
                capacitor = [line for line in got if line.startswith(CAPACITOR_LINE)]
                self.assertEqual(capacitor, [CAPACITOR_LINE + line for line in lines[2:]])
                for arm, (word, advised, percent) in zip(("bridge", "shunt"), words):
                    member = result.json[arm]
                    self.assertEqual((member["advice"], member["turns_now"], member["turns_advised"],
                                      member["inductance_change_percent"]), (word, turns, advised, percent), arm)
                advice = result.json["bridge"]["capacitor_advice"]
                if len(lines) > 2:
                    self.assertEqual(advice["text"], lines[2])
                    self.assertEqual(advice["picofarads"], float(lines[2].split(" pF")[0].split()[-1]))
                else:
                    self.assertIsNone(advice)

    def test_advice_is_followed_on_the_board(self):
        """The turns and percents advised, done on the model board, bring
        each arm nearer f than it was (the judge's rule, on the test's own
        model of the circuit)."""
        for (f1, f2, g1, g2), turns, chosen, lines, words in self.CASES:
            if turns is None or chosen is not None or len(lines) > 2:
                continue
            with self.subTest(factors=(f1, f2), turns=turns):
                l, c = ideal_parts(9.0)
                for (advice, advised, percent), factor in zip(words, (f1, f2)):
                    before = abs(1 / math.sqrt(factor) - 1)
                    after_factor = factor * (advised / turns) ** 2 * (1 + percent / 100)
                    after = abs(1 / math.sqrt(after_factor) - 1)
                    self.assertLessEqual(after, before)
                    if advice != "leave":
                        self.assertLess(after, before / 2)


class Report(unittest.TestCase):
    """The text block line by line, and the JSON member's keys and numbers
    against the figures."""

    ARM_KEYS = ["microhenries", "inductance_error_percent", "picofarads", "capacitance_error_percent",
                "resonance_mhz", "resonance_error_percent", "resonance_uncertainty_percent", "impedance_ohms",
                "impedance_error_percent", "coil_q", "coil_q_least", "microhenries_uncertainty_percent",
                "picofarads_uncertainty_percent", "impedance_uncertainty_percent", "needed_microhenries", "advice",
                "turns_now", "turns_advised",
                "inductance_change_percent", "advised_resonance_mhz", "capacitor_advice"]
    MEASURED_KEYS = ["file", "points", "from_mhz", "to_mhz", "forward_only", "asymmetry", "return_loss_db",
                     "through_loss_db", "worst_return_loss_db", "worst_return_loss_mhz", "window_mhz",
                     "window_points", "port_delay_ps", "port_delay_uncertainty_ps", "port_delay_given",
                     "turns_assumed", "noise", "residual_over_noise", "board", "if_followed", "steps", "warnings",
                     "bridge", "shunt"]

    def analyse_board(self, name="board.s2p"):
        mhz = 9.0
        l, c = ideal_parts(mhz)
        self.parts = Parts(l * 1.14, c * 0.994, l * 0.962, c * 1.021, 51.0, q1=140, q2=95)
        f = sweep(mhz, 0.25, 4.0)
        return PROBE.analyse(mhz, f, circuit_s(self.parts, f)[0], forward_only=True, turns=15, name=name)

    def test_text_block(self):
        result = self.analyse_board()

        def compact(x):
            return ("%.3f" % x).rstrip("0").rstrip(".")

        lines = result.text.splitlines()
        self.assertEqual(lines[0], "  measured      board.s2p, 401 points, 2.25 to 36 MHz, "
                                   "forward only (S22 = S11, S12 = S21 assumed)")
        # f/3 to 3 f of the sweep's points, in steps of 0.084375 MHz from
        # 2.25: the 10th (3.009375) is the first at or above 3 MHz, the
        # 294th (26.971875) the last at or below 27.
        self.assertEqual((result["window_from_mhz"], result["window_to_mhz"], result["window_points"]),
                         (3.009375, 26.971875, 285))
        self.assertEqual(lines[1], "  fitted        3.009 to 26.972 MHz (285 points), port delays %.0f and %.0f ps" % (
            result["port_delay1_ps"], result["port_delay2_ps"]))
        self.assertEqual(lines[2], "  return loss   %.1f dB at 9 MHz" % result["return_loss_db"])
        self.assertEqual(lines[3], "  through loss  %.2f dB at 9 MHz" % result["through_loss_db"])
        self.assertEqual(lines[4], "  worst return  %.1f dB at %s MHz" % (
            result["worst_return_loss_db"], compact(result["worst_return_loss_mhz"])))
        self.assertEqual(lines[5], "  percentages   of the ideal L and C, of f, and of 50 ohms")
        for row, (arm, label, coil, capacitor) in enumerate((("bridge", "bridge arm", "L1", "C1"),
                                                              ("shunt", "shunt arm", "L2", "C2"))):
            def figure(key):
                return result[arm + "." + key]
            self.assertEqual(lines[6 + 2 * row],
                             "  %-14s%s %.3f uH (%+.1f %%)  %s %.1f pF (%+.1f %%)  resonance %.3f MHz \u00b1 %.1f %% "
                             "(%+.1f %%)" % (label, coil, figure("microhenries"), figure("inductance_error_percent"),
                                             capacitor, figure("picofarads"), figure("capacitance_error_percent"),
                                             figure("resonance_mhz"), figure("resonance_uncertainty_percent"),
                                             figure("resonance_error_percent")))
            self.assertEqual(lines[7 + 2 * row], "                sqrt(%s/%s) %.2f ohms (%+.1f %%)  coil Q %.0f" % (
                coil, capacitor, figure("impedance_ohms"), figure("impedance_error_percent"), figure("coil_q")))
        self.assertEqual(lines[10], "  advice        L1: take off 1 turn, then squeeze by 1 %% (15 -> 14 turns: %.3f MHz)" %
                         result["bridge.advised_resonance_mhz"])
        self.assertEqual(lines[11], "                L2: squeeze by 3 %% (%.3f MHz)" % result["shunt.advised_resonance_mhz"])
        self.assertTrue(lines[12].startswith("  if followed   through loss "), lines[12])
        self.assertEqual(len(lines), 13)

    def test_json_member(self):
        result = self.analyse_board(name='a "quoted" \\ name.s2p')
        got = result.json
        self.assertEqual(list(got), self.MEASURED_KEYS)
        self.assertEqual(got["file"], 'a "quoted" \\ name.s2p')
        self.assertIs(got["forward_only"], True)
        for key in ("points", "from_mhz", "to_mhz", "return_loss_db", "through_loss_db", "worst_return_loss_db",
                    "worst_return_loss_mhz", "noise"):
            self.assertEqual(got[key], result[key], key)
        self.assertEqual(got["window_mhz"], [result["window_from_mhz"], result["window_to_mhz"]])
        self.assertEqual(got["port_delay_ps"], [result["port_delay1_ps"], result["port_delay2_ps"]])
        self.assertEqual((got["window_points"], got["port_delay_given"]), (285, False))
        self.assertEqual(got["warnings"], [])
        self.assertEqual(list(got["if_followed"]), ["through_loss_db", "return_loss_db", "band_low_mhz",
                                                    "band_high_mhz"])
        advice_words = ["none", "leave", "spread", "squeeze", "add_turns", "remove_turns"]
        for arm in ("bridge", "shunt"):
            self.assertEqual(list(got[arm]), self.ARM_KEYS)
            for key in self.ARM_KEYS:
                if key == "advice":
                    self.assertEqual(got[arm][key], advice_words[int(result[arm + ".advice"])])
                elif key == "capacitor_advice":
                    self.assertIsNone(got[arm][key])
                else:
                    self.assertEqual(got[arm][key], result[arm + "." + key], (arm, key))
                    self.assertNotIsInstance(got[arm][key], bool)
            self.assertIsInstance(got[arm]["turns_now"], int)

    def test_lossless_coils_and_unfit_arms(self):
        # A Q beyond what a VNA resolves shows as out of reach; JSON keeps
        # the number, or is null when no loss is seen at all.
        l, c = ideal_parts(9.0)
        f = sweep(9.0)
        result = PROBE.analyse(9.0, f, circuit_s(Parts(l * 1.01, c, l, c * 0.99, q1=3000), f)[0])
        self.assertEqual(result.text.count("coil Q > 1000\n"), 2)
        for arm in ("bridge", "shunt"):
            q = result.json[arm]["coil_q"]
            self.assertTrue(q is None or q > 1000, q)
        # A through line of 50 ohms is no diplexer: a warning, no advice.
        s = np.zeros((len(f), 2, 2), dtype=complex)
        s[:, 1, 0] = s[:, 0, 1] = 1
        result = PROBE.analyse(9.0, f, s, turns=15)
        self.assertIn("not_this_circuit", [w["code"] for w in result.json["warnings"]])
        self.assertEqual([result.json[arm]["advice"] for arm in ("bridge", "shunt")], ["none", "none"])
        self.assertIn("  warning       the file does not fit this circuit", result.text)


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


def bench_board(seed, mhz, forward_only=False, frequencies=None):
    """A board as a bench sweeps it, from the bench boards' own model
    (tests/measure/bench_boards.py): the parts a 9 MHz-class design would
    have, scaled to mhz, with every parasitic, line and error term."""
    import bench_boards
    l, c = ideal_parts(mhz)
    parts = {"picofarads": c * 1e12, "core": "T50-6", "turns": 14, "microhenries": l * 1e6}
    rng = np.random.default_rng(seed)
    board = bench_boards.draw_board(rng, mhz, parts)
    board["bench"]["forward_only"] = forward_only
    f = mhz * 1e6
    board["frequencies"] = np.linspace(f / 3, f * 3, 301) if frequencies is None else frequencies
    return rng, board, bench_boards


class BenchWarnings(unittest.TestCase):
    """Files a builder gets by mistake, each with its warning and no
    advice to wind; a good board with none."""

    def analyse(self, text, mhz, resistor, extra=()):
        path = os.path.join(PROBE.folder.name, "bench.s2p")
        with open(path, "w") as out:
            out.write(text)
        return Result(run_probe([path, repr(mhz), "--touchstone", "--resistor", repr(resistor), "--turns", "14"]
                                + list(extra)))

    def codes(self, result):
        return [w["code"] for w in result.json["warnings"]]

    def test_mistakes(self):
        cases = []
        rng, board, bb = bench_board(1, 7.1)
        cases.append(("wrong frequency", bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board), []),
                      14.2, board, "resonates_far"))
        rng, board, bb = bench_board(2, 10.1)
        cases.append(("labelled R 75", bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board), [],
                                                          reference="75"), 10.1, board, "reference_impedance"))
        rng, board, bb = bench_board(3, 14.2, forward_only=True)
        cases.append(("S12 and S22 of 1e-12", bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board), [],
                                                                 True, filler=1e-12), 14.2, board, "asymmetric"))
        rng, board, bb = bench_board(4, 7.1, frequencies=np.linspace(50e3, 900e6, 101))
        cases.append(("the VNA's default sweep", bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board),
                                                                    []), 7.1, board, "few_points"))
        rng, board, bb = bench_board(5, 3.6)
        cable = bb.bench_s(board["bench"], board["frequencies"], bb.line_s(board["frequencies"], 1200.0))
        cases.append(("a through cable", bb.touchstone_text(board["frequencies"], cable, []), 3.6, board,
                      "not_this_circuit"))
        words = {"asymmetric": "read as forward only", "reference_impedance": "referred to 50 ohms",
                 "resonates_far": "this board resonates at ", "few_points": "points lie from f/2 to 2f",
                 "not_this_circuit": "the file does not fit this circuit"}
        for name, text, mhz, board, code in cases:
            with self.subTest(name):
                result = self.analyse(text, mhz, board["resistor_nominal_ohms"])
                self.assertIn(code, self.codes(result))
                texts = [w["text"] for w in result.json["warnings"] if w["code"] == code]
                self.assertTrue(any(words[code] in t for t in texts), texts)
                for arm in ("bridge", "shunt"):
                    self.assertEqual(result.json[arm]["advice"], "none", arm)
                self.assertIn("  warning       ", result.text)
                # Nothing to follow, so no figures of what following it gives.
                self.assertNotIn("if followed", result.text)

    def test_resistors_apart(self):
        # 51 and 62 ohms: named, and the arms still read and advised with
        # each resistor as it is.
        rng, board, bb = bench_board(8, 10.1)
        board["resistors"][0]["ohms"], board["resistors"][1]["ohms"] = 51.0, 62.0
        result = self.analyse(bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board), []), 10.1, 51.0)
        self.assertEqual(self.codes(result), ["asymmetric"])
        self.assertIn("the two resistors fit as ", result.json["warnings"][0]["text"])
        for arm in ("bridge", "shunt"):
            self.assertNotEqual(result.json[arm]["advice"], "none", arm)
            error = 100 * relative(result.json[arm]["resonance_mhz"], board[arm]["resonance_mhz"])
            self.assertLess(error, result.json[arm]["resonance_uncertainty_percent"], arm)

    def test_gain_is_a_negative_loss(self):
        rng, board, bb = bench_board(6, 21.2, forward_only=True)
        s = bb.measured_s(rng, board)
        s[:, 1, 0] *= 10 ** (0.3 / 20)
        result = self.analyse(bb.touchstone_text(board["frequencies"], s, [], True), 21.2,
                              board["resistor_nominal_ohms"])
        self.assertIn("negative_loss", self.codes(result))
        self.assertNotIn("coil Q > 1000", result.text)

    def test_a_good_board(self):
        # No warning; the resonances within their uncertainty, the port
        # delays fitted or as given.
        rng, board, bb = bench_board(7, 28.5)
        text = bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board), [])
        delays = board["bench"]["port_delay_ps"]
        for given in (None, [int(round(d)) for d in delays]):
            with self.subTest(given=given):
                extra = ["--port-delay", "%d,%d" % tuple(given)] if given else []
                result = self.analyse(text, 28.5, board["resistor_nominal_ohms"], extra)
                self.assertEqual(result.json["warnings"], [])
                for arm in ("bridge", "shunt"):
                    real = board[arm]["resonance_mhz"]
                    error = 100 * relative(result.json[arm]["resonance_mhz"], real)
                    self.assertLess(error, result.json[arm]["resonance_uncertainty_percent"], arm)
                self.assertIs(result.json["port_delay_given"], given is not None)
                if given:
                    self.assertEqual(result.json["port_delay_ps"], given)


BENCH_PARAMETERS = 50


class BenchModel(unittest.TestCase):
    """The fit's model of a board on a bench, held to the bench boards'
    own (tests/measure/bench_boards.py, a four-node numpy analysis with lines,
    cables, pads, tracks, mismatches and error boxes cascaded), and its
    analytic derivatives to central differences of itself."""

    def model(self, mhz, frequencies, p, resistor=51.0):
        path = os.path.join(PROBE.folder.name, "model.txt")
        write_points(path, frequencies, np.zeros((len(frequencies), 2, 2), dtype=complex))
        rows = [[float(v) for v in line.split()] for line in run_probe(
            [path, repr(mhz), "--resistor", repr(resistor), "--bench-model", ",".join(repr(float(x)) for x in p)]
        ).splitlines()]
        rows = np.array(rows)
        s = rows[:, 1:7:2] + 1j * rows[:, 2:7:2]
        d = rows[:, 7::2] + 1j * rows[:, 8::2]
        return s, d.reshape(len(frequencies), 3, BENCH_PARAMETERS)

    def board_parameters(self, board, mhz, delays_ps, bench=(0,) * 10 + (1, 1, 0, 0, 0, 0)):
        """The model's parameters for a bench board: its parts, strays and
        error boxes, the lines' delays given, and the bench's own terms
        (falloff, flat and skin loss, mismatch, track, the lead before the
        mismatch) as given."""
        l0, c0 = ideal_parts(mhz)
        bridge, shunt = board["bridge"], board["shunt"]
        r = board["resistor_nominal_ohms"]
        (g1, g2), resistors = board["bench"]["port_match"], board["resistors"]
        return [bridge["coil"]["winding_microhenries"] * 1e-6 / l0, bridge["capacitor"]["picofarads"] * 1e-12 / c0,
                shunt["coil"]["winding_microhenries"] * 1e-6 / l0, shunt["capacitor"]["picofarads"] * 1e-12 / c0,
                bridge["coil"]["loss_a"], bridge["coil"]["loss_b"], 0, shunt["coil"]["loss_a"], shunt["coil"]["loss_b"],
                0, delays_ps[0] / 100, delays_ps[1] / 100,
                board["strays_pf"][0], board["strays_pf"][1], board["strays_pf"][3], board["strays_pf"][2],
                bridge["coil"]["self_picofarads"] * 1e-12 / (c0 * 0.01),
                shunt["coil"]["self_picofarads"] * 1e-12 / (c0 * 0.01),
                bridge["capacitor"]["esl_nh"], bridge["capacitor"]["esr_ohms"],
                shunt["capacitor"]["esl_nh"], shunt["capacitor"]["esr_ohms"],
                resistors[0]["lead_nh"], resistors[1]["lead_nh"], resistors[0]["ohms"] / r, resistors[1]["ohms"] / r,
                g1.real, g1.imag, g2.real, g2.imag, -g1.real, g1.imag, -g2.real, g2.imag] + list(bench)

    def check_against_bench_boards(self, mhz, board, p):
        f = board["frequencies"]
        import bench_boards
        truth = bench_boards.bench_s(board["bench"], f, bench_boards.board_s(board, f))
        s, _ = self.model(mhz, f, p, board["resistor_nominal_ohms"])
        for got, entry in ((s[:, 0], truth[:, 0, 0]), (s[:, 1], truth[:, 1, 0]), (s[:, 1], truth[:, 0, 1]),
                           (s[:, 2], truth[:, 1, 1])):
            self.assertLess(np.max(np.abs(got - entry)), 1e-4)

    def test_the_bench_boards_model(self):
        rng, board, bb = bench_board(11, 21.2)
        self.check_against_bench_boards(21.2, board, self.board_parameters(board, 21.2, board["bench"]["port_delay_ps"]))

    def test_a_bench_far_from_the_calibration(self):
        # Lossy cables on both ports (skin loss alone), a 3 dB pad on port
        # 2, a series inductance then a shunt capacitance on port 2 after
        # the line its calibration left, and a track of 65 and 72 ohms at
        # the board: each a term of the model, so the two agree as closely
        # as on the plain bench.
        mhz = 21.2
        rng, board, bb = bench_board(12, mhz)
        board["bench"]["extra"] = {
            "kinds": [], "cables": [{"ports": [0, 1], "delay_ps": [400.0, 2500.0], "db_at_100mhz": [0.25, 0.1],
                                     "skin_share": 1.0}],
            "track": {"ohms": [65.0, 72.0], "delay_ps": [220.0, 180.0]},
            "port2_match": {"shape": "inductance_then_capacitance", "nh": 60.0, "pf": 8.0},
            "pad": {"db": 3.0, "delay_ps": 90.0}}
        w0 = 2 * math.pi * mhz * 1e6
        delays = [board["bench"]["port_delay_ps"][0] + 400.0, 2500.0 + 90.0]
        lead = board["bench"]["port_delay_ps"][1] / 100
        bench = [0, 0, 0, 3.0, 0.25, 0.1, 0, w0 * 60e-9 / 50, 0, w0 * 8e-12 * 50, 65 / 50, 72 / 50, 2.2, 1.8, 0, lead]
        self.check_against_bench_boards(mhz, board, self.board_parameters(board, mhz, delays, bench))

    def test_derivatives(self):
        f = np.linspace(3e6, 27e6, 7)
        rng = np.random.default_rng(3)
        p = np.array([1.05, 0.97, 0.94, 1.03, 0.004, 0.006, 0.002, 0.005, 0.003, 0.001, 1.3, 0.8, 1.2, 2.1, 1.7,
                      1.1, 2.0, 1.5, 3.2, 0.12, 2.5, 0.08, 1.2, 0.7, 1.004, 0.995, 0.012, -0.01, -0.008, 0.015,
                      -0.02, 0.009, 0.011, -0.013,
                      0.0011, 0.0007, 0.3, 1.2, 0.15, 0.25, 0.12, -0.08, 0.05, 0.11, 1.3, 0.8, 1.7, 2.4, 0.9, 1.6]
                     )[:BENCH_PARAMETERS] + rng.normal(0, 1e-3, BENCH_PARAMETERS)
        _, d = self.model(9.0, f, p)
        for k in range(BENCH_PARAMETERS):
            h = 1e-6 * max(1.0, abs(p[k]))
            up, down = p.copy(), p.copy()
            up[k] += h
            down[k] -= h
            numeric = (self.model(9.0, f, up)[0] - self.model(9.0, f, down)[0]) / (2 * h)
            scale = np.max(np.abs(numeric)) + 1e-12
            self.assertLess(np.max(np.abs(d[:, :, k] - numeric)) / scale, 1e-5, k)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
