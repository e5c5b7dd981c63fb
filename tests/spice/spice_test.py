"""The probe's SPICE netlist run by Debian's ngspice as it is, and its
|S21| and |S11| held to the command's own .s2p of the same circuit, read
by scikit-rf; its comments held to the command's JSON report of the parts.

    spice_test.py PROBE --parts VANTREL_PARTS [--other OTHER_PROBE] [--bytes-only]

With --other (the host build's probe, when this is another build's), both
write the same bytes; --bytes-only runs that test alone (the page's build
has no command to compare with)."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import warnings

import numpy
import skrf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from probe_runs import parse_options, run  # noqa: E402

OPTIONS = None

# What the issue holds the netlist to: the same |S21| and |S11| as the
# .s2p, to 1e-6, over the whole sweep.
MAGNITUDE_TOLERANCE = 1e-6
# Where the levels are shown at all (the reports' "> 60 dB"), the printed
# dB figures too.
SHOWN_DB = -60
DB_TOLERANCE = 1e-6
# ngspice steps its sweep by its own arithmetic: the same frequencies to
# within rounding.
FREQUENCY_TOLERANCE = 1e-12

# The design frequency, then the options: lossless and lossy coils, the
# largest and smallest resistors, a linear sweep as a VNA makes, and the
# band's two ends.
CASES = [
    ["14"],
    ["14", "--coil-q", "100"],
    ["0.1", "--coil-q", "50", "--resistor", "1000"],
    ["9", "--resistor", "50", "--sweep", "1", "30", "401"],
    ["54", "--coil-q", "5", "--resistor", "1"],
    ["0.0900000035762786865234375", "--coil-q", "1000"],
]


def parts_arguments(case, files=True):
    """The probe's options as the command takes them; the sweep is the
    files' alone."""
    args = [case[0]]
    rest = case[1:]
    while rest:
        if rest[0] == "--sweep":
            args += ["--sweep", ":".join(rest[1:4])] if files else []
            rest = rest[4:]
        else:
            args += rest[:2]
            rest = rest[2:]
    return args


def shortest(value):
    """The core's shortest text of a number, as JavaScript writes it."""
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


def ngspice_rows(output):
    """Index, frequency, S21 dB and S11 dB of each row ngspice printed."""
    rows = [line.split() for line in output.splitlines() if re.match(r"^\d+\t", line)]
    return numpy.array([[float(word) for word in row[1:4]] for row in rows])


class SpiceNetlists(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # scikit-rf's reader leaves its file to the collector.
        warnings.simplefilter("ignore", ResourceWarning)
        cls.folder = tempfile.mkdtemp(prefix="vantrel-spice-")
        cls.netlists = [run(OPTIONS.probe, case) for case in CASES]

    def netlist_file(self, i):
        path = os.path.join(self.folder, "%d.cir" % i)
        with open(path, "wb") as f:
            f.write(self.netlists[i])
        return path

    def run_ngspice(self, path):
        done = subprocess.run(["ngspice", "-b", path], stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=300, cwd=self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        # Nothing to warn of: no singular matrix, no unknown element.
        self.assertEqual(done.stderr, b"")
        return ngspice_rows(done.stdout.decode())

    def network(self, i):
        s2p = os.path.join(self.folder, "%d.s2p" % i)
        with open(s2p, "wb") as f:
            f.write(run(OPTIONS.parts, ["--s2p", "-"] + parts_arguments(CASES[i])))
        return skrf.Network(s2p)

    def assert_levels(self, rows, network, case, largest=None):
        """Each row's frequency and |S21| and |S11| in dB, the network's."""
        self.assertEqual(rows.shape, (len(network.f), 3))
        numpy.testing.assert_allclose(rows[:, 0], network.f, rtol=FREQUENCY_TOLERANCE, atol=0)
        for column, s in [(1, network.s[:, 1, 0]), (2, network.s[:, 0, 0])]:
            magnitude = numpy.abs(s)
            difference = numpy.abs(10 ** (rows[:, column] / 20) - magnitude)
            self.assertLess(difference.max(), MAGNITUDE_TOLERANCE, case)
            shown = 20 * numpy.log10(magnitude) > SHOWN_DB
            db_difference = numpy.abs(rows[shown, column] - 20 * numpy.log10(magnitude[shown]))
            self.assertLess(db_difference.max(), DB_TOLERANCE, case)
            if largest is not None:
                largest[column - 1] = max(largest[column - 1], difference.max())
                largest[column + 1] = max(largest[column + 1], db_difference.max())

    def test_ngspice_gives_the_s2p_figures(self):
        if OPTIONS.bytes_only:
            self.skipTest("no command to compare with")
        largest = [0, 0, 0, 0]
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                rows = self.run_ngspice(self.netlist_file(i))
                self.assert_levels(rows, self.network(i), case, largest)
        print("\nlargest differences: |S21| %.3g, |S11| %.3g; shown dB: S21 %.3g, S11 %.3g" % tuple(largest),
              file=sys.stderr)

    def test_a_deck_that_includes_it_gets_the_subcircuit_alone(self):
        """As Qucs-S takes the file: included in a deck of its own, whose
        nodes and names are the file's own ones, with the deck's own
        bench (1 V behind 50 ohms) and analysis; the file's bench and its
        analysis change nothing of it."""
        if OPTIONS.bytes_only:
            self.skipTest("no command to compare with")
        for i in [1, 3]:
            case = CASES[i]
            with self.subTest(case=case):
                included = self.netlist_file(i)
                analysis = [line for line in self.netlists[i].decode().split("\n") if line.startswith(".ac ")][0]
                deck = os.path.join(self.folder, "deck-%d.cir" % i)
                with open(deck, "w") as f:
                    f.write("\n".join([
                        "A deck of its own",
                        '.include "%s"' % included,
                        "V1 S 0 DC 0 AC 1",
                        "R1 S P1 50",
                        "XD P1 P2 0 DIPLEXER",
                        "R2 P2 0 50",
                        "R3 P1 J 1e12",
                        ".control",
                        analysis[1:],
                        "let s21_db = db(2 * v(P2))",
                        "let s11_db = db(2 * v(P1) - 1)",
                        "print s21_db s11_db",
                        "quit",
                        ".endc",
                        ".end",
                        "",
                    ]))
                self.assert_levels(self.run_ngspice(deck), self.network(i), case)

    def test_comments_name_the_parts_of_the_report(self):
        if OPTIONS.bytes_only:
            self.skipTest("no command to compare with")
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                report = json.loads(run(OPTIONS.parts, ["--json"] + parts_arguments(case, files=False)))[0]
                built = report["as_built"]
                coil = next(c for c in report["coils"] if c["core"] == built["core"])
                text = self.netlists[i].decode("ascii")
                lines = text.split("\n")
                self.assertEqual(lines[0], "* Bridged-T diplexer for %s MHz, as built" % shortest(case[0]))
                wound = "%d turns on a %s core (AL %d uH/100t), %s uH" % (
                    coil["turns"], coil["core"], coil["al"], repr(coil["microhenries"]))
                pair = report["capacitors"]["e12_pair"]
                if pair is not None:
                    capacitor = "%g pF + %g pF in parallel, an E12 pair of %g pF, C0G/NP0" % (
                        pair["picofarads"][0], pair["picofarads"][1], pair["total_picofarads"])
                else:
                    capacitor = "%g pF, E12, C0G/NP0" % report["capacitors"]["e12"]["picofarads"]
                resistor = report["response"]["resistor_ohms"]
                for comment in [
                    "* R1, port 1 to the centre junction: %g ohms" % resistor,
                    "* R2, port 2 to the centre junction: %g ohms" % resistor,
                    "* L1, the bridge arm's coil: " + wound,
                    "* L2, the shunt arm's coil: " + wound,
                    "* C1, the bridge arm's capacitor: " + capacitor,
                    "* C2, the shunt arm's capacitor: " + capacitor,
                ]:
                    self.assertTrue(any(line.startswith(comment) for line in lines), comment)
                # Each element's line follows its comment.
                for line in lines:
                    match = re.match(r"\* (B?[RLC][12]),", line)
                    if match:
                        following = lines[lines.index(line) + 1]
                        self.assertTrue(following.startswith(match.group(1) + " "), following)
                self.assertEqual(len([l for l in lines if l.startswith("BL")]), 0 if "--coil-q" not in case else 2)

    def test_without_the_report_the_elements_are_the_same(self):
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                bare = run(OPTIONS.probe, case + ["--bare"]).decode("ascii").split("\n")
                full = self.netlists[i].decode("ascii").split("\n")
                elements = lambda lines: [line for line in lines if not line.startswith("*")]
                self.assertEqual(elements(bare), elements(full))
                self.assertIn("* L1, the bridge arm's coil", bare)
                self.assertIn("* C2, the shunt arm's capacitor", bare)
                self.assertEqual(bare[0], "* Bridged-T diplexer")

    def test_the_commands_netlist_is_the_probes(self):
        """vantrel-parts --spice writes the netlist ngspice was held to
        above, over the files' sweep."""
        if OPTIONS.bytes_only:
            self.skipTest("no command to compare with")
        for case, netlist in zip(CASES, self.netlists):
            with self.subTest(case=case):
                self.assertEqual(run(OPTIONS.parts, ["--spice", "-"] + parts_arguments(case)), netlist)

    def test_with_a_measurement_the_sweep_is_its_span(self):
        """With a measurement, the netlist's analysis is the .s2p's sweep,
        1,001 points evenly over the measurement's span, and ngspice gives
        its figures."""
        if OPTIONS.bytes_only:
            self.skipTest("no command to compare with")
        with open(os.path.join(self.folder, "board.s2p"), "wb") as f:
            f.write(run(OPTIONS.parts, ["--coil-q", "90", "--sweep", "6:31:501", "--s2p", "-", "13.5"]))
        args = ["--measured", "board.s2p", "--coil-q", "60", "14"]
        path = os.path.join(self.folder, "measured.cir")
        with open(path, "wb") as f:
            f.write(run(OPTIONS.parts, ["--spice", "-"] + args, cwd=self.folder))
        with open(path) as f:
            self.assertIn(".ac lin 1001 6000000 31000000\n", f.read())
        s2p = os.path.join(self.folder, "measured.s2p")
        with open(s2p, "wb") as f:
            f.write(run(OPTIONS.parts, ["--s2p", "-"] + args, cwd=self.folder))
        self.assert_levels(self.run_ngspice(path), skrf.Network(s2p), args)

    def test_the_other_build_writes_the_same_bytes(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        for case, netlist in zip(CASES, self.netlists):
            with self.subTest(case=case):
                self.assertEqual(run(OPTIONS.other, case), netlist)


if __name__ == "__main__":
    OPTIONS, rest = parse_options()
    unittest.main(argv=[sys.argv[0]] + rest)
