"""vantrel-parts's command line, standard input and files, through the
real program: the native one, or the Windows console exe under Wine.

    options_test.py PROGRAM [--other OTHER_BUILD]

With --other, the same runs must give the same bytes on both builds. Run
it with Debian's Python: the .s2p files are read back with scikit-rf, and
held, like the measured arms, to a nodal analysis written here."""

import argparse
import contextlib
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

import numpy as np
from decimal import ROUND_HALF_UP, Decimal

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
OPTIONS = None
PROGRAM = "vantrel-parts: "
HINT = "Try 'vantrel-parts --help' for more information."
ELLIPSIS = "\u2026".encode()
QUOTE_CHARACTERS = 40


def is_windows(program):
    return program.endswith(".exe")


def command(program, args):
    if is_windows(program):
        return [WINE_RUN, program] + list(args)
    return [program] + list(args)


def run_raw(args, stdin=b"", program=None, cwd=None):
    """(exit status, standard output, standard error) as bytes. Standard
    input comes from a file: under Wine a background process may inherit
    it, and a pipe it holds would never see its end."""
    program = program or OPTIONS.program
    with tempfile.TemporaryFile() as given:
        given.write(stdin)
        given.seek(0)
        done = subprocess.run(command(program, args), stdin=given, capture_output=True, timeout=300, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def text(data):
    return data.replace(b"\r\n", b"\n").decode("utf-8", "surrogateescape")


def run(args, stdin=b"", program=None, cwd=None):
    """The same with line ends as on Unix, as text."""
    status, out, err = run_raw(args, stdin, program, cwd)
    return status, text(out), text(err)


def run_json(args, stdin=b"", cwd=None):
    status, out, err = run(["--json"] + list(args), stdin, cwd=cwd)
    return status, json.loads(out), err


def on_windows():
    return is_windows(OPTIONS.program)


# ---- An independent account of the circuit: nodal analysis with the
# ports' own terminations, S_ij = 2 V_i / V_source - delta_ij.

Z0 = 50.0


def circuit_s(hz, r, l1, c1, l2, c2, q=None):
    """S of the bridged tee at each frequency (numpy arrays of 2x2)."""
    w = 2 * np.pi * np.asarray(hz, dtype=float)
    coil = lambda l: 1j * w * l + (w * l / q if q else 0)
    za = coil(l1) + 1 / (1j * w * c1)
    yb = 1 / coil(l2) + 1j * w * c2
    s = np.empty((len(w), 2, 2), dtype=complex)
    for k in range(len(w)):
        ya, g = 1 / za[k], 1 / r
        # Nodes: port 1, port 2, the centre junction.
        y = np.array([[1 / Z0 + g + ya, -ya, -g],
                      [-ya, 1 / Z0 + g + ya, -g],
                      [-g, -g, 2 * g + yb[k]]])
        for j in range(2):
            current = np.zeros(3, dtype=complex)
            current[j] = 1 / Z0  # a 1 V source behind z0
            v = np.linalg.solve(y, current)
            s[k, :, j] = 2 * v[:2] - np.eye(2)[:, j]
    return s


def write_measurement(path, hz, s, line_end="\n"):
    with open(path, "w", newline="") as f:
        f.write("! made by the test" + line_end + "# MHz S RI R 50" + line_end)
        for f_hz, m in zip(hz, s):
            values = [f_hz / 1e6] + [x for p in (m[0, 0], m[1, 0], m[0, 1], m[1, 1]) for x in (p.real, p.imag)]
            f.write(" ".join(repr(float(v)) for v in values) + line_end)


def shortened(argument):
    """An argument as the messages quote it: its first 40 characters and
    an ellipsis, a character being what Python's strict UTF-8 decoder
    takes as one, or else a single byte."""
    def length(i):
        for n in (1, 2, 3, 4):
            piece = argument[i:i + n]
            try:
                if len(piece) == n and len(piece.decode("utf-8")) == 1:
                    return n
            except UnicodeDecodeError:
                pass
        return 1
    i = characters = 0
    while i < len(argument) and characters < QUOTE_CHARACTERS:
        i += length(i)
        characters += 1
    return argument[:i] + (ELLIPSIS if i < len(argument) else b"")


class CommandLine(unittest.TestCase):
    def test_options_before_between_and_after_the_frequencies(self):
        first = run(["--json", "14", "9"])
        self.assertEqual(first[0], 0)
        self.assertEqual([r["input"] for r in json.loads(first[1])], ["14", "9"])
        for args in (["14", "--json", "9"], ["14", "9", "--json"]):
            with self.subTest(args=args):
                self.assertEqual(run(args), first)

    def test_after_double_dash_everything_is_a_frequency(self):
        # "-" too: standard input is "-" before "--" only.
        status, reports, err = run_json(["-", "9", "--", "--json", "-5", "-", "--"], stdin=b"7")
        self.assertEqual(status, 1)
        self.assertEqual([r["input"] for r in reports], ["7", "9", "--json", "-5", "-", "--"])
        self.assertEqual(["frequency_mhz" in r for r in reports], [True, True, False, False, False, False])
        self.assertEqual([line.split('": ')[0] for line in err.splitlines()],
                         [PROGRAM + '"--json', PROGRAM + '"-5', PROGRAM + '"-', PROGRAM + '"--'])

    def test_negative_numbers_are_frequencies_not_options(self):
        status, reports, _ = run_json(["-5", "-0.1e1", "-.5"])
        self.assertEqual(status, 1)
        self.assertEqual([r["input"] for r in reports], ["-5", "-0.1e1", "-.5"])

    def test_wrong_command_lines(self):
        cases = [
            (["--bogus", "14"], "unknown option --bogus"),
            (["14", "-x"], "unknown option -x"),
            (["--" + "y" * 60, "14"], "unknown option --" + "y" * 38 + "\u2026"),
            (["--json=yes", "14"], "--json takes no value"),
            (["14", "--resistor"], "--resistor needs a value"),
            (["--resistor", "0", "14"], "--resistor: 0 is out of range: 1 to 1000 ohms"),
            (["--resistor=1000.5", "14"], "--resistor: 1000.5 is out of range: 1 to 1000 ohms"),
            (["--resistor", "1e9999", "14"], "--resistor: 1e9999 is out of range: 1 to 1000 ohms"),
            (["--resistor", "51 ohms", "14"], '--resistor: "51 ohms" is not a number'),
            (["--resistor", "5,1", "14"], '--resistor: "5,1" is not a number'),
            (["--resistor=", "14"], '--resistor: "" is not a number'),
            (["--coil-q", "4.99", "14"], "--coil-q: 4.99 is out of range: 5 to 1000"),
            (["--coil-q", "0x10", "14"], '--coil-q: "0x10" is not a number'),
            (["--sweep", "1:2", "--s2p", "x", "14"], "--sweep: 1:2 is not START:STOP:POINTS"),
            (["--sweep", "1:2:3:4", "--s2p", "x", "14"], "--sweep: 1:2:3:4 is not START:STOP:POINTS"),
            (["--sweep", "a:2:3", "--s2p", "x", "14"], '--sweep: START "a" is not a number'),
            (["--sweep", "1:2:", "--s2p", "x", "14"], '--sweep: POINTS "" is not a number'),
            (["--sweep", "0:2:3", "--s2p", "x", "14"], "--sweep: START 0 is out of range: above 0, up to 1000 MHz"),
            (["--sweep", "1:1000.001:3", "--s2p", "x", "14"],
             "--sweep: STOP 1000.001 is out of range: above 0, up to 1000 MHz"),
            (["--sweep", "5:5:3", "--s2p", "x", "14"], "--sweep: START 5 is not below STOP 5"),
            (["--sweep", " 9 : 2 :3", "--s2p", "x", "14"], "--sweep: START 9 is not below STOP 2"),
            (["--sweep", "1:2:1", "--s2p", "x", "14"], "--sweep: POINTS 1 is out of range: 2 to 100001"),
            (["--sweep", "1:2:100002", "--s2p", "x", "14"], "--sweep: POINTS 100002 is out of range: 2 to 100001"),
            (["--sweep", "1:2:2.5", "--s2p", "x", "14"], "--sweep: POINTS 2.5 is not a whole number"),
            (["--sweep", "1:2:3", "14"], "--sweep is for --s2p, --svg, --spice, --sheet and --vna"),
            (["--power", "5", "14"], "--power is for --sheet"),
            (["--power", "0", "--sheet", "x", "14"], "--power: 0 is out of range: above 0, up to 1500 W"),
            (["--power", "1500.1", "--sheet", "x", "14"], "--power: 1500.1 is out of range: above 0, up to 1500 W"),
            (["--spice", "x", "14", "9"], "--spice needs exactly one frequency; more were given"),
            (["--sheet", "a"], "--sheet needs exactly one frequency; none was given"),
            (["--spice="], "--spice needs a file name"),
            (["--svg", "-", "--sheet", "-", "14"], "--svg and --sheet cannot both write to standard output"),
            (["--s2p", "x", "--spice", "-", "--sheet", "-", "14"],
             "--spice and --sheet cannot both write to standard output"),
            (["--turns", "11", "14"], "--turns is for --measured and --vna"),
            (["--turns", "0", "--measured", "m.s2p", "14"], "--turns: 0 is out of range: 1 to 1000"),
            (["--turns", "1.5", "--measured", "m.s2p", "14"], "--turns: 1.5 is not a whole number"),
            (["--turns", "12,0", "--measured", "m.s2p", "14"], "--turns: N2 0 is out of range: 1 to 1000"),
            (["--turns", "x,12", "--measured", "m.s2p", "14"], '--turns: N1 "x" is not a number'),
            (["--turns", "1,2,3", "--measured", "m.s2p", "14"], "--turns: 1,2,3 is not N or N1,N2"),
            (["--port-delay", "100", "14"], "--port-delay is for --measured and --vna"),
            (["--port-delay", "1e2ps", "--measured", "m.s2p", "14"], '--port-delay: "1e2ps" is not a number'),
            (["--port-delay", "100,200000", "--measured", "m.s2p", "14"],
             "--port-delay: PS2 200000 is out of range: -100000 to 100000 ps"),
            (["--port-delay", "1,2,3", "--measured", "m.s2p", "14"], "--port-delay: 1,2,3 is not PS or PS1,PS2"),
            (["--s2p", "a", "14", "9"], "--s2p needs exactly one frequency; more were given"),
            (["--svg", "a"], "--svg needs exactly one frequency; none was given"),
            (["--measured", "m.s2p", "14", "-"], "--measured needs exactly one frequency; more were given"),
            (["--s2p="], "--s2p needs a file name"),
            (["--s2p", "-", "--svg", "-", "14"], "--s2p and --svg cannot both write to standard output"),
            (["--vna", "auto", "--save", "-", "--svg", "-", "14"],
             "--svg and --save cannot both write to standard output"),
            (["--vna", "auto", "--watch", "--svg", "-", "14"],
             "--watch writes each sweep to standard output, so no file can go there"),
            (["--vna", "auto", "--measured", "a.s2p", "14"],
             "--measured and --vna cannot both be given: the measurement is one or the other"),
            (["--save", "a.s2p", "14"], "--save is for --vna"),
            (["--watch", "14"], "--watch is for --vna"),
            (["--vna", "auto", "14", "15"], "--vna needs exactly one frequency; more were given"),
            (["--measured", "-", "-"], "standard input cannot hold both the frequencies and the measurement"),
            ([], "no frequency given"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                status, out, err = run(args, stdin=b"9\n")
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, PROGRAM + message + "\n" + HINT + "\n")

    def test_more_than_one_frequency_from_standard_input_is_too_many_for_a_file(self):
        self.assertEqual(run(["--s2p", "x.s2p", "-"], stdin=b"14 9")[:2], (2, ""))
        with tempfile.TemporaryDirectory() as folder:
            status, out, _ = run(["--s2p", "x.s2p", "-"], stdin=b" 14\n", cwd=folder)
            self.assertEqual(status, 0)
            self.assertTrue(out.startswith("14 MHz\n"))
            self.assertEqual(os.listdir(folder), ["x.s2p"])

    def test_values_are_read_as_frequencies_are(self):
        plain = run_raw(["--resistor", "100", "--coil-q", "50", "--sweep", "2:30:57", "--s2p", "-", "14"])
        self.assertEqual(plain[0], 0)
        for args in (["--resistor= 1e2 ", "--coil-q=+50.0", "--sweep", " 2 :3d1: 57 ", "--s2p=-", "14"],
                     ["14", "--s2p", "-", "--sweep=2e0:30:5.7e1", "--coil-q", " 50\t", "--resistor", "100."]):
            with self.subTest(args=args):
                self.assertEqual(run_raw(args), plain)


# The JSON report at 14 MHz as written, member for member: the order and
# nesting scripts read (the coils an array of objects, the capacitors and
# as_built objects, null for lossless coils), every figure the text shows.
JSON_14 = (
    '{"input": "14", "frequency_mhz": 14, "inductance": {"text": "0.57 uH", "microhenries": '
    '0.5684272884302721}, "capacitance": {"text": "227.4 pF", "picofarads": 227.37091537210887}, '
    '"capacitors": {"e12": {"picofarads": 220, "error_percent": -3.241802215576181}, "e24": '
    '{"picofarads": 220, "error_percent": -3.241802215576181}, "e12_pair": {"picofarads": [180, '
    '47], "total_picofarads": 227, "error_percent": -0.1631322860717865}}, "coils": [{"core": '
    '"T37-6", "al": 30, "turns": 14, "microhenries": 0.588, "error_percent": 3.443309631347649, '
    '"wire": {"awg": 22, "diameter_mm": 0.6787716492452397, "fill_percent": 66.79955018876929, '
    '"length_mm": 231.33953637427422}, "od_mm": 9.525, "id_mm": 5.207, "height_mm": 3.2512}, '
    '{"core": "T50-6", "al": 40, "turns": 12, "microhenries": 0.576, "error_percent": '
    '1.3322216796874908, "wire": {"awg": 17, "diameter_mm": 1.1957957382246822, "fill_percent": '
    '70.26644928623061, "length_mm": 270.95003727680773}, "od_mm": 12.7, "id_mm": 7.6962, '
    '"height_mm": 4.826}, {"core": "T68-6", "al": 47, "turns": 11, "microhenries": 0.5687, '
    '"error_percent": 0.04797650909423397, "wire": {"awg": 16, "diameter_mm": '
    '1.3375729529161409, "fill_percent": 58.10349266981045, "length_mm": 291.8032029877393}, '
    '"od_mm": 17.526, "id_mm": 9.398, "height_mm": 4.826}, {"core": "T37-10", "al": 25, "turns": '
    '15, "microhenries": 0.5625, "error_percent": -1.0427522659301771, "wire": {"awg": 22, '
    '"diameter_mm": 0.6787716492452397, "fill_percent": 71.57094663082424, "length_mm": '
    '244.2923604010081}, "od_mm": 9.525, "id_mm": 5.207, "height_mm": 3.2512}, {"core": '
    '"T50-10", "al": 31, "turns": 14, "microhenries": 0.6076, "error_percent": '
    '6.891419952392582, "wire": {"awg": 18, "diameter_mm": 1.066833671416326, "fill_percent": '
    '71.71382041235952, "length_mm": 302.1029955461326}, "od_mm": 12.7, "id_mm": 7.6962, '
    '"height_mm": 4.826}, {"core": "T68-10", "al": 32, "turns": 13, "microhenries": 0.5408, '
    '"error_percent": -4.8603029785156355, "wire": {"awg": 16, "diameter_mm": '
    '1.3375729529161409, "fill_percent": 68.66776406432146, "length_mm": 335.7674217127828}, '
    '"od_mm": 17.526, "id_mm": 9.398, "height_mm": 4.826}], "as_built": {"core": "T68-6", '
    '"picofarads": 227, "microhenries": 0.5687, "crossover_mhz": 14.00765990646325, '
    '"crossover_error_percent": 0.0547136175946404, "impedance_ohms": 50.05283552020139, '
    '"impedance_error_percent": 0.10567104040278252, "target_microhenries": 0.5693224829314134, '
    '"tune_percent": 0.10945717098882479, "target_turns": 11, "needs_thinner_wire": false}, '
    '"response": {"resistor_ohms": 51, "coil_q": null, "ideal": {"through_loss_db": '
    '1.513704537588413e-8, "return_loss_db": 209.2421751399748, "swr": 1.0000000000690115, '
    '"band_mhz": [8.652220432880823, 22.651807317476422], "worst_return_loss_db": 40.17460404448849, '
    '"worst_return_loss_mhz": 140, "worst_swr": 1.0197959935749488}, "as_built": {"through_loss_db": '
    '0.0000051983536263544835, "return_loss_db": 118.74488617129293, "swr": 1.0000023109267986, '
    '"band_mhz": [8.657212063756337, 22.664864232285098], "worst_return_loss_db": 40.17400451101181, '
    '"worst_return_loss_mhz": 1.4, "worst_swr": 1.0197973735436339}}}'
)


class Renderings(unittest.TestCase):
    def test_the_json_report_byte_for_byte(self):
        status, out, err = run(["--json", "14"])
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, "[\n" + JSON_14 + "\n]\n")

    def test_the_help_gives_each_setting_its_range(self):
        status, out, _ = run(["--help"])
        self.assertEqual(status, 0)
        for entry in [
            "  --resistor OHMS    each of the two series resistors (1 to 1000;\n"
            "                     51 unless given)\n",
            "  --coil-q Q         the coils' quality (5 to 1000; lossless unless given)\n",
            "  --sweep START:STOP:POINTS\n"
            "                     the sweep of the files and of the VNA (--vna PORT), in\n"
            "                     MHz, evenly spaced as a VNA sweeps (above 0, up to 1000;\n"
            "                     2 to 100001 points); unless given, the VNA sweeps f/3\n"
            "                     to 3f, and the files take 1001 points over the\n"
            "                     span of the measurement (--measured FILE), else from a\n",
            "  --power W          the transmit power in W the sheet rates the\n"
            "                     resistors and capacitors for (above 0, up to 1500; 100\n"
            "                     unless given)\n",
            "  --turns N[,N2]     the turns really wound on each coil, or on L1 and on\n"
            "                     L2 (1 to 1000), for the advice; the report's choice\n"
            "                     unless given\n",
            "  --port-delay PS[,PS2]\n"
            "                     the delay, in ps, of what the VNA's calibration left\n"
            "                     at both ports or at port 1 and port 2 (an adapter, a\n"
            "                     trace, a cable); fitted from the file unless given\n",
        ]:
            self.assertIn(entry, out)


class StandardInput(unittest.TestCase):
    def test_each_word_is_an_argument(self):
        # Blanks, tabs, CR LF, vertical tab, form feed and NUL part words;
        # ^Z is a character, not the end of the input (binary mode).
        given = b" 14\r\n\n\t9  abc\x0b0.1\x0c\r\n\x0054 \x1a 7,5\r\n"
        words = ["14", "9", "abc", "0.1", "54", "\x1a", "7,5"]
        from_input = run(["--json", "-"], stdin=given)
        self.assertEqual(from_input[0], 1)
        self.assertEqual([r["input"] for r in json.loads(from_input[1])], words)
        self.assertEqual(from_input, run(["--json"] + words))
        self.assertEqual(run(["-"], stdin=given), run(words))

    def test_dash_stands_where_it_is_given(self):
        _, reports, _ = run_json(["9", "-", "0.1"], stdin=b"14 3")
        self.assertEqual([r["input"] for r in reports], ["9", "14", "3", "0.1"])
        # The input is read once: a second "-" finds its end.
        _, reports, _ = run_json(["-", "14", "-"], stdin=b"9")
        self.assertEqual([r["input"] for r in reports], ["9", "14"])

    def test_empty_input(self):
        self.assertEqual(run(["--json", "-"], stdin=b""), run(["--json", "-"], stdin=b" \r\n\t"))
        status, reports, err = run_json(["-"], stdin=b"\n")
        self.assertEqual((status, reports, err), (0, [], ""))
        self.assertEqual(run(["-"], stdin=b""), (0, "", ""))

    def test_a_long_list_read_in_pieces(self):
        # Far more than one 64 KiB read: words of every length, one of
        # 200,000 bytes, one across the end of the first read, and a few
        # frequencies the command calculates among the refusals.
        words, accepted = [], {}
        for i in range(20000):
            if i % 2000 == 0:
                accepted[len(words)] = "%d.%d" % (1 + i % 50, i % 7)
                words.append(accepted[len(words)])
            else:
                words.append("x" * (i % 13 + 1))
        given = " ".join(words).encode()
        given = given[:65530] + b"\n" + b"1" * 20 + b" " + given[65530:]
        words = given.split()
        long_word = b"2" * 200000
        given += b"\r\n" + long_word + b"\r\n14.5"
        words += [long_word, b"14.5"]
        status, out, err = run_raw(["--json", "-"], stdin=given)
        self.assertEqual(status, 1)
        reports = json.loads(out)
        self.assertEqual([r["input"].encode() for r in reports], words)
        calculated = [r["input"] for r in reports if "frequency_mhz" in r]
        self.assertEqual(len(calculated), len(accepted) + 1)
        self.assertEqual(calculated[-1], "14.5")
        self.assertEqual(len(text(err).splitlines()), len(words) - len(calculated))


class Quoting(unittest.TestCase):
    """A refused argument longer than 40 characters is named by its first
    40 and an ellipsis, cut between characters, never inside one."""

    def test_long_arguments_are_cut_between_characters(self):
        cases = [
            b"a" * 40,  # exactly 40: whole
            b"a" * 41,
            "\u00e9".encode() * 41,
            b"a" * 39 + "\u00e9".encode() + b"b",
            b"a" * 39 + "\u20ac".encode() + b"b",
            b"a" * 39 + "\U0001F600".encode() + b"b",
            b"a" * 39 + b"\xe2\x82" + b"bbbb",  # a sequence cut short: two characters
            b"a" * 38 + b"\xc0\xaf" + b"bb",  # an overlong form: two characters
            b"a" * 38 + b"\xe0\x80\xaf" + b"bb",  # and three
            b"a" * 39 + b"\xed\xa0\x80" + b"b",  # a surrogate: three
            b"a" * 39 + b"\xf4\x90\x80\x80",  # beyond U+10FFFF: four
            b"\xff" * 45,
            b"9" * 100000,  # 100,066 bytes to standard error once
        ]
        for argument in cases:
            with self.subTest(argument=argument[:50]):
                # Through standard input, so Wine passes the bytes as they are.
                status, out, err = run_raw(["-"], stdin=argument)
                self.assertEqual((status, out), (1, b""))
                quoted, reason = text(err).encode("utf-8", "surrogateescape").split(b'": ', 1)
                self.assertEqual(quoted, PROGRAM.encode() + b'"' + shortened(argument))
                self.assertNotIn(b'"', reason.replace(b"\n", b""), "the reason of this one quotes nothing")
                self.assertLess(len(err), 200)

    def test_what_the_reason_quotes_is_cut_the_same_way(self):
        argument = "1" * 50 + "," + "2" * 50
        status, reports, err = run_json([argument])
        self.assertEqual(status, 1)
        # The JSON keeps the argument whole; the message does not.
        self.assertEqual(reports[0]["input"], argument)
        self.assertIn("1" * 50 + "." + "2" * 50, reports[0]["error"])
        cut = "1" * 40 + "\u2026"
        self.assertTrue(err.startswith(PROGRAM + '"' + cut + '": '), err)
        self.assertTrue(err.endswith('"' + cut + '"\n'), err)


def traces(svg):
    """The curves drawn, each once (the passband panel draws |S21| again)."""
    return sorted(set(re.findall(r'data-trace="([^"]+)"', svg)))


def read_network(path):
    with warnings.catch_warnings():
        # scikit-rf 0.15 leaves its files open and uses names SciPy has
        # deprecated, and says so.
        warnings.simplefilter("ignore")
        import skrf
        return skrf.Network(path)


class OutputFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def in_folder(self, args, stdin=b""):
        return run(args, stdin=stdin, cwd=self.folder)

    def as_built(self, frequency):
        """The as-built capacitance and inductance the report gives."""
        status, reports, _ = run_json([frequency])
        self.assertEqual(status, 0)
        built = reports[0]["as_built"]
        return built["picofarads"] * 1e-12, built["microhenries"] * 1e-6

    def test_touchstone_file_read_back_by_scikit_rf(self):
        cases = [
            # options, frequency, sweep (None: the default), R, Q
            ([], "14", None, 51, None),
            (["--resistor", "100", "--coil-q", "50", "--sweep", "1:30:291"], "9", (1, 30, 291), 100, 50),
            (["--resistor", "1", "--sweep", "0.05:1000:2"], "0.1", (0.05, 1000, 2), 1, None),
            # 3.5 MB: more than the command's mebibyte of buffer, three times over.
            (["--sweep", "1:100:20001"], "14", (1, 100, 20001), 51, None),
        ]
        for options, frequency, sweep, r, q in cases:
            with self.subTest(options=options, frequency=frequency):
                status, out, err = self.in_folder(options + ["--s2p", "built.s2p", frequency])
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(frequency + " MHz\n"))
                with open(self.path("built.s2p"), "rb") as f:
                    data = f.read()
                self.assertNotIn(b"\r", data)
                self.assertIn(b"\n# Hz S RI R 50\n", data)
                network = read_network(self.path("built.s2p"))
                f0 = float(frequency) * 1e6
                if sweep is None:
                    expected_hz = f0 * 10.0 ** (-1 + 2 * np.arange(1001) / 1000)
                else:
                    expected_hz = np.linspace(sweep[0] * 1e6, sweep[1] * 1e6, sweep[2])
                np.testing.assert_allclose(network.f, expected_hz, rtol=1e-14)
                c, l = self.as_built(frequency)
                expected = circuit_s(network.f, r, l, c, l, c, q)
                self.assertLess(np.max(np.abs(network.s - expected)), 1e-11)
                self.assertEqual(os.listdir(self.folder), ["built.s2p"])

    def test_plot(self):
        status, _, _ = self.in_folder(["--svg", "plot.svg", "14"])
        self.assertEqual(status, 0)
        plot = self.path("plot.svg")
        self.assertEqual(subprocess.run(["xmllint", "--noout", plot]).returncode, 0)
        self.assertLessEqual(os.path.getsize(plot), 100000)
        with open(plot) as f:
            self.assertEqual(traces(f.read()), ["s11-built", "s11-ideal", "s21-built", "s21-ideal"])

    def test_standard_output_holds_the_file_alone(self):
        for option, name, sweep in (("--s2p", "a.s2p", []), ("--svg", "a.svg", []),
                                    ("--s2p", "long.s2p", ["--sweep", "1:100:20001"])):
            with self.subTest(option=option, sweep=sweep):
                status, out, err = run_raw([option, "-", "--json"] + sweep + ["14"])
                self.assertEqual((status, err), (0, b""))
                self.in_folder([option, name] + sweep + ["14"])
                with open(self.path(name), "rb") as f:
                    # The same bytes: binary mode on Windows, no CR added.
                    self.assertEqual(out, f.read())
        # One file there, the other in its place; no report.
        status, out, _ = run_raw(["--s2p", "-", "--svg", "b.svg", "14"], cwd=self.folder)
        self.assertEqual((status, out[:2]), (0, b"! "))
        self.assertTrue(os.path.exists(self.path("b.svg")))
        # Files in place, report on standard output.
        status, out, _ = self.in_folder(["--json", "--s2p", "c.s2p", "--svg", "c.svg", "14"])
        self.assertEqual(json.loads(out)[0]["input"], "14")
        self.assertTrue(os.path.exists(self.path("c.s2p")) and os.path.exists(self.path("c.svg")))

    def test_a_file_is_replaced_whole(self):
        with open(self.path("keep.s2p"), "w") as f:
            f.write("old")
        self.assertEqual(self.in_folder(["--s2p", "keep.s2p", "14"])[0], 0)
        with open(self.path("keep.s2p")) as f:
            self.assertTrue(f.read().startswith("! "))
        self.assertEqual(sorted(os.listdir(self.folder)), ["keep.s2p"])

    def test_paths_that_cannot_be_written(self):
        with open(self.path("plain"), "w") as f:
            f.write("x")
        os.mkdir(self.path("folder"))
        cases = [
            ("missing/a.s2p", "No such file or directory"),
            ("folder", "Is a folder"),
            ("plain/a.s2p", "Not a folder"),
            ("plain/deeper/a.s2p", "Not a folder"),
        ]
        for option in ("--s2p", "--svg"):
            for path, reason in cases:
                with self.subTest(option=option, path=path):
                    status, out, err = self.in_folder(["--json", option, path, "14"])
                    self.assertEqual((status, out, err), (1, "", PROGRAM + path + ": " + reason + "\n"))
                    self.assertEqual(sorted(os.listdir(self.folder)), ["folder", "plain"])
                    self.assertEqual(os.listdir(self.path("folder")), [])

    def test_a_refused_frequency_writes_no_file(self):
        status, reports, err = run_json(["--s2p", "a.s2p", "60"], cwd=self.folder)
        self.assertEqual((status, [r["input"] for r in reports]), (1, ["60"]))
        self.assertTrue(err.startswith(PROGRAM + '"60": '))
        self.assertEqual(os.listdir(self.folder), [])

    @contextlib.contextmanager
    def mounted(self, options):
        """A tmpfs of its own, for a full disk or a read-only one."""
        if os.geteuid() != 0 or not shutil.which("mount"):
            self.skipTest("mounting a file system needs root")
        point = tempfile.mkdtemp(dir=self.folder)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", point],
                          capture_output=True).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        try:
            yield point
        finally:
            subprocess.run(["umount", point], check=True)

    def test_a_full_disk_keeps_what_was_there(self):
        with self.mounted("size=64k") as disk:
            with open(os.path.join(disk, "keep.s2p"), "w") as f:
                f.write("old")
            for option in ("--s2p", "--svg"):
                with self.subTest(option=option):
                    # 1001 points make some 170 KB.
                    status, out, err = run(["--json", option, "keep.s2p", "--sweep", "1:30:5001", "14"], cwd=disk)
                    self.assertEqual((status, out, err), (1, "", PROGRAM + "keep.s2p: No space left on device\n"))
                    self.assertEqual(os.listdir(disk), ["keep.s2p"])
                    with open(os.path.join(disk, "keep.s2p")) as f:
                        self.assertEqual(f.read(), "old")

    def test_no_permission(self):
        # Root may write anywhere but into an immutable folder.
        with self.mounted("size=1m") as disk:
            locked = os.path.join(disk, "locked")
            os.mkdir(locked)
            if subprocess.run(["chattr", "+i", locked], capture_output=True).returncode != 0:
                self.skipTest("this file system has no immutable folders")
            try:
                status, out, err = run(["--s2p", "locked/a.s2p", "14"], cwd=disk)
            finally:
                subprocess.run(["chattr", "-i", locked], check=True)
            self.assertEqual((status, out, err), (1, "", PROGRAM + "locked/a.s2p: Permission denied\n"))
            self.assertEqual(os.listdir(locked), [])

    def test_read_only_file_system(self):
        if on_windows():
            self.skipTest("Wine reports a read-only file system as access denied")
        with self.mounted("ro,size=64k") as disk:
            status, out, err = run(["--svg", "a.svg", "14"], cwd=disk)
            self.assertEqual((status, out, err), (1, "", PROGRAM + "a.svg: Read-only file system\n"))

    def test_devices_are_written_in_place(self):
        if on_windows():
            self.skipTest("Linux devices")
        status, out, err = run(["--s2p", "/dev/full", "14"])
        self.assertEqual((status, out, err), (1, "", PROGRAM + "/dev/full: No space left on device\n"))
        self.assertEqual(run(["--svg", "/dev/null", "14"])[0], 0)
        self.assertTrue(os.path.exists("/dev/null") and not os.path.isfile("/dev/null"))
        self.assertEqual([n for n in os.listdir("/dev") if ".tmp-" in n], [])


# A board as built for 14 MHz, then measured: L1 3 % high, C2 2 % low.
DESIGN_MHZ = "14"
TRUE_PARTS = {"l1": 0.5687e-6 * 1.03, "c1": 227e-12, "l2": 0.5687e-6, "c2": 227e-12 * 0.98}


MEASURED_KEYS = ["file", "points", "from_mhz", "to_mhz", "forward_only", "asymmetry", "return_loss_db", "swr",
                 "through_loss_db", "worst_return_loss_db", "worst_return_loss_mhz", "worst_swr"]
# A two-port file's: what was fitted and the board if the advice is
# followed, then the warnings before the arms.
FITTED_KEYS = ["window_mhz", "window_points", "port_delay_ps", "port_delay_uncertainty_ps", "port_delay_given",
               "turns_assumed", "noise", "residual_over_noise", "board", "if_followed", "steps", "warnings"]
ARM_KEYS = ["microhenries", "inductance_error_percent", "picofarads", "capacitance_error_percent", "resonance_mhz",
            "resonance_error_percent", "resonance_uncertainty_percent", "impedance_ohms", "impedance_error_percent",
            "coil_q", "coil_q_least", "microhenries_uncertainty_percent", "picofarads_uncertainty_percent",
            "impedance_uncertainty_percent", "needed_microhenries", "advice", "turns_now", "turns_advised", "inductance_change_percent",
            "advised_resonance_mhz", "capacitor_advice"]


class Measured(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def measurement(self, name, r=51.0, points=2001, line_end="\r\n", low=7e6, high=28e6):
        hz = np.linspace(low, high, points)
        p = TRUE_PARTS
        write_measurement(self.path(name), hz, circuit_s(hz, r, p["l1"], p["c1"], p["l2"], p["c2"]), line_end)
        return name

    def test_the_arms_as_measured(self):
        # Over 64 KiB with CR LF line ends: several reads.
        name = self.measurement("board.s2p")
        self.assertGreater(os.path.getsize(self.path(name)), 3 * 65536)
        for options, r in (([], 51.0), (["--resistor", "100"], 100.0)):
            with self.subTest(options=options):
                if r != 51.0:
                    name = self.measurement("board100.s2p", r=r)
                # The turns of the design's coil, which these parts are.
                status, reports, err = run_json(options + ["--measured", name, "--turns", "11", DESIGN_MHZ],
                                                cwd=self.folder)
                self.assertEqual((status, err), (0, ""))
                measured = reports[0]["measured"]
                # Members in the order scripts read them, each arm's from
                # three lines of the text, its advice after the other arm.
                self.assertEqual(list(measured), MEASURED_KEYS + FITTED_KEYS + ["bridge", "shunt"])
                self.assertEqual(list(measured["bridge"]), ARM_KEYS)
                self.assertEqual(list(measured["shunt"]), ARM_KEYS)
                self.assertEqual((measured["file"], measured["points"]), (name, 2001))
                self.assertEqual((measured["from_mhz"], measured["to_mhz"]), (7, 28))
                # f/3 to 3 f, clipped to the sweep.
                self.assertEqual(measured["window_mhz"], [7, 28])
                self.assertEqual(measured["warnings"], [])
                for arm, coil, capacitor in (("bridge", "l1", "c1"), ("shunt", "l2", "c2")):
                    # The fit takes a board's strays and leads at their
                    # physical sizes until the file says otherwise: on this
                    # bare circuit, each resonance within its uncertainty.
                    real = 1 / (2 * math.pi * math.sqrt(TRUE_PARTS[coil] * TRUE_PARTS[capacitor])) / 1e6
                    error = abs(measured[arm]["resonance_mhz"] / real - 1) * 100
                    self.assertLess(error, measured[arm]["resonance_uncertainty_percent"], arm)
                    self.assertAlmostEqual(measured[arm]["microhenries"] / (TRUE_PARTS[coil] * 1e6), 1, delta=0.03)
                    self.assertAlmostEqual(measured[arm]["picofarads"] / (TRUE_PARTS[capacitor] * 1e12), 1,
                                           delta=0.03)
                    self.assertEqual(measured[arm]["turns_now"], 11)
                self.assertIs(measured["turns_assumed"], False)
        # Each coil's turns, and the ports' delays as the builder gives them.
        _, reports, _ = run_json(["--measured", name, "--turns", "17,19", "--port-delay=35.5,-20", DESIGN_MHZ],
                                 cwd=self.folder)
        measured = reports[0]["measured"]
        self.assertEqual([measured[arm]["turns_now"] for arm in ("bridge", "shunt")], [17, 19])
        self.assertEqual(measured["port_delay_ps"], [35.5, -20])
        # Without --turns, the turns are the report's choice, and said to be assumed.
        _, reports, _ = run_json(["--measured", "board.s2p", DESIGN_MHZ], cwd=self.folder)
        chosen = reports[0]["as_built"]["core"]
        turns = next(c["turns"] for c in reports[0]["coils"] if c["core"] == chosen)
        self.assertEqual(reports[0]["measured"]["bridge"]["turns_now"], turns)
        self.assertIs(reports[0]["measured"]["turns_assumed"], True)
        _, out, _ = run(["--measured", "board.s2p", DESIGN_MHZ], cwd=self.folder)
        self.assertIn("\n                assuming the design's %d turns (give --turns N if you wound others)\n" % turns, out)

    def test_a_one_port_file_has_no_arms(self):
        hz = np.linspace(7e6, 28e6, 301)
        p = TRUE_PARTS
        s = circuit_s(hz, 51.0, p["l1"], p["c1"], p["l2"], p["c2"])
        with open(self.path("board.s1p"), "w") as f:
            f.write("# MHz S RI R 50\n")
            for f_hz, m in zip(hz, s):
                f.write("%r %r %r\n" % (f_hz / 1e6, m[0, 0].real, m[0, 0].imag))
        status, reports, err = run_json(["--measured", "board.s1p", DESIGN_MHZ], cwd=self.folder)
        self.assertEqual((status, err), (0, ""))
        measured = reports[0]["measured"]
        self.assertEqual(list(measured), MEASURED_KEYS + ["warnings"])
        self.assertIsNone(measured["through_loss_db"])
        _, out, _ = run(["--measured", "board.s1p", DESIGN_MHZ], cwd=self.folder)
        self.assertIn("\n  arms          a two-port measurement (.s2p) is needed to tell the arms apart\n", out)
        self.assertNotIn("through loss  ", out.split("  measured ")[1])

    def test_from_standard_input(self):
        name = self.measurement("board.s2p", line_end="\n")
        with open(self.path(name), "rb") as f:
            data = f.read()
        status, from_input, _ = run_json(["--measured", "-", DESIGN_MHZ], stdin=data)
        _, from_file, _ = run_json(["--measured", name, DESIGN_MHZ], cwd=self.folder)
        self.assertEqual(status, 0)
        self.assertEqual(from_input[0]["measured"]["file"], "-")
        from_input[0]["measured"]["file"] = name
        self.assertEqual(from_input, from_file)

    def test_the_measured_traces_over_the_plot(self):
        self.measurement("board.s2p")
        status, out, _ = run_raw(["--measured", "board.s2p", "--svg", "-", DESIGN_MHZ], cwd=self.folder)
        self.assertEqual(status, 0)
        # The board's fit over the measurement, and as it would be with the
        # advice followed, where the report gives steps.
        steps = run_json(["--measured", "board.s2p", DESIGN_MHZ], cwd=self.folder)[1][0]["measured"]["steps"]
        followed = ["s11-followed"] if steps else []
        self.assertEqual(traces(out.decode()),
                         ["s11-built", "s11-fitted"] + followed + ["s11-ideal", "s11-measured", "s21-built", "s21-fitted"]
                         + [t.replace("s11", "s21") for t in followed] + ["s21-ideal", "s21-measured"])
        with open(self.path("m.svg"), "wb") as f:
            f.write(out)
        self.assertEqual(subprocess.run(["xmllint", "--noout", self.path("m.svg")]).returncode, 0)

    def test_files_that_are_refused(self):
        good = "# MHz S RI R 50\n" + "".join("%d 0.1 0 0.9 0 0.9 0 0.1 0\n" % (10 + i) for i in range(6))
        cases = [
            # name, content, the line and what the message must say
            ("empty.s2p", "", None, None),
            ("comments.s2p", "! one\n! two\n", None, None),
            ("word.s2p", good.replace("12 0.1", "12 0.l"), 4, None),
            ("short.s2p", good.replace("13 0.1 0 0.9 0 0.9 0 0.1 0", "13 0.1 0 0.9 0 0.9 0"), None, None),
            ("z.s2p", good.replace("S RI", "Z RI"), 1, None),
            ("few.s2p", "# MHz S RI R 50\n10 0.1 0 0.9 0 0.9 0 0.1 0\n", None, None),
            ("binary.s2p", "# MHz S RI R 50\n\x00\x01\x02\xff\n", 2, None),
            ("narrow.s2p", good.replace("# MHz", "# kHz"), 7, "the sweep covers 0.01 to 0.015 MHz, not 14 MHz"),
        ]
        for name, content, line, reason in cases:
            with self.subTest(name=name):
                with open(self.path(name), "w", newline="") as f:
                    f.write(content)
                status, out, err = run(["--measured", name, DESIGN_MHZ], cwd=self.folder)
                self.assertEqual((status, out), (1, ""))
                match = re.fullmatch(re.escape(PROGRAM + name) + r":(\d+): (.+)\n", err)
                self.assertIsNotNone(match, err)
                if line is not None:
                    self.assertEqual(int(match.group(1)), line)
                if reason is not None:
                    self.assertEqual(match.group(2), reason)
        os.mkdir(self.path("folder.s2p"))
        for name, reason in (("missing.s2p", "No such file or directory"), ("folder.s2p", "Is a folder"),
                             ("empty.s2p/x.s2p", "Not a folder")):
            with self.subTest(name=name):
                status, out, err = run(["--json", "--measured", name, DESIGN_MHZ], cwd=self.folder)
                self.assertEqual((status, out, err), (1, "", PROGRAM + name + ": " + reason + "\n"))

    def test_a_refused_file_writes_no_plot(self):
        with open(self.path("bad.s2p"), "w") as f:
            f.write("# MHz S RI R 50\n1 2\n")
        status, out, _ = run(["--measured", "bad.s2p", "--svg", "plot.svg", "--s2p", "-", DESIGN_MHZ],
                             cwd=self.folder)
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(os.listdir(self.folder), ["bad.s2p"])


def swr_of(return_loss_db):
    """(1 + |S11|) / (1 - |S11|) with |S11| = 10^(-RL/20), from the JSON's
    own return loss; a perfect match (null) is 1, a reflection of all
    infinite (null)."""
    reflection = 0 if return_loss_db is None else 10 ** (-return_loss_db / 20)
    return math.inf if reflection >= 1 else (1 + reflection) / (1 - reflection)


def two_decimals(value):
    """As the reports write a figure to two decimals: the shortest digits
    that read back to the double, rounded half up."""
    if value == math.inf:
        return "infinite"
    return str(Decimal(repr(value)).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


class StandingWaveRatio(unittest.TestCase):
    """Beside each return loss its SWR, in the text and the JSON, that of
    the same |S11|: the response's at f and the worst, the measurement's
    and the board's if the advice is followed."""

    def assert_swr(self, figures, loss_key, swr_key, shown):
        expected = swr_of(figures[loss_key])
        got = figures[swr_key]
        if expected == math.inf:
            self.assertIsNone(got)
        else:
            self.assertLessEqual(abs(got - expected), 1e-12 * expected, (swr_key, figures[loss_key]))
        self.assertEqual(shown, two_decimals(expected), swr_key)

    def test_the_response_block(self):
        for args in (["14"], ["0.0901"], ["54"], ["28.5", "--coil-q", "5", "--resistor", "1"],
                     ["3.5", "--resistor", "1000", "--coil-q", "20"]):
            with self.subTest(args=args):
                status, reports, _ = run_json(args)
                self.assertEqual(status, 0)
                response = reports[0]["response"]
                lines = run(args)[1].splitlines()
                row = lambda label: re.split(r" {2,}", next(l for l in lines if l[2:16].strip() == label).strip())
                for column, circuit in ((1, "ideal"), (2, "as_built")):
                    self.assert_swr(response[circuit], "return_loss_db", "swr", row("SWR")[column])
                    self.assert_swr(response[circuit], "worst_return_loss_db", "worst_swr", row("worst SWR")[column])

    def test_the_measured_block(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        hz = np.linspace(7e6, 28e6, 1001)
        p = TRUE_PARTS
        write_measurement(os.path.join(folder, "board.s2p"), hz,
                          circuit_s(hz, 51, p["l1"], p["c1"] * 1.04, p["l2"] * 0.95, p["c2"], q=90))
        args = ["--measured", "board.s2p", DESIGN_MHZ]
        status, reports, _ = run_json(args, cwd=folder)
        self.assertEqual(status, 0)
        measured = reports[0]["measured"]
        text = run(args, cwd=folder)[1]
        shown = lambda label: re.search(r"(?m)^  %s .*SWR (\S+)$" % label, text).group(1)
        self.assert_swr(measured, "return_loss_db", "swr", shown("return loss "))
        self.assert_swr(measured, "worst_return_loss_db", "worst_swr", shown("worst return"))
        after = measured["if_followed"]
        self.assertIsNotNone(after)
        self.assert_swr(after, "return_loss_db", "swr", re.search(r"(?m)^  if followed .*SWR ([^,]+),", text).group(1))
        self.assertLessEqual(abs(after["worst_swr"] - swr_of(after["worst_return_loss_db"])),
                             1e-12 * after["worst_swr"])


class BothBuilds(unittest.TestCase):
    """The Windows console exe gives the native program's bytes."""

    def test_same_bytes(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        hz = np.linspace(7e6, 28e6, 301)
        p = TRUE_PARTS
        write_measurement(os.path.join(folder, "board.s2p"), hz, circuit_s(hz, 51, p["l1"], p["c1"], p["l2"], p["c2"]))
        run_raw(["--coil-q", "90", "--sweep", "7:28:100001", "--s2p", "long.s2p", "13.5"], program=OPTIONS.other,
                cwd=folder)
        runs = [
            (["9", "--json", "--resistor", "75", "--coil-q", "40", "0.1", "54"], b""),
            (["--coil-q", "200", "-", "14"], b"9 abc\r\n" + "\u00e9".encode() * 50 + b" 1,5"),
            (["--s2p", "-", "--sweep", "0.5:60:2001", "--coil-q", "33", "9"], b""),
            (["--svg", "-", "--resistor", "20", "0.3"], b""),
            (["--svg", "-", "--measured", "board.s2p", "14"], b""),
            (["--json", "--measured", "board.s2p", "--turns", "12", "14"], b""),
            (["--measured", "board.s2p", "30"], b""),
            (["--spice", "-", "--measured", "board.s2p", "--coil-q", "70", "14"], b""),
            (["--sheet", "-", "--power", "5", "--measured", "board.s2p", "14"], b""),
            # As many points as a sweep can have, the plot's traces
            # reduced to its columns.
            (["--svg", "-", "--measured", "long.s2p", "14"], b""),
            (["--s2p", "missing/x.s2p", "14"], b""),
            (["--sweep", "1:2:x", "--svg", "a", "14"], b""),
            (["--help"], b""),
        ]
        for args, stdin in runs:
            with self.subTest(args=args):
                native = run_raw(args, stdin, program=OPTIONS.other, cwd=folder)
                windows = run_raw(args, stdin, cwd=folder)
                file_out = "-" in args and any(a in ("--s2p", "--svg", "--spice", "--sheet") for a in args)
                if not file_out:
                    windows = (windows[0], windows[1].replace(b"\r\n", b"\n"), windows[2])
                windows = (windows[0], windows[1], windows[2].replace(b"\r\n", b"\n"))
                self.assertEqual(windows, native)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--other")
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.program = os.path.abspath(OPTIONS.program)
    if OPTIONS.other:
        OPTIONS.other = os.path.abspath(OPTIONS.other)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
