"""The page's "Connect a VNA" in a real headless Chromium, with the tests'
simulated VNA (tests/vna/vna_simulator.py) behind a stand-in for the
browser's serial port object: a script the harness puts in every page
before the page's own (the page's code unchanged) gives navigator.serial
a port whose bytes this test relays to the simulator's pseudo-terminal
over HTTP. Each sweep must show what the native vantrel-parts shows of
the same sweep; the download must be --save's bytes; Stop and the faults
must leave the device as found and say so; a builder who follows the
page's steps must bring the board above 30 dB; and without Web Serial
the page must say why it cannot connect.

    page_vna_test.py WEB_DIR NATIVE_VANTREL_PARTS [TEST...]

Run with Debian's python3, which has selenium and numpy."""

import copy
import functools
import http.server
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import tty
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import page_test
from page_rf_test import fetch_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "vna"))
sys.path.insert(0, os.path.join(HERE, "..", "command"))
import vna_probe_test as probe  # noqa: E402
import vna_command_test as command  # noqa: E402

NATIVE = WEB_DIR = None
SERVER = None
FREQUENCY = "14"
PORT_NAME = "USB 0483:5740"
WATCH = re.compile(r"sweep (\d+): .*; next: (.+); swept in \d+\.\d\d s, advised in (\d+\.\d) ms")
# A page's sweep and its advice take this long at most here.
SWEEP_SECONDS = 60

# The stand-in: a port of the simulated NanoVNA's USB ids, whose reads
# and writes go to this test's bridge.
STAND_IN = """
(() => {
  const bridge = (what, body) => fetch('/serial/' + what, body === undefined ? {method: 'POST'}
      : {method: 'POST', body});
  const lost = () => new DOMException('The device has been lost.', 'NetworkError');
  const port = {
    getInfo: () => ({usbVendorId: 0x0483, usbProductId: 0x5740}),
    open: async () => {
      if (!(await bridge('open')).ok) throw new DOMException('Failed to open serial port.', 'NetworkError');
      port.readable = new ReadableStream({
        pull: async (controller) => {
          for (;;) {
            const answer = await bridge('read');
            if (!answer.ok) return controller.error(lost());
            const bytes = new Uint8Array(await answer.arrayBuffer());
            if (bytes.length > 0) return controller.enqueue(bytes);
          }
        },
      });
      port.writable = new WritableStream({
        write: async (chunk) => { if (!(await bridge('write', chunk)).ok) throw lost(); },
      });
    },
    close: async () => { await bridge('close'); },
  };
  Object.defineProperty(navigator, 'serial', {value: {requestPort: async () => port, getPorts: async () => [port]},
                                              configurable: true});
})();
"""
NO_SERIAL = "Object.defineProperty(navigator, 'serial', {value: undefined, configurable: true});"


class Bridge:
    """The stand-in's far end: the simulator's pseudo-terminal, opened
    raw as the command opens a port."""
    lock = threading.Lock()
    pts = None
    fd = None

    @classmethod
    def serve(cls, handler, what):
        with cls.lock:
            fd = cls.fd
        if what == "open":
            try:
                fd = os.open(cls.pts, os.O_RDWR | os.O_NOCTTY)
                tty.setraw(fd)
            except OSError:
                return handler.answer(404)
            with cls.lock:
                cls.fd = fd
            return handler.answer(200)
        if what == "close":
            with cls.lock:
                cls.fd = None
            if fd is not None:
                os.close(fd)
            return handler.answer(200)
        if fd is None:
            return handler.answer(410)
        try:
            if what == "write":
                data = handler.rfile.read(int(handler.headers.get("Content-Length", 0)))
                while data:
                    data = data[os.write(fd, data):]
                return handler.answer(200)
            ready, _, _ = select.select([fd], [], [], 0.05)
            data = os.read(fd, 65536) if ready else b""
            # Ready with nothing to read: the device hung up, as a cable
            # pulled out does.
            return handler.answer(410 if ready and not data else 200, data)
        except OSError:
            return handler.answer(410)


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        if self.path.startswith("/serial/"):
            Bridge.serve(self, self.path[len("/serial/"):])
        else:
            self.answer(404)


def setUpModule():
    global SERVER
    page_test.setUpModule()
    SERVER = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=WEB_DIR))
    threading.Thread(target=SERVER.serve_forever, daemon=True).start()


def tearDownModule():
    SERVER.shutdown()
    page_test.tearDownModule()


def browser():
    return page_test.BROWSER


def open_with(script):
    """The page at 14 MHz with a script of the harness's before its own."""
    added = browser().execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    try:
        browser().get("http://127.0.0.1:%d/index.html?f=%s" % (SERVER.server_address[1], FREQUENCY))
        WebDriverWait(browser(), 20).until(lambda b: b.execute_script("return document.documentElement.dataset.ready"))
    finally:
        browser().execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})


def shown(element_id):
    return browser().find_element(By.ID, element_id).text


# Every text the watch line shows, gathered in the page as it changes.
GATHER_WATCH = """
window.watchLines = [];
const line = document.getElementById('watch');
new MutationObserver(() => window.watchLines.push(line.textContent)).observe(line, {childList: true, subtree: true,
                                                                                     characterData: true});
"""


def watch_lines():
    return browser().execute_script("return window.watchLines")


def wait_for(predicate, seconds=SWEEP_SECONDS):
    return WebDriverWait(browser(), seconds, poll_frequency=0.05).until(lambda b: predicate())


def watched():
    """The watch line's sweep number, step and advice time, or None."""
    match = WATCH.fullmatch(shown("watch"))
    return (int(match.group(1)), match.group(2), float(match.group(3))) if match else None


def native(args):
    done = subprocess.run([NATIVE] + args, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr.decode("utf-8")


class Simulated:
    """A simulator behind the bridge for a test's time."""

    def __init__(self, protocol, control):
        self.directory = tempfile.mkdtemp(prefix="vantrel-page-vna-")
        self.simulator = probe.Simulator(protocol, control, self.directory)
        Bridge.pts = self.simulator.pts

    def __enter__(self):
        return self.simulator

    def __exit__(self, *_):
        self.simulator.stop()
        shutil.rmtree(self.directory, ignore_errors=True)


def connect():
    browser().find_element(By.ID, "connect").click()


def stop_and_wait():
    browser().find_element(By.ID, "stop").click()
    wait_for(lambda: shown("connect") == "Connect a VNA", 30)


def measured_lines():
    rows = browser().find_elements(By.CSS_SELECTOR, "#measured tr")
    return [" ".join(c.text for c in row.find_elements(By.CSS_SELECTOR, "th, td")).strip() for row in rows]


def text_lines(report, first_label):
    lines = report.decode("utf-8").splitlines()
    start = next(i for i, line in enumerate(lines) if line[:16].strip() == first_label)
    return [" ".join(line.split()) for line in lines[start:]]


class ConnectAVna(unittest.TestCase):
    def test_a_sweep_is_what_the_command_shows_of_it_and_stop_leaves_the_device_running(self):
        # Without noise every sweep of the board is the same, the last
        # shown as the first.
        quiet = command.with_changes(command.CONTROL, noise=0)
        with Simulated("shell", quiet) as simulator:
            open_with(STAND_IN)
            connect()
            wait_for(lambda: watched() is not None)
            status = shown("device-status")
            stop_and_wait()
            sweep = fetch_bytes(browser().find_element(By.ID, "sweep-s2p").get_attribute("href"))
            lines = measured_lines()
            entries = simulator.wait_for(lambda e: command.left_as_found("shell", e))
        self.assertTrue(command.left_as_found("shell", entries), command.sent(entries)[-2:])
        self.assertTrue(shown("device-status").endswith("stopped: the device is left as it was found"))
        self.assertEqual(status.split("; ")[0], command.IDENTITY[("shell", "new")])
        # The first sweep of a fresh device is what --vna --save writes of
        # its own first sweep, byte for byte.
        with Simulated("shell", quiet) as fresh, tempfile.TemporaryDirectory() as folder:
            saved = os.path.join(folder, "sweep.s2p")
            status_code, report, err = native(["--vna", fresh.pts, "--save", saved, FREQUENCY])
            self.assertEqual(status_code, 0, err)
            with open(saved, "rb") as stream:
                self.assertEqual(sweep, stream.read())
        with tempfile.NamedTemporaryFile(suffix=".s2p") as page_sweep:
            page_sweep.write(sweep)
            page_sweep.flush()
            status_code, report, err = native(["--measured", page_sweep.name, FREQUENCY])
            self.assertEqual(status_code, 0, err)
            # Where the command names its option, the page names its field.
            expected = [line.replace("(give --turns N ", '(give "Turns wound on each coil" ')
                        for line in text_lines(report, "measured")]
            expected[0] = expected[0].replace(page_sweep.name, PORT_NAME)
        self.assertEqual(lines, expected)
        self.assertEqual(browser().find_element(By.ID, "sweep-s2p").get_attribute("download"),
                         "vantrel-sweep-14-MHz.s2p")

    def test_the_sweeps_go_on_and_the_step_holds_until_the_board_moves(self):
        with Simulated("v2", command.CONTROL) as simulator:
            open_with(STAND_IN)
            browser().execute_script(GATHER_WATCH)
            connect()
            wait_for(lambda: (watched() or (0,))[0] >= 3)
            before = watch_lines()
            changed = copy.deepcopy(command.CONTROL)
            changed["board"]["l1"] *= 0.95
            simulator.set_control(changed)
            wanted = sum(1 for e in simulator.entries() if "scan" in e) + 2
            wait_for(lambda: (watched() or (0,))[0] >= wanted)
            after = watch_lines()[len(before):]
            stop_and_wait()
            entries = simulator.wait_for(lambda e: command.left_as_found("v2", e))
        steps = [WATCH.fullmatch(line).group(2) for line in before if WATCH.fullmatch(line)]
        self.assertGreaterEqual(len(steps), 3, before)
        self.assertEqual(len(set(steps)), 1, before)
        self.assertTrue(any(re.search(r"bridge \d+\.\d{3} MHz ± \d\.\d % up \d", line) for line in after), after)
        self.assertNotEqual(steps[0], WATCH.fullmatch(after[-1]).group(2))
        self.assertTrue(command.left_as_found("v2", entries))

    def test_faults_are_said_with_the_port(self):
        cases = [
            ("hung", "shell", command.with_changes(command.CONTROL, hung=True),
             "no answer within 1500 ms to the probe (16 NUL bytes and a CR)"),
            ("unplugged", "shell", command.with_changes(command.CONTROL, unplug_scan=2),
             "the device went away (unplugged?) while the answer to \"scan_bin "),
            ("cut short twice", "shell", command.with_changes(command.CONTROL, cut_short=99),
             "the answer to \"scan_bin "),
        ]
        for name, protocol, control, words in cases:
            with self.subTest(name=name), Simulated(protocol, control):
                open_with(STAND_IN)
                connect()
                wait_for(lambda: shown("connect") == "Connect a VNA" and shown("device-status") != "", 30)
                self.assertTrue(shown("device-status").startswith(PORT_NAME + ": " + words), shown("device-status"))

    def test_the_builder_follows_the_steps_to_30_db(self):
        board = dict(command.BUILDER_BOARD)
        history = []
        with Simulated("shell", command.with_changes(command.CONTROL, board=board)) as simulator:
            open_with(STAND_IN)
            connect()
            wanted = 1
            for _ in range(command.MOST_ROUNDS + 1):
                wait_for(lambda: (watched() or (0,))[0] >= wanted)
                step = watched()[1]
                board, changed = follow_words(board, step)
                if not changed:
                    break
                simulator.set_control(command.with_changes(command.CONTROL, board=board))
                history.append("%s -> %.1f dB" % (step, command.worst_return_db(board, 14)))
                wanted = sum(1 for e in simulator.entries() if "scan" in e) + 2
            stop_and_wait()
        worst = command.worst_return_db(board, 14)
        print("page builder: %s" % "; ".join(history))
        self.assertGreater(worst, command.WORST_RETURN_GOAL_DB, history)
        self.assertLessEqual(len(history), command.MOST_ROUNDS, history)


def follow_words(board, step):
    """The board with the step done, read from its words as a builder
    reads them."""
    board = dict(board)
    arm, capacitor = command.arm_of(step)
    if arm is None:
        return board, False
    key = ("c" if capacitor else "l") + ("1" if arm == "bridge" else "2")
    value = re.search(r"(\d+(?:\.\d+)?) pF", step)
    if capacitor and value:
        picofarads = float(value.group(1)) * 1e-12
        board[key] = board[key] + picofarads if "across" in step else picofarads
        return board, True
    turns = re.search(r"\((\d+) -> (\d+) turns", step)
    if turns:
        board[key] *= (int(turns.group(2)) / int(turns.group(1))) ** 2
    stretch = re.search(r"(spread|squeeze) by (\d+(?:\.\d+)?) %", step)
    if stretch:
        board[key] *= 1 + float(stretch.group(2)) / 100 * (1 if stretch.group(1) == "squeeze" else -1)
    return board, bool(turns or stretch)


class WithoutWebSerial(unittest.TestCase):
    def test_the_page_says_why_it_cannot_connect(self):
        open_with(NO_SERIAL)
        self.assertFalse(browser().find_element(By.ID, "connect").is_displayed())
        self.assertEqual(shown("device-status"), "This browser does not offer Web Serial, which connecting a VNA "
                                                 "needs: Chrome, Edge and other Chromium browsers do.")


if __name__ == "__main__":
    WEB_DIR, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    page_test.WEB_DIR = WEB_DIR
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
