"""The probe's Touchstone files read back by scikit-rf, and held to
Touchstone 1.1 line by line. The values the probe wrote come from its
standard output as the bits of each double, so no number formatter is
trusted; Python's repr (the shortest text that reads back) is the oracle
for the digits.

    touchstone_write_test.py PROBE [--other OTHER_PROBE]

With --other (the host build's probe, when this is the Windows one), both
write the same bytes."""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

import numpy
import skrf

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
OPTIONS = None

# Design frequency, then the probe's options: the default sweep, lossy
# coils with the largest resistor, a linear sweep as a VNA makes, and the
# band's two ends.
CASES = [
    ["14"],
    ["0.1", "--coil-q", "50", "--resistor", "1000"],
    ["9", "--resistor", "50", "--sweep", "1", "30", "401"],
    ["54", "--coil-q", "1000", "--resistor", "1"],
    ["0.0900000035762786865234375"],
]


def command(probe, args):
    return ([WINE_RUN, probe] if probe.endswith(".exe") else [probe]) + list(args)


def run_probe(probe, mhz_and_options, folder):
    s2p = os.path.join(folder, "out.s2p")
    svg = os.path.join(folder, "out.svg")
    args = [mhz_and_options[0], s2p, svg] + mhz_and_options[1:]
    done = subprocess.run(command(probe, args), stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError("probe failed: %r\n%s" % (args, done.stderr.decode(errors="replace")))
    with open(s2p, "rb") as f:
        s2p_bytes = f.read()
    with open(svg, "rb") as f:
        svg_bytes = f.read()
    return done.stdout, s2p, s2p_bytes, svg_bytes


def from_bits(word):
    return struct.unpack("<d", bytes.fromhex(word)[::-1])[0]


def probe_points(stdout):
    """The sweep's rows: frequency in Hz, then the eight parts of S."""
    rows = [line.split()[1:10] for line in stdout.decode().splitlines() if line.startswith("p ")]
    return numpy.array([[from_bits(w) for w in row] for row in rows])


def digits_and_exponent(text):
    """The significant digits of a number's text and the power of ten of
    its first digit, so texts in different notations compare."""
    mantissa, _, exponent = text.lower().lstrip("-").partition("e")
    whole, _, fraction = mantissa.partition(".")
    digits = (whole + fraction).lstrip("0")
    leading = len(whole + fraction) - len((whole + fraction).lstrip("0"))
    power = len(whole) - 1 - leading + int(exponent or 0)
    return digits.rstrip("0") or "0", power if digits else 0


def version_text():
    with open(os.path.join(ROOT, "res", "version.h")) as f:
        return re.search(r'VANTREL_VERSION_TEXT "([^"]+)"', f.read()).group(1)


class TouchstoneFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vantrel-s2p-")
        cls.runs = []
        for i, case in enumerate(CASES):
            folder = os.path.join(cls.folder, str(i))
            os.mkdir(folder)
            cls.runs.append((case,) + run_probe(OPTIONS.probe, case, folder))

    def test_scikit_rf_reads_back_every_point(self):
        for case, stdout, path, _, _ in self.runs:
            with self.subTest(case=case):
                expected = probe_points(stdout)
                network = skrf.Network(path)
                self.assertEqual(network.z0.shape, (len(expected), 2))
                numpy.testing.assert_array_equal(network.z0, 50)
                numpy.testing.assert_allclose(network.f, expected[:, 0], rtol=1e-15, atol=0)
                # Touchstone's two-port order is S11 S21 S12 S22.
                for column, (row, col) in enumerate([(0, 0), (1, 0), (0, 1), (1, 1)]):
                    wanted = expected[:, 1 + 2 * column] + 1j * expected[:, 2 + 2 * column]
                    numpy.testing.assert_allclose(network.s[:, row, col], wanted, rtol=1e-15, atol=0)

    def test_every_line_keeps_to_touchstone_1_1(self):
        for case, stdout, _, data, _ in self.runs:
            with self.subTest(case=case):
                expected = probe_points(stdout)
                self.assertNotIn(b"\r", data)
                self.assertTrue(data.endswith(b"\n"))
                self.assertTrue(all(0x20 <= b <= 0x7E or b == 0x0A for b in data))
                lines = data.decode("ascii").split("\n")[:-1]
                option = [i for i, line in enumerate(lines) if line.startswith("#")]
                self.assertEqual(option, [5])
                self.assertTrue(all(line.startswith("! ") for line in lines[:5]))
                self.assertEqual(lines[5], "# Hz S RI R 50")
                records = lines[6:]
                self.assertEqual(len(records), len(expected))
                for line, values in zip(records, expected):
                    tokens = line.split(" ")
                    self.assertEqual(len(tokens), 9, line)
                    for token, value in zip(tokens, values):
                        self.assertEqual(float(token), value, line)
                        # The shortest digits: those of Python's repr, and
                        # no zero after the last of them.
                        self.assertEqual(digits_and_exponent(token), digits_and_exponent(repr(value)), line)
                        self.assertIsNone(re.search(r"\.\d*0(e|$)", token), line)

    def test_comments_name_the_program_and_the_parts(self):
        lines = self.runs[0][3].decode("ascii").split("\n")
        self.assertEqual(lines[:5], [
            "! Vantrel vantrel-parts " + version_text(),
            "! The bridged-T diplexer for 14 MHz as built",
            "! C1 227 pF, C2 227 pF, L1 0.5687 uH, L2 0.5687 uH (T68-6, 11 turns)",
            "! Series resistors 51 ohms each, lossless coils",
            "! Frequency in Hz, then S11 S21 S12 S22 as real and imaginary parts",
        ])
        lossy = self.runs[1][3].decode("ascii").split("\n")
        self.assertEqual(lossy[3], "! Series resistors 1000 ohms each, coils of Q 50 (series resistance wL/Q)")

    def test_the_other_build_writes_the_same_bytes(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        for i, (case, stdout, _, data, _) in enumerate(self.runs):
            with self.subTest(case=case):
                folder = os.path.join(self.folder, "other-%d" % i)
                os.mkdir(folder)
                other_stdout, _, other_data, _ = run_probe(OPTIONS.other, case, folder)
                self.assertEqual(other_stdout, stdout)
                self.assertEqual(other_data, data)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
