"""The measured arms, held to a model of the circuit of their own: a nodal
analysis of the bridged-T in numpy, and its S-parameters from that.
Run with Debian's Python, which has numpy:

    arms_test.py PROBE [--other OTHER_PROBE]

PROBE is build/host/tests/arms_probe (the native one, or the .exe under Wine); it
prints every figure with 17 digits, then the report's text and JSON.
"""

import argparse
import copy
import json
import math
import os
import re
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


def swr(return_loss_db):
    """(1 + |S11|) / (1 - |S11|) of a return loss."""
    reflection = 10 ** (-return_loss_db / 20)
    return (1 + reflection) / (1 - reflection)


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
                                             "return_loss_db", "swr", "through_loss_db", "worst_return_loss_db",
                                             "worst_return_loss_mhz", "worst_swr", "warnings"])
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
        # |S11| 0.3 is an SWR of 1.3 / 0.7.
        self.assertIn("  worst return  10.5 dB at 8 MHz, SWR 1.86\n", result.text)
        self.assertEqual(result["worst_return_loss_mhz"], 8.0)
        self.assertLess(relative(result["worst_return_loss_db"], loss_db(0.3)), 1e-12)
        self.assertLess(relative(result["return_loss_db"], loss_db(0.25 + 0.05j)), 1e-12)
        for mhz in (7.0, 11.0):
            self.assertEqual(PROBE.analyse(mhz, f, s, ports=1)["verdict"], "analysed")
        # Beyond 60 dB no bench instrument resolves the loss.
        s[2, 0, 0] = 0.0009
        self.assertIn("  return loss   > 60 dB at 9 MHz, SWR 1.00\n", PROBE.analyse(9.0, f, s, ports=1).text)
        s[2, 0, 0] = 0.0011
        self.assertIn("  return loss   59.2 dB at 9 MHz, SWR 1.00\n", PROBE.analyse(9.0, f, s, ports=1).text)

    def test_refusals(self):
        f = np.array([7e6, 8e6, 9e6, 10e6, 11e6])
        s = np.full((5, 1, 1), 0.1 + 0j)
        self.assertEqual(PROBE.analyse(9.0, f[:4], s[:4], ports=1)["verdict"], "too_few_points")
        self.assertEqual(PROBE.analyse(6.99, f, s, ports=1)["verdict"], "outside_sweep")
        self.assertEqual(PROBE.analyse(11.01, f, s, ports=1)["verdict"], "outside_sweep")


LABEL_WIDTH = 16
STEP_PARTS = {"wind_coil": ("L1", "L2"), "replace_capacitor": ("C1", "C2"), "add_capacitor": ("C1", "C2")}


def board_worst_return(parts, mhz, points=2001):
    """The model board's worst return loss from f/3 to 3f, either port, in
    dB, and where (MHz)."""
    f = mhz * 1e6 * np.geomspace(1 / 3, 3, points)
    s, _, _ = circuit_s(parts, f)
    reflection = np.maximum(np.abs(s[:, 0, 0]), np.abs(s[:, 1, 1]))
    k = int(np.argmax(reflection))
    return loss_db(reflection[k]), f[k] / 1e6


def board_response(parts, mhz, points=2001):
    """The model board's figures as the report's board lines give them:
    the worst return loss from f/3 to 3f, the through and return loss at
    f, and the band where |S21|^2 is half its largest there."""
    worst, _ = board_worst_return(parts, mhz, points)
    f = mhz * 1e6 * np.geomspace(1 / 3, 3, points)
    s, _, _ = circuit_s(parts, np.concatenate([f, [mhz * 1e6]]))
    power = np.abs(s[:-1, 1, 0]) ** 2
    inside = np.nonzero(power >= power.max() / 2)[0]
    return {"worst": worst, "through": loss_db(s[-1, 1, 0]),
            "return": loss_db(max(abs(s[-1, 0, 0]), abs(s[-1, 1, 1]))),
            "band": (f[inside[0]] / 1e6, f[inside[-1]] / 1e6)}


def resonance_mhz(l, c):
    return 1 / (2 * math.pi * math.sqrt(l * c)) / 1e6


def follow_steps(parts, steps):
    """The model board once the command's steps are done on it: a coil
    wound from turns_from to turns_to scales its L as the turns squared,
    then its stretch percent; a capacitor replaced by the sum of its
    values, or that sum added across it."""
    after = copy.copy(parts)
    for step in steps:
        action, part = step["action"], step["part"]
        if action == "wind_coil" and step["microhenries"] is not None:
            # Turns not known: the coil wound again to the inductance said.
            setattr(after, {"L1": "l1", "L2": "l2"}[part], step["microhenries"] * 1e-6)
        elif action == "wind_coil":
            name = {"L1": "l1", "L2": "l2"}[part]
            ratio = step["turns_to"] / step["turns_from"] if step["turns_from"] else 1
            setattr(after, name, getattr(after, name) * ratio ** 2 * (1 + step["stretch_percent"] / 100))
        elif action in ("replace_capacitor", "add_capacitor"):
            name = {"C1": "c1", "C2": "c2"}[part]
            farads = sum(step["picofarads"]) * 1e-12
            setattr(after, name, farads if action == "replace_capacitor" else getattr(after, name) + farads)
        else:
            assert action == "sweep_again", step
    return after


def number_list(pattern, line):
    match = re.fullmatch(pattern, line)
    if match is None:
        raise AssertionError("%r does not read as %r" % (line, pattern))
    return [float(x) if re.fullmatch(r"[-+]?[\d.]+", x) else x for x in match.groups()]


def swr_of(s11):
    """(1 + |S11|) / (1 - |S11|), the standing-wave ratio of a reflection."""
    return (1 + abs(s11)) / (1 - abs(s11))


NUMBER = r"([-+]?\d+(?:\.\d+)?)"
BOARD_WORDS = (r"worst return %s dB at %s MHz, SWR \d+\.\d\d, through loss %s dB, return loss %s dB at 9 MHz, "
               r"band %s to %s MHz" % ((NUMBER,) * 6))


class Advice(unittest.TestCase):
    """The course of action on noiseless files of boards built off, at 9
    MHz, followed on the test's own model of the board (a turn scales L as
    N^2, a spread or squeeze by its percent, a capacitor replaced or added
    to): each arm then within half its error or 1 % of f, the worst return
    loss from f/3 to 3f no more than 0.5 dB below what it was, no capacitor
    further from its design value (the one the command chooses); and, where
    the right words are beyond doubt, those words."""

    CASES = [
        # name; L1, C1, L2, C2 against the ideal; turns wound; lines the
        # text must start
        ("L1 wound a turn over", ((16 / 15) ** 2, 1, 1, 1), 16,
         ["  steps         1. L1: take off 1 turn (16 -> 15 turns): worst return ", "                2. sweep again"]),
        # A turn added leaves L 0.9 % short, so a squeeze of 1 % after it
        # is as right as none.
        ("L1 wound a turn short", ((14 / 15) ** 2, 1, 1, 1), 15,
         ["  steps         1. L1: add 1 turn", "                2. sweep again"]),
        ("L1 14 % high", (1.14, 1, 1.02, 1), 15, []),
        ("L1 13 % low", (0.87, 1, 0.985, 1), 15, []),
        ("both 5 % off, opposite ways", (1.05, 1, 0.955, 1), 15, []),
        ("20 turns, L1 5.5 % high", (1.055, 1, 1.0, 1), 20, []),
        ("20 turns, both off", (1.075, 1, 0.93, 1), 20, []),
        # Of 4 turns, one is a quarter of them.
        ("4 turns, L1 36 % low", (0.64, 1, 1.0, 1), 4, []),
        ("10 turns, L1 35 % high", (1.35, 1, 1.0, 1), 10, []),
        ("C1 10 % high", (1, 1.1, 1, 1), 15, ["  steps         1. replace C1 (it measures "]),
        ("C2 10 % high", (1, 1, 1, 1.1), 15, ["  steps         1. replace C2 (it measures "]),
        ("C1 12 % high, C2 7 % low", (1, 1.12, 1, 0.93), 15, []),
        ("both capacitors 10 % low", (1, 0.9, 1, 0.9), 15, []),
        ("the turns not known", (1.14, 1, 0.985, 1), None, []),
        ("on f", (1, 1, 1, 1), 15,
         ["  advice        L1: leave it: ", "                L2: leave it: "]),
    ]
    # What the command does today against these rules, each with why
    # (told to the lead): the test holds them failing, so that one mended
    # is taken off here.
    KNOWN_FAULTS = {}

    # The capacitor the command chooses at 9 MHz, 330 pF + 22 pF.
    DESIGN_PF = 352.0

    def analyse(self, factors, turns):
        mhz = 9.0
        l, c = ideal_parts(mhz)
        parts = Parts(l * factors[0], c * factors[1], l * factors[2], c * factors[3], 51.0, q1=200, q2=150)
        f = sweep(mhz)
        return parts, PROBE.analyse(mhz, f, circuit_s(parts, f)[0], forward_only=True, turns=turns,
                                    extra=["--chosen", repr(self.DESIGN_PF)])

    def faults_of(self, parts, result):
        """Which rules the course breaks, with what it does."""
        mhz = 9.0
        design_pf = self.DESIGN_PF
        after = follow_steps(parts, result.json["steps"])
        faults = {}
        for arm, l, c in (("bridge", "l1", "c1"), ("shunt", "l2", "c2")):
            before = abs(resonance_mhz(getattr(parts, l), getattr(parts, c)) / mhz - 1)
            now = abs(resonance_mhz(getattr(after, l), getattr(after, c)) / mhz - 1)
            if now > max(before / 2, 0.01):
                faults["resonance"] = "%s %.2f %% -> %.2f %% off" % (arm, 100 * before, 100 * now)
            if abs(getattr(after, c) * 1e12 - design_pf) > abs(getattr(parts, c) * 1e12 - design_pf) + 1e-9:
                faults["capacitor"] = "%s %.1f -> %.1f pF, design %.1f pF" % (
                    c.upper(), getattr(parts, c) * 1e12, getattr(after, c) * 1e12, design_pf)
        worst_before, worst_after = board_worst_return(parts, mhz)[0], board_worst_return(after, mhz)[0]
        if worst_after < worst_before - 0.5:
            faults["return loss"] = "worst return %.1f -> %.1f dB" % (worst_before, worst_after)
        return faults

    def test_followed_on_the_board(self):
        for name, factors, turns, lines in self.CASES:
            with self.subTest(name):
                parts, result = self.analyse(factors, turns)
                faults = self.faults_of(parts, result)
                for rule in ("resonance", "capacitor", "return loss"):
                    if (name, rule) in self.KNOWN_FAULTS:
                        self.assertIn(rule, faults, "known fault mended: take it off KNOWN_FAULTS")
                    else:
                        self.assertNotIn(rule, faults, faults.get(rule))
                text = result.text.splitlines()
                for line in lines:
                    self.assertTrue(any(t.startswith(line) for t in text), (line, result.text))

    def test_the_steps_in_the_json(self):
        """The turn over and the capacitor high, member by member: the
        action, the part, the values, and the text the text block shows."""
        for factors, turns, expected in (
                (((16 / 15) ** 2, 1, 1, 1), 16, [("wind_coil", "L1", None, 16, 15, 0), ("sweep_again", None,) + (None,) * 4]),
                ((1, 1.1, 1, 1), 15, [("replace_capacitor", "C1")])):
            with self.subTest(factors=factors):
                parts, result = self.analyse(factors, turns)
                steps = result.json["steps"]
                got = [(s["action"], s["part"], s["picofarads"], s["turns_from"], s["turns_to"], s["stretch_percent"])
                       for s in steps]
                self.assertEqual([g[:len(e)] for g, e in zip(got, expected)], expected)
                self.assertEqual(steps[-1]["action"], "sweep_again")
                text = result.text.splitlines()
                first = text.index(next(t for t in text if t.startswith("  steps ")))
                self.assertEqual([t[LABEL_WIDTH:] for t in text[first:first + len(steps)]], [s["text"] for s in steps])
                for k, s in enumerate(steps):
                    self.assertTrue(s["text"].startswith("%d. " % (k + 1)))
                    if s["action"] in ("replace_capacitor", "add_capacitor"):
                        real = parts.c1 if s["part"] == "C1" else parts.c2
                        self.assertAlmostEqual(s["measured_picofarads"] / (real * 1e12), 1, delta=0.03)
                        self.assertIn("%g pF" % s["picofarads"][0], s["text"])
                    if s["action"] != "sweep_again":
                        self.assertTrue(s["text"].endswith(" dB"), s["text"])
                        self.assertIn("worst return %.1f dB" % s["predicted"]["worst_return_loss_db"], s["text"])
                        self.assertIn(s["part"], STEP_PARTS[s["action"]])
                self.assertEqual(steps[-1]["predicted"], {k: v for k, v in result.json["if_followed"].items()
                                                          if k != "band_mhz"})


class Report(unittest.TestCase):
    """The text block line by line and the JSON member, each figure held
    to the truth of the test's own model within what the report says of
    it, the two renderings to each other, and the lines in their order."""

    ARM_KEYS = ["microhenries", "inductance_error_percent", "picofarads", "capacitance_error_percent",
                "resonance_mhz", "resonance_error_percent", "resonance_uncertainty_percent", "impedance_ohms",
                "impedance_error_percent", "coil_q", "coil_q_least", "microhenries_uncertainty_percent",
                "picofarads_uncertainty_percent", "impedance_uncertainty_percent", "needed_microhenries", "advice",
                "turns_now", "turns_advised",
                "inductance_change_percent", "advised_resonance_mhz", "capacitor_advice"]
    MEASURED_KEYS = ["file", "points", "from_mhz", "to_mhz", "forward_only", "asymmetry", "return_loss_db",
                     "swr", "through_loss_db", "worst_return_loss_db", "worst_return_loss_mhz", "worst_swr",
                     "window_mhz",
                     "window_points", "port_delay_ps", "port_delay_uncertainty_ps", "port_delay_given",
                     "turns_assumed", "noise", "residual_over_noise", "board", "if_followed", "steps", "warnings",
                     "bridge", "shunt"]
    BOARD_KEYS = ["worst_return_loss_db", "worst_return_loss_mhz", "worst_swr", "through_loss_db", "return_loss_db",
                  "swr", "band_mhz"]
    STEP_KEYS = ["action", "part", "picofarads", "measured_picofarads", "microhenries", "turns_from", "turns_to",
                 "stretch_percent", "predicted", "text"]
    MHZ = 9.0

    # What a calibration leaves at port 1: a directivity of -34 dB, which
    # the file shows and the board, with its bench taken out, has not.
    DIRECTIVITY = 0.015 + 0.012j

    def analyse_board(self, name="board.s2p", factors=(1.14, 0.994, 0.962, 1.021)):
        l, c = ideal_parts(self.MHZ)
        self.parts = Parts(l * factors[0], c * factors[1], l * factors[2], c * factors[3], 51.0, q1=140, q2=95)
        self.f = sweep(self.MHZ, 0.25, 4.0)
        self.s = circuit_s(self.parts, self.f)[0]
        self.s[:, 0, 0] += self.DIRECTIVITY
        return PROBE.analyse(self.MHZ, self.f, self.s, forward_only=True, turns=15, name=name)

    def truth(self):
        return true_figures(self.parts, self.MHZ)

    def check_within(self, shown, truth, percent, what, rounding=0.0):
        """shown within percent (and its own rounding) of truth."""
        self.assertLessEqual(abs(shown / truth - 1) * 100, percent + 100 * rounding / abs(truth) + 1e-9,
                             "%s: %g +- %g %% against %g" % (what, shown, percent, truth))

    def check_board(self, figures, parts, worst_db=1.0, reflection_within=0.005):
        """A board line's figures against the model board's own: a return
        loss within worst_db, and as a reflection within reflection_within
        (a return loss of 40 dB is a reflection of 0.01)."""
        truth = board_response(parts, self.MHZ)
        worst, _, through, ret, low, high = figures

        def reflection(db):
            return 10 ** (-db / 20)
        self.assertLess(abs(worst - truth["worst"]), worst_db, (figures, truth))
        for shown, real in ((worst, truth["worst"]), (ret, truth["return"])):
            self.assertLess(abs(reflection(shown) - reflection(real)), reflection_within, (figures, truth))
        self.assertLess(abs(through - truth["through"]), 0.02, (figures, truth))
        self.assertLess(abs(low / truth["band"][0] - 1), 0.01, (figures, truth))
        self.assertLess(abs(high / truth["band"][1] - 1), 0.01, (figures, truth))

    def test_text_block(self):
        result = self.analyse_board()
        truth = self.truth()
        lines = result.text.splitlines()
        self.assertEqual(lines[0], "  measured      board.s2p, 401 points, 2.25 to 36 MHz, "
                                   "forward only (S22 = S11, S12 = S21 assumed)")
        # f/3 to 3 f of the sweep's points, in steps of 0.084375 MHz from
        # 2.25: the 10th (3.009375) is the first at or above 3 MHz, the
        # 294th (26.971875) the last at or below 27. The model has no
        # bench: no delay at either port.
        delays = number_list(r"  fitted        3\.009 to 26\.972 MHz \(285 points\), port delays %s \u00b1 %s and %s \u00b1 %s ps"
                             % ((NUMBER,) * 4), lines[1])
        for delay, spread in (delays[:2], delays[2:]):
            self.assertGreaterEqual(delay, 0)
            self.assertLessEqual(delay, spread + 0.5)
        # What the file shows, worked out from the model: 9 MHz is a point.
        at = int(np.argmin(np.abs(self.f - 9e6)))
        self.assertEqual(lines[2], "  return loss   %.1f dB at 9 MHz, SWR %.2f" % (loss_db(self.s[at, 0, 0]),
                                                                             swr_of(self.s[at, 0, 0])))
        self.assertEqual(lines[3], "  through loss  %.2f dB at 9 MHz" % loss_db(self.s[at, 1, 0]))
        worst = int(np.argmax(np.abs(self.s[:, 0, 0])))
        self.assertEqual(lines[4], "  worst return  %.1f dB at %s MHz, SWR %.2f" % (
            loss_db(self.s[worst, 0, 0]), ("%.3f" % (self.f[worst] / 1e6)).rstrip("0").rstrip("."),
            swr_of(self.s[worst, 0, 0])))
        self.assertEqual(lines[5], "  percentages   of the ideal L and C, of f, and of 50 ohms")
        l0, c0 = ideal_parts(self.MHZ)
        for row, (arm, label, coil, capacitor) in enumerate((("bridge", "bridge arm", "L1", "C1"),
                                                              ("shunt", "shunt arm", "L2", "C2"))):
            real = truth[arm]
            l, ul, el, c, uc, ec, f0, uf, ef = number_list(
                r"  %-14s%s %s uH \u00b1 %s %% \(%s %%\)  %s %s pF \u00b1 %s %% \(%s %%\)  resonance %s MHz \u00b1 %s %% \(%s %%\)"
                % ((label, coil) + (NUMBER,) * 3 + (capacitor,) + (NUMBER,) * 6), lines[6 + 2 * row])
            self.check_within(l, real["microhenries"], ul, coil, 0.0005)
            self.check_within(c, real["picofarads"], uc, capacitor, 0.05)
            self.check_within(f0, real["resonance_mhz"], uf, arm + " resonance", 0.0005)
            # Each percent is of the ideal, f and 50 ohms, within the same.
            self.check_within(1 + el / 100, real["microhenries"] / (l0 * 1e6), ul, coil + " %", 0.0005)
            self.check_within(1 + ec / 100, real["picofarads"] / (c0 * 1e12), uc, capacitor + " %", 0.0005)
            self.check_within(1 + ef / 100, real["resonance_mhz"] / self.MHZ, uf, arm + " %", 0.0005)
            z, uz, ez, q = number_list(r"                sqrt\(%s/%s\) %s ohms \u00b1 %s %% \(%s %%\)  coil Q (.+)"
                                       % ((coil, capacitor) + (NUMBER,) * 3), lines[7 + 2 * row])
            self.check_within(z, real["impedance_ohms"], uz, arm + " sqrt(L/C)", 0.005)
            self.check_within(1 + ez / 100, real["impedance_ohms"] / 50, uz, arm + " sqrt(L/C) %", 0.0005)
            # The coil's Q as the file tells it, or the least it can be.
            if q.startswith("above "):
                self.assertLessEqual(float(q[len("above "):]), real["coil_q"])
            else:
                self.assertLess(abs(math.log(float(q) / real["coil_q"])), math.log(2), (arm, q))
        # Then the advice, its lines in their order, the board as fitted and
        # as it would be, and the steps that get there.
        labels = [line[:LABEL_WIDTH].strip() for line in lines[10:]]
        self.assertEqual(labels[:2], ["advice", ""])
        self.assertTrue(lines[10].startswith("  advice        L1: "), lines[10])
        self.assertTrue(lines[11].startswith("                L2: "), lines[11])
        board = labels.index("fitted board")
        self.assertEqual(labels[board + 1:board + 3], ["if followed", "steps"])
        steps = lines[10 + board + 2:]
        self.assertEqual([s[LABEL_WIDTH:LABEL_WIDTH + 3] for s in steps], ["%d. " % (k + 1) for k in range(len(steps))])
        self.assertEqual(steps[-1][LABEL_WIDTH:], "%d. sweep again" % len(steps))
        for step in steps[:-1]:
            self.assertRegex(step, r": worst return %s dB$" % NUMBER)
        self.check_board(number_list("  fitted board  " + BOARD_WORDS, lines[10 + board]), self.parts)
        # The file's directivity of 0.019, forward only, is told from the
        # board's own reflection by its shape across the band alone, and
        # the ports' mismatch and lines take a share of it: with the steps
        # done, where the board reflects 0.003 at f, within 0.008.
        followed = follow_steps(self.parts, result.json["steps"])
        self.check_board(number_list("  if followed   " + BOARD_WORDS, lines[10 + board + 1]), followed, 3.0,
                         reflection_within=0.008)
        # No line without its words: an arm on f has no steps to follow.
        on_f = self.analyse_board(factors=(1, 1, 1, 1)).text
        self.assertIn("  fitted board  worst return ", on_f)
        self.assertNotIn("if followed", on_f)
        self.assertNotIn("  steps ", on_f)

    def test_json_member(self):
        result = self.analyse_board(name='a "quoted" \\ name.s2p')
        got = result.json
        truth = self.truth()
        self.assertEqual(list(got), self.MEASURED_KEYS)
        self.assertEqual(got["file"], 'a "quoted" \\ name.s2p')
        self.assertIs(got["forward_only"], True)
        self.assertEqual((got["points"], got["from_mhz"], got["to_mhz"]), (401, 2.25, 36))
        at = int(np.argmin(np.abs(self.f - 9e6)))
        self.assertAlmostEqual(got["return_loss_db"], loss_db(self.s[at, 0, 0]), places=9)
        self.assertAlmostEqual(got["through_loss_db"], loss_db(self.s[at, 1, 0]), places=9)
        self.assertEqual(got["window_mhz"], [3.009375, 26.971875])
        self.assertEqual((got["window_points"], got["port_delay_given"], got["turns_assumed"]), (285, False, False))
        for delay, spread in zip(got["port_delay_ps"], got["port_delay_uncertainty_ps"]):
            self.assertTrue(0 <= delay <= spread, (delay, spread))
        # A noiseless file: the floor stands for its noise, and the fit
        # comes well within it.
        self.assertEqual(got["noise"], 1e-4)
        self.assertLess(got["residual_over_noise"], 1)
        self.assertEqual(got["warnings"], [])
        for arm in ("bridge", "shunt"):
            member, real = got[arm], truth[arm]
            self.assertEqual(list(member), self.ARM_KEYS)
            for key, spread in (("microhenries", "microhenries_uncertainty_percent"),
                                ("picofarads", "picofarads_uncertainty_percent"),
                                ("resonance_mhz", "resonance_uncertainty_percent"),
                                ("impedance_ohms", "impedance_uncertainty_percent")):
                self.check_within(member[key], real[key], member[spread], "%s %s" % (arm, key))
            self.assertLessEqual(member["coil_q_least"], real["coil_q"])
            self.assertTrue(member["coil_q"] is None or abs(math.log(member["coil_q"] / real["coil_q"])) < math.log(2))
            self.assertEqual(member["turns_now"], 15)
            self.assertIsInstance(member["turns_now"], int)
        # The text's figures are the JSON's, rounded.
        text = result.text.splitlines()
        for row, arm in enumerate(("bridge", "shunt")):
            member = got[arm]
            self.assertIn(" %.3f uH \u00b1 %.1f %% (%+.1f %%)" % (
                member["microhenries"], member["microhenries_uncertainty_percent"],
                member["inductance_error_percent"]), text[6 + 2 * row])
            self.assertIn(" resonance %.3f MHz \u00b1 %.1f %% (%+.1f %%)" % (
                member["resonance_mhz"], member["resonance_uncertainty_percent"], member["resonance_error_percent"]),
                text[6 + 2 * row])
        for key, label in (("board", "fitted board"), ("if_followed", "if followed")):
            self.assertEqual(list(got[key]), self.BOARD_KEYS)
            line = next(t for t in text if t.startswith("  %-14s" % label))
            self.assertEqual(number_list("  %-14s" % label + BOARD_WORDS, line), [
                round(got[key]["worst_return_loss_db"], 1), round(got[key]["worst_return_loss_mhz"], 3),
                round(got[key]["through_loss_db"], 2), round(got[key]["return_loss_db"], 1),
                round(got[key]["band_mhz"][0], 3), round(got[key]["band_mhz"][1], 3)])
        steps = got["steps"]
        self.assertGreater(len(steps), 1)
        for step in steps:
            self.assertEqual(list(step), self.STEP_KEYS)
        first = text.index(next(t for t in text if t.startswith("  steps ")))
        self.assertEqual([t[LABEL_WIDTH:] for t in text[first:]], [s["text"] for s in steps])
        # Without steps there is nothing to follow: if_followed is the board.
        on_f = self.analyse_board(factors=(1, 1, 1, 1)).json
        self.assertEqual(on_f["steps"], [])
        self.assertEqual(on_f["if_followed"], on_f["board"])

    def test_lossless_coils_and_unfit_arms(self):
        # A loss the file cannot see: the coil's Q is only bounded, and the
        # bound is true; JSON keeps the bound, the Q itself null or beyond
        # what a VNA resolves.
        l, c = ideal_parts(9.0)
        f = sweep(9.0)
        parts = Parts(l * 1.01, c, l, c * 0.99, q1=3000)
        result = PROBE.analyse(9.0, f, circuit_s(parts, f)[0])
        self.assertEqual(result.text.count("  coil Q above "), 2)
        self.assertNotIn("not known", result.text)
        for arm, q in (("bridge", 3000), ("shunt", math.inf)):
            self.assertTrue(result.json[arm]["coil_q"] is None or result.json[arm]["coil_q"] > 1000)
            self.assertLessEqual(result.json[arm]["coil_q_least"], q)
        # A through line of 50 ohms is no diplexer: a warning, no advice.
        s = np.zeros((len(f), 2, 2), dtype=complex)
        s[:, 1, 0] = s[:, 0, 1] = 1
        result = PROBE.analyse(9.0, f, s, turns=15)
        self.assertIn("not_this_circuit", [w["code"] for w in result.json["warnings"]])
        self.assertEqual([result.json[arm]["advice"] for arm in ("bridge", "shunt")], ["none", "none"])
        self.assertIn("  warning       the file does not fit this circuit", result.text)
        self.assertEqual(result.json["steps"], [])
        self.assertNotIn("if followed", result.text)


def with_port_delays(frequencies, s, delays_ps):
    """S behind a line of each delay at each port, as an uncalibrated
    cable or adapter puts it."""
    w = 2 * np.pi * np.asarray(frequencies)[:, None]
    t1, t2 = (d * 1e-12 for d in delays_ps)
    s = s.copy()
    s[:, 0, 0] *= np.exp(-2j * w[:, 0] * t1)
    s[:, 1, 1] *= np.exp(-2j * w[:, 0] * t2)
    s[:, 1, 0] *= np.exp(-1j * w[:, 0] * (t1 + t2))
    s[:, 0, 1] *= np.exp(-1j * w[:, 0] * (t1 + t2))
    return s


def noise_of(rng, count, sigma, smoothing=1):
    """Complex Gaussian noise of sigma on each part, or its moving average
    over `smoothing` points, as a VNA's trace smoothing leaves it."""
    e = rng.normal(0, sigma, count + smoothing - 1) + 1j * rng.normal(0, sigma, count + smoothing - 1)
    return np.convolve(e, np.ones(smoothing) / smoothing, mode="valid")


def codes(result):
    return [w["code"] for w in result.json["warnings"]]


class StatedFigures(unittest.TestCase):
    """What the measurement says of itself, on files of the test's own
    model made to show each thing it must say: an uncertainty that covers
    the truth where the residuals outgrow the noise, residuals at the
    noise on a file of the model itself, delays given taken each at its
    port, the window to 3 f itself, a lopsided file warned, resistors not
    told apart where a forward-only file cannot, a gain in either
    direction, and one residual figure in the text and the JSON."""

    MHZ = 9.0

    def parts(self, rng=None, resistor2=None, q=(150, 100), resistor=51.0):
        l, c = ideal_parts(self.MHZ)
        k = 1 + rng.uniform(-0.06, 0.06, 4) if rng is not None else (1.03, 0.98, 0.97, 1.01)
        return Parts(l * k[0], c * k[1], l * k[2], c * k[3], resistor, resistor2, q1=q[0], q2=q[1])

    def boards_read(self, seeds, add_noise_to):
        """Each seed's board of parts up to 6 % off, swept forward only and
        then as a full file, its noise added by add_noise_to(rng, s, cells)
        and read: each result with its arms' (error, stated uncertainty) of
        the resonance, in percent."""
        f = sweep(self.MHZ, 0.3, 3.3)
        for forward_only in (True, False):
            cells = [(0, 0), (1, 0)] if forward_only else [(0, 0), (1, 0), (0, 1), (1, 1)]
            for seed in seeds:
                rng = np.random.default_rng(seed)
                parts = self.parts(rng)
                s, _, _ = circuit_s(parts, f)
                add_noise_to(rng, s, cells)
                result = PROBE.analyse(self.MHZ, f, s, forward_only=forward_only, turns=15)
                truth = true_figures(parts, self.MHZ)
                yield result, [(100 * relative(result[arm + ".resonance_mhz"], truth[arm]["resonance_mhz"]),
                                result[arm + ".resonance_uncertainty_percent"]) for arm in ("bridge", "shunt")]

    def test_uncertainty_covers_the_truth_where_residuals_outgrow_the_noise(self):
        """Noise smoothed over three points, as a VNA's trace smoothing
        leaves it: the cubic through a point's neighbours sees less of it
        than there is, the
        residuals come out at 1.5 to 2 times the noise, and the resonance's
        uncertainty widened by that still covers the truth on 9 arms in 10.
        A twin of one board, with a slow error the neighbours cannot see
        added to its white noise, is said to be as much less certain as
        its residuals are larger."""
        def smoothed(rng, s, cells):
            for row, column in cells:
                s[:, row, column] += noise_of(rng, len(s), 0.01, smoothing=3)

        covered, count = 0, 0
        for result, arms in self.boards_read(range(30), smoothed):
            self.assertGreater(result.json["residual_over_noise"], 1.3)
            covered += sum(error <= uncertainty for error, uncertainty in arms)
            count += len(arms)
        self.assertGreaterEqual(covered, 0.9 * count)
        f = sweep(self.MHZ, 0.3, 3.3)
        parts = self.parts()
        s0, _, _ = circuit_s(parts, f)
        for forward_only in (True, False):
            rng = np.random.default_rng(3)
            white, slow = s0.copy(), s0.copy()
            for row, column in [(0, 0), (1, 0)] if forward_only else [(0, 0), (1, 0), (0, 1), (1, 1)]:
                e = noise_of(rng, len(f), 0.003)
                white[:, row, column] += e
                slow[:, row, column] += e + noise_of(rng, len(f), 0.012, smoothing=9)
            a = PROBE.analyse(self.MHZ, f, white, forward_only=forward_only).json
            b = PROBE.analyse(self.MHZ, f, slow, forward_only=forward_only).json
            wider = b["residual_over_noise"] / a["residual_over_noise"]
            self.assertGreater(wider, 1.3)
            for arm in ("bridge", "shunt"):
                for key in ("resonance", "microhenries", "picofarads", "impedance"):
                    key += "_uncertainty_percent"
                    self.assertGreater(b[arm][key] / a[arm][key], 0.8 * wider, (forward_only, arm, key))

    def test_noise_that_grows_with_the_level(self):
        """A VNA's trace noise, a share of each entry's own level over a low
        floor: the reflection, a few hundredths, is known far better than
        the transmission near 1, and read so the resonance's uncertainty
        stays near what the file tells (a median below 1 %, where one noise
        for every entry gave 3 %) and still covers the truth on 9 arms in
        10."""
        def with_the_level(rng, s, cells):
            n = len(s)
            for row, column in cells:
                share = np.exp(rng.normal(0, 0.002, n) + 1j * rng.normal(0, math.radians(0.1), n))
                s[:, row, column] = s[:, row, column] * share + noise_of(rng, n, 3e-5)

        arms = [arm for _, read in self.boards_read(range(100, 112), with_the_level) for arm in read]
        uncertainties = [uncertainty for _, uncertainty in arms]
        covered = sum(error <= uncertainty for error, uncertainty in arms)
        self.assertGreaterEqual(covered, 0.9 * len(uncertainties))
        self.assertLess(float(np.median(uncertainties)), 1.0)

    def test_residuals_at_the_noise_on_the_models_own_file(self):
        """White noise on a file of the circuit itself: what is left after
        the fit is the noise, for a forward-only file (S11 and S21 counted)
        and a full one (all four) alike."""
        f = sweep(self.MHZ, 0.3, 3.3)
        s, _, _ = circuit_s(self.parts(), f)
        for forward_only in (True, False):
            for seed in (1, 2):
                result = PROBE.analyse(self.MHZ, f, add_noise(s, seed, forward_only), forward_only=forward_only)
                self.assertAlmostEqual(result.json["residual_over_noise"], 1, delta=0.15, msg=(forward_only, seed))
                self.assertEqual(codes(result), [])

    def test_port_delays_given_each_at_its_port(self):
        """A cable of a nanosecond on port 2 alone, 100 ps on port 1, given
        as --port-delay 100,1000: the fit holds each at its own port and
        reads the arms as well as with none."""
        mhz = 28.5
        l, c = ideal_parts(mhz)
        parts = Parts(l * 1.03, c * 0.98, l * 0.97, c * 1.01, 51.0, q1=150, q2=100)
        truth = true_figures(parts, mhz)
        f = sweep(mhz, 0.3, 3.3)
        s = with_port_delays(f, circuit_s(parts, f)[0], (100, 1000))
        for forward_only in (True, False):
            with self.subTest(forward_only=forward_only):
                result = PROBE.analyse(mhz, f, add_noise(s, 2, forward_only), forward_only=forward_only,
                                       extra=["--port-delay", "100,1000"])
                self.assertEqual(codes(result), [])
                self.assertLess(result.json["residual_over_noise"], 1.2)
                self.assertEqual((result.json["port_delay_ps"], result.json["port_delay_uncertainty_ps"],
                                  result.json["port_delay_given"]), ([100, 1000], [0, 0], True))
                self.assertIn(", port delays 100 and 1000 ps as given\n", result.text)
                for arm in ("bridge", "shunt"):
                    error = 100 * relative(result[arm + ".resonance_mhz"], truth[arm]["resonance_mhz"])
                    self.assertLess(error, result[arm + ".resonance_uncertainty_percent"], arm)

    def test_the_window_holds_f_over_3_and_3_f(self):
        # 0.1 MHz steps from 2 MHz: 3 and 27 MHz are points, both fitted.
        f = np.linspace(2e6, 30e6, 281)
        result = PROBE.analyse(self.MHZ, f, add_noise(circuit_s(self.parts(), f)[0], 4), forward_only=True)
        self.assertEqual((result.json["window_mhz"], result.json["window_points"]), ([3, 27], 241))
        self.assertIn("  fitted        3 to 27 MHz (241 points), ", result.text)

    def test_a_lopsided_file_is_warned(self):
        """A full file whose reverse transmission reads 3 % low, as port 2's
        receiver out of calibration gives: 2 to 4 times the noise between
        the directions, no board's, so no advice."""
        f = sweep(self.MHZ, 0.3, 3.3)
        s = add_noise(circuit_s(self.parts(), f)[0], 3, forward_only=False)
        s[:, 0, 1] *= 0.97
        result = PROBE.analyse(self.MHZ, f, s, turns=15)
        self.assertEqual(codes(result), ["asymmetric"])
        self.assertRegex(result.json["warnings"][0]["text"],
                         r"^the two directions differ more than a symmetric board's do \([23](\.\d)? times the noise\)")
        self.assertEqual([result.json[arm]["advice"] for arm in ("bridge", "shunt")], ["none", "none"])
        self.assertEqual(result.json["steps"], [])

    def test_forward_only_resistors_are_not_told_apart(self):
        """Resistors of 45 and 58 ohms: a full file names them; a file from
        port 1 alone, which takes the board as symmetric, cannot."""
        f = sweep(self.MHZ, 0.3, 3.3)
        s, _, _ = circuit_s(self.parts(resistor=45.0, resistor2=58.0), f)
        full = PROBE.analyse(self.MHZ, f, add_noise(s, 4, forward_only=False))
        self.assertEqual(codes(full), ["resistors"])
        self.assertIn("the resistors fit as ", full.json["warnings"][0]["text"])
        forward = PROBE.analyse(self.MHZ, f, add_noise(s, 4), forward_only=True)
        self.assertEqual(codes(forward), [])

    def test_gain_in_the_reverse_direction(self):
        """Coils of Q 25 and S12 reading 0.5 dB high: the forward direction
        loses power as a board does, the reverse gains it at many points,
        which no board does."""
        f = sweep(self.MHZ, 0.3, 3.3)
        s, _, _ = circuit_s(self.parts(q=(25, 25)), f)
        rng = np.random.default_rng(5)
        for row, column in ((0, 0), (1, 0), (0, 1), (1, 1)):
            s[:, row, column] += noise_of(rng, len(f), 0.001)
        s[:, 0, 1] *= 10 ** (0.5 / 20)
        self.assertTrue(np.all(np.abs(s[:, 0, 0]) ** 2 + np.abs(s[:, 1, 0]) ** 2 < 1))
        self.assertGreater(np.count_nonzero(np.abs(s[:, 1, 1]) ** 2 + np.abs(s[:, 0, 1]) ** 2 > 1.01), 10)
        result = PROBE.analyse(self.MHZ, f, s)
        self.assertIn("negative_loss", codes(result))
        self.assertNotIn("coil Q > 1000", result.text)

    def test_one_residual_figure_in_the_text_and_the_json(self):
        """A file far from the circuit: the text's residuals, times the
        noise, are the JSON's residual_over_noise, the square root of the
        fit's chi2 per degree of freedom."""
        f = sweep(self.MHZ, 0.3, 3.3)
        s, _, _ = circuit_s(self.parts(q=(25, 25)), f)
        rng = np.random.default_rng(5)
        for row, column in ((0, 0), (1, 0), (0, 1), (1, 1)):
            s[:, row, column] += noise_of(rng, len(f), 0.001)
        s[:, 0, 1] *= 10 ** (0.5 / 20)
        result = PROBE.analyse(self.MHZ, f, s)
        words = next(w["text"] for w in result.json["warnings"] if w["code"] == "not_this_circuit")
        shown = float(re.search(r"\(residuals ([\d.]+) times the noise\)", words).group(1))
        self.assertGreater(shown, 5)
        self.assertEqual(shown, round(result.json["residual_over_noise"], 1))
        self.assertAlmostEqual(result.json["residual_over_noise"], math.sqrt(result["reduced_chi2"]), places=12)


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
        # (S12 and S22 written as 1e-12 are read as a forward-only file's
        # zeros are, with no warning: tests/measure/faults_test.py.)
        rng, board, bb = bench_board(4, 7.1, frequencies=np.linspace(50e3, 900e6, 101))
        cases.append(("the VNA's default sweep", bb.touchstone_text(board["frequencies"], bb.measured_s(rng, board),
                                                                    []), 7.1, board, "few_points"))
        rng, board, bb = bench_board(5, 3.6)
        cable = bb.bench_s(board["bench"], board["frequencies"], bb.line_s(board["frequencies"], 1200.0))
        cases.append(("a through cable", bb.touchstone_text(board["frequencies"], cable, []), 3.6, board,
                      "not_this_circuit"))
        words = {"reference_impedance": "referred to 50 ohms",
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
        # 62 ohms is no 51-ohm resistor of 5 %: named first, with the values
        # the fit takes.
        self.assertEqual(self.codes(result), ["resistors"])
        self.assertIn("the resistors fit as ", result.json["warnings"][0]["text"])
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
