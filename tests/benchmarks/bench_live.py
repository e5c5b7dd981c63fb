"""The time from a sweep's last point to its advice, --watch's own figure,
for the command (native, on a pseudo-terminal) and the page (in headless
Chromium, through the stand-in serial port of tests/web/page_vna_test.py),
each against the tests' simulated NanoVNA sweeping 401 points at 14 MHz,
beside the sweep's own time (the simulator's: it measures at once) and,
as the peer timed in the same run, a whole process of vantrel-parts
--measured on the saved sweep, which does the same analysis and also
starts, reads and prints. Medians of SWEEPS sweeps (default 30).

    bench_live.py NATIVE_VANTREL_PARTS WEB_DIR [SWEEPS]

Run with Debian's python3, which has selenium and numpy."""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "vna"))
sys.path.insert(0, os.path.join(HERE, "..", "command"))
import page_test  # noqa: E402
import page_vna_test  # noqa: E402
import vna_command_test as command  # noqa: E402
import vna_probe_test as probe  # noqa: E402

LINE = re.compile(r"sweep (\d+): .*; swept in (\d+\.\d\d) s, advised in (\d+\.\d) ms")


def native_figures(program, sweeps, directory):
    simulator = probe.Simulator("shell", command.CONTROL, directory)
    try:
        live = command.Live(program, simulator.pts, ["--vna", "{port}", "--watch", command.FREQUENCY])
        lines = [live.line() for _ in range(sweeps)]
        live.interrupt()
        saved = os.path.join(directory, "sweep.s2p")
        subprocess.run([program, "--vna", simulator.pts, "--save", saved, str(command.FREQUENCY)], check=True,
                       capture_output=True)
    finally:
        simulator.stop()
    matches = [LINE.match(line) for line in lines if line]
    peer = []
    for _ in range(sweeps):
        began = time.perf_counter()
        subprocess.run([program, "--measured", saved, str(command.FREQUENCY)], check=True, stdout=subprocess.DEVNULL)
        peer.append((time.perf_counter() - began) * 1000)
    return ([float(m.group(3)) for m in matches], [float(m.group(2)) for m in matches], statistics.median(peer))


def page_figures(web, program, sweeps):
    page_vna_test.WEB_DIR, page_vna_test.NATIVE = web, program
    page_test.WEB_DIR = web
    page_vna_test.setUpModule()
    try:
        with page_vna_test.Simulated("shell", command.CONTROL):
            page_vna_test.open_with(page_vna_test.STAND_IN)
            page_test.BROWSER.execute_script(page_vna_test.GATHER_WATCH)
            page_vna_test.connect()
            page_vna_test.wait_for(lambda: (page_vna_test.watched() or (0,))[0] >= sweeps, 300)
            lines = page_vna_test.watch_lines()
            page_vna_test.stop_and_wait()
    finally:
        page_vna_test.tearDownModule()
    matches = [LINE.match(line) for line in lines if LINE.match(line)]
    return [float(m.group(3)) for m in matches], [float(m.group(2)) for m in matches]


def main():
    program, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sweeps = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    with tempfile.TemporaryDirectory() as directory:
        advice, swept, peer = native_figures(program, sweeps, directory)
    page_advice, page_swept = page_figures(web, program, sweeps)
    native_ms, page_ms = statistics.median(advice), statistics.median(page_advice)
    print("last point to advice, 401 points, median of %d sweeps (bounds: 20 ms native, 100 ms page):" % sweeps)
    print("  native  %6.1f ms  (slowest %.1f ms), sweep %.2f s; a whole --measured process of the sweep %.1f ms: "
          "%.2f of it" % (native_ms, max(advice), statistics.median(swept), peer, native_ms / peer))
    print("  page    %6.1f ms  (slowest %.1f ms), sweep %.2f s; %.1f times the native" % (
        page_ms, max(page_advice), statistics.median(page_swept), page_ms / native_ms))
    return 0 if advice and page_advice else 1


if __name__ == "__main__":
    sys.exit(main())
