"""The Touchstone reader through its probe, on whichever build is named:
the native probe, or the Windows one under Wine.

    touchstone_read_test.py PROBE [--other OTHER_BUILDS_PROBE] [--large]

Files come from scikit-rf and from this test, in every dialect the reader
takes, each built from an independent two-port (an asymmetric, lossy,
non-reciprocal L-section) whose S at 50 ohms is the truth the points are
held to; the renormalisation to other references is numpy's own. Every
refusal is held to its line and its exact reason; the other build's
probe, when named, must print the same bytes. --large reads a
100,001-point file and checks that memory is the points themselves."""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import skrf

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
OPTIONS = None

# Renormalisation and the format conversions lose a few ulp of the larger
# entries; a misread order, unit or reference is wrong in the first digits.
TOLERANCE = 1e-12
POINT_BYTES = 8 + 8 * 8  # frequency and four complex numbers
PAIR_NAMES = ["s11", "s21", "s12", "s22"]
PAIR_INDEX = {"s11": (0, 0), "s21": (1, 0), "s12": (0, 1), "s22": (1, 1)}


# ---- The independent network and its conversions ----

def network_s(f_hz, z0=50.0, reciprocal=False):
    """S of a series R-L followed by a shunt C with a leak resistor, from
    its ABCD matrix; S12 is halved unless reciprocal, so that a swap of
    S12 and S21 shows."""
    w = 2 * np.pi * np.asarray(f_hz, dtype=float)
    z = 5.0 + 1j * w * 1.2e-6
    y = 1j * w * 180e-12 + 1 / 1000.0
    a, b, c, d = 1 + z * y, z, y, np.ones_like(z)
    den = a + b / z0 + c * z0 + d
    s = np.empty((len(w), 2, 2), dtype=complex)
    s[:, 0, 0] = (a + b / z0 - c * z0 - d) / den
    s[:, 0, 1] = 2 * (a * d - b * c) / den * (1 if reciprocal else 0.5)
    s[:, 1, 0] = 2 / den
    s[:, 1, 1] = (-a + b / z0 - c * z0 + d) / den
    return s


def symmetric_s(f_hz):
    """A symmetric network (a bridged T), as a forward-only file assumes."""
    w = 2 * np.pi * np.asarray(f_hz, dtype=float)
    r = 51.0
    za = 1j * w * 0.57e-6 + 1 / (1j * w * 227e-12)
    zb = 1 / (1 / (1j * w * 0.57e-6) + 1j * w * 227e-12)
    # Nodal analysis of the three nodes with 50-ohm ports driven in turn.
    g = 1 / 50.0
    s = np.empty((len(w), 2, 2), dtype=complex)
    for k in range(len(w)):
        ya, yr, yb = 1 / za[k], 1 / r, 1 / zb[k]
        y = np.array([[ya + yr, -ya, -yr], [-ya, ya + yr, -yr], [-yr, -yr, 2 * yr + yb]])
        yport = y[:2, :2] - np.outer(y[:2, 2], y[2, :2]) / y[2, 2]
        s[k] = np.linalg.solve(np.eye(2) + yport / g, np.eye(2) - yport / g).T
    return s


def renormalize(s, from_z0, to_z0):
    """S at from_z0 as it would be at to_z0, by way of Z."""
    eye = np.eye(s.shape[-1])
    z = from_z0 * np.linalg.solve((eye - s).transpose(0, 2, 1), (eye + s).transpose(0, 2, 1)).transpose(0, 2, 1)
    return np.linalg.solve((z + to_z0 * eye).transpose(0, 2, 1), (z - to_z0 * eye).transpose(0, 2, 1)).transpose(0, 2, 1)


def pair_texts(value, form):
    if form == "ri":
        return repr(float(value.real)), repr(float(value.imag))
    magnitude = abs(value)
    first = 20 * np.log10(magnitude) if form == "db" else magnitude
    return repr(float(first)), repr(float(np.degrees(np.angle(value))))


# ---- The reader's table of keywords, read from its source ----

# The versions the table names, as a file's [Version] line writes them;
# 1.x files have no [Version] line.
VERSION_TEXTS = {"VERSION_1": None, "VERSION_2_0": "2.0"}
TABLE_START = "const Keyword KEYWORDS[] = {"
# What a keyword's line carries, where it carries anything.
KEYWORD_ARGUMENTS = {"number of ports": "2", "two-port data order": "12_21", "number of frequencies": "5",
                     "number of noise frequencies": "2", "reference": "50", "matrix format": "Full",
                     "mixed-mode order": "D2,1 C2,1"}


def table_keywords():
    """(name, lowest version's text) of every row of the reader's keyword
    table, found by its declaration wherever the source keeps it."""
    sources = [path for path in glob.glob(os.path.join(ROOT, "*", "*.cpp")) + glob.glob(os.path.join(ROOT, "*", "*", "*.cpp"))
               if not os.path.relpath(path, ROOT).startswith(("build", "tests"))]
    tables = []
    for path in sources:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if TABLE_START in text:
            body = text[text.index(TABLE_START):]
            tables.append(body[:body.index("};")])
    if len(tables) != 1:
        raise AssertionError("%d sources hold the reader's keyword table" % len(tables))
    return [(name, VERSION_TEXTS[version]) for name, version in re.findall(r'\{"([^"]*)", (VERSION_\w+),', tables[0])]


# ---- Running the probe ----

def command(program, args):
    if program.endswith(".exe"):
        return [WINE_RUN, program] + list(args)
    return [program] + list(args)


class Reading:
    def __init__(self):
        self.error = None
        self.values = []


def run_probe(paths, *options):
    """The probe's readings by path, and its raw output."""
    done = subprocess.run(command(OPTIONS.probe, list(options) + list(paths)), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=600)
    out = done.stdout.replace(b"\r\n", b"\n").decode("utf-8", "replace")
    readings = {}
    current = None
    for line in out.splitlines():
        key, _, rest = line.partition(" ")
        if key == "file":
            current = readings[rest] = Reading()
        elif key == "error":
            number, _, reason = rest.partition(": ")
            current.error = (int(number), reason)
        elif key in ("ports", "points", "repeated"):
            setattr(current, key, int(rest))
        elif key == "forward_only":
            current.forward_only = rest == "true"
        elif key == "reference":
            current.reference = float(rest)
        elif key == "lines":
            current.lines = tuple(int(n) for n in rest.split())
        elif key.startswith("maxrss"):
            setattr(current, key, int(rest))
        else:
            current.values.append([float(n) for n in line.split()])
    for path in paths:
        if path not in readings:
            raise AssertionError("no reading of %s: %s" % (path, done.stderr.decode("utf-8", "replace")))
    return readings, out


def matrices(reading):
    values = np.array(reading.values)
    s = np.zeros((len(values), 2, 2), dtype=complex)
    for k, name in enumerate(PAIR_NAMES):
        row, column = PAIR_INDEX[name]
        s[:, row, column] = values[:, 1 + 2 * k] + 1j * values[:, 2 + 2 * k]
    return values[:, 0], s


class Files:
    """Files written into one folder, read by one run of the probe."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def write(self, name, text):
        self.count += 1
        path = os.path.join(self.folder, "%02d-%s" % (self.count, name))
        with open(path, "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode("utf-8"))
        return path


# ---- Files the test writes itself ----

F_MHZ = np.linspace(1.0, 30.0, 12)


def record_values(f_text, s, form, ports, order=("s11", "s21", "s12", "s22")):
    values = [f_text]
    for name in order[:1] if ports == 1 else order:
        values.extend(pair_texts(s[PAIR_INDEX[name]], form))
    return values


def data_lines(f_texts, s_file, form="ri", ports=2, splits=None, separator=" ", order=("s11", "s21", "s12", "s22")):
    """One line per record, or the record's values cut after the counts in
    splits (taken in turn, record by record)."""
    lines = []
    for k, f_text in enumerate(f_texts):
        values = record_values(f_text, s_file[k], form, ports, order)
        if splits is None:
            lines.append(separator.join(values))
            continue
        cuts = splits[k % len(splits)]
        at = 0
        for cut in cuts:
            lines.append(separator.join(values[at:at + cut]))
            at += cut
    return lines


def frequencies(unit_hz):
    """The sweep's frequency texts in a unit, and the Hz the reader must
    make of them: the text's double times the unit, one IEEE product."""
    texts = [repr(float(f * 1e6 / unit_hz)) for f in F_MHZ]
    return texts, np.array([float(t) * unit_hz for t in texts])


class ReaderTest(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.files = Files(self.folder.name)
        self.cases = []

    def tearDown(self):
        self.folder.cleanup()

    def assertSameOnOtherBuild(self, paths, out):
        if not OPTIONS.other:
            return
        if not os.path.exists(OPTIONS.other):
            self.skipTest("the other build's probe is not built: " + OPTIONS.other)
        saved, OPTIONS.probe = OPTIONS.probe, OPTIONS.other
        try:
            _, other = run_probe(paths)
        finally:
            OPTIONS.probe = saved
        self.assertEqual(other, out)

    def assertPoints(self, reading, f_hz, s50, ports=2, exact=False, forward_only=False):
        self.assertIsNone(reading.error)
        self.assertEqual(reading.ports, ports)
        self.assertEqual(reading.points, len(f_hz))
        self.assertEqual(reading.forward_only, forward_only)
        got_f, got_s = matrices(reading)
        np.testing.assert_array_equal(got_f, f_hz)
        want = s50.copy()
        if ports == 1:
            want[:, 0, 1] = want[:, 1, 0] = want[:, 1, 1] = 0
        if forward_only:
            want[:, 0, 1] = want[:, 1, 1] = 0
        if exact:
            np.testing.assert_array_equal(got_s, want)
        else:
            scale = np.maximum(1.0, np.abs(want).max(axis=(1, 2)))[:, None, None]
            error = (np.abs(got_s - want) / scale).max()
            self.assertLess(error, TOLERANCE)

    # -- scikit-rf's files: every format at several references --

    def test_files_written_by_scikit_rf(self):
        cases = []
        for ports, form, z0, unit in [(2, "ri", 50.0, "mhz"), (2, "ma", 75.0, "ghz"), (2, "db", 25.5, "khz"),
                                      (2, "ri", 300.0, "hz"), (1, "ri", 50.0, "mhz"), (1, "ma", 75.0, "mhz"),
                                      (1, "db", 12.5, "ghz")]:
            f_hz = np.linspace(1e6, 30e6, 201)
            frequency = skrf.Frequency.from_f(f_hz / skrf.Frequency.multiplier_dict[unit], unit=unit)
            truth = network_s(frequency.f)
            s_file = renormalize(truth[:, :ports, :ports], 50.0, z0)
            network = skrf.Network(frequency=frequency, s=s_file, z0=z0)
            path = os.path.join(self.folder.name, "%d-%s-%g.s%dp" % (ports, form, z0, ports))
            network.write_touchstone(filename=path, form=form)
            cases.append((path, ports, z0, unit))
        readings, out = run_probe([c[0] for c in cases])
        self.assertSameOnOtherBuild([c[0] for c in cases], out)
        for path, ports, z0, unit in cases:
            with self.subTest(path=os.path.basename(path)):
                scale = skrf.Frequency.multiplier_dict[unit]
                with open(path) as f:
                    texts = [line.split()[0] for line in f if line.strip() and line[0] not in "!#"]
                f_hz = np.array([float(t) * scale for t in texts])
                s50 = network_s(f_hz)
                self.assertPoints(readings[path], f_hz, s50, ports=ports)
                self.assertEqual(readings[path].reference, z0)

    # -- The dialects, each made here --

    def dialects(self):
        """(name, text, f_hz, s50, options): what each file must read as."""
        s50 = network_s(F_MHZ * 1e6)
        mhz, mhz_hz = frequencies(1e6)
        hz, hz_hz = frequencies(1.0)
        khz, khz_hz = frequencies(1e3)
        ghz, ghz_hz = frequencies(1e9)
        at75 = renormalize(s50, 50.0, 75.0)
        cases = []

        def case(name, lines, f_hz, s=s50, last_line_end="\n", **expect):
            cases.append((name, "\n".join(lines) + last_line_end, f_hz, s, expect))

        exact = {"exact": True}
        case("plain.s2p", ["# MHz S RI R 50"] + data_lines(mhz, s50), mhz_hz, **exact)
        case("no-last-line-end.s2p", ["# MHz S RI R 50"] + data_lines(mhz, s50), mhz_hz, last_line_end="", **exact)
        case("wrapped.s2p", ["# MHz S RI R 50"] + data_lines(mhz, s50, splits=[[1, 8], [5, 4], [3, 3, 3], [1] * 9]),
             mhz_hz, **exact)
        case("reordered.s2p", ["#ri r 75 s khz"] + data_lines(khz, at75), khz_hz)
        case("upper-case-spread.s2p", ["#   KHZ   s   RI   r   75   "] + data_lines(khz, at75, separator="   "), khz_hz)
        case("no-option-line.s2p", ["! defaults: GHz, S, MA, R 50"] + data_lines(ghz, s50, form="ma"), ghz_hz)
        case("only-r.s2p", ["# R 75"] + data_lines(ghz, at75, form="ma"), ghz_hz)
        case("first-option-line-counts.s2p", ["# Hz S RI R 50", "# GHz S DB R 75"] + data_lines(hz, s50), hz_hz, **exact)
        case("db-khz.s2p", ["# kHz S DB R 75"] + data_lines(khz, at75, form="db"), khz_hz)
        body = data_lines(mhz, s50, separator="\t")
        case("comments-tabs-blanks.s2p", ["! a VNA's header", "", "\t# MHz S RI R 50 ! the options", "!"] +
             [line + ("\t! point %d" % k if k % 2 else "") for k, line in enumerate(body)] + ["", "! end"],
             mhz_hz, **exact)
        noise = ["%s 1.5 0.3 45 0.2" % t for t in mhz[:4]]
        case("noise-block.s2p", ["# MHz S RI R 50"] + data_lines(mhz, s50) + ["! noise parameters"] + noise,
             mhz_hz, **exact)
        signed = [" ".join(("+" + v if not v.startswith("-") else v).upper() for v in line.split())
                  for line in data_lines(mhz, s50)]
        case("plus-signs-exponents.s2p", ["# MHz S RI R 50"] + signed, mhz_hz, **exact)
        case("one-port.s1p", ["# Hz S RI R 50"] + data_lines(hz, s50, ports=1), hz_hz, ports=1, **exact)
        case("one-port-ma-75.s1p", ["# MHz S MA R 75"] +
             data_lines(mhz, renormalize(s50[:, :1, :1], 50.0, 75.0), form="ma", ports=1), mhz_hz, ports=1)
        case("two-port-unnamed.txt", ["# MHz S RI R 50"] + data_lines(mhz, s50), mhz_hz, **exact)
        case("one-port-unnamed.txt", ["# MHz S RI R 50"] + data_lines(mhz, s50, ports=1), mhz_hz, ports=1, **exact)

        # A forward-only file: S12 and S22 written as zeros, at 50 ohms and
        # at 75, where the reader takes the network as symmetric.
        sym = symmetric_s(F_MHZ * 1e6)
        for z0 in (50.0, 75.0):
            s_file = renormalize(sym, 50.0, z0) if z0 != 50.0 else sym.copy()
            s_file[:, 0, 1] = s_file[:, 1, 1] = 0
            case("forward-only-%g.s2p" % z0, ["# MHz S RI R %g" % z0] + data_lines(mhz, s_file), mhz_hz, s=sym,
                 forward_only=True, exact=z0 == 50.0)

        # Touchstone 2.0.
        order_12_21 = ("s11", "s12", "s21", "s22")
        head = ["[Version] 2.0", "# MHz S RI R 50", "[Number of Ports] 2"]
        count = "[Number of Frequencies] %d" % len(mhz)
        case("v2-12-21.ts", head + ["[Two-Port Data Order] 12_21", count, "[Network Data]"] +
             data_lines(mhz, s50, order=order_12_21) + ["[End]"], mhz_hz, **exact)
        case("v2-21-12-wrapped.s2p", head + ["[Two-Port Data Order] 21_12", count, "[Network Data]"] +
             data_lines(mhz, s50, splits=[[5, 4]]) + ["[End]"], mhz_hz, **exact)
        case("v2-reference-noise-information.ts",
             ["! 2.0 with everything", "[version] 2.0", "# mhz s ma r 50", "[Number of Ports] 2",
              "[Two-Port Data Order] 12_21", count, "[Number of Noise Frequencies] 2", "[Reference]", "75",
              "  75", "[Matrix Format] Full", "[Begin Information]", "[Manufacturer] a maker", "[End Information]",
              "[Network Data]"] + data_lines(mhz, at75, form="ma", order=order_12_21) +
             ["[Noise Data]", "1 1.5 0.3 45 0.2", "2 1.6 0.3 46 0.2", "[End]", "anything after the end"], mhz_hz)
        # The lower triangle, S12 taken as S21.
        mirrored = sym.copy()
        mirrored[:, 0, 1] = sym[:, 1, 0]
        lower = [" ".join(record_values(mhz[k], sym[k], "ri", 2)[:5] + list(pair_texts(sym[k][1, 1], "ri")))
                 for k in range(len(mhz))]
        case("v2-lower.ts", ["[Version] 2.0", "# MHz S RI", "[Number of Ports] 2", "[Two-Port Data Order] 12_21",
                             count, "[Matrix Format] Lower", "[Network Data]"] + lower + ["[End]"], mhz_hz, s=mirrored,
             exact=True)
        case("v2-no-last-line-end.ts", head + ["[Two-Port Data Order] 12_21", count, "[Network Data]"] +
             data_lines(mhz, s50, order=order_12_21) + ["[End]"], mhz_hz, last_line_end="", **exact)
        case("v2-one-port.ts", ["[Version] 2.0", "# Hz S RI R 50", "[Number of Ports] 1", count, "[Reference] 50",
                                "[Network Data]"] + data_lines(hz, s50, ports=1) + ["[End]"], hz_hz, ports=1, exact=True)
        return cases

    def test_dialects_in_pieces_of_any_size(self):
        cases = self.dialects()
        paths = [self.files.write(name, text) for name, text, _, _, _ in cases]
        # CRLF and a byte order mark are the same file to the reader.
        crlf = [self.files.write("crlf-" + name, b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode())
                for name, text, _, _, _ in cases]
        readings, out = run_probe(paths)
        self.assertSameOnOtherBuild(paths, out)
        for path, (name, _, f_hz, s50, expect) in zip(paths, cases):
            with self.subTest(name=name):
                self.assertPoints(readings[path], f_hz, s50, **expect)
        crlf_readings, _ = run_probe(crlf)
        for path, crlf_path in zip(paths, crlf):
            self.assertEqual(vars(readings[path]), vars(crlf_readings[crlf_path]), crlf_path)
        for chunk in ("1", "7", "4096"):
            _, pieces = run_probe(paths, "--chunk", chunk)
            self.assertEqual(pieces, out)

    def test_a_repeated_frequency_is_merged_into_one_point(self):
        """Segments of a sweep that share their end frequency write it once
        for each: the point is the mean of every record at it (in the
        file's reference, then renormalised), and the records are counted."""
        f_mhz = [1.0, 2.0, 3.0, 3.0, 4.0, 5.0, 5.0, 5.0, 6.0]
        # Each record its own measurement: the network, off by a little
        # that differs record by record.
        rng = np.random.default_rng(7)
        s_records = network_s(np.array(f_mhz) * 1e6)
        s_records = s_records + 1e-3 * (rng.standard_normal(s_records.shape) + 1j * rng.standard_normal(s_records.shape))
        texts = [repr(f) for f in f_mhz]
        unique = sorted(set(f_mhz))

        def mean_by_frequency(s):
            # The reader's own order of sums: the records in file order,
            # then one division; numpy's would pair them differently.
            means = []
            for f in unique:
                total = 0
                rows = [k for k in range(len(f_mhz)) if f_mhz[k] == f]
                for k in rows:
                    total = total + s[k]
                mean = np.empty_like(total)
                mean.real, mean.imag = total.real / len(rows), total.imag / len(rows)
                means.append(mean)
            return np.array(means)

        at75 = renormalize(s_records, 50.0, 75.0)
        ports1 = s_records[:, :1, :1]
        cases = [
            ("ri.s2p", ["# MHz S RI R 50"] + data_lines(texts, s_records), mean_by_frequency(s_records), 2, True),
            # A record that wraps, and one whose first line has five values:
            # in a two-port file that is the noise block's start only below
            # the frequency before it.
            ("wrapped.s2p", ["# MHz S RI R 50"] + data_lines(texts, s_records, splits=[[9], [9], [9], [9], [5, 4],
                                                                                        [9], [4, 5], [9], [9]]),
             mean_by_frequency(s_records), 2, True),
            ("ma-75.s2p", ["# MHz S MA R 75"] + data_lines(texts, at75, form="ma"),
             renormalize(mean_by_frequency(renormalize(s_records, 50.0, 75.0)), 75.0, 50.0), 2, False),
            ("one-port.s1p", ["# MHz S RI R 50"] + data_lines(texts, ports1, ports=1), mean_by_frequency(s_records),
             1, True),
            ("v2.ts", ["[Version] 2.0", "# MHz S RI R 50", "[Number of Ports] 2", "[Two-Port Data Order] 21_12",
                       "[Number of Frequencies] %d" % len(f_mhz), "[Network Data]"] + data_lines(texts, s_records) +
             ["[End]"], mean_by_frequency(s_records), 2, True),
        ]
        paths = [self.files.write(name, "\n".join(lines) + "\n") for name, lines, _, _, _ in cases]
        readings, out = run_probe(paths)
        self.assertSameOnOtherBuild(paths, out)
        for path, (name, _, want, ports, exact) in zip(paths, cases):
            with self.subTest(name=name):
                reading = readings[path]
                self.assertPoints(reading, np.array(unique) * 1e6, want, ports=ports, exact=exact)
                self.assertEqual(reading.repeated, 3)

    def test_numbers_are_read_correctly_rounded(self):
        """Python's float() is correctly rounded: every text must give its
        double, on the fast path (up to 2^53 and 1e22), past it, at the
        halfway cases and at both ends of the range."""
        edges = ["9007199254740992", "9007199254740993", "9007199254740993e-22", "1e22", "1e23", "-0", "-0.0",
                 "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-400", ".5", "5.",
                 "2.2250738585072011e-308", "2.2250738585072012e-308", "1.7976931348623157e308",
                 "1.7976931348623158e308", "7.3177701707893310e+15", "123456789012345678901234567890",
                 "1.00000000000000011102230246251565404236316680908203125",
                 "1.00000000000000011102230246251565404236316680908203126", "0." + "0" * 30 + "1", "1E-5",
                 "+0.25", "-.75e+2", "0.1", "0.2", "0.3"]
        rng = np.random.default_rng(14)
        texts = list(edges)
        for _ in range(20000):
            digits = "".join(rng.choice(list("0123456789"), size=int(rng.integers(1, 26))))
            point = int(rng.integers(0, len(digits) + 1))
            text = digits[:point] + "." + digits[point:] if point < len(digits) else digits
            if rng.random() < 0.7:
                text += "e%d" % int(rng.integers(-330, 300))
            if np.isfinite(float(text)):
                texts.append(("-" if rng.random() < 0.5 else "") + text)
        if len(texts) % 2:
            texts.append("1")
        pairs = [texts[k:k + 2] for k in range(0, len(texts), 2)]
        path = self.files.write("numbers.s1p", "# Hz S RI R 50\n" +
                                "".join("%d %s %s\n" % (k + 1, a, b) for k, (a, b) in enumerate(pairs)))
        reading = run_probe([path])[0][path]
        self.assertIsNone(reading.error)
        got = [value for row in reading.values for value in row[1:3]]
        want = [float(t) for t in texts]
        # (The probe's shortest text, as JavaScript's, writes -0 as 0.)
        mismatches = [(t, g, w) for t, g, w in zip(texts, got, want) if g != w]
        self.assertEqual(mismatches[:5], [])

    def test_line_limit_is_the_limit(self):
        limit = 65536
        body = "# MHz S RI R 50\n" + "\n".join(data_lines(*frequencies(1e6)[:1], network_s(F_MHZ * 1e6))) + "\n"
        longest = self.files.write("longest.s2p", "!" + "x" * (limit - 1) + "\n" + body)
        too_long = self.files.write("too-long.s2p", body + "!" + "x" * limit + "\n")
        for chunk in ("1000", "65536", "1000000"):
            readings, _ = run_probe([longest, too_long], "--chunk", chunk)
            self.assertIsNone(readings[longest].error)
            self.assertEqual(readings[too_long].error,
                             (14, "a line longer than any Touchstone file has (more than 65536 characters)"))

    # -- Refusals --

    def test_every_bad_file_with_its_line(self):
        ok = "1 0.1 0.2 0.3 0.4 0.3 0.4 0.1 0.2"
        sweep = ["%d %s" % (k, ok[2:]) for k in range(1, 6)]
        one = ["%d 0.1 0.2" % k for k in range(1, 6)]
        v2 = ["[Version] 2.0", "# MHz S RI R 50", "[Number of Ports] 2", "[Two-Port Data Order] 12_21",
              "[Number of Frequencies] 5", "[Network Data]"]
        cases = [
            ("empty.s2p", "", 1, "the file is empty"),
            ("comments.s2p", "! only\n! comments\n\n", 3, "no data in the file, only comments and options"),
            ("options-only.s1p", "! a\n# MHz S RI R 50\n", 2, "no data in the file, only comments and options"),
            ("nul.s2p", "# MHz S RI R 50\n1 0.1\x00 0.2\n", 2, "not a text file"),
            ("utf16.s2p", "\ufeff# MHz S RI R 50\n".encode("utf-16-le"), 1, "not a text file"),
            ("control.s2p", "# MHz S RI R 50\n\n\n1 2 3\x1b\n", 4, "not a text file"),
            # Deep inside a line, where the reader looks at many bytes at once.
            ("delete.s2p", "# MHz S RI R 50\n%s\n2 0.1 0.2 0.3\x7f 0.4 0.3 0.4 0.1 0.2\n" % sweep[0], 3,
             "not a text file"),
            ("form-feed.s2p", "# MHz S RI R 50\r\n1\t0.1\t0.2\t0.3\f\t0.4\t0.3\t0.4\t0.1\t0.2\r\n", 2, "not a text file"),
            ("long-line.s2p", "# MHz S RI R 50\n" + "1 " * 40000 + "\n", 2,
             "a line longer than any Touchstone file has (more than 65536 characters)"),
            ("not-a-number.s2p", "# MHz S RI R 50\n" + "\n".join(sweep[:2]) + "\n3 1.2.3 0 0 0 0 0 0 0\n", 4,
             "not a number: \"1.2.3\""),
            ("comma.s1p", "# MHz S RI R 50\n1 0,5 0.2\n", 2, "not a number: \"0,5\""),
            ("word.s1p", "# MHz S RI R 50\n\n1 0.5 zero\n", 3, "not a number: \"zero\""),
            ("long-word.s1p", "1 " + "9" * 30 + "x" * 30 + " 0\n", 1,
             "not a number: \"" + "9" * 30 + "x" * 10 + "...\""),
            ("long-utf8-word.s1p", "1 " + "9" * 39 + "\u00e9" * 5 + " 0\n", 1, "not a number: \"" + "9" * 39 + "...\""),
            ("nan.s1p", "1 nan 0\n", 1, "not a finite number: \"nan\""),
            ("infinity.s1p", "# MHz S RI R 50\n1 0.1 -Infinity\n", 2, "not a finite number: \"-Infinity\""),
            ("inf.s2p", "1 0 0 0 0 inf 0 0 0\n", 1, "not a finite number: \"inf\""),
            ("overflow.s1p", "1 1e400 0\n", 1, "a number too large for any measurement: \"1e400\""),
            ("six-values.s2p", "# MHz S RI R 50\n! six each\n1 0.1 0.2 0.3 0.4 0.5\n2 0.1 0.2 0.3 0.4 0.5\n", 3,
             "6 values for a frequency; a two-port record has 9"),
            ("short-last.s2p", "# MHz S RI R 50\n" + "\n".join(sweep) + "\n6 0.1 0.2\n 0.3 0.4 0.5\n", 7,
             "6 values for the last frequency; a two-port record has 9"),
            ("eleven-values.s2p", "# MHz S RI R 50\n" + ok + " 0.5 0.6\n", 2,
             "11 values for a frequency; a two-port record has 9"),
            ("one-port-four.s1p", "# MHz S RI R 50\n1 0.1 0.2\n2 0.1 0.2 0.3\n", 3,
             "4 values for a frequency; a one-port record has 3"),
            ("two-port-as-one.s1p", "# MHz S RI R 50\n" + ok + "\n", 2,
             "9 values for a frequency; a one-port record has 3"),
            ("decreasing.s2p", "# MHz S RI R 50\n" + "\n".join(sweep[:4]) + "\n3.5" + ok[1:] + "\n", 6,
             "frequency 3.5 is not above the one before it, 4"),
            # The same frequency again is merged (below); going back after
            # it is still refused.
            ("back-after-repeat.s1p", "# MHz S RI R 50\n" + "\n".join(one[:3]) + "\n3 0.1 0.2\n2.5 0.1 0.2\n", 6,
             "frequency 2.5 is not above the one before it, 3"),
            # 0.1781 kHz in Hz, divided back, is 0.17809999999999998: the
            # reason quotes the file.
            ("back-khz.s1p", "# kHz S RI R 50\n0.1 0 0\n0.1781 0 0\n0.1781 0 0\n0.178 0 0\n", 5,
             "frequency 0.178 is not above the one before it, 0.1781"),
            ("repeat-too-few.s1p", "# MHz S RI R 50\n" + "\n".join(one[:4]) + "\n4 0.1 0.2\n", 6,
             "only 4 points; a measurement needs at least 5"),
            ("v2-repeat-count.ts", "\n".join(v2 + sweep[:5] + ["5" + ok[1:]]) + "\n[End]\n", 12,
             "[Number of Frequencies] is 5, but the file has 6"),
            ("one-port-noise.s1p", "# MHz S RI R 50\n" + "\n".join(one) + "\n1 1.5 0.3 45 0.2\n", 7,
             "frequency 1 is not above the one before it, 5"),
            ("negative.s1p", "# MHz S RI R 50\n-1 0.1 0.2\n", 2, "a negative frequency"),
            ("noise-count.s2p", "# MHz S RI R 50\n" + "\n".join(sweep) + "\n1 1.5 0.3 45 0.2\n2 1.5 0.3 45\n", 8,
             "4 values for a noise frequency; a noise record has 5"),
            ("noise-garbage.s2p", "# MHz S RI R 50\n" + "\n".join(sweep) + "\n1 1.5 0.3 45 0.2\n2 1.5 x 45 0.2\n",
             8, "not a number: \"x\""),
            ("three-port.s3p", "# MHz S RI R 50\n" + ok + "\n", 1,
             "a 3-port file: only one- and two-port files can be read"),
            ("y.s2p", "! y\n# MHz Y RI R 50\n" + ok + "\n", 2, "Y-parameters: only S-parameter files can be read"),
            ("z.s2p", "# z\n", 1, "Z-parameters: only S-parameter files can be read"),
            ("h.s2p", "# MHz H\n", 1, "H-parameters: only S-parameter files can be read"),
            ("g.s2p", "# G MHz\n", 1, "G-parameters: only S-parameter files can be read"),
            ("unit.s2p", "# THz S RI R 50\n", 1, "unknown unit \"THz\"; the units are Hz, kHz, MHz and GHz"),
            ("format.s2p", "# MHz S XY R 50\n", 1, "unknown format \"XY\"; the formats are RI, MA and DB"),
            ("parameter.s2p", "# MHz T RI R 50\n", 1,
             "unknown parameter \"T\"; only S-parameter files can be read"),
            ("option.s2p", "# MHz S RI R 50 fifty\n", 1,
             "unknown option \"fifty\"; the option line holds a unit, S, a format and R with its number"),
            ("r-missing.s2p", "# MHz S RI R\n", 1, "R without its number on the option line"),
            ("r-comment.s2p", "# MHz S RI R ! 50\n", 1, "R without its number on the option line"),
            ("r-word.s2p", "# MHz S RI R ohms\n", 1, "the reference resistance must be a number, not \"ohms\""),
            ("r-zero.s2p", "# MHz S RI R 0\n", 1, "a reference resistance of \"0\" ohms; it must be above 0"),
            ("r-negative.s2p", "# MHz S RI R -50\n", 1, "a reference resistance of \"-50\" ohms; it must be above 0"),
            ("r-nan.s2p", "# MHz S RI R NaN\n", 1, "not a finite number: \"NaN\""),
            ("two-units.s2p", "# MHz S RI GHz\n", 1, "a second unit on the option line: \"GHz\""),
            ("two-formats.s2p", "# MHz S RI ma\n", 1, "a second format on the option line: \"ma\""),
            ("late-options.s2p", "\n".join(sweep) + "\n# MHz S RI R 50\n", 6,
             "the option line comes after data; it must come before them"),
            ("four-points.s2p", "# MHz S RI R 50\n" + "\n".join(sweep[:4]) + "\n! end\n", 5,
             "only 4 points; a measurement needs at least 5"),
            ("one-point.s1p", "1 0 0\n", 1, "only 1 point; a measurement needs at least 5"),
            ("db-overflow.s1p", "# MHz S DB R 50\n1 -10 0\n2 7000 0\n", 3,
             "a magnitude too large for any measurement"),
            ("keyword-in-v1.s2p", "# MHz S RI R 50\n[Number of Ports] 2\n", 2,
             "[Number of Ports] in a file without [Version] 2.0 first"),
            ("v2-1.ts", "[Version] 2.1\n", 1, "Touchstone version \"2.1\"; versions 1.0, 1.1 and 2.0 can be read"),
            ("v2-late-version.ts", "# MHz S RI R 50\n[Version] 2.0\n", 2,
             "[Version] must be the first line that is not a comment"),
            ("v2-four-ports.ts", "[Version] 2.0\n# MHz S RI R 50\n[Number of Ports] 4\n", 3,
             "a 4-port file: only one- and two-port files can be read"),
            ("v2-no-order.ts", "[Version] 2.0\n[Number of Ports] 2\n[Number of Frequencies] 5\n[Network Data]\n", 4,
             "[Network Data] before [Two-Port Data Order]"),
            ("v2-no-count.ts", "[Version] 2.0\n[Number of Ports] 1\n[Network Data]\n", 3,
             "[Network Data] before [Number of Frequencies]"),
            ("v2-bad-order.ts", "[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 12-21\n", 3,
             "[Two-Port Data Order] must be 12_21 or 21_12"),
            ("v2-mixed-mode.ts", "[Version] 2.0\n[Number of Ports] 2\n[Mixed-Mode Order] D2,1 C2,1\n", 3,
             "[Mixed-Mode Order]: mixed-mode files cannot be read"),
            ("v2-unknown.ts", "[Version] 2.0\n[Number of Portz] 2\n", 2, "[Number of Portz]: not a Touchstone keyword"),
            ("v2-two-references.ts", "[Version] 2.0\n[Number of Ports] 2\n[Reference] 50\n 75\n", 4,
             "the ports have different references, 50 and 75 ohms; only files with one reference for both can be read"),
            ("v2-reference-short.ts", "[Version] 2.0\n[Number of Ports] 2\n[Reference] 50\n[Network Data]\n", 4,
             "[Reference] needs one resistance for each port"),
            ("v2-data-early.ts", "[Version] 2.0\n[Number of Ports] 2\n" + ok + "\n", 3, "data before [Network Data]"),
            ("v2-count.ts", "\n".join(v2 + sweep[:4]) + "\n[End]\n", 10,
             "[Number of Frequencies] is 5, but the file has 4"),
            ("v2-no-end.ts", "\n".join(v2 + sweep) + "\n", 11, "the file ends before [End]"),
            ("v2-decreasing.ts", "\n".join(v2 + sweep[:2]) + "\n1 1.5 0.3 45 0.2\n", 9,
             "frequency 1 is not above the one before it, 2"),
            ("v2-no-bracket.ts", "[Version 2.0\n", 1, "a keyword without its closing \"]\""),
            # The last line without a line end is a line like the others:
            # what it holds, and what the whole file lacks, is said at its
            # number.
            ("no-end-number.s1p", "# MHz S RI R 50\n" + "\n".join(one[:4]) + "\n5 0.1 x", 6, "not a number: \"x\""),
            ("no-end-short.s2p", "# MHz S RI R 50\n" + "\n".join(sweep) + "\n6 0.1 0.2", 7,
             "3 values for the last frequency; a two-port record has 9"),
            ("no-end-four.s1p", "# MHz S RI R 50\n! four\n" + "\n".join(one[:4]), 6,
             "only 4 points; a measurement needs at least 5"),
            ("no-end-comments.s2p", "! only\n! comments", 2, "no data in the file, only comments and options"),
            ("no-end-options.s1p", "! a\n\n# MHz S RI R 50", 3, "no data in the file, only comments and options"),
            ("no-end-blank.s1p", "! a\n  ", 2, "no data in the file, only comments and options"),
            ("no-end-v2.ts", "\n".join(v2 + sweep), 11, "the file ends before [End]"),
            ("no-end-v2-comment.ts", "\n".join(v2 + sweep) + "\n! no [End]", 12, "the file ends before [End]"),
            ("no-end-keyword.ts", "[Version] 2.0\n[Number of Portz] 2", 2, "[Number of Portz]: not a Touchstone keyword"),
            ("no-end-crlf.s1p", "# MHz S RI R 50\r\n" + "\r\n".join(one[:4]) + "\r\n5 0.1\r", 6,
             "2 values for the last frequency; a one-port record has 3"),
        ]
        paths = [self.files.write(name, text) for name, text, _, _ in cases]
        readings, out = run_probe(paths)
        self.assertSameOnOtherBuild(paths, out)
        for path, (name, _, line, reason) in zip(paths, cases):
            with self.subTest(name=name):
                self.assertEqual(readings[path].error, (line, reason))

    def test_every_later_keyword_is_refused_in_a_1x_file(self):
        """Each keyword of the reader's table that came with a later version
        is refused in a file without that [Version] first, at its line, before
        the option line, after it and among the data; taken in, [Two-Port
        Data Order] 12_21 would read S21 and S12 swapped."""
        later = [(name, version) for name, version in table_keywords() if version is not None]
        names = [name for name, _ in later]
        self.assertGreaterEqual(len(later), 10, names)
        for name in ("two-port data order", "number of frequencies", "network data", "number of ports", "end"):
            self.assertIn(name, names)
        records = ["%d 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8" % k for k in range(1, 6)]
        cases = []
        for name, version in later:
            written = name.title()
            line = " ".join(["[%s]" % written] + ([KEYWORD_ARGUMENTS[name]] if name in KEYWORD_ARGUMENTS else []))
            reason = "[%s] in a file without [Version] %s first" % (written, version)
            for where, lines, number in [("first", [line, "# MHz S RI R 50"] + records, 1),
                                         ("after-options", ["# MHz S RI R 50", line] + records, 2),
                                         ("in-data", ["# MHz S RI R 50"] + records[:3] + [line] + records[3:], 5)]:
                path = self.files.write("%s-%s.s2p" % (name.replace(" ", "-"), where), "\n".join(lines) + "\n")
                cases.append((path, number, reason))
        paths = [path for path, _, _ in cases]
        readings, out = run_probe(paths)
        self.assertSameOnOtherBuild(paths, out)
        for path, number, reason in cases:
            with self.subTest(file=os.path.basename(path)):
                self.assertEqual(readings[path].error, (number, reason))

    def test_the_number_forms_of_c_strtod_and_a_point_at_0_hz(self):
        """Every form of a decimal number that C's strtod takes, whichever
        sign or none, no digit before or after the point, an exponent after
        a bare point: as values, as frequencies from a point at 0 Hz (a DC
        point) up, and as R's number; and files whose sweep starts at 0 Hz
        in either version. The values are the forms' own, as literals."""
        forms = [("+.5", 0.5), ("-.5", -0.5), ("+0.5", 0.5), ("-0.5", -0.5), (".5", 0.5), ("5.", 5.0), ("+5.", 5.0),
                 ("-5.", -5.0), ("5.e3", 5000.0), ("+5.e-3", 0.005), ("-5.E+3", -5000.0), ("+.5e1", 5.0),
                 ("-.5E-1", -0.05), ("+0", 0.0), ("0.", 0.0), ("+.0", 0.0), ("-0.", 0.0)]
        values = self.files.write("values.s1p", "# Hz S RI R +.5e2\n" +
                                  "".join("%d %s %s\n" % (k + 1, text, text) for k, (text, _) in enumerate(forms)))
        frequency_forms = [("0", 0.0), ("+.5", 0.5), ("5.", 5.0), ("+5.e1", 50.0), (".5e3", 500.0), ("+.5E+4", 5000.0)]
        swept = self.files.write("frequencies.s1p", "# Hz S RI R 50\n" +
                                 "".join("%s 0.25 -.125\n" % text for text, _ in frequency_forms))
        f_hz = np.array([0.0, 1e6, 2e6, 5e6, 10e6, 30e6])
        s50 = network_s(f_hz)
        texts = ["0", "1000000.", "2e6", "5e+6", "1e7", "3E7"]
        order_12_21 = ("s11", "s12", "s21", "s22")
        # (name, lines, ports, the line of the point at 0 Hz)
        dc = [("dc.s2p", ["# Hz S RI R 50"] + data_lines(texts, s50), 2, 2),
              ("dc-wrapped.s2p", ["# Hz S RI R 50"] + data_lines(texts, s50, splits=[[1, 8], [5, 4]]), 2, 2),
              ("dc.s1p", ["# Hz S RI R 50"] + data_lines(texts, s50, ports=1), 1, 2),
              ("dc-v2.ts", ["[Version] 2.0", "# Hz S RI R 50", "[Number of Ports] 2", "[Two-Port Data Order] 12_21",
                            "[Number of Frequencies] 6", "[Network Data]"] +
               data_lines(texts, s50, order=order_12_21) + ["[End]"], 2, 7)]
        dc_paths = [self.files.write(name, "\n".join(lines) + "\n") for name, lines, _, _ in dc]
        paths = [values, swept] + dc_paths
        readings, out = run_probe(paths)
        self.assertSameOnOtherBuild(paths, out)
        self.assertEqual(run_probe(paths, "--chunk", "1")[1], out)

        reading = readings[values]
        self.assertIsNone(reading.error)
        self.assertEqual(reading.reference, 50.0)
        got = [(row[1], row[2]) for row in reading.values]
        self.assertEqual(got, [(value, value) for _, value in forms])
        reading = readings[swept]
        self.assertIsNone(reading.error)
        self.assertEqual([row[0] for row in reading.values], [value for _, value in frequency_forms])
        self.assertEqual([(row[1], row[2]) for row in reading.values], [(0.25, -0.125)] * len(frequency_forms))
        for path, (name, _, ports, first_line) in zip(dc_paths, dc):
            with self.subTest(name=name):
                self.assertPoints(readings[path], f_hz, s50, ports=ports, exact=True)
                self.assertEqual(readings[path].lines[0], first_line)

    def test_the_sweep_must_reach_the_frequency(self):
        text = "# MHz S RI R 50\n! from 1 to 5\n" + "\n".join("%g 0.1 0.2" % f for f in (1, 2, 3, 4.5, 5)) + "\n"
        path = self.files.write("sweep.s1p", text)
        cases = [("9e6", (7, "the sweep covers 1 to 5 MHz, not 9 MHz")),
                 ("0.5e6", (3, "the sweep covers 1 to 5 MHz, not 0.5 MHz")),
                 ("5000000.000000001", (7, "the sweep covers 1 to 5 MHz, not 5.000000000000001 MHz")),
                 ("1e6", None), ("5e6", None), ("4.2e6", None)]
        for frequency, error in cases:
            with self.subTest(frequency=frequency):
                readings, _ = run_probe([path], "--covers", frequency)
                self.assertEqual(readings[path].error, error)


class LargeFileTest(unittest.TestCase):

    def test_a_hundred_thousand_points_in_one_pass(self):
        count = 100001
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "large.s2p")
            f_hz = np.linspace(1e6, 30e6, count)
            s = network_s(f_hz)
            # Each record carries a long comment, so the file is several
            # times the points: a reader that kept the text would show it.
            comment = " ! " + "m" * 300
            with open(path, "w") as f:
                f.write("# Hz S RI R 50\n")
                for k in range(count):
                    values = [repr(float(f_hz[k]))] + [repr(float(x)) for n in PAIR_NAMES
                                                       for x in (s[k][PAIR_INDEX[n]].real, s[k][PAIR_INDEX[n]].imag)]
                    f.write(" ".join(values) + comment + "\n")
            file_bytes = os.path.getsize(path)
            readings, _ = run_probe([path], "--summary")
            reading = readings[path]
            self.assertIsNone(reading.error)
            self.assertEqual(reading.points, count)
            self.assertEqual(reading.lines, (2, count + 1))
            grown_kb = reading.maxrss_kb_after - reading.maxrss_kb_before
            points_kb = count * POINT_BYTES / 1024
            print("file %.1f MB, points %.1f MB, peak memory grew by %.1f MB (%.2f times the points)"
                  % (file_bytes / 1e6, points_kb * 1024 / 1e6, grown_kb * 1024 / 1e6, grown_kb / points_kb))
            # The point array doubles as it grows and may be copied as it
            # moves, so a reader that keeps no more than the points stays
            # under twice them; the file's text is over six times them.
            self.assertLess(grown_kb, 2 * points_kb)
            self.assertGreater(file_bytes / 1024, 2 * 3 * points_kb)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--other")
    parser.add_argument("--large", action="store_true")
    OPTIONS, rest = parser.parse_known_args()
    tests = ["LargeFileTest"] if OPTIONS.large else ["ReaderTest"]
    unittest.main(argv=[sys.argv[0]] + (rest or tests), verbosity=2)
