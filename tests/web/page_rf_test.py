"""The page's response and measurement in a real headless Chromium, held
to the native vantrel-parts byte for byte: the plot, the Touchstone
download, the figures and a measurement read from a file chosen in the
page, made by a model of the circuit of the test's own.

    page_rf_test.py WEB_DIR NATIVE_VANTREL_PARTS SCREENSHOT_DIR [TEST...]

Run with Debian's python3, which has selenium and numpy."""

import base64
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import numpy as np
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import page_test
from page_test import enter, open_page, text
from window_rules import cut_half_up

NATIVE = None
FILES = None  # a folder of measurement files, made once
Z0 = 50.0
RESISTOR = 51.0
# Above this the reports write "> 60 dB": no bench instrument resolves more.
LOSS_SHOWN_DB = 60
# Ideal values at 14 MHz as built: the E12 pair's total and T68-6's 11 turns.
BUILT_PICOFARADS = 227.0
BUILT_MICROHENRIES = 0.5687
# The board as a builder might have it: each part a little off, coils of Q 120.
# The most points a sweep may have, and the bytes each takes in the core.
LONG_POINTS = 100001
POINT_BYTES = 72
BOARD = {"l1": BUILT_MICROHENRIES * 1.04e-6, "c1": BUILT_PICOFARADS * 0.98e-12,
         "l2": BUILT_MICROHENRIES * 0.97e-6, "c2": BUILT_PICOFARADS * 1.015e-12, "q": 120.0}
# One whose coils are further off, which the advice has steps for: the plot
# then draws every kind of curve.
ADVISED_BOARD = dict(BOARD, l1=BUILT_MICROHENRIES * 1.09e-6, l2=BUILT_MICROHENRIES * 0.93e-6)


# --- The native command ----------------------------------------------------

def native(args, cwd=None):
    """(exit status, standard output as bytes, standard error as text)."""
    done = subprocess.run([NATIVE] + list(args), cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8")


def native_output(args, cwd=None):
    status, out, err = native(args, cwd)
    if status != 0:
        raise AssertionError("vantrel-parts %s: %s" % (" ".join(args), err))
    return out


def member(json_text, key):
    """The raw text of a member's object value, by its braces, as written."""
    start = json_text.index('"%s": {' % key) + len(key) + 4
    depth = 0
    for i in range(start, len(json_text)):
        depth += {"{": 1, "}": -1}.get(json_text[i], 0)
        if depth == 0:
            return json_text[start:i + 1]
    raise AssertionError("no end to %s" % key)


def text_block(report, first_label, last_label=None):
    """The lines of a text report's block, from the line labelled first to
    the one labelled last (or the end), each with its white space runs made
    one space, as a browser shows them."""
    lines = report.decode("utf-8").splitlines()
    labels = [line[:16].strip() for line in lines]
    start = labels.index(first_label)
    end = labels.index(last_label, start + 1) if last_label else len(lines)
    # Where the command names its option, the page names its field.
    return [" ".join(line.split()).replace("(give --turns N ", '(give "Turns wound on each coil" ')
            for line in lines[start:end]]


# --- An independent model of the board --------------------------------------

def board_s(frequencies, board):
    """S at 50 ohms of the bridged-T: the three nodes' admittance matrix,
    the centre junction eliminated; a coil of quality q has w L / q in
    series."""
    w = 2 * np.pi * frequencies
    za = w * board["l1"] / board["q"] + 1j * w * board["l1"] + 1 / (1j * w * board["c1"])
    yb = 1 / (w * board["l2"] / board["q"] + 1j * w * board["l2"]) + 1j * w * board["c2"]
    y = np.zeros((len(w), 3, 3), dtype=complex)
    y[:, 0, 0] = y[:, 1, 1] = 1 / RESISTOR + 1 / za
    y[:, 0, 1] = y[:, 1, 0] = -1 / za
    y[:, 0, 2] = y[:, 2, 0] = y[:, 1, 2] = y[:, 2, 1] = -1 / RESISTOR
    y[:, 2, 2] = 2 / RESISTOR + yb
    ports = y[:, :2, :2] - y[:, :2, 2:3] * y[:, 2:3, :2] / y[:, 2:3, 2:3]
    unit = np.eye(2)[None, :, :]
    return np.matmul(unit - Z0 * ports, np.linalg.inv(unit + Z0 * ports))


def write_board(path, low_hz, high_hz, points, board=BOARD):
    """A two-port file in MHz and MA, as a VNA program writes one."""
    f = np.linspace(low_hz, high_hz, points)
    s = board_s(f, board)
    columns = [f / 1e6]
    for row, column in [(0, 0), (1, 0), (0, 1), (1, 1)]:
        columns += [np.abs(s[:, row, column]), np.angle(s[:, row, column], deg=True)]
    np.savetxt(path, np.column_stack(columns), fmt="%.17g", header="the test's model of a built board",
               comments="! ")
    with open(path, "r+") as out:
        lines = out.read().split("\n", 1)
        out.seek(0)
        out.write(lines[0] + "\n# MHz S MA R 50\n" + lines[1])


def make_files(folder):
    # Long enough to reach the page in several pieces, and as long as a
    # sweep can be.
    write_board(os.path.join(folder, "board.s2p"), 7e6, 28e6, 4001)
    write_board(os.path.join(folder, "long.s2p"), 7e6, 28e6, LONG_POINTS)
    write_board(os.path.join(folder, "narrow.s2p"), 1e6, 5e6, 101)
    write_board(os.path.join(folder, "advised.s2p"), 7e6, 28e6, 401, ADVISED_BOARD)
    files = {
        "token.s2p": "# MHz S RI R 50\n14 0.1 0.2 0.3 0.4 0.5 0.6 0.7 O.8\n",
        "empty.s1p": "",
        "admittance.s2p": "# MHz Y RI R 50\n14 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n",
    }
    for name, content in files.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(content)


# --- The page ---------------------------------------------------------------

def browser():
    return page_test.BROWSER


def fetch_bytes(url):
    """The bytes behind an address of the page (a blob's), fetched in it."""
    encoded = browser().execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch(arguments[0]).then(r => r.arrayBuffer()).then(buffer => {"
        "  const bytes = new Uint8Array(buffer); let s = '';"
        "  for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode(...bytes.subarray(i, i + 32768));"
        "  done(btoa(s)); }).catch(e => done('failed: ' + e));", url)
    if encoded.startswith("failed: "):
        raise AssertionError("%s: %s" % (url, encoded))
    return base64.b64decode(encoded)


# The core on its own in the page, called as the page calls it: the file
# chosen in the page's file input read whole as many times as asked, in
# 64 KiB pieces, then the frequency calculated. Gives what
# vantrel_calculate wrote, as it wrote it, and the memory's size before
# the first reading and after each.
CALL_CORE = """
const [frequency, readings, settings, done] = arguments;
(async () => {
  let pieces = [], core;
  const write = (at, length) => pieces.push(new Uint8Array(core.memory.buffer, at, length).slice());
  const wasm = await loadModule();
  core = (await WebAssembly.instantiate(wasm, {vantrel: {write}})).instance.exports;
  const put = (bytes) => {
    const memory = new Uint8Array(core.memory.buffer);
    memory.set(bytes, core.vantrel_input());
    memory[core.vantrel_input() + bytes.length] = 0;
  };
  const memory = [core.memory.buffer.byteLength];
  const file = document.getElementById('measurement').files[0];
  for (let n = 0; n < readings; ++n) {
    put(new TextEncoder().encode(file.name));
    core.vantrel_open_measurement();
    for (let at = 0; at < file.size; at += 65536) {
      const piece = new Uint8Array(await file.slice(at, at + 65536).arrayBuffer());
      new Uint8Array(core.memory.buffer).set(piece, core.vantrel_input());
      core.vantrel_read_measurement(piece.length);
    }
    core.vantrel_close_measurement();
    memory.push(core.memory.buffer.byteLength);
  }
  pieces = [];
  if (settings !== null) {
    put(new TextEncoder().encode(settings));
    if (!core.vantrel_settings()) throw new Error('settings refused: ' + settings);
  }
  pieces = [];
  put(new TextEncoder().encode(frequency));
  core.vantrel_calculate();
  done({json: new TextDecoder().decode(await new Blob(pieces).arrayBuffer()), memory});
})().catch((e) => done({failed: String(e)}));
"""


def call_core(frequency, readings=0, settings=None):
    result = browser().execute_async_script(CALL_CORE, frequency, readings, settings)
    if "failed" in result:
        raise AssertionError(result["failed"])
    return result


def core_json(frequency, readings=0, settings=None):
    return call_core(frequency, readings, settings)["json"]


def choose_file(path):
    """Chooses a file in the page's file input, as a person would, and
    waits until the page has read it."""
    before = browser().execute_script("return document.documentElement.dataset.read || '0'")
    browser().find_element(By.ID, "measurement").send_keys(path)
    WebDriverWait(browser(), 60).until(
        lambda b: b.execute_script("return document.documentElement.dataset.read || '0'") != before)


def plot_bytes():
    return fetch_bytes(browser().find_element(By.ID, "response").get_attribute("src"))


SVG = "{http://www.w3.org/2000/svg}"
# The smallest text a page may show, in CSS pixels.
SMALLEST_TEXT_PX = 11.0


def smallest_font(element, inherited):
    """The smallest font size, in user units, of any text in the plot: each
    element's own, or the one it inherits."""
    size = float(element.get("font-size", inherited))
    sizes = [size] if element.tag == SVG + "text" else []
    sizes += [smallest_font(child, size) for child in element]
    return min(sizes, default=float("inf"))


def shown_plot_text_px():
    """The plot's smallest text as the page shows it: its size in user
    units times the image's width over the drawing's."""
    root = ElementTree.fromstring(plot_bytes())
    drawing = float(root.get("viewBox").split()[2])
    shown = browser().execute_script("return document.getElementById('response').clientWidth")
    return root, smallest_font(root, 16) * shown / drawing, shown


# The plot the page shows, laid out by Chromium in the page at the width
# the image has: each text's box in CSS pixels with its words, and the
# smallest text's size.
TEXT_BOXES = """
const done = arguments[arguments.length - 1];
const image = document.getElementById('response');
fetch(image.src).then(r => r.text()).then(svgText => {
  const parsed = new DOMParser().parseFromString(svgText, 'image/svg+xml');
  const svg = document.importNode(parsed.documentElement, true);
  const holder = document.createElement('div');
  holder.style.cssText = 'position: absolute; left: 0; top: 0; width: ' + image.clientWidth + 'px';
  svg.style.cssText = 'display: block; width: ' + image.clientWidth + 'px';
  holder.appendChild(svg);
  document.body.appendChild(holder);
  const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
  const boxes = [...svg.querySelectorAll('text')].map(t => {
    const r = t.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom, t.textContent, parseFloat(getComputedStyle(t).fontSize) * scale];
  });
  holder.remove();
  done(boxes);
}).catch(e => done('failed: ' + e));
"""


def shown_text_boxes():
    boxes = browser().execute_async_script(TEXT_BOXES)
    if isinstance(boxes, str):
        raise AssertionError(boxes)
    return boxes


def overlapping(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def axe_violations():
    """The accessibility scanner's serious and critical findings."""
    with open(page_test.AXE_SCRIPT) as f:
        browser().execute_script(f.read())
    result = browser().execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document).then(r => done(r.violations.map(v => [v.id, v.impact])));")
    return [v for v in result if v[1] in ("serious", "critical")]


def shown_rows(table_id):
    """A block's table as rows of cell texts, the label first."""
    table = browser().find_element(By.ID, table_id)
    return [[c.text for c in row.find_elements(By.CSS_SELECTOR, "th, td")]
            for row in table.find_elements(By.CSS_SELECTOR, "tr")]


def as_lines(rows):
    """Rows as the text report's lines read, white space runs made one."""
    return [" ".join(" ".join(filter(None, row)).split()) for row in rows]


def shown_measured():
    rows = browser().find_elements(By.CSS_SELECTOR, "#measured tr")
    return [" ".join(c.text for c in row.find_elements(By.CSS_SELECTOR, "th, td")).strip() for row in rows]


def page_state():
    """Everything a refused file must leave as it was."""
    return {"plot": plot_bytes(), "figures": shown_rows("figures"),
            "s2p": fetch_bytes(browser().find_element(By.ID, "s2p").get_attribute("href")),
            "parts": text("parts"), "values": (text("capacitance"), text("inductance"))}


def no_sideways_scroll(test):
    widths = browser().execute_script(
        "return [window.innerWidth, document.documentElement.scrollWidth, document.documentElement.clientWidth]")
    test.assertLessEqual(widths[1], widths[2], "the page scrolls sideways at %d px" % widths[0])


# --- The figures, formatted by the test ------------------------------------

def db(value, decimals=2):
    return cut_half_up(value, decimals) + " dB"


def loss(value, decimals=2):
    return "> 60 dB" if value is None or value > LOSS_SHOWN_DB else db(value, decimals)


def mhz(value):
    """At least four significant digits."""
    decimals = max(0, 3 - int(np.floor(np.log10(value))))
    return cut_half_up(value, decimals)


def swr(return_loss_db):
    """(1 + |S11|) / (1 - |S11|) of a return loss, to two decimals; a
    perfect match (null) is 1."""
    reflection = 0 if return_loss_db is None else 10 ** (-return_loss_db / 20)
    return cut_half_up((1 + reflection) / (1 - reflection), 2)


def expected_cells(figures):
    low, high = figures["band_mhz"]
    return [db(figures["through_loss_db"]), loss(figures["return_loss_db"]), swr(figures["return_loss_db"]),
            "%s-%s MHz" % (mhz(low), mhz(high)),
            "%s at %s MHz" % (loss(figures["worst_return_loss_db"]), mhz(figures["worst_return_loss_mhz"])),
            swr(figures["worst_return_loss_db"])]


class Response(unittest.TestCase):
    def setUp(self):
        browser().set_window_size(1280, 1000)

    def test_the_plot_is_the_commands_svg(self):
        open_page()
        for frequency in ["14", "1.8", "0.1", "54", "3.5e0"]:
            with self.subTest(frequency=frequency):
                enter(frequency)
                self.assertEqual(plot_bytes(), native_output(["--svg", "-", frequency]))
                plot = browser().find_element(By.ID, "response")
                self.assertTrue(plot.get_attribute("src").startswith("blob:"))
                self.assertGreater(browser().execute_script("return arguments[0].naturalWidth", plot), 0)

    def test_the_downloads_are_the_commands_files(self):
        open_page()
        for frequency, stem in [("14", "vantrel-14-MHz"), ("1.4e1", "vantrel-14-MHz"), (" 7.10", "vantrel-7.1-MHz"),
                                ("0.0974", "vantrel-0.0974-MHz")]:
            enter(frequency)
            for link_id, words, suffix, option in [("s2p", "Download Touchstone (.s2p)", ".s2p", "--s2p"),
                                                   ("spice", "Download SPICE netlist (.cir)", ".cir", "--spice")]:
                with self.subTest(frequency=frequency, file=link_id):
                    link = browser().find_element(By.ID, link_id)
                    self.assertEqual(link.text, words)
                    self.assertEqual(link.get_attribute("download"), stem + suffix)
                    self.assertEqual(fetch_bytes(link.get_attribute("href")), native_output([option, "-", frequency]))

    def test_the_figures_are_the_commands(self):
        open_page()
        for frequency in ["14", "0.0901", "54", "28.5"]:
            with self.subTest(frequency=frequency):
                enter(frequency)
                expected = json.loads(native_output(["--json", frequency]))[0]["response"]
                raw = native_output(["--json", frequency]).decode("utf-8")
                self.assertEqual(member(core_json(frequency), "response"), member(raw, "response"))
                rows = shown_rows("figures")
                self.assertEqual(rows[:2], [["", "ideal", "as built"], ["response", "R 51 ohms, lossless coils"]])
                rows = rows[1:]
                self.assertEqual([row[0] for row in rows[1:]], ["through loss", "return loss", "SWR", "band",
                                                                 "worst return", "worst SWR"])
                ideal, built = expected_cells(expected["ideal"]), expected_cells(expected["as_built"])
                self.assertEqual([row[1:] for row in rows[1:]], [list(pair) for pair in zip(ideal, built)])
                # The same lines as the command's text report, the column
                # heads drawn as the table's head.
                block = text_block(native_output([frequency]), "response")
                self.assertEqual(as_lines(shown_rows("figures")), [block[1], block[0]] + block[2:])
                alt = browser().find_element(By.ID, "response").get_attribute("alt")
                self.assertIn("for %s MHz" % expected_frequency(frequency), alt)
                self.assertIn("through loss %s, return loss %s, band %s" % (built[0], built[1], built[3]), alt)

    def test_a_phone_width_scrolls_only_down(self):
        browser().set_window_size(360, 800)
        open_page("?f=14")
        no_sideways_scroll(self)
        plot = browser().find_element(By.ID, "response")
        self.assertLessEqual(plot.rect["x"] + plot.rect["width"], browser().execute_script("return innerWidth"))
        choose_file(os.path.join(FILES, "board.s2p"))
        self.assertTrue(shown_measured())
        no_sideways_scroll(self)
        save_screenshot("screenshot-web-measured-phone.png", 360)


    def test_the_plot_text_stays_readable_at_every_width(self):
        # Narrow screens get the core's narrow layout, 320 units across (as
        # tall as what it stacks), wide ones the command's plot; at 930 px
        # the wide plot's 12-unit text is at its smallest.
        for width, across in [(360, 320), (600, 320), (930, 900), (1280, 900)]:
            with self.subTest(width=width):
                browser().set_window_size(width, 900)
                open_page("?f=14")
                root, smallest, shown = shown_plot_text_px()
                print("plot at %d px: %d px wide, smallest text %.1f px" % (width, shown, smallest))
                _, _, drawing_across, down = map(float, root.get("viewBox").split())
                self.assertEqual(drawing_across, across)
                self.assertGreaterEqual(smallest, SMALLEST_TEXT_PX)
                # Drawn in its own proportions, not the wide plot's.
                height = browser().execute_script("return document.getElementById('response').clientHeight")
                self.assertAlmostEqual(height / shown, down / across, delta=0.01)
                wide = ElementTree.fromstring(native_output(["--svg", "-", "14"]))
                for tag in ["title", "desc"]:
                    self.assertEqual(root.find(SVG + tag).text, wide.find(SVG + tag).text)
        # Turned to landscape, the page takes the wide plot again.
        browser().set_window_size(1280, 900)
        WebDriverWait(browser(), 10).until(lambda b: shown_plot_text_px()[0].get("viewBox").startswith("0 0 900 "))
        self.assertEqual(plot_bytes(), native_output(["--svg", "-", "14"]))

    def test_no_text_of_the_plot_runs_into_another(self):
        # In both layouts, with no measurement and with one whose advice
        # has steps (every kind of curve and both sets of markers), each
        # text's box as Chromium lays the plot out at the width the page
        # gives it: none overlaps another, and none is under 11 px.
        for width in (360, 1280):
            for measurement in (None, "advised.s2p"):
                with self.subTest(width=width, measurement=measurement):
                    browser().set_window_size(width, 900)
                    open_page("?f=14")
                    if measurement is not None:
                        choose_file(os.path.join(FILES, measurement))
                        self.assertIn(b'data-trace="s21-followed"', plot_bytes())
                    boxes = shown_text_boxes()
                    overlaps = [(a[4], b[4]) for i, a in enumerate(boxes) for b in boxes[i + 1:] if overlapping(a, b)]
                    print("plot at %d px%s: %d texts, smallest %.1f px" % (
                        width, " with " + measurement if measurement else "", len(boxes), min(b[5] for b in boxes)))
                    self.assertGreater(len(boxes), 40)
                    self.assertEqual(overlaps, [])
                    self.assertGreaterEqual(min(b[5] for b in boxes), SMALLEST_TEXT_PX)

    def test_a_phone_width_with_a_measurement_reads_and_scans_clean(self):
        browser().set_window_size(360, 800)
        open_page("?f=14")
        choose_file(os.path.join(FILES, "board.s2p"))
        root, smallest, _ = shown_plot_text_px()
        self.assertGreaterEqual(smallest, SMALLEST_TEXT_PX)
        traces = {g.get("data-trace") for g in root.iter(SVG + "g") if g.get("data-trace")}
        self.assertIn("s21-measured", traces)
        self.assertEqual(axe_violations(), [])


def parts_lines(report_text):
    """The command's parts block: its lines after the frequency's, up to the
    response's."""
    lines = report_text.decode("utf-8").splitlines()
    end = next(i for i, line in enumerate(lines) if line.startswith("  response "))
    return [" ".join(line.split()) for line in lines[1:end]]


def report_object(json_text):
    """The one report object of the command's --json array, as written."""
    text = json_text.decode("utf-8")
    assert text.startswith("[\n{") and text.endswith("}\n]\n"), text[:80]
    return text[2:-3]


def fill(field_id, value):
    """Types a value into a settings field as a person would, its
    disclosure opened first."""
    field = browser().find_element(By.ID, field_id)
    if not field.is_displayed() and field_id in ("resistor", "coil-q", "sweep", "power"):
        browser().find_element(By.CSS_SELECTOR, "details.settings summary").click()
    field.clear()
    field.send_keys(value)


def settings_text(resistor="", coil_q="", sweep="", turns="", power=""):
    return "--resistor=%s\n--coil-q=%s\n--sweep=%s\n--power=%s\n--turns=%s\n--port-delay=" % (
        resistor, coil_q, sweep, power, turns)


class Blocks(unittest.TestCase):
    def setUp(self):
        browser().set_window_size(1280, 1000)

    def test_the_parts_block_is_the_commands(self):
        # Every line, with the wire, the cut length and the tuning the old
        # page left out, and the turns beyond what squeezing reaches.
        open_page()
        for frequency in ["14", "0.1", "28.5", "54", "0.137"]:
            with self.subTest(frequency=frequency):
                enter(frequency)
                lines = as_lines(shown_rows("parts-view"))
                self.assertEqual(lines, parts_lines(native_output([frequency])))
                self.assertTrue(any(line.startswith("to land on f ") for line in lines), lines)


class Settings(unittest.TestCase):
    """The page with its settings gives what the command gives with the
    same options, byte for byte."""

    def setUp(self):
        browser().set_window_size(1280, 1000)

    def test_the_page_with_settings_is_the_command_with_options(self):
        cases = [
            # resistor, coil Q, sweep, frequency
            ("75", "40", "1:30:201", "14"),
            ("20", "", "", "0.3"),
            (" 1e3 ", "5", "0.5:60:2001", "9"),
            ("", "1000", "", "54"),
        ]
        open_page()
        for resistor, coil_q, sweep, frequency in cases:
            with self.subTest(resistor=resistor, coil_q=coil_q, sweep=sweep, frequency=frequency):
                fill("resistor", resistor)
                fill("coil-q", coil_q)
                fill("sweep", sweep)
                enter(frequency)
                self.assertEqual(text("message"), "")
                options = [option for name, value in (("--resistor", resistor), ("--coil-q", coil_q))
                           if value for option in (name, value)]
                files = options + (["--sweep", sweep] if sweep else [])
                report = native_output(options + [frequency])
                self.assertEqual(as_lines(shown_rows("parts-view")), parts_lines(report))
                block = text_block(report, "response")
                self.assertEqual(as_lines(shown_rows("figures")), [block[1], block[0]] + block[2:])
                self.assertEqual(plot_bytes(), native_output(["--svg", "-"] + files + [frequency]))
                link = browser().find_element(By.ID, "s2p").get_attribute("href")
                self.assertEqual(fetch_bytes(link), native_output(["--s2p", "-"] + files + [frequency]))
                link = browser().find_element(By.ID, "spice").get_attribute("href")
                self.assertEqual(fetch_bytes(link), native_output(["--spice", "-"] + files + [frequency]))
                page = core_json(frequency, settings=settings_text(resistor, coil_q, sweep))
                self.assertEqual(member(page, "report"), report_object(native_output(["--json"] + options
                                                                                     + [frequency])))
        for name in ("resistor", "coil-q", "sweep"):
            fill(name, "")

    def test_a_refused_setting_says_what_the_command_says(self):
        # In the page's words: the field's label where the command names
        # its option.
        open_page("?f=14")
        label = lambda field_id: browser().find_element(By.CSS_SELECTOR, "label[for='%s']" % field_id).get_attribute(
            "textContent")
        cases = [("resistor", "0", ["--resistor", "0"]), ("coil-q", "4.99", ["--coil-q", "4.99"]),
                 ("sweep", "5:5:3", ["--sweep", "5:5:3", "--svg", "x"]), ("resistor", "51 ohms", ["--resistor", "51 ohms"]),
                 ("turns", "1.5", ["--turns", "1.5", "--measured", "x"]),
                 ("power", "1600", ["--power", "1600", "--sheet", "x"])]
        for field_id, value, args in cases:
            with self.subTest(field=field_id, value=value):
                fill(field_id, value)
                enter("14")
                status, out, err = native(args + ["14"])
                self.assertEqual((status, out), (2, b""))
                words = err.splitlines()[0][len("vantrel-parts: "):]
                self.assertTrue(words.startswith(args[0] + ": "), words)
                self.assertEqual(text("message"), label(field_id) + words[len(args[0]):])
                self.assertFalse(browser().find_element(By.ID, "parts").is_displayed())
                fill(field_id, "")
        # The ports' delay, which the session takes for the measurement, by
        # the same table: one value for both ports or one each.
        delay = label("port-delay")
        self.assertEqual(delay, "Port delay in ps, PS or PS1,PS2")
        for value, words in [("200000", delay + ": 200000 is out of range: -100000 to 100000 ps"),
                             ("5,6,7", delay + ": 5,6,7 is not PS or PS1,PS2"),
                             ("5,x", delay + ': PS2 "x" is not a number')]:
            with self.subTest(port_delay=value):
                fill("port-delay", value)
                enter("14")
                self.assertEqual(text("message"), words)
        fill("port-delay", "120,80")
        enter("14")
        self.assertEqual(text("message"), "")
        fill("port-delay", "")
        enter("14")
        self.assertEqual(text("message"), "")

    def test_the_turns_wound_reach_the_measurement(self):
        open_page("?f=14")
        choose_file(os.path.join(FILES, "board.s2p"))
        turns = browser().find_element(By.ID, "turns")
        turns.clear()
        turns.send_keys("12")
        enter("14")
        args = ["--measured", "board.s2p", "--turns", "12", "14"]
        self.assertEqual(shown_measured(), text_block(native_output(args, cwd=FILES), "measured"))
        page = core_json("14", 1, settings_text(turns="12"))
        self.assertEqual(member(page, "measured"), member(native_output(["--json"] + args, cwd=FILES).decode(), "measured"))
        turns.clear()
        enter("14")
        self.assertEqual(shown_measured(), text_block(native_output(args[:2] + ["14"], cwd=FILES), "measured"))


def expected_frequency(text_value):
    return json.loads(native_output(["--json", text_value]))[0]["frequency_mhz"]


class Measurement(unittest.TestCase):
    def setUp(self):
        browser().set_window_size(1280, 1000)

    def test_a_measurement_gives_the_commands_report_and_traces(self):
        open_page("?f=14")
        path = os.path.join(FILES, "board.s2p")
        self.assertGreater(os.path.getsize(path), 3 * 65536, "the file must reach the page in pieces")
        field = browser().find_element(By.ID, "measurement")
        self.assertEqual(field.get_attribute("accept"), ".s1p,.s2p")
        self.assertEqual(browser().find_element(By.CSS_SELECTOR, "label[for=measurement]").text, "Open a measurement")
        choose_file(path)
        args = ["--measured", "board.s2p", "14"]
        raw = native_output(["--json"] + args, cwd=FILES).decode("utf-8")
        self.assertEqual(member(core_json("14", 1), "measured"), member(raw, "measured"))
        self.assertEqual(shown_measured(), text_block(native_output(args, cwd=FILES), "measured"))
        self.assertEqual(plot_bytes(), native_output(["--svg", "-"] + args, cwd=FILES))
        self.assertIn("with the measurement", browser().find_element(By.ID, "response").get_attribute("alt"))
        # The figures as the JSON has them, and near the board's truth.
        measured = json.loads(raw)[0]["measured"]
        rows = shown_measured()
        for arm, coil, capacitor in [("bridge", "l1", "c1"), ("shunt", "l2", "c2")]:
            figures = measured[arm]
            line = next(row for row in rows if row.startswith(arm))
            self.assertIn("%s %s uH" % (coil.upper(), cut_half_up(figures["microhenries"], 3)), line)
            self.assertIn("%s %s pF" % (capacitor.upper(), cut_half_up(figures["picofarads"], 1)), line)
            # The board's own resonance within the uncertainty the block gives.
            truth = 1 / (2 * math.pi * math.sqrt(BOARD[coil] * BOARD[capacitor])) / 1e6
            self.assertLessEqual(abs(truth / figures["resonance_mhz"] - 1) * 100,
                                 figures["resonance_uncertainty_percent"])
        self.assertIn("return loss %s at 14 MHz, SWR %s" % (loss(measured["return_loss_db"], 1),
                                                            cut_half_up(measured["swr"], 2)), rows)
        save_screenshot("screenshot-web-measured.png", 1280)
        # Another frequency within the sweep analyses the same file again.
        enter("10")
        self.assertEqual(shown_measured(), text_block(native_output(["--measured", "board.s2p", "10"], cwd=FILES),
                                                      "measured"))

    def test_a_warning_and_the_ports_delay_as_the_command_gives_them(self):
        # The 14 MHz board read at 8 MHz: its warning, and no winding advice.
        open_page("?f=8")
        choose_file(os.path.join(FILES, "board.s2p"))
        rows = shown_measured()
        self.assertEqual(rows, text_block(native_output(["--measured", "board.s2p", "8"], cwd=FILES), "measured"))
        self.assertIn("warning this board resonates at 14.18 MHz: is it the board for 8 MHz?", rows)
        self.assertIn("advice L1: no advice: see the warnings", rows)
        page = core_json("8", 1)
        self.assertEqual([w["code"] for w in json.loads(member(page, "measured"))["warnings"]], ["resonates_far"])
        # The delays given for each port take the fitted ones' place.
        fill("port-delay", "120,80")
        enter("14")
        args = ["--measured", "board.s2p", "--port-delay", "120,80", "14"]
        rows = shown_measured()
        self.assertEqual(rows, text_block(native_output(args, cwd=FILES), "measured"))
        self.assertTrue(any(row.endswith("port delays 120 and 80 ps as given") for row in rows), rows)
        fill("port-delay", "")

    def test_a_long_file_in_the_memory_of_its_points(self):
        open_page("?f=14")
        choose_file(os.path.join(FILES, "long.s2p"))
        args = ["--measured", "long.s2p", "14"]
        self.assertEqual(shown_measured(), text_block(native_output(args, cwd=FILES), "measured"))
        self.assertEqual(plot_bytes(), native_output(["--svg", "-"] + args, cwd=FILES))
        result = call_core("14", 2)
        self.assertEqual(member(result["json"], "measured"),
                         member(native_output(["--json"] + args, cwd=FILES).decode("utf-8"), "measured"))
        # The points, with room to grow by doubling, and nothing of the
        # file itself; read again, the same memory holds them.
        start, first, second = result["memory"]
        print("long file: %d bytes, the core's memory %d -> %d bytes, read again %d"
              % (os.path.getsize(os.path.join(FILES, "long.s2p")), start, first, second))
        self.assertLessEqual(first - start, 2 * LONG_POINTS * POINT_BYTES)
        self.assertEqual(second, first)

    def test_a_second_file_chosen_while_the_first_is_read_is_the_one_shown(self):
        open_page("?f=14")
        # Every file the page finishes reading, in order.
        browser().execute_script(
            "window.finished = []; new MutationObserver(() => finished.push(document.documentElement.dataset.read))"
            ".observe(document.documentElement, {attributes: true, attributeFilter: ['data-read']});")
        # A slow disk: each piece of a file comes a while after it is asked
        # for, so the long file is still being read when the second comes.
        browser().execute_script(
            "const read = ReadableStreamDefaultReader.prototype.read;"
            "ReadableStreamDefaultReader.prototype.read = function () {"
            "  return new Promise((done) => setTimeout(done, 50)).then(() => read.call(this)); };")
        field = browser().find_element(By.ID, "measurement")
        field.send_keys(os.path.join(FILES, "long.s2p"))
        field.send_keys(os.path.join(FILES, "board.s2p"))
        WebDriverWait(browser(), 60).until(lambda b: b.execute_script("return finished.includes('2')"))
        args = ["--measured", "board.s2p", "14"]
        self.assertEqual(shown_measured(), text_block(native_output(args, cwd=FILES), "measured"))
        self.assertEqual(plot_bytes(), native_output(["--svg", "-"] + args, cwd=FILES))
        self.assertEqual(fetch_bytes(browser().find_element(By.ID, "s2p").get_attribute("href")),
                         native_output(["--s2p", "-"] + args, cwd=FILES))
        self.assertEqual(fetch_bytes(browser().find_element(By.ID, "spice").get_attribute("href")),
                         native_output(["--spice", "-"] + args, cwd=FILES))
        # The long file was still being read when the second came, and was
        # left there.
        self.assertEqual(browser().execute_script("return finished"), ["2"])
        # And one file after the other, each read whole, the last one shown.
        choose_file(os.path.join(FILES, "long.s2p"))
        self.assertEqual(shown_measured(), text_block(native_output(["--measured", "long.s2p", "14"], cwd=FILES),
                                                      "measured"))

    def test_a_refused_file_says_why_and_leaves_the_page_as_it_was(self):
        open_page("?f=14")
        before = page_state()
        for name in ["token.s2p", "empty.s1p", "admittance.s2p", "narrow.s2p"]:
            with self.subTest(file=name):
                status, out, err = native(["--measured", name, "14"], cwd=FILES)
                self.assertEqual((status, out), (1, b""))
                self.assertTrue(err.startswith("vantrel-parts: %s:" % name), err)
                choose_file(os.path.join(FILES, name))
                self.assertEqual(text("measured"), err[len("vantrel-parts: "):].rstrip("\n"))
                self.assertEqual(page_state(), before)
        # A refused file after one that was read takes its traces away too.
        choose_file(os.path.join(FILES, "board.s2p"))
        self.assertNotEqual(plot_bytes(), before["plot"])
        choose_file(os.path.join(FILES, "token.s2p"))
        self.assertTrue(text("measured").startswith("token.s2p:2: "), text("measured"))
        self.assertEqual(page_state(), before)

    def test_a_frequency_outside_the_sweep_says_so(self):
        open_page("?f=14")
        choose_file(os.path.join(FILES, "board.s2p"))
        enter("3.5")
        _, _, err = native(["--measured", "board.s2p", "3.5"], cwd=FILES)
        self.assertEqual(text("measured"), err[len("vantrel-parts: "):].rstrip("\n"))
        self.assertEqual(plot_bytes(), native_output(["--svg", "-", "3.5"]))
        enter("14")
        self.assertEqual(plot_bytes(), native_output(["--measured", "board.s2p", "--svg", "-", "14"], cwd=FILES))


# The page's print, noted where the page asks its sheet's frame to print,
# in place of the browser's dialog.
PRINT_HOOK = """
if (window.printed === undefined) {
  window.printed = 0;
  const frame = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentWindow');
  Object.defineProperty(HTMLIFrameElement.prototype, 'contentWindow', {configurable: true, get() {
    const shown = frame.get.call(this);
    if (shown) shown.print = () => { window.printed += 1; };
    return shown;
  }});
}
"""


def printed_sheet():
    """Presses Print build sheet, as a person would; the address and the
    bytes of the sheet the page asked to print."""
    browser().execute_script(PRINT_HOOK)
    before = browser().execute_script("return window.printed")
    browser().find_element(By.ID, "print").click()
    WebDriverWait(browser(), 30).until(lambda b: b.execute_script("return window.printed") > before)
    frames = browser().find_elements(By.CSS_SELECTOR, "iframe")
    assert len(frames) == 1, "the sheet's frames: %d" % len(frames)
    address = frames[0].get_attribute("src")
    return address, fetch_bytes(address)


def pdf_pages_and_text(pdf_bytes, folder):
    """A PDF's page count, and its text without white space (pdftotext
    finds spaces by the gaps between glyphs, and a page breaks lines where
    it will)."""
    path = os.path.join(folder, "printed.pdf")
    with open(path, "wb") as f:
        f.write(pdf_bytes)
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"(?m)^Pages:\s+(\d+)$", info).group(1)), "".join(text.split())


def block_cells(report, first_label, last_label=None):
    """Each cell of a text report's block, from the line labelled first to
    the one labelled last (or the end), as the report parts them by two
    blanks or more, its labels among them."""
    lines = report.decode("utf-8").splitlines()
    labels = [line[:16].strip() for line in lines]
    start = labels.index(first_label)
    end = labels.index(last_label, start + 1) if last_label else len(lines)
    return [cell for line in lines[start:end] for cell in re.split(r" {2,}", line.strip()) if cell]


class BuildSheet(unittest.TestCase):
    def setUp(self):
        browser().set_window_size(1280, 1000)

    def test_the_page_prints_the_commands_sheet(self):
        open_page("?f=14")
        self.assertEqual(browser().find_element(By.ID, "print").text, "Print build sheet")
        address, sheet = printed_sheet()
        self.assertTrue(address.startswith("blob:"))
        self.assertEqual(sheet, native_output(["--sheet", "-", "14"]))
        # With the settings, the power among them, and a measurement.
        fill("power", "5")
        fill("resistor", "75")
        enter("10")
        self.assertEqual(printed_sheet()[1], native_output(["--sheet", "-", "--power", "5", "--resistor", "75", "10"]))
        fill("power", "")
        fill("resistor", "")
        choose_file(os.path.join(FILES, "board.s2p"))
        enter("14")
        args = ["--measured", "board.s2p", "14"]
        address, sheet = printed_sheet()
        self.assertEqual(sheet, native_output(["--sheet", "-"] + args, cwd=FILES))
        # What the browser prints of it: one page, every figure of the
        # parts and the response, and the measurement's.
        report = native_output(args, cwd=FILES)
        browser().get(address)
        with tempfile.TemporaryDirectory(prefix="vantrel-print-") as folder:
            pages, printed = pdf_pages_and_text(base64.b64decode(browser().print_page()), folder)
        self.assertEqual(pages, 1)
        for cell in block_cells(report, "C1 and C2", "response") + block_cells(report, "response", "measured") + \
                block_cells(report, "measured"):
            self.assertIn("".join(cell.split()), printed)


# A command's option as the page must never name it: two hyphens and a
# word, not inside a word ("50-ohm") or a file's name.
COMMAND_WORD = re.compile(r"(?<![\w-])--[a-z]")


def page_words():
    """Every word the page shows or says: its text, shown or not (a
    closed disclosure's hints, a hidden section's), and the attributes a
    screen reader reads."""
    return browser().execute_script(
        "const words = [document.body.textContent];"
        "for (const element of document.querySelectorAll('*'))"
        "  for (const name of ['alt', 'title', 'placeholder', 'aria-label'])"
        "    if (element.getAttribute(name)) words.push(element.getAttribute(name));"
        "return words.join('\\n');")


class Words(unittest.TestCase):
    """The page's words are the page's: its fields and controls named by
    their labels, never by the command's options."""

    def setUp(self):
        browser().set_window_size(1280, 1000)

    def assert_page_words(self, state):
        words = page_words()
        self.assertIsNone(COMMAND_WORD.search(words), "%s: %r" % (state, COMMAND_WORD.findall(words)))

    def test_no_option_of_the_command_on_the_page(self):
        open_page("?f=14")
        self.assert_page_words("opened")
        # The sweep's hint names the measurement and the VNA by the page's
        # own controls.
        hint = browser().find_element(By.ID, "sweep-hint").get_attribute("textContent")
        for control in ["label[for=measurement]", "#connect"]:
            label = browser().find_element(By.CSS_SELECTOR, control).get_attribute("textContent")
            self.assertTrue(label, control)
            self.assertIn('("%s")' % label, hint)
        for field_id, value in [("resistor", "0"), ("coil-q", "x"), ("sweep", "5:5:3"), ("power", "0"),
                                ("turns", "1.5"), ("port-delay", "5,6,7")]:
            with self.subTest(field=field_id, value=value):
                fill(field_id, value)
                enter("14")
                self.assertTrue(text("message"))
                self.assert_page_words("%s refused" % field_id)
                fill(field_id, "")
        for name in ["board.s2p", "token.s2p", "narrow.s2p"]:
            with self.subTest(file=name):
                choose_file(os.path.join(FILES, name))
                enter("8")
                self.assert_page_words(name + " at 8 MHz")
                enter("14")
                self.assert_page_words(name + " at 14 MHz")


# The tables of the blocks' lines, each row's cells as wide as the table:
# their column spans add up to its columns, the first cell at its left
# edge and the last at its right.
TABLE_SPANS = """
return [...document.querySelectorAll('table')].filter((table) => table.offsetParent !== null).map((table) => {
  const box = table.getBoundingClientRect();
  const rows = [...table.rows];
  return {table: table.id || table.closest('[data-view]').dataset.view,
          columns: Math.max(...rows.map((row) => row.cells.length)),
          rows: rows.map((row) => {
            const cells = [...row.cells];
            return {key: row.dataset.key, spans: cells.reduce((sum, cell) => sum + cell.colSpan, 0),
                    left: cells[0].getBoundingClientRect().left - box.left,
                    right: box.right - cells[cells.length - 1].getBoundingClientRect().right};
          })};
});
"""


class Columns(unittest.TestCase):
    def setUp(self):
        browser().set_window_size(1280, 1000)

    def assert_full_rows(self, state, tables):
        for table in tables:
            for row in table["rows"]:
                with self.subTest(state=state, table=table["table"], row=row["key"]):
                    self.assertEqual(row["spans"], table["columns"])
                    self.assertLessEqual(abs(row["left"]), 1)
                    self.assertLessEqual(abs(row["right"]), 1)

    def test_every_row_spans_its_table(self):
        open_page()
        for frequency in ["14", "0.29", "10", "54"]:
            enter(frequency)
            tables = browser().execute_script(TABLE_SPANS)
            self.assertEqual([t["table"] for t in tables], ["parts-view", "figures"])
            self.assert_full_rows(frequency, tables)
        choose_file(os.path.join(FILES, "board.s2p"))
        for frequency in ["14", "8"]:
            enter(frequency)
            tables = browser().execute_script(TABLE_SPANS)
            self.assertEqual([t["table"] for t in tables], ["parts-view", "figures", "measured"])
            self.assert_full_rows("measured at " + frequency, tables)


def save_screenshot(name, width):
    page_test.save_screenshot(name, width)
    browser().set_window_size(width, 1000)


def setUpModule():
    page_test.setUpModule()


def tearDownModule():
    page_test.tearDownModule()


def main():
    global NATIVE, FILES
    web, NATIVE, screenshots = (os.path.abspath(p) for p in sys.argv[1:4])
    if not os.access(NATIVE, os.X_OK):
        sys.exit("page_rf_test: no native vantrel-parts at %s; build it: cmake --preset host && "
                 "cmake --build --preset host --target vantrel-parts (tests/web/page_test.sh does)" % NATIVE)
    page_test.WEB_DIR, page_test.SCREENSHOTS = web, screenshots
    # Where page_test.sh installs the accessibility scanner.
    page_test.AXE_SCRIPT = os.path.join(web, "..", "page-test", "node_modules", "axe-core", "axe.min.js")
    with tempfile.TemporaryDirectory(prefix="vantrel-page-") as folder:
        FILES = folder
        make_files(folder)
        result = unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
