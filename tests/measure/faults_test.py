"""The faults a builder meets, each through the real command on a file of
the test's own model of the board: a part open or shorted, a pad on a
port, resistors of another value, a coil on another core or of other
turns, a forward-only export whatever it writes for what it did not
measure, a capacitor off its design value. Each must give its cause, in
its words where they are beyond doubt, and no absurd figure. Run with
Debian's Python:

    faults_test.py --parts build/host/vantrel-parts
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import judge_advice  # noqa: E402

PARTS = None
Z0 = 50.0
MHZ = 7.1
NOISE = 0.002
# A solder bridge: a few milliohms and nanohenries.
SHORT = (0.02, 4e-9)


# --- The board, independently --------------------------------------------------

DESIGN = {}


def design():
    """The command's own design at MHZ: its capacitor, and the coil of its
    core with the turns it winds."""
    if not DESIGN:
        done = subprocess.run([PARTS, "--json", repr(MHZ)], capture_output=True, check=True, timeout=60)
        built = json.loads(done.stdout)[0]["as_built"]
        DESIGN.update({"picofarads": built["picofarads"], "microhenries": built["microhenries"],
                       "turns": built["target_turns"]})
    return DESIGN


def board(change=None):
    """The parts as built to the design, with a change: a dict of the
    values (henries, farads, ohms; None for a part not soldered in), a
    coil's Q, the shorts (node, node), a pad on port 2 in dB, and what a
    hand-built board has of its own: each node's stray to ground of
    1.5 pF, each capacitor's leads of 3 nH and each coil's self-capacitance
    of a hundredth of the design's C.""" 
    d = design()
    parts = {"L1": d["microhenries"] * 1e-6, "L2": d["microhenries"] * 1e-6, "C1": d["picofarads"] * 1e-12,
             "C2": d["picofarads"] * 1e-12, "R1": 51.0, "R2": 51.0, "Q": 120.0, "shorts": [], "pad_db": 0.0,
             "strays_f": {"p1": 1.5e-12, "p2": 1.5e-12, "j": 1.5e-12, "m": 1.5e-12}, "leads_h": 3e-9,
             "self_f": d["picofarads"] * 1e-14}
    parts.update(change or {})
    return parts


def board_s(parts, frequencies):
    """S at 50 ohms by nodal analysis: ports p1 and p2, the junction j,
    the node m between L1 and C1; the inner nodes eliminated, then a pad
    (a matched attenuator) on port 2."""
    w = 2 * np.pi * np.asarray(frequencies, dtype=float)
    index = {"p1": 0, "p2": 1, "j": 2, "m": 3}
    y = np.zeros((len(w), 4, 4), dtype=complex)

    def branch(admittance, a, b):
        for k in range(len(w)):
            ia, ib = index.get(a), index.get(b)
            y[k, ia, ia] += admittance[k]
            if ib is not None:
                y[k, ib, ib] += admittance[k]
                y[k, ia, ib] -= admittance[k]
                y[k, ib, ia] -= admittance[k]

    def coil(l):
        return 1 / (1j * w * l + w * l / parts["Q"]) + 1j * w * parts["self_f"]

    def capacitor(c):
        return 1 / (1j * w * parts["leads_h"] + 1 / (1j * w * c))

    branch(np.full(len(w), 1 / parts["R1"]), "p1", "j")
    branch(np.full(len(w), 1 / parts["R2"]), "j", "p2")
    # A part not soldered in leaves its arm open there; the node between
    # the bridge's coil and capacitor is tied to nothing then but a
    # femtofarad, so the matrix stays whole.
    branch(np.full(len(w), 1j * 1e-15) * w, "m", None)
    if parts["L1"]:
        branch(coil(parts["L1"]), "p1", "m")
    if parts["C1"]:
        branch(capacitor(parts["C1"]), "m", "p2")
    if parts["L2"]:
        branch(coil(parts["L2"]), "j", None)
    if parts["C2"]:
        branch(capacitor(parts["C2"]), "j", None)
    for a, b in parts["shorts"]:
        branch(1 / (SHORT[0] + 1j * w * SHORT[1]), a, b)
    for node, farads in parts["strays_f"].items():
        branch(1j * w * farads, node, None)
    inner = slice(2, 4)
    yi = np.linalg.inv(y[:, inner, inner])
    ports = y[:, :2, :2] - y[:, :2, inner] @ yi @ y[:, inner, :2]
    unit = np.eye(2)[None, :, :]
    s = np.matmul(unit - Z0 * ports, np.linalg.inv(unit + Z0 * ports))
    if parts["pad_db"]:
        # A matched pad's transmission t cascaded at port 2.
        t = 10 ** (-parts["pad_db"] / 20)
        s[:, 1, 1] *= t * t
        s[:, 0, 1] *= t
        s[:, 1, 0] *= t
    return s


def sweep():
    return np.linspace(MHZ * 1e6 / 3, MHZ * 1e6 * 3, 301)


def measured(parts, seed=1, forward_only=False):
    f = sweep()
    s = board_s(parts, f)
    rng = np.random.default_rng(seed)
    for row, column in ((0, 0), (1, 0)) if forward_only else ((0, 0), (1, 0), (0, 1), (1, 1)):
        s[:, row, column] += rng.normal(0, NOISE, len(f)) + 1j * rng.normal(0, NOISE, len(f))
    return f, s


def pair(value, form):
    if form == "RI":
        return "%r %r" % (value.real, value.imag)
    if form == "MA":
        return "%r %r" % (abs(value), math.degrees(math.atan2(value.imag, value.real)))
    return "%r %r" % (20 * math.log10(abs(value)), math.degrees(math.atan2(value.imag, value.real)))


def touchstone(frequencies, s, form="RI", forward_only=False, filler=None):
    """Touchstone 1.1 in MHz; a forward-only export writes filler (text)
    for each of S12 and S22."""
    lines = ["! made by the faults test", "# MHz S %s R 50" % form]
    for f, m in zip(frequencies, s):
        cells = [pair(m[0, 0], form), pair(m[1, 0], form)]
        cells += [filler, filler] if forward_only else [pair(m[0, 1], form), pair(m[1, 1], form)]
        lines.append(" ".join([repr(f / 1e6)] + cells))
    return "\n".join(lines) + "\n"


# --- Running the command ----------------------------------------------------------

class Run:
    """The command's measured block on a file: its JSON and its text."""

    def __init__(self, folder, name, text, options=()):
        path = os.path.join(folder, name)
        with open(path, "w") as out:
            out.write(text)
        args = ["--measured", name] + list(options) + [repr(MHZ)]
        outputs = []
        for extra in (["--json"], []):
            done = subprocess.run([PARTS] + extra + args, capture_output=True, cwd=folder, timeout=120)
            if done.returncode != 0:
                raise AssertionError("vantrel-parts %s: %s" % (" ".join(args), done.stderr.decode()))
            outputs.append(done.stdout.decode("utf-8"))
        self.json_text = outputs[0]
        self.json = json.loads(outputs[0])[0]["measured"]
        self.text = outputs[1][outputs[1].index("  measured      "):]
        self.codes = [w["code"] for w in self.json["warnings"]]
        self.warnings = [w["text"] for w in self.json["warnings"]]


class Faults(unittest.TestCase):
    """Each fault with what the command must say of it."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.design = design()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_on(self, parts, name="board.s2p", options=(), **kwargs):
        f, s = measured(parts, **kwargs)
        return Run(self.folder.name, name, touchstone(f, s), options)

    def check_sane(self, run):
        """No absurd figure in the JSON or the text, by the judge's sizes."""
        design = {"ideal_microhenries": self.design["microhenries"], "ideal_picofarads": self.design["picofarads"],
                  "design_mhz": MHZ}
        bad = judge_advice.absurd_figures(run.json) + judge_advice.absurd_arm_figures(run.json, design)
        bad += [m.group(0) for m in judge_advice.ABSURD_TEXT.finditer(run.text)]
        self.assertEqual(bad, [], run.text)

    def check_no_advice(self, run):
        self.assertEqual([run.json[arm]["advice"] for arm in ("bridge", "shunt")], ["none", "none"])
        self.assertEqual(run.json["steps"], [])
        self.assertNotIn("if followed", run.text)
        self.assertNotIn("  steps ", run.text)

    def test_a_part_open_or_shorted(self):
        """Named as the part it is; a series arm open cannot tell its coil
        from its capacitor. No arms read, no advice."""
        cases = [
            ("L2 not soldered", {"L2": None}, "L2 open or not soldered? The shunt arm shows its capacitor alone."),
            ("C2 not soldered", {"C2": None}, "C2 open or not soldered? The shunt arm shows its coil alone."),
            ("C1 not soldered", {"C1": None},
             "L1 or C1 open or not soldered? The bridge arm is open across the band."),
            ("L1 not soldered", {"L1": None},
             "L1 or C1 open or not soldered? The bridge arm is open across the band."),
            ("C1 shorted", {"shorts": [("m", "p2")]}, "C1 shorted? The bridge arm shows its coil alone."),
            ("L1 shorted", {"shorts": [("p1", "m")]}, "L1 shorted? The bridge arm shows its capacitor alone."),
            ("the junction shorted to ground", {"shorts": [("j", None)]},
             "L2 or C2 shorted? The shunt arm is a short across the band."),
        ]
        for name, change, words in cases:
            with self.subTest(name):
                run = self.run_on(board(change))
                self.assertEqual(run.codes[:1], ["open_or_short"], run.warnings)
                self.assertEqual(run.warnings[0], words)
                self.assertIn("  warning       " + words + "\n", run.text)
                self.assertIsNone(run.json["bridge"]["resonance_mhz"])
                self.check_no_advice(run)
                self.check_sane(run)

    def test_a_solder_bridge_across_the_bridge_arm(self):
        """Port 1 to port 2 through a few nanohenries: the bridge arm named
        shorted. (It shows neither coil nor capacitor, which the words
        cannot say yet: "C1 shorted? The bridge arm shows its coil
        alone.")"""
        run = self.run_on(board({"shorts": [("p1", "p2")]}))
        self.assertEqual(run.codes[:1], ["open_or_short"])
        self.assertIn(" shorted? The bridge arm ", run.warnings[0])
        self.check_no_advice(run)
        self.check_sane(run)

    def test_a_pad_on_port_2(self):
        """3 dB flat across the band with the ports matched: an attenuator,
        its loss said, and the arms read through it, each resonance within
        its stated uncertainty of the board's."""
        parts = board({"pad_db": 3.0})
        run = self.run_on(parts)
        self.assertEqual(run.codes, ["attenuator"])
        loss = float(re.fullmatch(r"the through loss is ([\d.]+) dB or more across the band with the ports matched, "
                                  r"as an attenuator on a port gives: the arms are read through it, but take it off "
                                  r"or calibrate with it in place", run.warnings[0]).group(1))
        self.assertAlmostEqual(loss, 3.0, delta=0.15)
        for arm, l, c in (("bridge", parts["L1"], parts["C1"]), ("shunt", parts["L2"], parts["C2"])):
            real = 1 / (2 * math.pi * math.sqrt(l * c)) / 1e6
            member = run.json[arm]
            self.assertLess(abs(member["resonance_mhz"] / real - 1) * 100, member["resonance_uncertainty_percent"], arm)
        self.check_sane(run)

    def test_resistors_of_another_value(self):
        """R2 of 75 ohms where 51 are given, in a sweep of two segments
        whose join repeats a frequency: the resistors said first, with
        both values, and the arms read with them as they are."""
        parts = board({"R2": 75.0, "L1": self.design["microhenries"] * 1.04e-6})
        f, s = measured(parts)
        lines = touchstone(f, s).splitlines(True)
        join = len(lines) // 2
        run = Run(self.folder.name, "segments.s2p", "".join(lines[:join + 1] + lines[join:]),
                  ["--turns", str(self.design["turns"])])
        self.assertEqual(run.codes, ["resistors", "repeated_frequency"])
        r1, r2 = (float(x) for x in re.match(r"the resistors fit as ([\d.]+) and ([\d.]+) ohms, not the 51 given: "
                                             r"check them \(the arms are read with them as fitted\)$",
                                             run.warnings[0]).groups())
        self.assertAlmostEqual(r1 / 51, 1, delta=0.03)
        self.assertAlmostEqual(r2 / 75, 1, delta=0.03)
        first = next(line for line in run.text.splitlines() if line.startswith("  warning "))
        self.assertTrue(first.startswith("  warning       the resistors fit as "), first)
        for arm, l, c in (("bridge", parts["L1"], parts["C1"]), ("shunt", parts["L2"], parts["C2"])):
            real = 1 / (2 * math.pi * math.sqrt(l * c)) / 1e6
            member = run.json[arm]
            self.assertLess(abs(member["resonance_mhz"] / real - 1) * 100, member["resonance_uncertainty_percent"], arm)
        self.check_sane(run)

    def test_a_coil_far_from_its_turns(self):
        """L2 on a core of another mix, 25 % more L for its turns: named
        with how far, and no winding advice. Then turns given that the
        coils are not: both named."""
        turns = self.design["turns"]
        run = self.run_on(board({"L2": self.design["microhenries"] * 1.25e-6}), options=["--turns", str(turns)])
        self.assertIn("coil_far", run.codes)
        words = run.warnings[run.codes.index("coil_far")]
        match = re.fullmatch(r"L2 reads \+(\d+) %% for %d turns: a core of another mix, or other turns\?" % turns, words)
        self.assertIsNotNone(match, words)
        self.assertLessEqual(abs(int(match.group(1)) - 25), 3)
        self.check_no_advice(run)
        self.check_sane(run)
        # 17 turns said, the design's wound: (turns / 17)^2 of the L expected.
        run = self.run_on(board(), options=["--turns", "17"])
        words = run.warnings[run.codes.index("coil_far")]
        expected = round(((turns / 17) ** 2 - 1) * 100)
        for coil, percent in re.findall(r"(L[12]) reads (-\d+) % for 17 turns: a core of another mix, or other turns\?",
                                        words):
            self.assertLessEqual(abs(int(percent) - expected), 3, words)
        self.assertEqual(len(re.findall(r"L[12] reads", words)), 2, words)
        self.check_no_advice(run)

    def test_forward_only_whatever_stands_for_the_reverse(self):
        """One forward-only sweep exported with S12 and S22 as 0, as 1e-12,
        as -200 dB: read alike, with no warning. In one number form the
        measured blocks are the same bytes but for the file's name; across
        forms the text is."""
        f, s = measured(board({"L1": self.design["microhenries"] * 1.07e-6}), forward_only=True)
        exports = [("RI", "0 0"), ("RI", "1e-12 0"), ("MA", "0 0"), ("MA", "1e-12 0"), ("DB", "-200 0"),
                   ("DB", "-240 0")]
        runs = []
        for k, (form, filler) in enumerate(exports):
            run = Run(self.folder.name, "export%d.s2p" % k, touchstone(f, s, form, True, filler))
            self.assertIs(run.json["forward_only"], True)
            self.assertEqual(run.codes, [])
            self.assertIn(", forward only (S22 = S11, S12 = S21 assumed)\n", run.text)
            self.check_sane(run)
            runs.append(run)

        def without_name(run, k, what):
            return getattr(run, what).replace("export%d.s2p" % k, "export.s2p")
        for k in range(0, len(runs), 2):
            self.assertEqual(without_name(runs[k], k, "json_text"), without_name(runs[k + 1], k + 1, "json_text"),
                             exports[k])
        texts = {without_name(run, k, "text") for k, run in enumerate(runs)}
        self.assertEqual(len(texts), 1, texts)
        self.assertNotEqual(runs[0].json["steps"], [])

    def test_a_capacitor_off_its_design_value(self):
        """C2 10 % above the design's capacitor: brought back toward it,
        never further, and the board then no worse."""
        chosen = self.design["picofarads"]
        parts = board({"C2": chosen * 1.1e-12})
        run = self.run_on(parts, options=["--turns", str(self.design["turns"])])
        self.assertEqual(run.codes, [])
        capacitors = [s for s in run.json["steps"] if s["part"] in ("C1", "C2")]
        self.assertEqual([s["part"] for s in capacitors], ["C2"])
        step = capacitors[0]
        after = sum(step["picofarads"]) + (chosen * 1.1 if step["action"] == "add_capacitor" else 0)
        self.assertLess(abs(after - chosen), abs(chosen * 1.1 - chosen))
        self.assertAlmostEqual(step["measured_picofarads"] / (chosen * 1.1), 1, delta=0.03)
        self.check_sane(run)


def main():
    global PARTS
    parser = argparse.ArgumentParser()
    parser.add_argument("--parts", required=True)
    args, rest = parser.parse_known_args()
    PARTS = os.path.abspath(args.parts)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, warnings="ignore")


if __name__ == "__main__":
    main()
