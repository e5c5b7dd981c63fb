"""What the tests of the probes that build the diplexer of one frequency
(circuit_probe.cpp) share: a probe of any build run (natively, a .exe
under Wine, a .wasm in Node's WASI), and their command line

    TEST.py PROBE --parts VANTREL_PARTS [--other OTHER_PROBE] [--bytes-only]

with the rest left to unittest."""

import argparse
import os
import shutil
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
RUN_WASI = os.path.join(ROOT, "tests", "web", "run_wasi.mjs")


def command(program, args):
    if program.endswith(".exe"):
        return [WINE_RUN, program] + list(args)
    if program.endswith(".wasm"):
        return [shutil.which("node") or "nodejs", "--no-warnings", "--experimental-wasi-unstable-preview1",
                RUN_WASI, program] + list(args)
    return [program] + list(args)


def run(program, args, cwd=None):
    done = subprocess.run(command(program, args), stdin=subprocess.DEVNULL, capture_output=True, timeout=300,
                          cwd=cwd)
    if done.returncode != 0:
        raise AssertionError("%s failed: %r\n%s" % (program, args, done.stderr.decode(errors="replace")))
    return done.stdout


def parse_options():
    """The options, and the arguments left for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--parts")
    parser.add_argument("--other")
    parser.add_argument("--bytes-only", action="store_true")
    options, rest = parser.parse_known_args()
    # The tests run the command from folders of their own.
    if options.parts:
        options.parts = os.path.abspath(options.parts)
    return options, rest
