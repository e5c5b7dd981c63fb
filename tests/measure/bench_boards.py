"""Measured diplexer boards as they are really built and swept, from a model
of their own: a nodal analysis in numpy of the bridged-T with what a
hand-built board and an uncalibrated bench add, written as Touchstone 1.1
files with the truth of each beside them. Run with Debian's Python:

    bench_boards.py OUTDIR [--count 160] [--seed 1] [--parts build/host/vantrel-parts]
                    [--bench KIND]

writes OUTDIR/boards/board-NNN.s2p, OUTDIR/fixtures/NAME.s2p (the files a
builder gets by mistake: the wrong board, the wrong frequency, a file
labelled R 75, an open, a short, a cable...) and OUTDIR/truth.json. The
same seed gives the same bytes; board i depends on the seed and i alone.

The parts are the command's own choice for each design (its as-built
capacitor and coil, from `vantrel-parts --json F`); the board then has
what a builder's really have:

- each coil 1 to 9 % off the inductance its turns should give (either
  sign), with the self-capacitance of its winding (a self-resonance 6 to
  25 times f) and the loss of iron powder, a series resistance w L / Q
  with 1/Q = a f0/f + b f/f0 (Q 60 to 200 at f, at its best somewhere
  between f/1.7 and 1.7 f);
- each capacitor within its 5 %, with an ESR up to 0.3 ohm and its leads'
  inductance (ESL) of 1 to 6 nH; the resistors 47 or 51 ohms within 1 %,
  leads 0.5 to 2 nH;
- 0.5 to 3 pF from each node to ground: both ports, the centre junction
  and the node between L1 and C1;
- the bench: a lossless 50-ohm line of 0 to 250 ps on each port that the
  calibration did not take out, a residual port match of -40 to -32 dB
  (a lossless error box at each port whose reflection is constant in
  frequency), noise of 0.0005 to 0.004 (the standard deviation of each of
  the real and imaginary parts of every entry written) and, for half the
  boards, a forward-only export with S12 and S22 written as 0.

`--bench KIND` adds to every board (not to the fixtures) what a bench
further from the calibration leaves, drawn from a random stream of its
own, so the board's parts and the rest of its bench are the same as
without it and the default gives the same bytes as before there were
kinds (BENCH_KINDS says each one's sizes):

- `lossy_cable`: an uncalibrated lossy cable or adapter of 100 to 700 ps,
  0.05 to 0.3 dB at 100 MHz (mostly skin loss, as sqrt(f), the rest as
  f), on one port or both;
- `long_cable`: a lossless 50-ohm cable of 1 to 5 ns on one port or both;
- `fixture_track`: 3 to 5 cm of 60 to 75-ohm track at each port of the
  board, at 0.55 to 0.7 c;
- `port2_match`: at port 2, a series inductance, a shunt capacitance or a
  series inductance then a shunt capacitance too small to match it, whose
  reflection is -28 to -20 dB at f and grows with frequency;
- `q_falloff`: each coil's 1/Q gaining (f/fc - 1)^p above the core's
  band (fc 1.2 to 2 f, p 2 to 3), Q 8 to 25 at 3f from it alone;
- `pad`: a matched attenuator of 2.9 to 3.1 dB (and 60 to 120 ps) left on
  port 2;
- `level_noise`: a VNA's trace noise in place of the white noise, growing
  with |S|: each entry scaled by 0.05 to 0.3 % in magnitude and 0.02 to
  0.2 degrees in phase, over a white floor of 2e-5 to 2e-4;
- `all`: all of them together.

The circuit, nodes numbered as in NODES:

    port 1 --R1--+--R2-- port 2          R: resistor with lead inductance
      |          |          |
      +--L1--m--C1----------+            the bridge arm, m its inner node
                 |
             L2 || C2                    the shunt arm, junction to ground

Each arm's truth has the parts as wound and bought (`winding_microhenries`
is the inductance that scales with the turns squared) and two resonances:
`resonance_lc_mhz`, 1 / (2 pi sqrt(L C)) of the winding's inductance and
the capacitor's capacitance, and `resonance_mhz`, where the arm's own
reactance crosses zero with its own parasitics (the coil's self-
capacitance and loss, the capacitor's ESR and ESL) and without the
board's strays or the bench. The judge holds the command to the second:
it is what a builder moves by winding, and what sets the crossover.
`effective_microhenries` and `effective_picofarads` are the plain L and C
that give the same reactance and slope there (for the series bridge
dX/dw = 2 L, for the parallel shunt dB/dw = 2 C), so they resonate at
`resonance_mhz` exactly.
"""

import argparse
import json
import math
import os
import subprocess
import sys

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULT_PARTS = os.path.join(ROOT, "build", "host", "vantrel-parts")
Z0 = 50.0

# The HF designs, the boards taken round them in turn.
DESIGNS_MHZ = (1.9, 3.6, 5.3, 7.1, 10.1, 14.2, 21.2, 28.5)

# What a built board and its bench add, each range as the builder meets it.
COIL_ERROR_PERCENT = (1.0, 9.0)
SELF_RESONANCE_RATIO = (6.0, 25.0)
COIL_Q_AT_F = (60.0, 200.0)
Q_PEAK_RATIO = (1 / 1.7, 1.7)  # where the coil's Q is best, against f
CAPACITOR_TOLERANCE = 0.05
ESR_OHMS = (0.0, 0.3)
ESL_NH = (1.0, 6.0)
RESISTORS_OHMS = (47.0, 51.0)
RESISTOR_TOLERANCE = 0.01
RESISTOR_LEAD_NH = (0.5, 2.0)
STRAY_PF = (0.5, 3.0)
PORT_DELAY_PS = (0.0, 250.0)
PORT_MATCH_DB = (-40.0, -32.0)
NOISE = (0.0005, 0.004)
FORWARD_ONLY_SHARE = 0.5

# The sweeps users choose, taken at random with equal weight: a band
# around f, all of HF, a narrow one, and the VNA's default.
SWEEPS = ("half_to_double", "third_to_triple", "hf", "narrow", "vna_default")
SWEEP_POINTS = (201, 401)
NARROW_POINTS = 101
DEFAULT_SWEEP_HZ = (50e3, 900e6, 101)
HF_SWEEP_HZ = (1e6, 30e6)

# A sweep with fewer points than this between f/2 and 2f cannot show the
# arms; the judge does not hold the command to advice on such a board.
READABLE_POINTS = 10

# The benches further from the calibration, each kind's sizes.
BENCH_KINDS = ("lossy_cable", "long_cable", "fixture_track", "port2_match", "q_falloff", "pad", "level_noise")
BENCH_ALL = "all"
BENCH_STREAM = 2_000_000  # the bench kinds' own random stream, apart from the board's
CABLE_SIDES = ("port1", "port2", "both")
LOSSY_CABLE_DB_AT_100MHZ = (0.05, 0.3)
LOSSY_CABLE_SKIN_SHARE = (0.8, 0.95)  # of the loss at 100 MHz; the rest grows as f
LOSSY_CABLE_PS = (100.0, 700.0)
LONG_CABLE_PS = (1000.0, 5000.0)
TRACK_CM = (3.0, 5.0)
TRACK_OHMS = (60.0, 75.0)
TRACK_VELOCITY = (0.55, 0.7)  # of c
PORT2_MATCH_DB = (-28.0, -20.0)  # at f; it grows with frequency
PORT2_MATCH_SHAPES = ("series_inductance", "shunt_capacitance", "inductance_then_capacitance")
PORT2_PAIR_C_FRACTION = (0.1, 0.6)  # of the C that would match the L (L / z0^2)
FALLOFF_CORNER_RATIO = (1.2, 2.0)  # where the core's band ends, against f
FALLOFF_POWER = (2.0, 3.0)
FALLOFF_Q_AT_3F = (8.0, 25.0)  # the falloff's own Q at 3f
PAD_DB = (2.9, 3.1)
PAD_PS = (60.0, 120.0)
LEVEL_NOISE_SHARE = (0.0005, 0.003)
LEVEL_NOISE_DEGREES = (0.02, 0.2)
LEVEL_NOISE_FLOOR = (2e-5, 2e-4)
LIGHT = 299792458.0
DB_PER_NEPER = 20 / math.log(10)

NODES = ("port1", "port2", "junction", "bridge_inner")
PORT1, PORT2, JUNCTION, INNER = range(4)


# --- The parts ---------------------------------------------------------------

def coil_loss(coil, w):
    """The iron-powder coil's 1/Q at w: a f0/f + b f/f0 (0 for a lossless one)."""
    x = w / coil["w0"]
    loss = coil["loss_a"] / x + coil["loss_b"] * x
    if "falloff_gain" in coil:
        above = np.maximum(0.0, x / coil["falloff_corner_ratio"] - 1)
        loss = loss + coil["falloff_gain"] * above ** coil["falloff_power"]
    return loss


def coil_series_ohms(coil, w, microhenries=None):
    """The winding's loss as a series resistance, w L / Q."""
    inductance = (coil["winding_microhenries"] if microhenries is None else microhenries) * 1e-6
    return w * inductance * coil_loss(coil, w)


def coil_impedance(coil, w, microhenries=None):
    """The winding's L with its loss w L / Q in series, its self-
    capacitance across both."""
    inductance = (coil["winding_microhenries"] if microhenries is None else microhenries) * 1e-6
    series = coil_series_ohms(coil, w, microhenries) + 1j * w * inductance
    return 1.0 / (1.0 / series + 1j * w * coil["self_picofarads"] * 1e-12)


def capacitor_impedance(cap, w, picofarads=None):
    """ESR and the leads' inductance in series with the capacitance."""
    c = (cap["picofarads"] if picofarads is None else picofarads) * 1e-12
    return cap["esr_ohms"] + 1j * w * cap["esl_nh"] * 1e-9 + 1.0 / (1j * w * c)


def resistor_impedance(resistor, w):
    return resistor["ohms"] + 1j * w * resistor["lead_nh"] * 1e-9


def arm_reactance(kind, coil, cap, w, microhenries=None, picofarads=None):
    """What crosses zero at the arm's resonance: the series bridge's
    reactance, the parallel shunt's susceptance (the two cross zero at the
    same w for one branch: Im(1/Z) = -Im(Z) / |Z|^2). Both rise through it."""
    zl = coil_impedance(coil, w, microhenries)
    zc = capacitor_impedance(cap, w, picofarads)
    if kind == "bridge":
        return np.imag(zl + zc)
    return np.imag(1.0 / zl + 1.0 / zc)


def arm_resonance_hz(kind, coil, cap, microhenries=None, picofarads=None):
    """The zero of the arm's reactance nearest its plain LC resonance, where
    it rises through zero; bisection on a bracket found by a scan."""
    l = (coil["winding_microhenries"] if microhenries is None else microhenries) * 1e-6
    c = (cap["picofarads"] if picofarads is None else picofarads) * 1e-12
    w_lc = 1.0 / math.sqrt(l * c)
    grid = w_lc * np.geomspace(0.4, 2.5, 801)
    x = arm_reactance(kind, coil, cap, grid, microhenries, picofarads)
    rising = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    if len(rising) == 0:
        return float("nan")
    # The crossing nearest the LC resonance.
    k = rising[np.argmin(np.abs(np.log(grid[rising] / w_lc)))]
    low, high = grid[k], grid[k + 1]
    for _ in range(200):
        mid = 0.5 * (low + high)
        if mid == low or mid == high:
            break
        if arm_reactance(kind, coil, cap, np.array([mid]), microhenries, picofarads)[0] < 0:
            low = mid
        else:
            high = mid
    return 0.5 * (low + high) / (2 * math.pi)


def arm_effective(kind, coil, cap, resonance_hz):
    """The plain L and C with the arm's reactance and its slope at resonance."""
    w = 2 * math.pi * resonance_hz
    h = w * 1e-6
    slope = (arm_reactance(kind, coil, cap, np.array([w + h]))[0]
             - arm_reactance(kind, coil, cap, np.array([w - h]))[0]) / (2 * h)
    if kind == "bridge":
        l = slope / 2
        c = 1 / (w * w * l)
    else:
        c = slope / 2
        l = 1 / (w * w * c)
    return l * 1e6, c * 1e12


# --- The board's network -----------------------------------------------------

def stamp(y, a, b, admittance):
    """An admittance between nodes a and b (b None for ground)."""
    y[:, a, a] += admittance
    if b is not None:
        y[:, b, b] += admittance
        y[:, a, b] -= admittance
        y[:, b, a] -= admittance


def board_s(board, frequencies, strays=True):
    """S (n, 2, 2) at 50 ohms of the board alone (no bench): the four-node
    admittance matrix, the two inner nodes eliminated (Schur complement),
    S = (I + z0 Y)^-1 (I - z0 Y)."""
    w = 2 * np.pi * np.asarray(frequencies, dtype=float)
    n = len(w)
    y = np.zeros((n, 4, 4), dtype=complex)
    r1, r2 = board["resistors"]
    stamp(y, PORT1, JUNCTION, 1 / resistor_impedance(r1, w))
    stamp(y, PORT2, JUNCTION, 1 / resistor_impedance(r2, w))
    bridge, shunt = board["bridge"], board["shunt"]
    stamp(y, PORT1, INNER, 1 / coil_impedance(bridge["coil"], w))
    stamp(y, INNER, PORT2, 1 / capacitor_impedance(bridge["capacitor"], w))
    stamp(y, JUNCTION, None, 1 / coil_impedance(shunt["coil"], w))
    stamp(y, JUNCTION, None, 1 / capacitor_impedance(shunt["capacitor"], w))
    if strays:
        for node, picofarads in zip(range(4), board["strays_pf"]):
            stamp(y, node, None, 1j * w * picofarads * 1e-12)
    ports = y[:, :2, :2] - y[:, :2, 2:] @ np.linalg.solve(y[:, 2:, 2:], y[:, 2:, :2])
    unit = np.eye(2)[None, :, :]
    return np.linalg.solve(unit + Z0 * ports, unit - Z0 * ports)


def cascade(a, b):
    """Two two-ports' S (n, 2, 2) joined, a's port 2 to b's port 1."""
    d = 1 - a[:, 1, 1] * b[:, 0, 0]
    s = np.empty_like(a)
    s[:, 0, 0] = a[:, 0, 0] + a[:, 0, 1] * b[:, 0, 0] * a[:, 1, 0] / d
    s[:, 1, 0] = a[:, 1, 0] * b[:, 1, 0] / d
    s[:, 0, 1] = a[:, 0, 1] * b[:, 0, 1] / d
    s[:, 1, 1] = b[:, 1, 1] + b[:, 1, 0] * a[:, 1, 1] * b[:, 0, 1] / d
    return s


def line_s(frequencies, delay_ps):
    """A lossless 50-ohm line of the given delay."""
    t = np.exp(-2j * np.pi * np.asarray(frequencies) * delay_ps * 1e-12)
    s = np.zeros((len(t), 2, 2), dtype=complex)
    s[:, 1, 0] = s[:, 0, 1] = t
    return s


def match_box_s(n, reflection):
    """A lossless reciprocal two-port whose reflection from port 1 is the
    constant `reflection`: S22 = -conj(S11), S21 = sqrt(1 - |S11|^2)."""
    s = np.zeros((n, 2, 2), dtype=complex)
    s[:, 0, 0] = reflection
    s[:, 1, 1] = -np.conj(reflection)
    s[:, 0, 1] = s[:, 1, 0] = math.sqrt(1 - abs(reflection) ** 2)
    return s


def flipped(s):
    return s[:, ::-1, ::-1].copy()


def lossy_line_s(frequencies, delay_ps, db_at_100mhz, skin_share):
    """A 50-ohm cable whose loss in dB is db_at_100mhz at 100 MHz, the skin
    share of it as sqrt(f), the rest as f."""
    x = np.asarray(frequencies) / 100e6
    loss_db = db_at_100mhz * (skin_share * np.sqrt(x) + (1 - skin_share) * x)
    s = line_s(frequencies, delay_ps)
    s[:, 1, 0] *= np.exp(-loss_db / DB_PER_NEPER)
    s[:, 0, 1] = s[:, 1, 0]
    return s


def mismatched_line_s(frequencies, ohms, delay_ps):
    """A lossless line of another impedance, referred to 50 ohms."""
    rho = (ohms - Z0) / (ohms + Z0)
    t = np.exp(-2j * np.pi * np.asarray(frequencies) * delay_ps * 1e-12)
    d = 1 - rho * rho * t * t
    s = np.zeros((len(t), 2, 2), dtype=complex)
    s[:, 0, 0] = s[:, 1, 1] = rho * (1 - t * t) / d
    s[:, 1, 0] = s[:, 0, 1] = (1 - rho * rho) * t / d
    return s


def series_s(z):
    s = np.zeros((len(z), 2, 2), dtype=complex)
    s[:, 0, 0] = s[:, 1, 1] = z / (z + 2 * Z0)
    s[:, 1, 0] = s[:, 0, 1] = 2 * Z0 / (z + 2 * Z0)
    return s


def shunt_s(y):
    s = np.zeros((len(y), 2, 2), dtype=complex)
    s[:, 0, 0] = s[:, 1, 1] = -y * Z0 / (2 + y * Z0)
    s[:, 1, 0] = s[:, 0, 1] = 2 / (2 + y * Z0)
    return s


def pad_s(frequencies, db, delay_ps):
    s = line_s(frequencies, delay_ps)
    s[:, 1, 0] *= 10 ** (-db / 20)
    s[:, 0, 1] = s[:, 1, 0]
    return s


def port2_match_s(frequencies, match):
    w = 2 * np.pi * np.asarray(frequencies, dtype=float)
    if match["shape"] == "series_inductance":
        return series_s(1j * w * match["nh"] * 1e-9)
    if match["shape"] == "shunt_capacitance":
        return shunt_s(1j * w * match["pf"] * 1e-12)
    return cascade(series_s(1j * w * match["nh"] * 1e-9), shunt_s(1j * w * match["pf"] * 1e-12))


def extra_sides(extra, frequencies):
    """The two-ports the bench kinds put at each port, from the VNA's
    side to the board's."""
    sides = ([], [])
    for cable in extra.get("cables", []):
        for k in cable["ports"]:
            if "db_at_100mhz" in cable:
                sides[k].append(lossy_line_s(frequencies, cable["delay_ps"][k], cable["db_at_100mhz"][k],
                                             cable["skin_share"]))
            else:
                sides[k].append(line_s(frequencies, cable["delay_ps"][k]))
    if "port2_match" in extra:
        sides[1].insert(0, port2_match_s(frequencies, extra["port2_match"]))
    if "pad" in extra:
        sides[1].append(pad_s(frequencies, extra["pad"]["db"], extra["pad"]["delay_ps"]))
    if "track" in extra:
        for k in (0, 1):
            sides[k].append(mismatched_line_s(frequencies, extra["track"]["ohms"][k], extra["track"]["delay_ps"][k]))
    return sides


def bench_s(bench, frequencies, dut):
    """The board as the VNA sees it: the residual match at each calibrated
    port, then the line the calibration left, then what a bench kind adds
    (cables, a match, a pad, the board's track), then the board."""
    n = len(frequencies)
    left = cascade(match_box_s(n, bench["port_match"][0]), line_s(frequencies, bench["port_delay_ps"][0]))
    right = cascade(match_box_s(n, bench["port_match"][1]), line_s(frequencies, bench["port_delay_ps"][1]))
    if "extra" in bench:
        sides = extra_sides(bench["extra"], frequencies)
        for two_port in sides[0]:
            left = cascade(left, two_port)
        for two_port in sides[1]:
            right = cascade(right, two_port)
    return cascade(cascade(left, dut), flipped(right))


def add_noise(rng, s, sigma, forward_only, level=None):
    """White noise of sigma on each part; with level (level_noise's), a
    VNA's trace noise instead: each entry scaled by a share of itself in
    magnitude and phase, over a white floor of its own."""
    noisy = s.copy()
    cells = ((0, 0), (1, 0)) if forward_only else ((0, 0), (1, 0), (0, 1), (1, 1))
    for row, column in cells:
        if level is not None:
            n = len(s)
            scale = np.exp(rng.normal(0, level["share"], n) + 1j * rng.normal(0, math.radians(level["degrees"]), n))
            noisy[:, row, column] = s[:, row, column] * scale
            sigma = level["floor"]
        noisy[:, row, column] += rng.normal(0, sigma, len(s)) + 1j * rng.normal(0, sigma, len(s))
    return noisy


# --- Touchstone ----------------------------------------------------------------

def touchstone_text(frequencies, s, comments, forward_only=False, reference="50", filler=0.0):
    """Touchstone 1.1, Hz, RI; S11 S21 S12 S22 a line. A forward-only file
    writes `filler` (0 as VNAs do) for S12 and S22."""
    lines = ["! " + c for c in comments]
    lines.append("# Hz S RI R %s" % reference)
    for f, m in zip(frequencies, s):
        values = [m[0, 0], m[1, 0], m[0, 1], m[1, 1]]
        if forward_only:
            values[2] = values[3] = complex(filler, 0.0)
        lines.append(" ".join([repr(float(f))] + ["%r %r" % (float(v.real), float(v.imag)) for v in values]))
    return "\n".join(lines) + "\n"


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


# --- The command's own parts -------------------------------------------------

def as_built_parts(program, designs):
    """For each design frequency: the capacitor, core, turns and the coil's
    nominal inductance the command builds with."""
    done = subprocess.run([program, "--json"] + [repr(f) for f in designs], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    if done.returncode != 0:
        sys.exit("bench_boards: %s failed: %s" % (program, done.stderr.decode("utf-8", "replace")))
    parts = {}
    for report in json.loads(done.stdout):
        built = report["as_built"]
        coil = next(c for c in report["coils"] if c["core"] == built["core"])
        parts[report["frequency_mhz"]] = {
            "picofarads": built["picofarads"], "core": built["core"], "turns": coil["turns"],
            "microhenries": built["microhenries"],
        }
    return parts


# --- One board ----------------------------------------------------------------

def uniform(rng, bounds):
    return float(rng.uniform(bounds[0], bounds[1]))


def log_uniform(rng, bounds):
    return float(math.exp(rng.uniform(math.log(bounds[0]), math.log(bounds[1]))))


def draw_coil(rng, nominal_uh, frequency_hz):
    sign = 1.0 if rng.random() < 0.5 else -1.0
    winding = nominal_uh * (1 + sign * uniform(rng, COIL_ERROR_PERCENT) / 100)
    self_resonance = log_uniform(rng, SELF_RESONANCE_RATIO) * frequency_hz
    self_pf = 1e12 / ((2 * math.pi * self_resonance) ** 2 * winding * 1e-6)
    q = uniform(rng, COIL_Q_AT_F)
    peak = log_uniform(rng, Q_PEAK_RATIO)
    # 1/Q = a/x + b x is least at x = sqrt(a/b) = peak; at x = 1 it is a + b.
    b = 1 / (q * (1 + peak * peak))
    return {
        "nominal_microhenries": nominal_uh, "winding_microhenries": winding, "self_picofarads": self_pf,
        "self_resonance_mhz": self_resonance / 1e6, "q_at_f": q, "q_peak_ratio": peak,
        "loss_a": peak * peak * b, "loss_b": b, "w0": 2 * math.pi * frequency_hz,
    }


def draw_capacitor(rng, nominal_pf):
    return {
        "nominal_picofarads": nominal_pf,
        "picofarads": nominal_pf * (1 + uniform(rng, (-CAPACITOR_TOLERANCE, CAPACITOR_TOLERANCE))),
        "esr_ohms": uniform(rng, ESR_OHMS), "esl_nh": uniform(rng, ESL_NH),
    }


def draw_sweep(rng, frequency_hz):
    kind = SWEEPS[int(rng.integers(len(SWEEPS)))]
    if kind == "half_to_double":
        return kind, np.linspace(frequency_hz / 2, frequency_hz * 2, int(rng.integers(SWEEP_POINTS[0], SWEEP_POINTS[1] + 1)))
    if kind == "third_to_triple":
        return kind, np.linspace(frequency_hz / 3, frequency_hz * 3, int(rng.integers(SWEEP_POINTS[0], SWEEP_POINTS[1] + 1)))
    if kind == "hf":
        return kind, np.linspace(HF_SWEEP_HZ[0], HF_SWEEP_HZ[1], int(rng.integers(SWEEP_POINTS[0], SWEEP_POINTS[1] + 1)))
    if kind == "narrow":
        return kind, np.linspace(frequency_hz / 1.5, frequency_hz * 1.5, NARROW_POINTS)
    return kind, np.linspace(*DEFAULT_SWEEP_HZ)


def arm_truth(kind, coil, cap, frequency_hz):
    resonance = arm_resonance_hz(kind, coil, cap)
    l_eff, c_eff = arm_effective(kind, coil, cap, resonance)
    lc = 1 / (2 * math.pi * math.sqrt(coil["winding_microhenries"] * 1e-6 * cap["picofarads"] * 1e-12))
    return {
        "coil": coil, "capacitor": cap,
        "effective_microhenries": l_eff, "effective_picofarads": c_eff,
        "resonance_mhz": resonance / 1e6, "resonance_lc_mhz": lc / 1e6,
        "resonance_error_percent": (resonance / frequency_hz - 1) * 100,
    }


def draw_board(rng, frequency_mhz, parts):
    """A board's parts, strays and bench, all as plain numbers."""
    f = frequency_mhz * 1e6
    nominal_r = RESISTORS_OHMS[int(rng.integers(len(RESISTORS_OHMS)))]
    resistors = [{"ohms": nominal_r * (1 + uniform(rng, (-RESISTOR_TOLERANCE, RESISTOR_TOLERANCE))),
                  "lead_nh": uniform(rng, RESISTOR_LEAD_NH)} for _ in range(2)]
    bridge = arm_truth("bridge", draw_coil(rng, parts["microhenries"], f), draw_capacitor(rng, parts["picofarads"]), f)
    shunt = arm_truth("shunt", draw_coil(rng, parts["microhenries"], f), draw_capacitor(rng, parts["picofarads"]), f)
    strays = [uniform(rng, STRAY_PF) for _ in NODES]
    port_match = []
    for _ in range(2):
        magnitude = 10 ** (uniform(rng, PORT_MATCH_DB) / 20)
        port_match.append(magnitude * complex(np.exp(1j * rng.uniform(0, 2 * np.pi))))
    bench = {
        "port_delay_ps": [uniform(rng, PORT_DELAY_PS) for _ in range(2)],
        "port_match": port_match,
        "noise": log_uniform(rng, NOISE),
        "forward_only": bool(rng.random() < FORWARD_ONLY_SHARE),
    }
    sweep_kind, frequencies = draw_sweep(rng, f)
    return {
        "frequency_mhz": frequency_mhz, "resistor_nominal_ohms": nominal_r, "resistors": resistors,
        "core": parts["core"], "turns": [parts["turns"], parts["turns"]],
        "capacitor_chosen_picofarads": parts["picofarads"],
        "bridge": bridge, "shunt": shunt, "strays_pf": strays, "bench": bench,
        "sweep": sweep_kind, "frequencies": frequencies,
    }


# --- The bench kinds ------------------------------------------------------------

def draw_sides(rng):
    return {"port1": [0], "port2": [1], "both": [0, 1]}[CABLE_SIDES[int(rng.integers(len(CABLE_SIDES)))]]


def port2_match_sizes(rng, frequency_hz):
    """A match of -28 to -20 dB at f, the part sized to give it there."""
    g = 10 ** (uniform(rng, PORT2_MATCH_DB) / 20)
    shape = PORT2_MATCH_SHAPES[int(rng.integers(len(PORT2_MATCH_SHAPES)))]
    w = 2 * math.pi * frequency_hz
    # |S11| of a series X is X / sqrt(4 z0^2 + X^2); of a shunt B, B z0 / sqrt(4 + (B z0)^2).
    ratio = 2 * g / math.sqrt(1 - g * g)
    if shape == "series_inductance":
        return {"shape": shape, "db_at_f": 20 * math.log10(g), "nh": ratio * Z0 / w * 1e9}
    if shape == "shunt_capacitance":
        return {"shape": shape, "db_at_f": 20 * math.log10(g), "pf": ratio / Z0 / w * 1e12}
    # A series L then a shunt C of a fraction of the matching C: the
    # reflection of the pair grows with f, and with the scale of both.
    fraction = uniform(rng, PORT2_PAIR_C_FRACTION)
    small, large = 0.0, 4 * ratio * Z0 / w * 1e9
    for _ in range(100):
        nh = 0.5 * (small + large)
        pair = {"shape": shape, "nh": nh, "pf": fraction * nh * 1e-9 / (Z0 * Z0) * 1e12}
        if abs(port2_match_s(np.array([frequency_hz]), pair)[0, 0, 0]) < g:
            small = nh
        else:
            large = nh
    pair.update({"db_at_f": 20 * math.log10(g), "c_fraction": fraction})
    return pair


def add_falloff(rng, coil):
    """1/Q gaining g (f/fc - 1)^p above fc, g sized for the Q at 3f it alone gives."""
    corner = uniform(rng, FALLOFF_CORNER_RATIO)
    power = uniform(rng, FALLOFF_POWER)
    q_at_3f = uniform(rng, FALLOFF_Q_AT_3F)
    coil.update({"falloff_corner_ratio": corner, "falloff_power": power, "falloff_q_at_3f": q_at_3f,
                 "falloff_gain": 1 / (q_at_3f * (3 / corner - 1) ** power)})


def add_bench_kind(rng, board, kind):
    """What the kind adds to the board's bench (or, for q_falloff, its coils)."""
    f = board["frequency_mhz"] * 1e6
    extra = {"kinds": list(BENCH_KINDS) if kind == BENCH_ALL else [kind], "cables": []}
    for name in extra["kinds"]:
        if name == "lossy_cable":
            extra["cables"].append({
                "ports": draw_sides(rng), "delay_ps": [uniform(rng, LOSSY_CABLE_PS) for _ in range(2)],
                "db_at_100mhz": [uniform(rng, LOSSY_CABLE_DB_AT_100MHZ) for _ in range(2)],
                "skin_share": uniform(rng, LOSSY_CABLE_SKIN_SHARE)})
        elif name == "long_cable":
            extra["cables"].append({"ports": draw_sides(rng),
                                    "delay_ps": [uniform(rng, LONG_CABLE_PS) for _ in range(2)]})
        elif name == "fixture_track":
            lengths = [uniform(rng, TRACK_CM) for _ in range(2)]
            velocities = [uniform(rng, TRACK_VELOCITY) for _ in range(2)]
            extra["track"] = {
                "cm": lengths, "velocity": velocities, "ohms": [uniform(rng, TRACK_OHMS) for _ in range(2)],
                "delay_ps": [cm / 100 / (v * LIGHT) * 1e12 for cm, v in zip(lengths, velocities)]}
        elif name == "port2_match":
            extra["port2_match"] = port2_match_sizes(rng, f)
        elif name == "q_falloff":
            for arm in ("bridge", "shunt"):
                add_falloff(rng, board[arm]["coil"])
                board[arm] = arm_truth(arm, board[arm]["coil"], board[arm]["capacitor"], f)
        elif name == "pad":
            extra["pad"] = {"db": uniform(rng, PAD_DB), "delay_ps": uniform(rng, PAD_PS)}
        elif name == "level_noise":
            extra["level_noise"] = {"share": log_uniform(rng, LEVEL_NOISE_SHARE),
                                    "degrees": log_uniform(rng, LEVEL_NOISE_DEGREES),
                                    "floor": log_uniform(rng, LEVEL_NOISE_FLOOR)}
    board["bench"]["extra"] = extra
    board["bench_kind"] = kind


def measured_s(rng, board, frequencies=None):
    frequencies = board["frequencies"] if frequencies is None else frequencies
    s = bench_s(board["bench"], frequencies, board_s(board, frequencies))
    level = board["bench"].get("extra", {}).get("level_noise")
    return add_noise(rng, s, board["bench"]["noise"], board["bench"]["forward_only"], level)


def readable_points(frequencies, frequency_mhz):
    f = frequency_mhz * 1e6
    return int(np.count_nonzero((frequencies >= f / 2) & (frequencies <= 2 * f)))


def board_comments(board, what):
    return ["Vantrel bench board: %s" % what,
            "design %r MHz, %s %d turns, C %r pF, R %r ohms" % (
                board["frequency_mhz"], board["core"], board["turns"][0], board["capacitor_chosen_picofarads"],
                board["resistor_nominal_ohms"])]


def jsonable(value):
    if isinstance(value, dict):
        return {k: jsonable(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [jsonable(v) for v in value]
    if isinstance(value, complex):
        return [value.real, value.imag]
    if isinstance(value, np.ndarray):
        return [float(v) for v in value]
    if isinstance(value, (np.floating, np.integer)):
        return value.item()
    return value


def board_record(board, name, path):
    """The truth the judge reads: the board without its sweep's points."""
    record = {k: v for k, v in board.items() if k != "frequencies"}
    record.update({
        "name": name, "file": path, "points": len(board["frequencies"]),
        "from_mhz": float(board["frequencies"][0]) / 1e6, "to_mhz": float(board["frequencies"][-1]) / 1e6,
        "readable": readable_points(board["frequencies"], board["frequency_mhz"]) >= READABLE_POINTS,
    })
    return jsonable(record)


# --- The builder's mistakes -------------------------------------------------

def fixture_board(seed, tag, frequency_mhz, parts, forward_only=None, sweep=None):
    """A board as above on its own seed, with a chosen export and sweep."""
    rng = np.random.default_rng([seed, 1_000_000, tag])
    board = draw_board(rng, frequency_mhz, parts[frequency_mhz])
    f = frequency_mhz * 1e6
    board["sweep"] = "third_to_triple"
    board["frequencies"] = np.linspace(f / 3, f * 3, 301) if sweep is None else sweep
    if forward_only is not None:
        board["bench"]["forward_only"] = forward_only
    return rng, board


def terminated_reflection(s, load):
    """Port 1's reflection of a two-port with port 2 closed in `load`."""
    return s[:, 0, 0] + s[:, 0, 1] * s[:, 1, 0] * load / (1 - s[:, 1, 1] * load)


def make_fixtures(seed, parts, out):
    """Each fixture: its file, the frequency it is read with, and the board
    as it really is (the design it was built for)."""
    fixtures = []

    def add(name, kind, board, read_mhz, text, note):
        path = os.path.join("fixtures", name + ".s2p")
        write_file(os.path.join(out, path), text)
        record = board_record(board, name, path)
        record.update({"kind": kind, "read_mhz": read_mhz, "note": note})
        fixtures.append(record)

    # A 7.1 MHz board read as the one for 14.2 MHz.
    rng, board = fixture_board(seed, 1, 7.1, parts)
    add("wrong_board", "wrong_board", board, 14.2,
        touchstone_text(board["frequencies"], measured_s(rng, board), board_comments(board, "the 7.1 MHz board"),
                        board["bench"]["forward_only"]),
        "the 7.1 MHz board read as the one for 14.2 MHz")
    # The 14.2 MHz board read at 7.1 MHz: the frequency typed is not the board's.
    rng, board = fixture_board(seed, 2, 14.2, parts)
    add("wrong_frequency", "wrong_frequency", board, 7.1,
        touchstone_text(board["frequencies"], measured_s(rng, board), board_comments(board, "the 14.2 MHz board"),
                        board["bench"]["forward_only"]),
        "the 14.2 MHz board read with 7.1 MHz")
    # 50-ohm numbers under a header that says R 75.
    rng, board = fixture_board(seed, 3, 10.1, parts, forward_only=False)
    add("reference_75", "reference_impedance", board, 10.1,
        touchstone_text(board["frequencies"], measured_s(rng, board), board_comments(board, "labelled R 75"),
                        False, reference="75"),
        "50-ohm S written under # Hz S RI R 75")
    # A forward-only export writing 1e-12 for S12 and S22.
    rng, board = fixture_board(seed, 4, 14.2, parts, forward_only=True)
    add("near_zero_reverse", "near_zero_reverse", board, 14.2,
        touchstone_text(board["frequencies"], measured_s(rng, board), board_comments(board, "S12 = S22 = 1e-12"),
                        True, filler=1e-12),
        "forward-only, S12 and S22 written as 1e-12")
    # Port 2's cable left off the board: its end an open at the end of its line.
    rng, board = fixture_board(seed, 5, 7.1, parts, forward_only=False)
    f = board["frequencies"]
    dut = board_s(board, f)
    s = np.zeros_like(dut)
    s[:, 0, 0] = terminated_reflection(dut, 1.0)  # the board's port 2 open
    s[:, 1, 1] = np.exp(-4j * np.pi * f * 150e-12)  # the open cable end
    s = bench_s(board["bench"], f, s)
    add("open", "open", board, 7.1,
        touchstone_text(f, add_noise(rng, s, board["bench"]["noise"], False), board_comments(board, "port 2 open"),
                        False),
        "port 2 disconnected: the board open at port 2, the cable's end open")
    # Port 1 shorted to ground on the board (a solder bridge).
    rng, board = fixture_board(seed, 6, 10.1, parts, forward_only=False)
    f = board["frequencies"]
    dut = board_s(board, f)
    s = np.zeros_like(dut)
    s[:, 0, 0] = -1.0
    s[:, 1, 1] = terminated_reflection(flipped(dut), -1.0)
    s = bench_s(board["bench"], f, s)
    add("short", "short", board, 10.1,
        touchstone_text(f, add_noise(rng, s, board["bench"]["noise"], False), board_comments(board, "port 1 shorted"),
                        False),
        "port 1 shorted to ground on the board")
    # A through cable measured instead of the board: 1.2 ns of 50-ohm line.
    rng, board = fixture_board(seed, 7, 14.2, parts, forward_only=True)
    f = board["frequencies"]
    s = bench_s(board["bench"], f, line_s(f, 1200.0))
    add("through_cable", "through_cable", board, 14.2,
        touchstone_text(f, add_noise(rng, s, board["bench"]["noise"], True), board_comments(board, "a cable"), True),
        "a through cable of 1.2 ns instead of the board")
    # Reflection and transmission exchanged: the cables on each other's
    # connectors of a forward-only VNA, S21 recorded as S11 and S11 as S21.
    rng, board = fixture_board(seed, 8, 5.3, parts, forward_only=True)
    s = measured_s(rng, board)
    swapped = s.copy()
    swapped[:, 0, 0], swapped[:, 1, 0] = s[:, 1, 0], s[:, 0, 0]
    add("ports_swapped", "ports_swapped", board, 5.3,
        touchstone_text(board["frequencies"], swapped, board_comments(board, "S11 and S21 exchanged"), True),
        "S11 and S21 exchanged (the cables on each other's connectors)")
    # A segmented sweep: f/3 to f and f to 3f, the join at f measured twice.
    f = 3.6e6
    segments = np.concatenate([np.linspace(f / 3, f, 151), np.linspace(f, 3 * f, 151)])
    rng, board = fixture_board(seed, 9, 3.6, parts, sweep=segments)
    add("segmented", "repeated_frequency", board, 3.6,
        touchstone_text(segments, measured_s(rng, board), board_comments(board, "two segments"),
                        board["bench"]["forward_only"]),
        "two segments joined at 3.6 MHz, which has two whole records")
    # A transmission read 0.3 dB high (a through calibration off): the
    # board seems to have gain, which a fitted coil loss can only meet
    # by going negative.
    rng, board = fixture_board(seed, 10, 21.2, parts, forward_only=True)
    s = measured_s(rng, board)
    s[:, 1, 0] *= 10 ** (0.3 / 20)
    add("gain", "negative_loss", board, 21.2,
        touchstone_text(board["frequencies"], s, board_comments(board, "S21 0.3 dB high"), True),
        "S21 read 0.3 dB high")
    return fixtures


# --- The whole set --------------------------------------------------------------

def make_boards(count, seed, parts, out, bench_kind=None):
    boards = []
    for i in range(count):
        rng = np.random.default_rng([seed, i])
        frequency = DESIGNS_MHZ[i % len(DESIGNS_MHZ)]
        board = draw_board(rng, frequency, parts[frequency])
        if bench_kind:
            add_bench_kind(np.random.default_rng([seed, i, BENCH_STREAM]), board, bench_kind)
        name = "board-%03d" % i
        path = os.path.join("boards", name + ".s2p")
        write_file(os.path.join(out, path),
                   touchstone_text(board["frequencies"], measured_s(rng, board), board_comments(board, name),
                                   board["bench"]["forward_only"]))
        record = board_record(board, name, path)
        record["read_mhz"] = frequency
        boards.append(record)
    return boards


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--count", type=int, default=160)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--parts", default=DEFAULT_PARTS, help="vantrel-parts, for the as-built parts")
    parser.add_argument("--bench", choices=BENCH_KINDS + (BENCH_ALL,),
                        help="a bench further from the calibration on every board")
    args = parser.parse_args()
    parts = as_built_parts(args.parts, DESIGNS_MHZ)
    truth = {
        **({"bench_kind": args.bench} if args.bench else {}),
        "seed": args.seed, "designs_mhz": list(DESIGNS_MHZ), "parts": {repr(k): v for k, v in parts.items()},
        "resonance_used": "resonance_mhz",
        "boards": make_boards(args.count, args.seed, parts, args.outdir, args.bench),
        "fixtures": make_fixtures(args.seed, parts, args.outdir),
    }
    write_file(os.path.join(args.outdir, "truth.json"), json.dumps(truth, indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    main()
