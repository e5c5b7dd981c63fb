"""The probe's build sheet: what its parts take held to a nodal analysis
of the whole circuit by numpy, and the sheet printed by Debian's Chromium
on one page, with every figure of the report's parts block on it (read
back by poppler's pdftotext), its pictures well-formed and its winding
to the core's scale.

    sheet_test.py PROBE --parts VANTREL_PARTS [--other OTHER_PROBE] [--bytes-only]

With --other (the host build's probe, when this is another build's), both
write the same bytes; --bytes-only runs that test alone."""

import decimal
import html.parser
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from probe_runs import command, parse_options, run  # noqa: E402

OPTIONS = None

Z0 = 50
DEFAULT_WATTS = 100

# The design frequency, then the options: lossless and lossy coils, the
# largest and smallest resistors, a low transmit power, the band's two
# ends, a coil beyond what squeezing reaches (45 MHz wants 10 % more),
# and the response block on the sheet too.
CASES = [
    ["14"],
    ["14", "--coil-q", "100", "--power", "5", "--response"],
    ["0.1", "--coil-q", "50", "--resistor", "1000"],
    ["54", "--resistor", "1", "--response"],
    ["0.0900000035762786865234375", "--power", "1500"],
    ["45", "--response"],
    ["9", "--sweep", "1", "30", "401", "--power", "10"],
]
# Where the probe prints the stress, as multiples of the design frequency.
STRESS_MULTIPLES = [1, 0.3, 0.5, 0.9, 1.1, 2, 3, 10]
DEFAULT_SWEEP_POINTS = 1001


def from_bits(word):
    return struct.unpack("<d", bytes.fromhex(word)[::-1])[0]


def option(case, name, default):
    return float(case[case.index(name) + 1]) if name in case else default


def report_arguments(case):
    """The case's options that the command's report takes."""
    args = [case[0]]
    for name in ["--resistor", "--coil-q"]:
        if name in case:
            args += [name, case[case.index(name) + 1]]
    return args


def sweep_of(case):
    mhz = float(case[0])
    if "--sweep" in case:
        i = case.index("--sweep")
        return numpy.linspace(float(case[i + 1]) * 1e6, float(case[i + 2]) * 1e6, int(case[i + 3]))
    return mhz * 1e6 * 10 ** numpy.linspace(-1, 1, DEFAULT_SWEEP_POINTS)


def nodal_stress(hz, r1, r2, henries, farads, q, watts):
    """R1's and R2's watts and C1's and C2's RMS volts, from a nodal
    analysis of the four nodes (the ports, the junction, the bridge arm's
    middle) fed by a source of available power watts behind 50 ohms."""
    w = 2 * math.pi * hz
    coil = 1j * w * henries + (w * henries / q if q else 0)
    y = numpy.zeros((4, 4), complex)

    def add(a, b, admittance):
        y[a, a] += admittance
        if b is not None:
            y[b, b] += admittance
            y[a, b] -= admittance
            y[b, a] -= admittance

    p1, p2, j, middle = range(4)
    add(p1, j, 1 / r1)
    add(p2, j, 1 / r2)
    add(p1, middle, 1 / coil)
    add(middle, p2, 1j * w * farads)
    add(j, None, 1 / coil)
    add(j, None, 1j * w * farads)
    add(p1, None, 1 / Z0)
    add(p2, None, 1 / Z0)
    source = math.sqrt(4 * Z0 * watts)  # an EMF whose available power is watts
    current = numpy.zeros(4, complex)
    current[p1] = source / Z0
    v = numpy.linalg.solve(y, current)
    return numpy.array([abs(v[p1] - v[j]) ** 2 / r1, abs(v[p2] - v[j]) ** 2 / r2,
                        abs(v[middle] - v[p2]), abs(v[j])])


def fixed(value, decimals, sign=False):
    """Fixed decimals as the reports round them: the 17 significant
    digits of the value, rounded half up."""
    digits = decimal.Decimal("%.17g" % abs(value)).quantize(decimal.Decimal(1).scaleb(-decimals),
                                                           rounding=decimal.ROUND_HALF_UP)
    return ("-" if value < 0 else "+" if sign else "") + str(digits)


def normalised(text):
    """The text without its white space: the printed page breaks lines
    where it will, and pdftotext finds spaces by the gaps between glyphs."""
    return "".join(text.split())


def parts_block_cells(text):
    """Each label and cell of the text report's parts block, as shown."""
    cells = []
    for line in text.splitlines():
        if line.startswith("  response"):
            break
        cells += [cell for cell in re.split(r" {2,}", line.strip()) if cell]
    return cells


def printed_pdf(sheet, folder, name):
    """The sheet printed to PDF by Chromium, on its default paper (Letter)."""
    page = os.path.join(folder, name + ".html")
    pdf = os.path.join(folder, name + ".pdf")
    with open(page, "wb") as f:
        f.write(sheet)
    flags = ["--headless", "--disable-gpu", "--no-pdf-header-footer", "--no-first-run",
             "--user-data-dir=" + os.path.join(folder, "chromium-" + name), "--print-to-pdf=" + pdf]
    # Chromium will not start as root with its sandbox.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    subprocess.run([shutil.which("chromium") or "/usr/bin/chromium"] + flags + ["file://" + page],
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=120, check=True)
    return pdf


def pdf_pages_and_text(pdf):
    """The PDF's page count and its text without white space."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"(?m)^Pages:\s+(\d+)$", info).group(1))
    return pages, normalised(subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True,
                                            check=True).stdout)


def block_lines(text, first_label):
    """A text report's block from the line labelled first_label to the
    end, each line as (the label it comes under, its cells)."""
    lines, label, inside = [], "", False
    for line in text.splitlines():
        head = line[2:16].strip()
        inside = inside or head == first_label
        if not inside:
            continue
        label = head or label
        lines.append((label, [cell for cell in re.split(r" {2,}", line.strip()) if cell]))
    return lines


class TagBalance(html.parser.HTMLParser):
    """Every element closed in the order it was opened, but HTML's void ones."""
    VOID = {"meta", "br", "img", "input", "link", "hr"}

    def __init__(self):
        super().__init__()
        self.stack = []
        self.faults = []

    def handle_starttag(self, tag, attrs):
        if tag not in self.VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        pass

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.faults.append("</%s> closes %r" % (tag, self.stack[-1:]))
        else:
            self.stack.pop()


class BuildSheets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vantrel-sheet-")
        cls.sheets = [run(OPTIONS.probe, case) for case in CASES]
        cls.stresses = [run(OPTIONS.probe, case + ["--stress"]) for case in CASES]
        if not OPTIONS.bytes_only:
            cls.reports = [json.loads(run(OPTIONS.parts, ["--json"] + report_arguments(case)))[0] for case in CASES]
            cls.texts = [run(OPTIONS.parts, report_arguments(case)).decode() for case in CASES]

    def skip_without_command(self):
        if OPTIONS.bytes_only:
            self.skipTest("no command to compare with")

    def stress_rows(self, i):
        return [(line.split()[0], numpy.array([from_bits(w) for w in line.split()[1:]]))
                for line in self.stresses[i].decode().splitlines()]

    def oracle(self, i, hz):
        case = CASES[i]
        built = self.reports[i]["as_built"]
        resistor = option(case, "--resistor", 51)
        return nodal_stress(hz, resistor, resistor, built["microhenries"] * 1e-6, built["picofarads"] * 1e-12,
                            option(case, "--coil-q", 0), option(case, "--power", DEFAULT_WATTS))

    def assert_stress(self, values, expected, watts):
        # Watts to a part in 1e9 of the power, volts to 1e-9 of the
        # source's; nearly nothing where nearly nothing flows.
        volts = math.sqrt(Z0 * watts)
        numpy.testing.assert_allclose(values[:2], expected[:2], rtol=1e-9, atol=1e-12 * watts)
        numpy.testing.assert_allclose(values[2:], expected[2:], rtol=1e-9, atol=1e-12 * volts)

    def test_parts_take_what_a_nodal_analysis_gives(self):
        self.skip_without_command()
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                rows = self.stress_rows(i)
                watts = option(case, "--power", DEFAULT_WATTS)
                mhz = float(case[0])
                points = [values for tag, values in rows if tag == "s"]
                self.assertEqual(len(points), len(STRESS_MULTIPLES))
                for multiple, values in zip(STRESS_MULTIPLES, points):
                    self.assertEqual(values[0], mhz * 1e6 * multiple)
                    self.assert_stress(values[1:], self.oracle(i, values[0]), watts)
                # The most each resistor takes over the sweep, and where.
                sweep = sweep_of(case)
                everywhere = numpy.array([self.oracle(i, hz) for hz in sweep])
                for tag, column in [("r1", 0), ("r2", 1)]:
                    values = dict(rows)[tag]
                    k = int(numpy.argmax(everywhere[:, column]))
                    self.assertAlmostEqual(values[0] / sweep[k], 1, delta=1e-12)
                    self.assert_stress(values[1:], everywhere[k], watts)

    def pdf_of(self, i):
        return printed_pdf(self.sheets[i], self.folder, str(i))

    def test_prints_on_one_page_with_every_figure(self):
        self.skip_without_command()
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                pdf = self.pdf_of(i)
                info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
                self.assertRegex(info, r"(?m)^Pages:\s+1$")
                printed = normalised(subprocess.run(["pdftotext", pdf, "-"], capture_output=True,
                                                    text=True, check=True).stdout)
                # Every label and cell of the parts block, as the command's text report shows it.
                for cell in parts_block_cells(self.texts[i]):
                    self.assertIn(normalised(cell), printed)
                # The figures of its JSON, in the report's own words.
                report = self.reports[i]
                built = report["as_built"]
                coil = next(c for c in report["coils"] if c["core"] == built["core"])
                wanted = ["Port 1 (P1)", "Port 2 (P2)", "C0G/NP0, 5 %",
                          "window's value %r pF" % report["capacitance"]["picofarads"],
                          "window's value %r uH" % report["inductance"]["microhenries"],
                          "%d turns of AWG %d (%s mm) enamelled copper on a %s core" % (
                              coil["turns"], coil["wire"]["awg"], fixed(coil["wire"]["diameter_mm"], 3), coil["core"]),
                          "cut %s mm (%s in)" % (fixed(coil["wire"]["length_mm"], 0),
                                                 fixed(coil["wire"]["length_mm"] / 25.4, 1)),
                          "should be %s uH" % fixed(built["target_microhenries"], 3)]
                for other in report["coils"]:
                    wanted += ["%s AL %d uH/100t %d turns %s uH %s %%" % (
                        other["core"], other["al"], other["turns"], fixed(other["microhenries"], 3),
                        fixed(other["error_percent"], 2, sign=True))]
                # What the parts take, from the nodal analysis.
                watts = option(case, "--power", DEFAULT_WATTS)
                at_f = self.oracle(i, float(case[0]) * 1e6)
                wanted += ["R1 %s W, R2 %s W" % (fixed(at_f[0], 2), fixed(at_f[1], 2)),
                           "C1 %s V RMS (%s V peak), C2 %s V RMS" % (fixed(at_f[2], 1), fixed(at_f[2] * math.sqrt(2), 1),
                                                                  fixed(at_f[3], 1)),
                           "at %g W from a 50-ohm source" % watts]
                for text in wanted:
                    self.assertIn(normalised(text), printed)

    def test_pictures_and_page_are_well_formed(self):
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                page = self.sheets[i].decode("utf-8")
                self.assertTrue(page.startswith("<!DOCTYPE html>\n"))
                balance = TagBalance()
                balance.feed(page)
                balance.close()
                self.assertEqual(balance.faults, [])
                self.assertEqual(balance.stack, [])
                pictures = re.findall(r"<svg .*?</svg>", page, re.S)
                self.assertEqual(len(pictures), 2)
                for picture in pictures:
                    ElementTree.fromstring(picture)
                # Self-contained: nothing fetched from elsewhere.
                self.assertNotRegex(page, r"(src|href)=")

    def test_winding_is_drawn_to_the_core_scale(self):
        self.skip_without_command()
        space = "{http://www.w3.org/2000/svg}"
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                report = self.reports[i]
                coil = next(c for c in report["coils"] if c["core"] == report["as_built"]["core"])
                picture = re.search(r'<svg class="winding".*?</svg>', self.sheets[i].decode(), re.S).group(0)
                svg = ElementTree.fromstring(picture)
                ring = svg.find(space + "circle")
                self.assertAlmostEqual(float(ring.get("r")), (coil["od_mm"] + coil["id_mm"]) / 4, delta=0.005)
                self.assertAlmostEqual(float(ring.get("stroke-width")), (coil["od_mm"] - coil["id_mm"]) / 2,
                                       delta=0.005)
                group = svg.find(space + "g")
                wire = coil["wire"]["diameter_mm"]
                self.assertAlmostEqual(float(group.get("stroke-width")), wire, delta=0.005)
                lines = [[float(line.get(k)) for k in ["x1", "y1", "x2", "y2"]] for line in group]
                turns, leads = lines[:-2], lines[-2:]
                self.assertEqual(len(turns), coil["turns"])
                centre = float(ring.get("cx"))
                angles = []
                for x1, y1, x2, y2 in turns:
                    # From the hole's edge across the ring, the wire's centre
                    # half its diameter off the core (to the drawing's
                    # hundredths of a millimetre, its centre's too).
                    self.assertAlmostEqual(math.hypot(x1 - centre, y1 - centre), (coil["id_mm"] - wire) / 2,
                                           delta=0.02)
                    self.assertAlmostEqual(math.hypot(x2 - centre, y2 - centre), (coil["od_mm"] + wire) / 2,
                                           delta=0.02)
                    angles.append(math.degrees(math.atan2(x1 - centre, y1 - centre)) % 360)
                # Evenly spread, the leads' gap at the bottom.
                steps = numpy.diff(angles)
                if len(steps):
                    numpy.testing.assert_allclose(steps, 330 / (len(turns) - 1), atol=0.2)
                    self.assertAlmostEqual(angles[0], 15, delta=0.2)
                for (x1, y1, x2, y2), turn in zip(leads, [turns[0], turns[-1]]):
                    self.assertAlmostEqual(x1, turn[2], delta=0.01)
                    self.assertGreater(math.hypot(x2 - centre, y2 - centre), math.hypot(x1 - centre, y1 - centre))

    def test_the_other_build_writes_the_same_bytes(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        for i, case in enumerate(CASES):
            with self.subTest(case=case):
                self.assertEqual(run(OPTIONS.other, case), self.sheets[i])
                self.assertEqual(run(OPTIONS.other, case + ["--stress"]), self.stresses[i])


# The command's own sheets: what the probe's are, with the session's
# blocks (the response, and the measurement's with one), on one page of
# Letter and of A4 at the frequency with the most cores.
# A measurement named by a path of 2,000 characters, which its block's
# first line wraps over many rows, so the report is printed smaller; and
# one of 3,800, too many rows for the whole block.
LONGER_PATH = "/".join(["d" * 199] * 10) + "/board.s2p"
LONG_PATH = "/".join(["d" * 199] * 19) + "/board.s2p"
# A board with steps to take, under that long a path.
LONG_LOW_PATH = os.path.join(os.path.dirname(LONG_PATH), "low.s2p")
COMMAND_CASES = [
    ["14"],
    ["10", "--power", "400", "--coil-q", "80"],
    ["10", "--measured", "board.s2p", "--power", "5"],
    ["14", "--measured", "board.s2p", "--sweep", "7:28:401"],
    ["0.29", "--measured", "low.s2p"],
    ["10", "--measured", LONGER_PATH],
    ["10", "--measured", LONG_PATH],
    ["0.29", "--measured", LONG_LOW_PATH],
]
# The measured block's lines a sheet keeps when the whole block does not
# fit: the arms and the advice, with its steps.
MEASURED_KEPT = ["bridge arm", "shunt arm", "advice", "capacitor", "steps", "if followed"]
# Where A4's page is set in place of Chromium's Letter.
A4 = b"@page{size:A4;"


class CommandSheets(unittest.TestCase):
    """vantrel-parts --sheet, printed: one page, with every figure of the
    parts and response blocks, and of a measurement its arms and advice at
    least, every line where they fit."""

    @classmethod
    def setUpClass(cls):
        if OPTIONS.bytes_only:
            raise unittest.SkipTest("no command to compare with")
        cls.folder = tempfile.mkdtemp(prefix="vantrel-sheet-command-")
        # A board built for 13.5 MHz with lossy coils, measured for 14 and
        # for 10 MHz, where it resonates far off and is warned of.
        board = run(OPTIONS.parts, ["--coil-q", "80", "--sweep", "5:30:2001", "--s2p", "-", "13.5"])
        with open(os.path.join(cls.folder, "board.s2p"), "wb") as f:
            f.write(board)
        # And one for the frequency with the most cores.
        low = run(OPTIONS.parts, ["--coil-q", "80", "--sweep", "0.1:1:2001", "--s2p", "-", "0.28"])
        with open(os.path.join(cls.folder, "low.s2p"), "wb") as f:
            f.write(low)
        for path in (LONGER_PATH, LONG_PATH):
            os.makedirs(os.path.join(cls.folder, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(cls.folder, path), "wb") as f:
                f.write(board)
        with open(os.path.join(cls.folder, LONG_LOW_PATH), "wb") as f:
            f.write(low)

    def command(self, args):
        done = subprocess.run(command(OPTIONS.parts, args), stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=300, cwd=self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_prints_on_one_page_with_the_blocks_figures(self):
        for i, case in enumerate(COMMAND_CASES):
            # Windows opens no path of more than 260 characters.
            if OPTIONS.parts.endswith(".exe") and any(p in case for p in (LONG_PATH, LONGER_PATH, LONG_LOW_PATH)):
                continue
            with self.subTest(case=case):
                # The report beside the file, from the same run.
                path = os.path.join(self.folder, "%d.sheet.html" % i)
                text = self.command(["--sheet", path] + case).decode()
                with open(path, "rb") as f:
                    sheet = f.read()
                self.assertEqual(self.command(["--sheet", "-"] + case), sheet)
                for paper, page in [("letter", sheet), ("a4", sheet.replace(b"@page{", A4, 1))]:
                    pages, printed = pdf_pages_and_text(printed_pdf(page, self.folder, "%d-%s" % (i, paper)))
                    self.assertEqual(pages, 1, paper)
                    for cell in parts_block_cells(text):
                        self.assertIn(normalised(cell), printed)
                    for label, cells in block_lines(text, "response"):
                        if label == "measured":
                            break
                        for cell in cells:
                            self.assertIn(normalised(cell), printed)
                    watts = option(case, "--power", DEFAULT_WATTS)
                    self.assertIn(normalised("at %g W from a 50-ohm source" % watts), printed)
                    measured = block_lines(text, "measured")
                    self.assertEqual(bool(measured), "--measured" in case)
                    kept = [cells for label, cells in measured if label in MEASURED_KEPT]
                    self.assertTrue(not measured or kept)
                    # pdftotext reads the labels' column apart from the
                    # cells: each is looked for alone.
                    for cells in kept:
                        for cell in cells:
                            self.assertIn(normalised(cell), printed)
                    # The short block of a board on its frequency fits
                    # whole; one named by a long path keeps what it must.
                    if case[0] == "14" and measured:
                        for label, cells in measured:
                            for cell in cells:
                                self.assertIn(normalised(cell), printed)
                    if LONG_PATH in case or LONG_LOW_PATH in case:
                        self.assertNotIn(normalised(LONG_PATH[:60]), printed)


if __name__ == "__main__":
    OPTIONS, rest = parse_options()
    unittest.main(argv=[sys.argv[0]] + rest)
