"""The static page in a real headless Chromium, used as a person would:
typing, Enter, the button, the keyboard alone, a link with ?f=, a phone's
width, and an accessibility scan. Expected figures come from the
independent account of the rules in tests/oracle and tests/command.

    page_test.py WEB_DIR AXE_SCRIPT SCREENSHOT_DIR"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import unittest
from decimal import Decimal

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "oracle"))
sys.path.insert(0, os.path.join(HERE, "..", "command"))
import oracle  # noqa: E402
from window_rules import cut_half_up, window_texts  # noqa: E402

WEB_DIR = AXE_SCRIPT = SCREENSHOTS = None
SERVER = BROWSER = None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def setUpModule():
    global SERVER, BROWSER
    handler = functools.partial(QuietHandler, directory=WEB_DIR)
    SERVER = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=SERVER.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="vantrel-chromium-"), "--window-size=1280,1000"]:
        options.add_argument(flag)
    # Chromium will not start as root with its sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    BROWSER = webdriver.Chrome(options=options, service=service)


def tearDownModule():
    BROWSER.quit()
    SERVER.shutdown()


def origin():
    return "http://127.0.0.1:%d" % SERVER.server_address[1]


def open_page(query=""):
    BROWSER.get(origin() + "/index.html" + query)
    WebDriverWait(BROWSER, 20).until(lambda b: b.execute_script("return document.documentElement.dataset.ready"))


def text(element_id):
    return BROWSER.find_element(By.ID, element_id).text


def enter(frequency, by_button=False):
    field = BROWSER.find_element(By.ID, "frequency")
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(Keys.DELETE)
    field.send_keys(frequency)
    if by_button:
        BROWSER.find_element(By.ID, "calculate").click()
    else:
        field.send_keys(Keys.ENTER)


def picofarads(value):
    shown = cut_half_up(value, 1)
    return (shown[:-2] if shown.endswith(".0") else shown) + " pF"


def capacitance(value_text):
    """A capacitance as the report shows it: pF, and from 1000 pF up the
    same digits in nF beside it."""
    number = value_text[:-len(" pF")]
    if Decimal(number) < 1000:
        return value_text
    nanofarads = format(Decimal(number).scaleb(-3).normalize(), "f")
    return "%s (%s nF)" % (value_text, nanofarads)


def percent(value):
    return ("-" if value < 0 else "+") + cut_half_up(abs(value), 2) + " %"


def crossover_text(mhz):
    """Four significant digits at least, and three decimals at least."""
    decimals = max(3, 3 - Decimal(mhz).adjusted())
    return cut_half_up(mhz, decimals) + " MHz"


def js_number(value):
    """A number as JavaScript writes it, for the page's band."""
    return str(int(value)) if value == int(value) else repr(value)


def wire_text(wire):
    if wire is None:
        return "even AWG 36 fills more than 75 % of the hole"
    return "AWG %d (%s mm) fills %s %% of the hole, cut %s mm (%s in)" % (
        wire["awg"], cut_half_up(wire["diameter_mm"], 3), cut_half_up(wire["fill_percent"], 0),
        cut_half_up(wire["length_mm"], 0), cut_half_up(Decimal(wire["length_mm"]) / Decimal("25.4"), 1))


def tuning_rows(built, coil):
    """The way to land on f, by the rules: spread or squeeze within 5 %,
    beyond it the whole number of turns nearest the target."""
    tune = built["tune_percent"]
    first = ["to land on f", cut_half_up(built["target_microhenries"], 3) + " uH"]
    amount = cut_half_up(abs(tune), 2) + " %"
    if tune == 0:
        return [first + ["as wound"]]
    if abs(tune) <= 5:
        return [first + [("squeeze the turns to raise L by " if tune > 0 else "spread the turns to lower L by ")
                         + amount]]
    turns = built["target_turns"]
    words = ("%d turns on %s are already the nearest whole number" if turns == coil["turns"]
             else "wind %d turns on %s instead") % (turns, coil["core"])
    return [first + [("raise L by " if tune > 0 else "lower L by ") + amount
                     + (": more than squeezing reaches" if tune > 0 else ": more than spreading reaches")],
            ["", "", words]]


def expected_heading(frequency):
    """#parts-heading, from the independent account."""
    return "Parts for %s MHz" % js_number(oracle.report(frequency)["frequency_mhz"])


def expected_parts(frequency):
    """Every row the parts block must show, from the independent account:
    the label, then the cells."""
    r = oracle.report(frequency)
    c = r["capacitors"]
    built = r["as_built"]
    coil = next(k for k in r["coils"] if k["core"] == built["core"])
    rows = [
        ["C1 and C2", capacitance(r["capacitance"]["text"]), "window's value %s pF" % js_number(r["capacitance"]["picofarads"])],
        ["L1 and L2", r["inductance"]["text"], "window's value %s uH" % js_number(r["inductance"]["microhenries"])],
        ["E12", capacitance(picofarads(c["e12"]["picofarads"])), percent(c["e12"]["error_percent"])],
        ["E24", capacitance(picofarads(c["e24"]["picofarads"])), percent(c["e24"]["error_percent"])],
    ]
    # The pair's row only where it is nearer than the single E12 value.
    if c["e12_pair"] is not None:
        a, b = c["e12_pair"]["picofarads"]
        rows.append(["E12 pair", capacitance(picofarads(a + b)), "= %s + %s, %s" % (
            capacitance(picofarads(a)), capacitance(picofarads(b)), percent(c["e12_pair"]["error_percent"]))])
    for i, k in enumerate(r["coils"]):
        rows.append(["coils" if i == 0 else "", k["core"], "AL %d uH/100t" % k["al"], "%d turns" % k["turns"],
                     cut_half_up(k["microhenries"], 3) + " uH", percent(k["error_percent"])])
        rows.append(["", "", wire_text(k["wire"])])
    # Where the parts are weighed, the coil built may have other turns.
    wound = {"core": coil["core"], "turns": built.get("turns", coil["turns"])}
    rows.append(["as built", capacitance(picofarads(built["picofarads"])), "with %s, %d turns, %s uH" % (
        wound["core"], wound["turns"], cut_half_up(built["microhenries"], 3))])
    if built["needs_thinner_wire"]:
        rows.append(["", "which needs wire thinner than AWG 30 to fill 75 % of the hole or less"])
    rows += tuning_rows(built, wound)
    rows.append(["crossover", crossover_text(built["crossover_mhz"]), percent(built["crossover_error_percent"])])
    rows.append(["impedance", cut_half_up(built["impedance_ohms"], 2) + " ohms",
                 percent(built["impedance_error_percent"])])
    if "alternatives" in built:
        rows += weighing_rows(built)
    return rows


def mounted_text(parts):
    """"112 pF = 100 pF + 12 pF" for a pair, "120 pF" for one capacitor."""
    text = capacitance(picofarads(parts["picofarads"]))
    if len(parts["capacitors_picofarads"]) == 2:
        text += " = %s + %s" % tuple(capacitance(picofarads(c)) for c in parts["capacitors_picofarads"])
    return text


def weighing_rows(built):
    """How near the parts built keep both figures, the nearest parts where
    others were built, and the alternatives."""
    nearest = built["nearest_parts"]
    if nearest is None:
        words = "with the nearest parts: no set weighed betters them by 0.1 %"
    else:
        worse = max(abs(nearest["crossover_error_percent"]), abs(nearest["impedance_error_percent"]))
        words = "where the nearest parts, %s with %s, %d turns, leave %s %%" % (
            capacitance(picofarads(nearest["picofarads"])), nearest["core"], nearest["turns"], cut_half_up(worse, 2))
    rows = [["both within", cut_half_up(built["worse_error_percent"], 2) + " %", words]]
    for i, a in enumerate(built["alternatives"]):
        rows.append(["alternatives" if i == 0 else "", mounted_text(a), "with %s, %d turns: crossover %s, impedance %s%s" % (
            a["core"], a["turns"], percent(a["crossover_error_percent"]), percent(a["impedance_error_percent"]),
            " (the crossover nearest f)" if a["aim"] == "crossover" else "")])
    return rows


def shown_rows(table_id):
    """A block's table as rows of cell texts, the label first."""
    rows = BROWSER.find_elements(By.CSS_SELECTOR, "#%s tr" % table_id)
    return [[cell.text for cell in row.find_elements(By.CSS_SELECTOR, "th, td")] for row in rows]


def shown_parts():
    return shown_rows("parts-view")


class Page(unittest.TestCase):
    def setUp(self):
        BROWSER.set_window_size(1280, 1000)

    def test_opens_with_the_values_for_nine_megahertz(self):
        open_page()
        self.assertEqual(BROWSER.find_element(By.ID, "frequency").get_attribute("value"), "9.0")
        self.assertEqual(BROWSER.find_element(By.ID, "frequency").get_attribute("inputmode"), "decimal")
        self.assertEqual(BROWSER.find_element(By.CSS_SELECTOR, "label[for=frequency]").text, "Enter Frequency in MHz")
        self.assertEqual((text("capacitance"), text("inductance")), ("353.7 pF", "0.88 uH"))
        self.assertTrue(BROWSER.find_element(By.ID, "parts").is_displayed())
        self.assertIn(["E12 pair", "352 pF", "= 330 pF + 22 pF, -0.48 %"], shown_parts())
        self.assertIn(["", "", "AWG 22 (0.679 mm) fills 72 % of the hole, cut 244 mm (9.6 in)"], shown_parts())
        self.assertIn(["to land on f", "0.888 uH", "spread the turns to lower L by 1.29 %"], shown_parts())
        self.assertEqual(shown_parts(), expected_parts("9.0"))
        self.assertEqual(text("parts-heading"), expected_heading("9.0"))
        self.assertEqual(text("message"), "")

    def test_the_fields_and_sections_are_the_cores_tables(self):
        # Every row of the core's table of options with a field of the page
        # has it, labelled and hinted as the row says, in the table's order,
        # and the page has no other; every block of the core's table has its
        # section, in order.
        open_page()
        tables = BROWSER.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "(async () => { let pieces = [], core;"
            "  const write = (at, length) => pieces.push(new Uint8Array(core.memory.buffer, at, length).slice());"
            "  const wasm = await loadModule();"
            "  core = (await WebAssembly.instantiate(wasm, {vantrel: {write}})).instance.exports;"
            "  const json = (name) => { pieces = []; core[name]();"
            "    return JSON.parse(new TextDecoder().decode(new Uint8Array(pieces.flatMap((p) => [...p])))); };"
            "  done({options: json('vantrel_options'), blocks: json('vantrel_blocks')}); })();")
        content = lambda element: element.get_attribute("textContent")
        fields = [row for row in tables["options"] if row["field"]["group"] not in ("entry", "control")]
        shown = BROWSER.find_elements(By.CSS_SELECTOR, "[data-option]")
        self.assertEqual([f.get_attribute("data-option") for f in shown], [row["option"] for row in fields])
        for row in fields:
            field = row["field"]
            with self.subTest(option=row["option"]):
                element = BROWSER.find_element(By.ID, field["id"])
                place = BROWSER.find_element(By.CSS_SELECTOR, '[data-fields="%s"]' % field["group"])
                self.assertTrue(BROWSER.execute_script("return arguments[0].contains(arguments[1])", place, element))
                self.assertEqual(content(BROWSER.find_element(By.CSS_SELECTOR, "label[for='%s']" % field["id"])),
                                 field["label"])
                self.assertEqual(element.get_attribute("placeholder") or None, field["placeholder"])
                self.assertEqual(element.get_attribute("inputmode") == "decimal", field["decimal"])
                self.assertEqual(content(BROWSER.find_element(By.ID, element.get_attribute("aria-describedby"))),
                                 row["hint"])
                # Outside the form, a field still belongs to it.
                self.assertEqual(BROWSER.execute_script("return arguments[0].form.id", element), "form")
        # The words, with the bounds the core writes from its numbers.
        self.assertEqual(content(BROWSER.find_element(By.ID, "hint")),
                         "Above 0.09 up to 54 MHz, with a full stop as decimal point.")
        self.assertEqual(content(BROWSER.find_element(By.ID, "resistor-hint")),
                         "each of the two series resistors (1 to 1000; 51 unless given)")
        self.assertEqual(BROWSER.find_element(By.ID, "resistor").get_attribute("placeholder"), "51")
        self.assertEqual(content(BROWSER.find_element(By.CSS_SELECTOR, "label[for=turns]")), "Turns wound on each coil")
        # The page's own control for a measurement is labelled by its row.
        control = next(row for row in tables["options"] if row["field"]["group"] == "control")
        self.assertEqual((control["option"], control["field"]["label"]), ("--measured", "Open a measurement"))
        self.assertEqual(content(BROWSER.find_element(By.CSS_SELECTOR, "label[for=measurement]")), "Open a measurement")
        self.assertEqual([b["name"] for b in tables["blocks"]], ["parts", "response", "measured"])
        sections = BROWSER.find_elements(By.CSS_SELECTOR, "[data-block]")
        self.assertEqual([s.get_attribute("data-block") for s in sections], [b["name"] for b in tables["blocks"]])

    def test_entries_typed_and_sent_with_enter_or_the_button(self):
        open_page()
        # Where the coil built is not the first listed: 14, 0.137, 0.25, 1.8
        # and 44.5 MHz among them; where other parts than the nearest are
        # built: 28.5 and 44.5 MHz.
        entries = ["14", "0.1", ".0974", "10.785", "12.732771", "20.372433", "54", "0.15", "10", "3",
                   " 7", "1.4e1", "2.5465543", "0.137", "0.25", "1.8", "28.5", "26.5", "9 ", "44.5"]
        not_first = 0
        for n, entry in enumerate(entries):
            with self.subTest(entry=entry):
                enter(entry, by_button=n % 2 == 1)
                inductance, capacitance = window_texts(entry)
                self.assertEqual((text("capacitance"), text("inductance")), (capacitance, inductance))
                self.assertEqual(shown_parts(), expected_parts(entry))
                self.assertEqual(text("parts-heading"), expected_heading(entry))
                self.assertEqual(text("message"), "")
                r = oracle.report(entry)
                not_first += r["coils"][0]["core"] != r["as_built"]["core"]
        self.assertGreaterEqual(not_first, 5)

    def test_refusals_say_why_and_clear_the_old_values(self):
        open_page()
        cases = [
            ("14,2", '"14,2": comma used as the decimal point; write "14.2"'),
            ("abc", '"abc": not a number'),
            ("7MHz", '"7MHz": the unit is not written; write "7"'),
            ("14 mhz", '"14 mhz": the unit is not written; write "14"'),
            ("", '"": not a number'),
            ("60", '"60": outside the band: above 0.09 MHz, up to 54 MHz'),
            ("0.09", '"0.09": outside the band: above 0.0900000036 MHz, up to 54 MHz'),
            ("<b>1</b>", '"<b>1</b>": not a number'),
            # The page's JSON bridge must escape both.
            ('1"', '"1"": not a number'),
            ("a\\b", '"a\\b": not a number'),
        ]
        for entry, message in cases:
            with self.subTest(entry=entry):
                enter("9")
                self.assertEqual(text("capacitance"), "353.7 pF")
                enter(entry)
                self.assertEqual(text("message"), message)
                self.assertEqual((text("capacitance"), text("inductance")), ("", ""))
                self.assertFalse(BROWSER.find_element(By.ID, "parts").is_displayed())
        self.assertEqual(BROWSER.find_element(By.ID, "message").get_attribute("aria-live"), "polite")
        self.assertEqual(BROWSER.execute_script("return document.querySelectorAll('b').length"), 0)
        enter("28")
        self.assertEqual((text("capacitance"), text("message")), ("113.7 pF", ""))

    def test_a_link_fills_and_calculates(self):
        open_page("?f=14")
        self.assertEqual(BROWSER.find_element(By.ID, "frequency").get_attribute("value"), "14")
        self.assertEqual((text("capacitance"), text("inductance")), ("227.4 pF", "0.57 uH"))
        enter("3.5")
        self.assertTrue(BROWSER.current_url.endswith("?f=3.5"), BROWSER.current_url)
        open_page("?f=14%2C2")
        self.assertEqual(text("message"), '"14,2": comma used as the decimal point; write "14.2"')

    def test_the_keyboard_alone(self):
        open_page()
        body = BROWSER.find_element(By.TAG_NAME, "body")
        body.send_keys(Keys.TAB)
        active = lambda: BROWSER.switch_to.active_element.get_attribute("id")
        self.assertEqual(active(), "frequency")
        BROWSER.switch_to.active_element.send_keys(Keys.CONTROL, "a")
        BROWSER.switch_to.active_element.send_keys("7")
        BROWSER.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(active(), "calculate")
        BROWSER.switch_to.active_element.send_keys(Keys.SPACE)
        self.assertEqual(text("capacitance"), "454.7 pF")

    def test_reads_well_at_a_phone_width(self):
        BROWSER.set_window_size(360, 800)
        open_page()
        enter("10.785")
        widths = BROWSER.execute_script(
            "return [window.innerWidth, document.documentElement.scrollWidth, document.documentElement.clientWidth]")
        self.assertLessEqual(widths[0], 400)
        self.assertLessEqual(widths[1], widths[2], "the page scrolls sideways at %d px" % widths[0])
        image = BROWSER.find_element(By.CSS_SELECTOR, ".circuit img")
        self.assertEqual(image.value_of_css_property("image-rendering"), "pixelated")
        self.assertTrue(image.get_attribute("alt").startswith("The bridged-T diplexer"))
        save_screenshot("screenshot-web-phone.png", 360)

    def test_every_request_stays_on_the_page_s_origin(self):
        open_page()
        enter("14")
        urls = BROWSER.execute_script(
            "return [location.href].concat(performance.getEntriesByType('resource').map(e => e.name))")
        self.assertGreaterEqual(len(urls), 5, urls)
        for url in urls:
            self.assertTrue(url.startswith(origin() + "/"), url)
        self.assertTrue(any(u.endswith("/vantrel.wasm.gz") for u in urls), urls)

    def test_accessibility_scan_finds_nothing_serious(self):
        for width, query in ((1280, ""), (360, "?f=60")):
            BROWSER.set_window_size(width, 900)
            open_page(query)
            with open(AXE_SCRIPT) as f:
                BROWSER.execute_script(f.read())
            result = BROWSER.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "axe.run(document).then(r => done({violations: r.violations.map(v => [v.id, v.impact]),"
                " passes: r.passes.length}));")
            bad = [v for v in result["violations"] if v[1] in ("serious", "critical")]
            self.assertEqual(bad, [], result)
            self.assertGreater(result["passes"], 10)
            print("axe at %d px: %d rules passed, violations %s" % (width, result["passes"], result["violations"]))

    def test_size_as_served(self):
        total = sum(os.path.getsize(os.path.join(WEB_DIR, f)) for f in os.listdir(WEB_DIR))
        print("page: %d bytes in all, vantrel.wasm.gz %d bytes" % (total, os.path.getsize(os.path.join(WEB_DIR, "vantrel.wasm.gz"))))
        # The core with its Touchstone reader, plot, views and the bench
        # model's fit is about 135 KB; the bound catches a library or a
        # picture pulled in by mistake.
        self.assertLessEqual(total, 176 * 1024)
        open_page()
        save_screenshot("screenshot-web.png", 1280)


def save_screenshot(name, width):
    os.makedirs(SCREENSHOTS, exist_ok=True)
    height = BROWSER.execute_script("return document.documentElement.scrollHeight")
    BROWSER.set_window_size(width, height + 100)
    BROWSER.save_screenshot(os.path.join(SCREENSHOTS, name))


def main():
    global WEB_DIR, AXE_SCRIPT, SCREENSHOTS
    WEB_DIR, AXE_SCRIPT, SCREENSHOTS = (os.path.abspath(p) for p in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
