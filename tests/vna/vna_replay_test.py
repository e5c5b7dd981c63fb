#!/usr/bin/python3
"""The same session on another target: every case of vna_probe_test.py
run by the host's probe against the simulator with --record, then the
transcript played back to the session built for this target
(vna_replay.cpp), which must write what the probe wrote, when it wrote
it, and print byte for byte what the probe printed.

    vna_replay_test.py REPLAY HOST_PROBE

REPLAY ending in .wasm runs in Node's WASI; any other natively (which
shows the replay itself is faithful).
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vna_probe_test as cases  # noqa: E402

RUN_WASI = os.path.join(cases.ROOT, "tests", "web", "run_wasi.mjs")
FAILURES = []


def replay_command(replay):
    if replay.endswith(".wasm"):
        return ["node", "--no-warnings", "--experimental-wasi-unstable-preview1", RUN_WASI, replay]
    return [replay]


def run_case(case, replay, probe, directory):
    name, protocol, control, arguments = case[:4]
    transcript = os.path.join(directory, "transcript")
    simulator = cases.Simulator(protocol, control, directory)
    try:
        recorded = subprocess.run([probe, "--record", transcript, simulator.pts] + [str(a) for a in arguments],
                                  capture_output=True, text=True, timeout=120)
    finally:
        simulator.stop()
    with open(transcript) as stream:
        played = subprocess.run(replay_command(replay) + [simulator.pts] + [str(a) for a in arguments],
                                stdin=stream, capture_output=True, text=True, timeout=120)
    if (played.returncode, played.stdout, played.stderr) != (recorded.returncode, recorded.stdout, recorded.stderr):
        first = next((i for i, (a, b) in enumerate(zip(played.stdout.splitlines(), recorded.stdout.splitlines()))
                      if a != b), None)
        FAILURES.append(name)
        print("FAIL: %s: the replay (status %d) differs from the probe (status %d) at line %s: %s"
              % (name, played.returncode, recorded.returncode, first, played.stderr.strip()[:300]), flush=True)


def main():
    replay, probe = sys.argv[1], sys.argv[2]
    if not os.path.exists(probe):
        sys.exit("no host probe at %s" % probe)
    every = [c for c in cases.good_cases() + cases.fault_cases()]
    with tempfile.TemporaryDirectory() as directory:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = [pool.submit(run_case, case, replay, probe, tempfile.mkdtemp(dir=directory)) for case in every]
            for future in futures:
                future.result()
    print("%d cases replayed: %s" % (len(every), "all the same" if not FAILURES else "%d differ" % len(FAILURES)))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
