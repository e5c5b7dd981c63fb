"""The page's measurement against the command's, in one run: a
100,001-point two-port file (scripts/benchmark-rf.sh's) chosen in the page
in headless Chromium, from the choice to the page showing the measured
block, its plots and its files, against the native vantrel-parts
--measured FILE --svg OUT on the same file, a whole process; the median
of RUNS of each, alternating, and their ratio. Then the page's core reading the file alone, as the page
streams it and in the 64 KiB slices the page read before, and its
calculation with both plots after.

    page_bench.py WEB_DIR NATIVE_VANTREL_PARTS [RUNS]

Run with Debian's python3, which has selenium."""

import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

FREQUENCY = "14"
POINTS = 100001
# The slices the page read a file in before it streamed it.
OLD_SLICE = 65536


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def write_file(program, path):
    """The file scripts/benchmark-rf.sh reads: the circuit as built at 14 MHz
    over 0.1 to 100 MHz, as the command writes it."""
    subprocess.run([program, "--sweep", "0.1:100:%d" % POINTS, "--s2p", path, FREQUENCY], stdout=subprocess.DEVNULL,
                   check=True)


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="vantrel-bench-")]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(options=options, service=service)


# From the file's choice to the page done with it: the page's own listener
# runs first and starts reading, this one notes the time, and the page
# marks data-read when the measurement is shown.
TIMER = """
window.bench = {};
document.getElementById('measurement').addEventListener('change', () => { bench.start = performance.now(); });
new MutationObserver(() => { bench.end = performance.now(); })
  .observe(document.documentElement, {attributes: true, attributeFilter: ['data-read']});
"""

# The page's core alone, inflated as the page inflates it, reading the
# file: streamed as the page streams it, through its input buffer, or in
# 64 KiB slices as the page read it before; then the frequency calculated
# and both plots made.
READ_ALONE = """
const [slice, done] = arguments;
(async () => {
  const wasm = await loadModule();
  const core = (await WebAssembly.instantiate(wasm, {vantrel: {write: () => {}}})).instance.exports;
  const file = document.getElementById('measurement').files[0];
  const put = (text) => {
    const bytes = new TextEncoder().encode(text);
    const memory = new Uint8Array(core.memory.buffer);
    memory.set(bytes, core.vantrel_input());
    memory[core.vantrel_input() + bytes.length] = 0;
  };
  const feed = (bytes) => {
    new Uint8Array(core.memory.buffer).set(bytes, core.vantrel_input());
    core.vantrel_read_measurement(bytes.length);
  };
  const start = performance.now();
  put(file.name);
  core.vantrel_open_measurement();
  if (slice > 0) {
    for (let at = 0; at < file.size; at += slice) feed(new Uint8Array(await file.slice(at, at + slice).arrayBuffer()));
  } else {
    const room = core.vantrel_input_capacity();
    const stream = file.stream().getReader();
    for (let piece = await stream.read(); !piece.done; piece = await stream.read()) {
      for (let at = 0; at < piece.value.length; at += room) feed(piece.value.subarray(at, at + room));
    }
  }
  core.vantrel_close_measurement();
  const read = performance.now();
  put('""" + FREQUENCY + """');
  core.vantrel_calculate();
  core.vantrel_svg();
  core.vantrel_svg_narrow();
  done([read - start, performance.now() - read]);
})().catch((e) => done('failed: ' + e));
"""


def page_run(driver, origin, path):
    driver.get(origin + "/index.html?f=" + FREQUENCY)
    WebDriverWait(driver, 30).until(lambda b: b.execute_script("return document.documentElement.dataset.ready"))
    driver.execute_script(TIMER)
    driver.find_element(By.ID, "measurement").send_keys(path)
    WebDriverWait(driver, 120).until(lambda b: b.execute_script("return window.bench.end !== undefined"))
    return driver.execute_script("return (bench.end - bench.start) / 1000")


def read_alone(driver, slice):
    result = driver.execute_async_script(READ_ALONE, slice)
    if isinstance(result, str):
        raise SystemExit(result)
    return [t / 1000 for t in result]


def native_run(program, path, folder):
    start = time.perf_counter()
    subprocess.run([program, "--measured", path, "--svg", os.path.join(folder, "plot.svg"), FREQUENCY],
                   stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    web, program = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    folder = tempfile.mkdtemp(prefix="vantrel-bench-")
    path = os.path.join(folder, "long.s2p")
    write_file(program, path)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=web))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    size = os.path.getsize(path)
    driver = browser()
    try:
        page_run(driver, origin, path)  # the browser's caches warmed
        page, native, streamed, sliced = [], [], [], []
        for _ in range(runs):
            page.append(page_run(driver, origin, path))
            native.append(native_run(program, path, folder))
            streamed.append(read_alone(driver, 0))
            sliced.append(read_alone(driver, OLD_SLICE))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(folder)
    p, n = statistics.median(page), statistics.median(native)
    print("the page, a %d-point file (%.1f MB) chosen to shown: %.3f s; native --measured --svg: %.3f s; "
          "ratio %.2f" % (POINTS, size / 1e6, p, n, p / n))
    print("the page's core reading the file: streamed %.3f s, in 64 KiB slices %.3f s; then calculated "
          "with both plots %.3f s" % (statistics.median(r[0] for r in streamed),
                                      statistics.median(r[0] for r in sliced),
                                      statistics.median(r[1] for r in streamed)))


if __name__ == "__main__":
    main()
