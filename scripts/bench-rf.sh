#!/usr/bin/env bash
# The network side's figures, each a whole process side by side with
# scikit-rf (Debian's, for /usr/bin/python3) doing the same work, the median
# of RUNS runs (default 5):
#   writing: vantrel-parts --sweep 0.1:100:100001 --s2p OUT 14, against
#     scikit-rf building the same as-built network (numpy over the sweep,
#     y2s) and writing it with write_touchstone;
#   reading: vantrel-parts --measured FILE 14 on that 100,001-point file
#     (read, checked and fitted), against scikit-rf reading it, with the
#     command's peak memory;
#   the reader alone: tests/benchmarks/touchstone_read_bench reading that file in
#     64 KiB pieces, against tests/benchmarks/touchstone_floor, a bare
#     fast_float pass over the same pieces (each the fastest of 5 passes in
#     one process; the two alternate, RUNS processes each, and the ratio is
#     the median of each pair's).
# Python's own start and imports are timed apart, so scikit-rf's work can
# be told from its start-up.
#   bench-rf.sh [RUNS]
# VANTREL_HOST_BUILD names another host build folder (default build/host).
set -euo pipefail
cd "$(dirname "$0")/.."
host_build=${VANTREL_HOST_BUILD:-build/host}
cmake --preset host -B "$host_build" >/dev/null
cmake --build "$host_build" --target vantrel-parts >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$host_build/vantrel-parts" "$work" "${1:-5}" <<'EOF'
import json
import os
import statistics
import subprocess
import sys
import time

program, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
frequency = "14"
sweep = (0.1e6, 100e6, 100001)


def whole_run(args):
    """Wall time of one whole process."""
    start = time.perf_counter()
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def median_run(args):
    return statistics.median(whole_run(args) for _ in range(runs))


def peak_memory_mb(args):
    """The process's peak resident memory, as time(1) reports it (a child's
    own figure: a spawned process may inherit its parent's high mark)."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + args, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True)
    return int(done.stderr.decode().strip().splitlines()[-1]) / 1024


built = json.loads(subprocess.run([program, "--json", frequency], capture_output=True, check=True).stdout)[0]
farads = built["as_built"]["picofarads"] * 1e-12
henries = built["as_built"]["microhenries"] * 1e-6

# scikit-rf's side: the bridged tee's Y-matrix over the sweep, vectorised,
# to S with scikit-rf, written by scikit-rf.
PEER_WRITE = """
import sys, time, warnings
warnings.simplefilter("ignore")
start = time.perf_counter()
import numpy as np, skrf
# scikit-rf 0.15 still names an alias that NumPy has since dropped.
np.complex = complex
imported = time.perf_counter()
c, l, path = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
r = 51.0
f = np.linspace(%r, %r, %d)
w = 2 * np.pi * f
za = 1j * w * l + 1 / (1j * w * c)
zb = 1 / (1 / (1j * w * l) + 1j * w * c)
z = np.empty((len(f), 2, 2), dtype=complex)
z[:, 0, 0] = z[:, 1, 1] = r + zb
z[:, 0, 1] = z[:, 1, 0] = zb
y = np.linalg.inv(z)
y[:, 0, 0] += 1 / za
y[:, 1, 1] += 1 / za
y[:, 0, 1] -= 1 / za
y[:, 1, 0] -= 1 / za
network = skrf.Network(frequency=skrf.Frequency.from_f(f, unit="hz"), s=skrf.y2s(y, z0=50), z0=50)
network.write_touchstone(path, form="ri")
sys.stderr.write("%%r %%r\\n" %% (imported - start, time.perf_counter() - imported))
""" % sweep

PEER_READ = """
import sys, time, warnings
warnings.simplefilter("ignore")
start = time.perf_counter()
import skrf
imported = time.perf_counter()
network = skrf.Network(sys.argv[1])
assert len(network.f) == %d
sys.stderr.write("%%r %%r\\n" %% (imported - start, time.perf_counter() - imported))
""" % sweep[2]


def peer_parts(script, args):
    """scikit-rf's import time and its work, each the median of the runs."""
    parts = []
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/python3", "-c", script] + args, capture_output=True, check=True)
        parts.append([float(x) for x in done.stderr.decode().strip().splitlines()[-1].split()])
    return statistics.median(p[0] for p in parts), statistics.median(p[1] for p in parts)


def python_start():
    return median_run(["/usr/bin/python3", "-c", "pass"])


ours_s2p = os.path.join(work, "vantrel.s2p")
peer_s2p = os.path.join(work, "scikit-rf.s2p")
sweep_option = "%g:%g:%d" % (sweep[0] / 1e6, sweep[1] / 1e6, sweep[2])
writing = [program, "--sweep", sweep_option, "--s2p", ours_s2p, frequency]
ours, ours_memory = median_run(writing), peak_memory_mb(writing)
peer = median_run(["/usr/bin/python3", "-c", PEER_WRITE, repr(farads), repr(henries), peer_s2p])
imports, work_only = peer_parts(PEER_WRITE, [repr(farads), repr(henries), peer_s2p])
bare_python = python_start()
size = os.path.getsize(ours_s2p)
print("s2p of %d points (%.1f MB), whole process, median of %d:" % (sweep[2], size / 1e6, runs))
print("  vantrel-parts %.3f s, peak memory %.1f MB" % (ours, ours_memory))
print("  scikit-rf %.3f s (Python start %.3f s, imports %.3f s, building and writing %.3f s)"
      % (peer, bare_python, imports, work_only))
print("  ratio %.3f of scikit-rf's whole process, %.3f of its building and writing alone"
      % (ours / peer, ours / work_only))

# The same network: both files read back alike.
AGREE = """
import sys, warnings
warnings.simplefilter("ignore")
import numpy as np, skrf
a, b = skrf.Network(sys.argv[1]), skrf.Network(sys.argv[2])
print(np.max(np.abs(a.f - b.f) / b.f), np.max(np.abs(a.s - b.s)))
"""
agree = subprocess.run(["/usr/bin/python3", "-c", AGREE, ours_s2p, peer_s2p], capture_output=True, check=True)
agreement = tuple(map(float, agree.stdout.decode().strip().splitlines()[-1].split()))
print("  the two files: frequencies within %.1e relative, S within %.1e" % agreement)

reading = [program, "--measured", ours_s2p, frequency]
ours, ours_memory = median_run(reading), peak_memory_mb(reading)
peer = median_run(["/usr/bin/python3", "-c", PEER_READ, ours_s2p])
imports, work_only = peer_parts(PEER_READ, [ours_s2p])
print("reading that file, whole process, median of %d:" % runs)
print("  vantrel-parts --measured (read, checked, fitted) %.3f s, peak memory %.1f MB"
      % (ours, ours_memory))
print("  scikit-rf reading it %.3f s (Python start %.3f s, imports %.3f s, reading %.3f s)"
      % (peer, bare_python, imports, work_only))
print("  ratio %.3f of scikit-rf's whole process, %.3f of its reading alone" % (ours / peer, ours / work_only))
EOF

# ---- The reader alone, against a bare fast_float pass ----
cmake --build "$host_build" --target touchstone_floor touchstone_read_bench >/dev/null
reader_file="$work/reader.s2p"
"$host_build/vantrel-parts" --sweep 0.1:100:100001 --s2p "$reader_file" 14 >/dev/null
/usr/bin/python3 - "$host_build/tests" "$reader_file" "${1:-5}" "$host_build/vantrel-parts" <<'EOF'
import os
import statistics
import subprocess
import sys
import time

tests, path, runs, program = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]


def seconds(program):
    """One process's fastest of 5 passes."""
    done = subprocess.run([os.path.join(tests, program), path, "5"], capture_output=True, check=True)
    return float(done.stdout.decode().split()[1])


# The two alternate, so that a change in the machine's load falls on both.
pairs = [(seconds("touchstone_read_bench"), seconds("touchstone_floor")) for _ in range(runs)]
reader = statistics.median(p[0] for p in pairs)
floor = statistics.median(p[1] for p in pairs)
ratio = statistics.median(p[0] / p[1] for p in pairs)
print("the reader alone on that file (%.1f MB) in 64 KiB pieces, median of %d:" % (os.path.getsize(path) / 1e6, runs))
print("  reader %.4f s, bare fast_float pass %.4f s, ratio %.3f (held within 1.3)" % (reader, floor, ratio))


def whole(args):
    """Wall time of one whole process."""
    start = time.perf_counter()
    subprocess.run(args, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


# The whole --measured run, read, fit and report, against one whole
# process of the floor's single pass, alternating.
pairs = [(whole([program, "--measured", path, "14"]), whole([os.path.join(tests, "touchstone_floor"), path, "1"]))
         for _ in range(runs)]
print("the whole vantrel-parts --measured run against a whole bare fast_float pass, median of %d:" % runs)
print("  --measured %.4f s, floor %.4f s, ratio %.3f (held within 2.5)"
      % (statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs),
         statistics.median(p[0] / p[1] for p in pairs)))
EOF

# The writer against its floor: the same .s2p bytes from the same network
# (the project's own code works out S at every point), written by a
# shortest writer of Debian's fmt (Dragonbox) through 1 MiB writes. The
# floor times the parts, the network and the writing; the command is timed
# as a whole process, its start included. Each side on the clock and in
# processor time (user and system, which a busy machine disturbs less),
# the two in alternate runs; the two files must be byte for byte the same.
floor_program=$work/s2p_writer_floor
"${CXX:-clang++}" -std=c++17 -O2 -I. -o "$floor_program" tests/benchmarks/s2p_writer_floor.cpp \
  "$host_build/libvantrel_session.a" "$host_build/libvantrel_report.a" "$host_build/libvantrel_plot.a" \
  "$host_build/libvantrel_measure.a" "$host_build/libvantrel_touchstone.a" "$host_build/libvantrel_circuit.a" \
  "$host_build/libvantrel_design.a" "$host_build/libvantrel_core.a" "$host_build/libvantrel_num.a" -lfmt
/usr/bin/python3 - "$host_build/vantrel-parts" "$floor_program" "$work" "${1:-5}" <<'EOF'
import filecmp
import os
import statistics
import subprocess
import sys
import time

program, floor_program, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
ours_s2p = os.path.join(work, "writer.s2p")
floor_s2p = os.path.join(work, "floor.s2p")
frequency, start_mhz, stop_mhz, points = "14", "0.1", "100", "100001"
writing = [program, "--sweep", "%s:%s:%s" % (start_mhz, stop_mhz, points), "--s2p", ours_s2p, frequency]


def fresh(path):
    """Each run writes a new file, as the command does under its temporary name."""
    if os.path.exists(path):
        os.remove(path)


def whole_process(args):
    """Wall time and processor time (user and system) of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("bench-rf: %s failed" % args[0])
    return wall, usage.ru_utime + usage.ru_stime


ours, floor = [], []
for _ in range(runs):
    fresh(ours_s2p)
    ours.append(whole_process(writing))
    fresh(floor_s2p)
    done = subprocess.run([floor_program, frequency, start_mhz, stop_mhz, points, ours_s2p, floor_s2p],
                          capture_output=True, check=True)
    floor.append(tuple(float(x) for x in done.stdout.decode().split()))
if not filecmp.cmp(ours_s2p, floor_s2p, shallow=False):
    sys.exit("bench-rf: the floor's file differs from vantrel-parts'")
print("writing the s2p of 100001 points (%.1f MB) against fmt's shortest writer through 1 MiB writes,"
      " median of %d; the two files byte for byte the same:" % (os.path.getsize(ours_s2p) / 1e6, runs))
for name, i in (("on the clock", 0), ("processor time", 1)):
    o, f = statistics.median(r[i] for r in ours), statistics.median(r[i] for r in floor)
    print("  %s: vantrel-parts (whole process) %.4f s, floor (network, formatting, writing) %.4f s, ratio %.2f"
          % (name, o, f, o / f))
EOF
