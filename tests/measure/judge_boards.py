"""Boards for judging the measurement's advice, made apart from
tests/rf/bench_boards.py (the boards the fit was tuned on): other designs,
other spreads of the parts, another noise and other benches, and the board
built by scikit-rf itself, each part an element of a scikit-rf Circuit and
each piece of the bench a scikit-rf Network cascaded with `**`. Run with
Debian's Python:

    judge_boards.py OUTDIR [--bench KIND] [--count 40] [--seed 1] [--fixtures]
                    [--parts build/host/vantrel-parts]

writes OUTDIR/KIND/board-NNN.s2p (the measurement, as a VNA program writes
it), board-NNN.truth.json (every part, each arm's resonance and impedance,
the bench, the file's dialect) and board-NNN.board.s2p (the board alone,
the bench taken out, noiseless, through scikit-rf's own writer); with
--fixtures also OUTDIR/fixtures/NAME.* (the common faults). The same seed
gives the same bytes; a board depends on the seed, its kind and its
number alone. judge_advice.py imports this module to build a board whose
parts the advice has changed.

The builder follows the command's design (`vantrel-parts --json F`): its
as-built capacitor and core with their turns, mostly; now and then the
E24 or E12 capacitor instead of the pair, or another core of the report's
list with that core's turns. Then what the parts really are:

- the winding's inductance off what its turns give by up to 12 % either
  way (three boards in ten within 2 %); its self-capacitance 0.4 to 3.5 pF
  across it; 1 to 8 nH of leads; its loss a series w L / Q with
  1/Q = s/Q0 sqrt(f/fd)^-1 + (1-s)/Q0 (f/fd)^k (the copper's skin share s
  of 20 to 80 %, the core's power k 0.3 to 1.2), Q0 = 40 to 250 at the
  design frequency fd;
- the capacitor within its 1, 2 or 5 %, an ESR of 0.02 to 0.5 ohm and
  0.5 to 8 nH of ESL;
- the resistors 47, 51 or 56 ohms of 1 % or 5 %, 0.3 to 3 nH of leads and
  0.05 to 0.3 pF across each;
- 0.3 to 4 pF from both ports, the junction and the bridge's inner node
  to ground, and 0.02 to 0.25 pF from port to port.

The bench, at each port from the VNA's reference plane: a residual error
box (directivity -48 to -36 dB, source match -42 to -32 dB, tracking
within 0.003 and 0.3 degrees) and an adapter of 20 to 180 ps; then the
kind's own pieces (KIND_SIZES). The noise grows with |S|: a trace noise
of 0.002 to 0.02 dB and 0.01 to 0.15 degrees, over a floor of -78 to
-58 dB.

The files, as VNA programs write them: Touchstone 1.1 (one in ten 2.0, in
either two-port order) in Hz, kHz, MHz or GHz, RI, MA or DB, in one of
four number styles; forward only half the time, S12 and S22 written as 0
(a forward-only file in dB is written MA instead). The sweeps (SWEEPS)
include the VNA's own HF default of 101 points, too thin for the low
designs and short of 50.2 MHz, which the command must refuse or warn of.

The arms' truth: each arm's resonance where its own reactance (the bridge
arm in series, L1 with its leads and self-capacitance and C1 with its ESR
and ESL) or susceptance (the shunt arm, L2 and C2 in parallel) crosses
zero; the L and C of the same reactance and slope there (2 L = dX/dw,
2 C = dB/dw) and the impedance sqrt(L/C) of those; the coil's Q at f.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import warnings

import numpy as np

warnings.filterwarnings("ignore")
import skrf  # noqa: E402
from skrf.media import DefinedGammaZ0  # noqa: E402
from scipy.optimize import brentq  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
DEFAULT_PARTS = os.path.join(ROOT, "build", "host", "vantrel-parts")
Z_REF = 50.0
LIGHT = 299792458.0
NEPERS_PER_DB = math.log(10) / 20

DESIGNS_MHZ = (1.85, 3.75, 5.36, 7.05, 10.12, 14.1, 18.1, 21.1, 24.9, 28.3, 50.2)
PLAIN = "plain"
BENCH_KINDS = (PLAIN, "lossy_cable", "long_cable", "fixture_track", "port2_match", "q_falloff", "pad", "all")
OWN_KINDS = BENCH_KINDS[1:-1]  # what "all" puts together

# --- The spreads, each as a builder meets it --------------------------------------

SPREADS = {
    "coil_error_percent": (-12.0, 12.0),
    "coil_error_small_percent": (-2.0, 2.0),
    "coil_error_small_share": 0.3,
    "coil_self_pf": (0.4, 3.5),
    "coil_lead_nh": (1.0, 8.0),
    "coil_q_at_design": (40.0, 250.0),
    "coil_copper_share": (0.2, 0.8),
    "coil_core_power": (0.3, 1.2),
    "capacitor_tolerances": (0.01, 0.02, 0.05),
    "capacitor_esr_ohms": (0.02, 0.5),
    "capacitor_esl_nh": (0.5, 8.0),
    "resistors_ohms": (47.0, 51.0, 56.0),
    "resistor_tolerances": (0.01, 0.05),
    "resistor_lead_nh": (0.3, 3.0),
    "resistor_across_pf": (0.05, 0.3),
    "stray_node_pf": (0.3, 4.0),
    "stray_port_to_port_pf": (0.02, 0.25),
    "other_capacitor_share": 0.15,  # the E24 or E12 single value instead of the report's
    "other_core_share": 0.15,  # another core of the report's list, with its turns
    "turns_told_share": 0.5,  # of boards on the report's core, --turns given
}
BASE_BENCH = {
    "directivity_db": (-48.0, -36.0),
    "source_match_db": (-42.0, -32.0),
    "tracking": 0.003,
    "tracking_degrees": 0.3,
    "adapter_ps": (20.0, 180.0),
}
KIND_SIZES = {
    # a thin lossy cable: 0.06 to 0.28 dB at 100 MHz, 70 to 90 % of it skin loss
    "lossy_cable": {"db_at_100mhz": (0.06, 0.28), "skin_share": (0.7, 0.9), "ps": (200.0, 1500.0)},
    # a good cable of 1.2 to 4.8 ns, 0.01 to 0.03 dB a ns at 100 MHz
    "long_cable": {"ps": (1200.0, 4800.0), "db_per_ns_at_100mhz": (0.01, 0.03), "skin_share": 0.9},
    "fixture_track": {"cm": (3.2, 4.8), "ohms": (62.0, 74.0), "velocity": (0.56, 0.68)},
    # -27.5 to -20.5 dB at f, growing with f
    "port2_match": {"db_at_f": (-27.5, -20.5), "line_ohms": (90.0, 120.0), "line_velocity": 0.7,
                    "longest_line_cm": 30.0, "c_then_l_share": (0.2, 0.5)},
    # 1/Q gaining (f/fc)^p, its Q at 3f 6 to 20
    "q_falloff": {"corner_ratio": (1.5, 2.5), "power": (2.0, 3.0), "q_at_3f": (6.0, 20.0)},
    "pad": {"db": (2.85, 3.15), "ps": (80.0, 200.0), "match_db": (-36.0, -28.0)},
}
CABLE_PORTS = ((0,), (1,), (0, 1), (0, 1))  # both ports half the time
NOISE = {"trace_db": (0.002, 0.02), "trace_degrees": (0.01, 0.15), "floor_db": (-78.0, -58.0)}

# --- The sweeps and the files --------------------------------------------------------

# (name, weight, (low, high) as multiples of f or None, fixed MHz span or None, points)
SWEEPS = (
    ("quarter_to_quadruple", 30, (0.25, 4.0), None, (201, 801)),
    ("band", 25, (0.4, 2.5), None, (201, 401)),
    ("hf_and_six", 20, None, (0.5, 60.0), (1001, 1001)),
    ("centred", 15, (0.4, 1.6), None, (101, 201)),
    ("vna_hf_default", 10, None, (0.1, 30.0), (101, 101)),
)
READABLE_POINTS = 10  # between f/2 and 2f, for the arms to show
UNITS = (("Hz", 1.0, 35), ("kHz", 1e3, 10), ("MHz", 1e6, 45), ("GHz", 1e9, 10))
FORMS = (("RI", 40), ("MA", 30), ("DB", 30))
NUMBER_STYLES = ("%.9g", "%.6e", "%+.8e", "%.11g")
FREQUENCY_DIGITS = {"Hz": "%.0f", "kHz": "%.3f", "MHz": "%.6f", "GHz": "%.9f"}
TOUCHSTONE_2_SHARE = 0.1
FORWARD_ONLY_SHARE = 0.5
REVERSE_FILL = {"zero": 0.0, "tiny": 1e-12, "db200": 1e-10}  # -200 dB is 1e-10


# --- Drawing -------------------------------------------------------------------------

def pick(rng, span):
    return float(rng.uniform(span[0], span[1]))


def weighted(rng, rows, weight_of):
    weights = np.array([weight_of(r) for r in rows], dtype=float)
    return rows[int(rng.choice(len(rows), p=weights / weights.sum()))]


def design_parts(program, designs=DESIGNS_MHZ):
    """The command's design for each frequency: the ideal values, the
    capacitors it names and the coils of its list."""
    done = subprocess.run([program, "--json"] + ["%r" % f for f in designs], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=60)
    if done.returncode != 0:
        sys.exit("judge_boards: %s failed: %s" % (program, done.stderr.decode("utf-8", "replace")))
    parts = {}
    for report in json.loads(done.stdout):
        built = report["as_built"]
        caps = report["capacitors"]
        coils = [{"core": c["core"], "turns": c["turns"], "microhenries": c["microhenries"]}
                 for c in report["coils"] if c["wire"] is not None]
        parts["%r" % report["frequency_mhz"]] = {
            "design_mhz": report["frequency_mhz"],
            "ideal_picofarads": report["capacitance"]["picofarads"],
            "ideal_microhenries": report["inductance"]["microhenries"],
            "picofarads": built["picofarads"], "core": built["core"],
            "turns": next(c["turns"] for c in report["coils"] if c["core"] == built["core"]),
            "microhenries": built["microhenries"],
            "e12_picofarads": caps["e12"]["picofarads"], "e24_picofarads": caps["e24"]["picofarads"],
            "coils": coils,
        }
    return parts


def draw_coil(rng, nominal_uh, turns, core, design_hz):
    error = (pick(rng, SPREADS["coil_error_small_percent"]) if rng.random() < SPREADS["coil_error_small_share"]
             else pick(rng, SPREADS["coil_error_percent"]))
    return {
        "core": core, "turns": turns, "nominal_microhenries": nominal_uh,
        "microhenries": nominal_uh * (1 + error / 100), "error_percent": error,
        "self_pf": pick(rng, SPREADS["coil_self_pf"]), "lead_nh": pick(rng, SPREADS["coil_lead_nh"]),
        "q_at_design": pick(rng, SPREADS["coil_q_at_design"]), "copper_share": pick(rng, SPREADS["coil_copper_share"]),
        "core_power": pick(rng, SPREADS["coil_core_power"]), "design_hz": design_hz, "falloff": None,
    }


def draw_capacitor(rng, nominal_pf):
    tolerance = SPREADS["capacitor_tolerances"][int(rng.integers(len(SPREADS["capacitor_tolerances"])))]
    return {
        "nominal_picofarads": nominal_pf, "tolerance": tolerance,
        "picofarads": nominal_pf * (1 + pick(rng, (-tolerance, tolerance))),
        "esr_ohms": pick(rng, SPREADS["capacitor_esr_ohms"]), "esl_nh": pick(rng, SPREADS["capacitor_esl_nh"]),
        "added_pf": 0.0,
    }


def draw_resistor(rng, nominal, tolerance):
    return {"nominal_ohms": nominal, "tolerance": tolerance, "ohms": nominal * (1 + pick(rng, (-tolerance, tolerance))),
            "lead_nh": pick(rng, SPREADS["resistor_lead_nh"]), "across_pf": pick(rng, SPREADS["resistor_across_pf"])}


def draw_parts(rng, design):
    """The parts as the builder bought and wound them, and what they tell
    the command (the resistor's nominal value; the turns now and then)."""
    f = design["design_mhz"] * 1e6
    capacitor = design["picofarads"]
    if rng.random() < SPREADS["other_capacitor_share"]:
        singles = [c for c in (design["e24_picofarads"], design["e12_picofarads"]) if c != capacitor]
        capacitor = singles[0] if singles else capacitor
    core, turns, nominal_uh = design["core"], design["turns"], design["microhenries"]
    others = [c for c in design["coils"] if c["core"] != core]
    other_core = bool(others) and rng.random() < SPREADS["other_core_share"]
    if other_core:
        coil = others[int(rng.integers(len(others)))]
        core, turns, nominal_uh = coil["core"], coil["turns"], coil["microhenries"]
    nominal_r = SPREADS["resistors_ohms"][int(rng.integers(len(SPREADS["resistors_ohms"])))]
    tolerance = SPREADS["resistor_tolerances"][int(rng.integers(len(SPREADS["resistor_tolerances"])))]
    parts = {
        "R1": draw_resistor(rng, nominal_r, tolerance), "R2": draw_resistor(rng, nominal_r, tolerance),
        "L1": draw_coil(rng, nominal_uh, turns, core, f), "C1": draw_capacitor(rng, capacitor),
        "L2": draw_coil(rng, nominal_uh, turns, core, f), "C2": draw_capacitor(rng, capacitor),
        "strays_pf": {node: pick(rng, SPREADS["stray_node_pf"]) for node in ("p1", "p2", "j", "m")},
        "port_to_port_pf": pick(rng, SPREADS["stray_port_to_port_pf"]),
        "shorts": [],
    }
    told_turns = other_core or rng.random() < SPREADS["turns_told_share"]
    told = {"resistor_ohms": nominal_r, "turns": [turns, turns] if told_turns else None}
    return parts, told


# --- The parts' impedances ------------------------------------------------------------

def coil_inverse_q(coil, f):
    """1/Q of the winding: the copper's skin loss (Q as sqrt f), the
    core's (Q falling as f^k) and, above the core's band, the falloff."""
    x = np.asarray(f, dtype=float) / coil["design_hz"]
    q0 = coil["q_at_design"]
    loss = coil["copper_share"] / q0 / np.sqrt(x) + (1 - coil["copper_share"]) / q0 * x ** coil["core_power"]
    falloff = coil.get("falloff")
    if falloff:
        loss = loss + (x / falloff["corner_ratio"]) ** falloff["power"] / falloff["q_at_corner"]
    return loss


def winding_loss_ohms(coil, f):
    return 2 * np.pi * np.asarray(f, dtype=float) * coil["microhenries"] * 1e-6 * coil_inverse_q(coil, f)


# --- The board in scikit-rf -------------------------------------------------------------

def element(frequency, z, name):
    """A two-port of one impedance in series (S11 = Z / (Z + 2 z0))."""
    z = np.broadcast_to(np.asarray(z, dtype=complex), (len(frequency),))
    s = np.empty((len(z), 2, 2), dtype=complex)
    s[:, 0, 0] = s[:, 1, 1] = z / (z + 2 * Z_REF)
    s[:, 0, 1] = s[:, 1, 0] = 2 * Z_REF / (z + 2 * Z_REF)
    return skrf.Network(frequency=frequency, s=s, z0=Z_REF, name=name)


def board_branches(parts, frequency):
    """The board as ideal elements between named nodes (None: ground)."""
    w = 2 * np.pi * frequency.f
    f = frequency.f
    branches = []

    def add(z, a, b):
        branches.append((element(frequency, z, "e%d" % len(branches)), a, b))

    def resistor(r, a, b):
        inner = "%s~%s" % (a, b)
        add(r["ohms"] + 0 * w, a, inner)
        add(1j * w * r["lead_nh"] * 1e-9, inner, b)
        add(1 / (1j * w * r["across_pf"] * 1e-12), a, b)

    def coil(c, a, b, tag):
        ends = (tag + "a", tag + "b", tag + "c")
        add(1j * w * c["lead_nh"] * 0.5e-9, a, ends[0])
        add(winding_loss_ohms(c, f), ends[0], ends[1])
        add(1j * w * c["microhenries"] * 1e-6, ends[1], ends[2])
        add(1 / (1j * w * c["self_pf"] * 1e-12), ends[0], ends[2])
        add(1j * w * c["lead_nh"] * 0.5e-9, ends[2], b)

    def capacitor(c, a, b, tag):
        add(1j * w * c["esl_nh"] * 1e-9, a, tag + "a")
        add(c["esr_ohms"] + 0 * w, tag + "a", tag + "b")
        add(1 / (1j * w * (c["picofarads"] + c["added_pf"]) * 1e-12), tag + "b", b)

    resistor(parts["R1"], "p1", "j")
    resistor(parts["R2"], "j", "p2")
    if parts["L1"]:
        coil(parts["L1"], "p1", "m", "l1")
    if parts["C1"]:
        capacitor(parts["C1"], "m", "p2", "c1")
    if parts["L2"]:
        coil(parts["L2"], "j", None, "l2")
    if parts["C2"]:
        capacitor(parts["C2"], "j", None, "c2")
    for node, pf in parts["strays_pf"].items():
        add(1 / (1j * w * pf * 1e-12), node, None)
    add(1 / (1j * w * parts["port_to_port_pf"] * 1e-12), "p1", "p2")
    for short in parts["shorts"]:
        add(short["ohms"] + 1j * w * short["nh"] * 1e-9, short["from"], short["to"])
    return branches


def board_network(parts, frequencies_hz):
    """The board alone (no bench) as a scikit-rf Circuit of its elements."""
    frequency = skrf.Frequency.from_f(np.asarray(frequencies_hz, dtype=float), unit="hz")
    nodes = {"p1": [(skrf.Circuit.Port(frequency, "port1", z0=Z_REF), 0)],
             "p2": [(skrf.Circuit.Port(frequency, "port2", z0=Z_REF), 0)]}
    for network, a, b in board_branches(parts, frequency):
        for port, node in ((0, a), (1, b)):
            nodes.setdefault(node or "ground", []).append((network, port))
    nodes["ground"].append((skrf.Circuit.Ground(frequency, "ground", z0=Z_REF), 0))
    # The Circuit numbers its ports in the order their nodes come.
    order = [nodes.pop("p1"), nodes.pop("p2")] + list(nodes.values())
    network = skrf.Circuit(order).network
    network.name = "board"
    return network


# --- The arms --------------------------------------------------------------------------

def coil_impedance(coil, f):
    w = 2 * np.pi * np.asarray(f, dtype=float)
    winding = winding_loss_ohms(coil, f) + 1j * w * coil["microhenries"] * 1e-6
    return 1j * w * coil["lead_nh"] * 1e-9 + 1 / (1 / winding + 1j * w * coil["self_pf"] * 1e-12)


def capacitor_impedance(cap, f):
    w = 2 * np.pi * np.asarray(f, dtype=float)
    return cap["esr_ohms"] + 1j * w * cap["esl_nh"] * 1e-9 + 1 / (1j * w * (cap["picofarads"] + cap["added_pf"]) * 1e-12)


def arm_reactance(kind, coil, cap, f):
    """The bridge arm's series reactance, the shunt arm's parallel
    susceptance: each rises through zero at the arm's resonance."""
    if kind == "bridge":
        return np.imag(coil_impedance(coil, f) + capacitor_impedance(cap, f))
    return np.imag(1 / coil_impedance(coil, f) + 1 / capacitor_impedance(cap, f))


def arm_figures(kind, coil, cap, design_hz):
    """The arm's resonance, the L and C of its reactance and slope there,
    their sqrt(L/C), and the coil's Q at the design frequency."""
    lc = 1 / (2 * math.pi * math.sqrt(coil["microhenries"] * 1e-6 * (cap["picofarads"] + cap["added_pf"]) * 1e-12))
    grid = lc * np.geomspace(0.5, 2.0, 601)
    x = arm_reactance(kind, coil, cap, grid)
    rising = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    if len(rising) == 0:
        return None
    k = rising[np.argmin(np.abs(np.log(grid[rising] / lc)))]
    resonance = brentq(lambda f: float(arm_reactance(kind, coil, cap, np.array([f]))[0]), grid[k], grid[k + 1],
                       xtol=1e-9, rtol=1e-15, maxiter=200)
    h = resonance * 1e-5
    slope = (arm_reactance(kind, coil, cap, np.array([resonance + h]))[0]
             - arm_reactance(kind, coil, cap, np.array([resonance - h]))[0]) / (2 * 2 * math.pi * h)
    w = 2 * math.pi * resonance
    if kind == "bridge":
        l, c = slope / 2, 2 / (w * w * slope)
    else:
        c, l = slope / 2, 2 / (w * w * slope)
    return {
        "resonance_mhz": resonance / 1e6, "resonance_error_percent": (resonance / design_hz - 1) * 100,
        "resonance_lc_mhz": lc / 1e6, "microhenries": l * 1e6, "picofarads": c * 1e12,
        "impedance_ohms": math.sqrt(l / c), "parts_impedance_ohms": math.sqrt(
            coil["microhenries"] * 1e-6 / ((cap["picofarads"] + cap["added_pf"]) * 1e-12)),
        "coil_q": float(1 / coil_inverse_q(coil, np.array([design_hz]))[0]),
    }


def arms_truth(parts, design_hz):
    arms = {}
    for kind, coil, cap in (("bridge", "L1", "C1"), ("shunt", "L2", "C2")):
        arms[kind] = (arm_figures(kind, parts[coil], parts[cap], design_hz)
                      if parts[coil] and parts[cap] else None)
    return arms


def worst_return_loss(parts, design_hz, points=601):
    """The board's worst return loss, either port, from f/3 to 3f, and where."""
    f = design_hz * np.geomspace(1 / 3, 3, points)
    s = board_network(parts, f).s
    reflection = np.maximum(np.abs(s[:, 0, 0]), np.abs(s[:, 1, 1]))
    k = int(np.argmax(reflection))
    return float(-20 * np.log10(reflection[k])), float(f[k] / 1e6)


# --- The bench -------------------------------------------------------------------------

def residual_box(rng):
    """What the calibration leaves at a port: directivity, source match
    and tracking, a reciprocal two-port (e01 = e10)."""
    directivity = 10 ** (pick(rng, BASE_BENCH["directivity_db"]) / 20) * np.exp(2j * np.pi * rng.random())
    match = 10 ** (pick(rng, BASE_BENCH["source_match_db"]) / 20) * np.exp(2j * np.pi * rng.random())
    tracking = (1 + pick(rng, (-BASE_BENCH["tracking"], BASE_BENCH["tracking"]))) * np.exp(
        1j * math.radians(pick(rng, (-BASE_BENCH["tracking_degrees"], BASE_BENCH["tracking_degrees"]))))
    return {"directivity": [directivity.real, directivity.imag], "source_match": [match.real, match.imag],
            "tracking": [tracking.real, tracking.imag]}


def complex_of(pair):
    return complex(pair[0], pair[1])


def box_network(box, frequency):
    s = np.empty((len(frequency), 2, 2), dtype=complex)
    s[:, 0, 0] = complex_of(box["directivity"])
    s[:, 1, 1] = complex_of(box["source_match"])
    s[:, 0, 1] = s[:, 1, 0] = np.sqrt(complex_of(box["tracking"]))
    return skrf.Network(frequency=frequency, s=s, z0=Z_REF)


def cable_network(cable, frequency):
    """A 50-ohm cable: its delay, and a loss in dB of L (s sqrt(x) + (1-s) x),
    x = f / 100 MHz, L its loss at 100 MHz."""
    x = frequency.f / 100e6
    loss_np = cable["db_at_100mhz"] * (cable["skin_share"] * np.sqrt(x) + (1 - cable["skin_share"]) * x) * NEPERS_PER_DB
    media = DefinedGammaZ0(frequency, z0=Z_REF, gamma=loss_np + 2j * np.pi * frequency.f * cable["ps"] * 1e-12)
    return media.line(1, unit="m")


def track_network(track, frequency):
    """A track of another impedance, embedded between 50-ohm ports."""
    beta = 2 * np.pi * frequency.f / (track["velocity"] * LIGHT)
    media = DefinedGammaZ0(frequency, z0=Z_REF, gamma=1j * beta)
    return media.line(track["cm"] / 100, unit="m", z0=track["ohms"], embed=True)


def match_network(match, frequency):
    """Port 2's mismatch, from the VNA's side: a series L, a shunt C, a
    shunt C then a series L, or a short lead of high impedance."""
    w = 2 * np.pi * frequency.f
    if match["shape"] == "line":
        return track_network({"cm": match["cm"], "ohms": match["ohms"], "velocity": match["velocity"]}, frequency)
    pieces = []
    if match.get("pf"):
        b = 1j * w * match["pf"] * 1e-12
        s = np.empty((len(w), 2, 2), dtype=complex)
        s[:, 0, 0] = s[:, 1, 1] = -b * Z_REF / (2 + b * Z_REF)
        s[:, 0, 1] = s[:, 1, 0] = 2 / (2 + b * Z_REF)
        pieces.append(skrf.Network(frequency=frequency, s=s, z0=Z_REF))
    if match.get("nh"):
        pieces.append(element(frequency, 1j * w * match["nh"] * 1e-9, "l"))
    network = pieces[0]
    for piece in pieces[1:]:
        network = network ** piece
    return network


def pad_network(pad, frequency):
    media = DefinedGammaZ0(frequency, z0=Z_REF, gamma=2j * np.pi * frequency.f * pad["ps"] * 1e-12)
    s = media.attenuator(-pad["db"], d=1, unit="m").s.copy()
    s[:, 0, 0] = s[:, 1, 1] = 10 ** (pad["match_db"] / 20)
    return skrf.Network(frequency=frequency, s=s, z0=Z_REF)


def draw_cable(rng, sizes, loss_of):
    ports = CABLE_PORTS[int(rng.integers(len(CABLE_PORTS)))]
    cables = [None, None]
    for k in ports:
        ps = pick(rng, sizes["ps"])
        cables[k] = {"ps": ps, "db_at_100mhz": loss_of(ps),
                     "skin_share": sizes["skin_share"] if not isinstance(sizes["skin_share"], tuple)
                     else pick(rng, sizes["skin_share"])}
    return cables


def sized_match(rng, design_hz):
    """A port-2 mismatch sized for its reflection at f."""
    sizes = KIND_SIZES["port2_match"]
    g = 10 ** (pick(rng, sizes["db_at_f"]) / 20)
    w = 2 * math.pi * design_hz
    frequency = skrf.Frequency.from_f([design_hz], unit="hz")
    shape = ("series_l", "shunt_c", "c_then_l", "line")[int(rng.integers(4))]
    if shape == "line":
        ohms = pick(rng, sizes["line_ohms"])
        low, high = 0.0, 0.25 * sizes["line_velocity"] * LIGHT / design_hz * 100
        for _ in range(80):
            cm = 0.5 * (low + high)
            trial = {"shape": shape, "cm": cm, "ohms": ohms, "velocity": sizes["line_velocity"]}
            low, high = (cm, high) if abs(match_network(trial, frequency).s[0, 0, 0]) < g else (low, cm)
        if cm <= sizes["longest_line_cm"]:
            trial["db_at_f"] = 20 * math.log10(g)
            return trial
        shape = "series_l"  # too long a lead for a lead at this f
    share = pick(rng, sizes["c_then_l_share"]) if shape == "c_then_l" else None
    # The size of a reactance whose reflection is g: X = 2 z0 g / sqrt(1 - g^2).
    scale = 2 * g / math.sqrt(1 - g * g)
    if shape == "series_l":
        return {"shape": shape, "nh": scale * Z_REF / w * 1e9, "db_at_f": 20 * math.log10(g)}
    if shape == "shunt_c":
        return {"shape": shape, "pf": scale / Z_REF / w * 1e12, "db_at_f": 20 * math.log10(g)}
    low, high = 0.0, 4 * scale * Z_REF / w * 1e9
    for _ in range(80):
        nh = 0.5 * (low + high)
        trial = {"shape": shape, "nh": nh, "pf": share * nh * 1e-9 / Z_REF ** 2 * 1e12}
        low, high = (nh, high) if abs(match_network(trial, frequency).s[0, 0, 0]) < g else (low, nh)
    trial.update({"db_at_f": 20 * math.log10(g), "c_share": share})
    return trial


def draw_bench(rng, kind, parts, design_hz):
    """The bench's pieces at each port, from the VNA's reference plane to
    the board (port 2's as seen from the VNA). q_falloff changes the coils."""
    bench = {"kind": kind, "boxes": [residual_box(rng) for _ in range(2)],
             "adapters_ps": [pick(rng, BASE_BENCH["adapter_ps"]) for _ in range(2)],
             "lossy_cable": None, "long_cable": None, "fixture_track": None, "port2_match": None, "pad": None}
    for name in (OWN_KINDS if kind == "all" else (() if kind == PLAIN else (kind,))):
        sizes = KIND_SIZES[name]
        if name == "lossy_cable":
            bench[name] = draw_cable(rng, sizes, lambda ps: pick(rng, sizes["db_at_100mhz"]))
        elif name == "long_cable":
            per_ns = pick(rng, sizes["db_per_ns_at_100mhz"])
            bench[name] = draw_cable(rng, sizes, lambda ps: per_ns * ps / 1000)
        elif name == "fixture_track":
            bench[name] = [{"cm": pick(rng, sizes["cm"]), "ohms": pick(rng, sizes["ohms"]),
                            "velocity": pick(rng, sizes["velocity"])} for _ in range(2)]
        elif name == "port2_match":
            bench[name] = sized_match(rng, design_hz)
        elif name == "pad":
            bench[name] = {"db": pick(rng, sizes["db"]), "ps": pick(rng, sizes["ps"]),
                           "match_db": pick(rng, sizes["match_db"])}
        elif name == "q_falloff":
            for coil in (parts["L1"], parts["L2"]):
                corner = pick(rng, sizes["corner_ratio"])
                power = pick(rng, sizes["power"])
                q_at_3f = pick(rng, sizes["q_at_3f"])
                coil["falloff"] = {"corner_ratio": corner, "power": power, "q_at_3f": q_at_3f,
                                   "q_at_corner": q_at_3f * (3 / corner) ** power}
    return bench


def port_chain(bench, k, frequency):
    """Port k's pieces, VNA side first, as one network."""
    media = DefinedGammaZ0(frequency, z0=Z_REF, gamma=2j * np.pi * frequency.f * bench["adapters_ps"][k] * 1e-12)
    chain = box_network(bench["boxes"][k], frequency) ** media.line(1, unit="m")
    if k == 1 and bench["port2_match"]:
        chain = chain ** match_network(bench["port2_match"], frequency)
    if k == 1 and bench["pad"]:
        chain = chain ** pad_network(bench["pad"], frequency)
    for name in ("long_cable", "lossy_cable"):
        if bench[name] and bench[name][k]:
            chain = chain ** cable_network(bench[name][k], frequency)
    if bench["fixture_track"]:
        chain = chain ** track_network(bench["fixture_track"][k], frequency)
    return chain


def measured_network(bench, board):
    """What the VNA sees: port 1's chain, the board, port 2's chain turned."""
    return port_chain(bench, 0, board.frequency) ** board ** port_chain(bench, 1, board.frequency).flipped()


def bench_delays_ps(bench):
    """Each port's delay between the reference plane and the board: the
    adapter, cables and track (what a fitted port delay stands for)."""
    delays = []
    for k in (0, 1):
        d = bench["adapters_ps"][k]
        for name in ("long_cable", "lossy_cable"):
            if bench[name] and bench[name][k]:
                d += bench[name][k]["ps"]
        if bench["fixture_track"]:
            t = bench["fixture_track"][k]
            d += t["cm"] / 100 / (t["velocity"] * LIGHT) * 1e12
        if k == 1 and bench["pad"]:
            d += bench["pad"]["ps"]
        delays.append(d)
    return delays


# --- Noise and files -------------------------------------------------------------------

def draw_noise(rng):
    return {name: pick(rng, span) for name, span in NOISE.items()}


def add_noise(rng, s, noise, cells):
    """Each entry scaled by a trace noise (in dB and degrees) and a floor added."""
    noisy = s.copy()
    n = len(s)
    sigma_mag = noise["trace_db"] * NEPERS_PER_DB
    sigma_phase = math.radians(noise["trace_degrees"])
    floor = 10 ** (noise["floor_db"] / 20) / math.sqrt(2)
    for row, column in cells:
        scale = np.exp(rng.normal(0, sigma_mag, n) + 1j * rng.normal(0, sigma_phase, n))
        noisy[:, row, column] = s[:, row, column] * scale + floor * (rng.normal(0, 1, n) + 1j * rng.normal(0, 1, n))
    return noisy


def draw_file_style(rng):
    unit = weighted(rng, UNITS, lambda u: u[2])
    style = {
        "version": "2.0" if rng.random() < TOUCHSTONE_2_SHARE else "1.1",
        "unit": unit[0], "form": weighted(rng, FORMS, lambda f: f[1])[0],
        "number": NUMBER_STYLES[int(rng.integers(len(NUMBER_STYLES)))],
        "forward_only": bool(rng.random() < FORWARD_ONLY_SHARE), "reverse_fill": None,
        "order": ("21_12", "12_21")[int(rng.integers(2))],
    }
    # A forward-only export writes its zeros, which dB cannot: those are
    # MA here, and -200 dB is left to the fixtures.
    if style["forward_only"] and style["form"] == "DB":
        style["form"] = "MA"
    return style


def unit_scale(unit):
    return next(u[1] for u in UNITS if u[0] == unit)


def written_frequencies(frequencies_hz, unit):
    """The frequencies as the file gives them (rounded to its digits), in Hz."""
    scale = unit_scale(unit)
    return np.array([float(FREQUENCY_DIGITS[unit] % (f / scale)) * scale for f in frequencies_hz])


def pair_text(value, form, number):
    if form == "RI":
        a, b = value.real, value.imag
    elif form == "MA":
        a, b = abs(value), math.degrees(np.angle(value))
    else:
        a, b = 20 * math.log10(abs(value)), math.degrees(np.angle(value))
    return "%s %s" % (number % a, number % b)


def touchstone_text(frequencies_hz, s, style, comments, reference=Z_REF):
    """The file as a VNA program writes it: Touchstone 1.1 or 2.0, any unit
    and form; a forward-only file fills S12 and S22 (0, 1e-12 or -200 dB)."""
    fill = style["reverse_fill"] or "zero"
    fill_value = complex(REVERSE_FILL[fill])
    lines = ["! " + c for c in comments]
    option = "# %s S %s R %s" % (style["unit"], style["form"], "%g" % reference)
    v2 = style["version"] == "2.0"
    if v2:
        lines += ["[Version] 2.0", option, "[Number of Ports] 2", "[Two-Port Data Order] %s" % style["order"],
                  "[Number of Frequencies] %d" % len(frequencies_hz), "[Network Data]"]
    else:
        lines.append(option)
    scale = unit_scale(style["unit"])
    for f, m in zip(frequencies_hz, s):
        s12, s22 = (fill_value, fill_value) if style["forward_only"] else (m[0, 1], m[1, 1])
        cells = [m[0, 0], m[1, 0], s12, s22]
        if v2 and style["order"] == "12_21":
            cells = [m[0, 0], s12, m[1, 0], s22]
        lines.append(" ".join([FREQUENCY_DIGITS[style["unit"]] % (f / scale)]
                              + [pair_text(c, style["form"], style["number"]) for c in cells]))
    if v2:
        lines.append("[End]")
    return "\n".join(lines) + "\n"


def read_touchstone_2(path):
    """Frequencies (Hz) and S (n, 2, 2) of a Touchstone 2.0 two-port file
    (scikit-rf 0.15 reads 1.x alone)."""
    order, unit, form, rows = "21_12", None, None, []
    with open(path) as text:
        for line in text:
            line = line.split("!")[0].strip()
            if not line:
                continue
            if line.lower().startswith("[two-port data order]"):
                order = line.split("]")[1].strip()
            elif line.startswith("#"):
                words = line[1:].split()
                unit, form = words[0], words[2]
            elif not line.startswith("["):
                rows.append([float(x) for x in line.split()])
    rows = np.array(rows)
    scale = next(u[1] for u in UNITS if u[0].lower() == unit.lower())
    values = []
    for k in range(4):
        a, b = rows[:, 1 + 2 * k], rows[:, 2 + 2 * k]
        if form.upper() == "RI":
            values.append(a + 1j * b)
        elif form.upper() == "MA":
            values.append(a * np.exp(1j * np.radians(b)))
        else:
            values.append(10 ** (a / 20) * np.exp(1j * np.radians(b)))
    s = np.empty((len(rows), 2, 2), dtype=complex)
    s[:, 0, 0] = values[0]
    s[:, 1, 0], s[:, 0, 1] = (values[1], values[2]) if order == "21_12" else (values[2], values[1])
    s[:, 1, 1] = values[3]
    return rows[:, 0] * scale, s


def draw_sweep(rng, design_hz):
    name, _, multiples, span_mhz, points = weighted(rng, SWEEPS, lambda s: s[1])
    low, high = (design_hz * multiples[0], design_hz * multiples[1]) if multiples else (span_mhz[0] * 1e6,
                                                                                      span_mhz[1] * 1e6)
    n = int(rng.integers(points[0], points[1] + 1))
    return name, np.linspace(low, high, n)


def readable(frequencies_hz, design_hz):
    return int(np.count_nonzero((frequencies_hz >= design_hz / 2) & (frequencies_hz <= 2 * design_hz))) >= READABLE_POINTS


# --- One board ---------------------------------------------------------------------------

def plain(value):
    """The truth as JSON: complex numbers as [re, im], numpy as Python."""
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, complex):
        return [value.real, value.imag]
    if isinstance(value, np.ndarray):
        return [plain(v) for v in value.tolist()]
    if isinstance(value, (np.floating, np.integer, np.bool_)):
        return value.item()
    return value


def kind_number(kind):
    return BENCH_KINDS.index(kind) if kind in BENCH_KINDS else len(BENCH_KINDS) + sum(map(ord, kind))


def draw_board(seed, kind, index, designs):
    """Everything about board `index` of `kind`, with its sweep."""
    rng = np.random.default_rng([seed, 23, kind_number(kind), index])
    design = designs["%r" % DESIGNS_MHZ[(index + 4 * kind_number(kind)) % len(DESIGNS_MHZ)]]
    f = design["design_mhz"] * 1e6
    parts, told = draw_parts(rng, design)
    bench = draw_bench(rng, kind, parts, f)
    sweep, frequencies = draw_sweep(rng, f)
    return {
        "rng": rng, "design": design, "parts": parts, "told": told, "bench": bench, "sweep": sweep,
        "frequencies": frequencies, "noise": draw_noise(rng), "style": draw_file_style(rng),
    }


def board_truth(drawn, name, kind):
    design = drawn["design"]
    f = design["design_mhz"] * 1e6
    worst, where = worst_return_loss(drawn["parts"], f)
    return plain({
        "name": name, "bench_kind": kind, "design_mhz": design["design_mhz"], "read_mhz": design["design_mhz"],
        "design": {k: v for k, v in design.items() if k != "coils"},
        "parts": drawn["parts"], "told": drawn["told"], "arms": arms_truth(drawn["parts"], f),
        "bench": drawn["bench"], "bench_delays_ps": bench_delays_ps(drawn["bench"]),
        "noise": drawn["noise"], "style": drawn["style"], "sweep": drawn["sweep"],
        "points": len(drawn["frequencies"]), "from_mhz": drawn["frequencies"][0] / 1e6,
        "to_mhz": drawn["frequencies"][-1] / 1e6, "readable": readable(drawn["frequencies"], f),
        "board_worst_return_loss_db": worst, "board_worst_return_loss_mhz": where,
    })


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def write_board(folder, name, drawn, truth, s=None, comments=None):
    """The measurement, its truth and the board alone, side by side."""
    frequencies = written_frequencies(drawn["frequencies"], drawn["style"]["unit"])
    board = board_network(drawn["parts"], frequencies)
    if s is None:
        seen = measured_network(drawn["bench"], board).s
        cells = ((0, 0), (1, 0)) if drawn["style"]["forward_only"] else ((0, 0), (1, 0), (0, 1), (1, 1))
        s = add_noise(drawn["rng"], seen, drawn["noise"], cells)
    comments = comments or ["S-parameter export", "sweep %s, %d points" % (drawn["sweep"], len(frequencies))]
    write_text(os.path.join(folder, name + ".s2p"), touchstone_text(frequencies, s, drawn["style"], comments))
    board.write_touchstone(filename=name + ".board.s2p", dir=folder, form="ri")
    truth.update({"file": name + ".s2p", "board_file": name + ".board.s2p", "truth_file": name + ".truth.json"})
    write_text(os.path.join(folder, name + ".truth.json"), json.dumps(truth, indent=1, sort_keys=True) + "\n")
    return truth


def make_board(out, seed, kind, index, designs):
    name = "board-%03d" % index
    drawn = draw_board(seed, kind, index, designs)
    return write_board(os.path.join(out, kind), name, drawn, board_truth(drawn, name, kind))


# --- The common faults ---------------------------------------------------------------------

# name: (design MHz, what is wrong). What the command must say of each is
# the judge's (judge_advice.FAULT_EXPECTATIONS).
FAULTS = {
    "l2_open": (7.05, "L2 not soldered: the shunt arm is C2 alone"),
    "c1_open": (14.1, "C1 not soldered: the bridge arm is L1 alone"),
    "bridge_shorted": (10.12, "a solder bridge from port 1 to port 2, across the bridge arm"),
    "shunt_shorted": (21.1, "a solder bridge from the junction to ground, across the shunt arm"),
    "pad_3db": (18.1, "a 3 dB pad on port 2: a flat through loss"),
    "r2_75_ohms": (5.36, "R2 is 75 ohms"),
    "l2_other_core": (7.05, "L2 wound on a core of another mix: its turns give 25 % more L"),
    "forward_zeros": (24.9, "forward only, S12 and S22 written as 0 (RI)"),
    "forward_1e-12": (24.9, "forward only, S12 and S22 written as 1e-12 (MA)"),
    "forward_minus_200_db": (24.9, "forward only, S12 and S22 written as -200 dB (DB)"),
    "capacitors_high_turns_less": (3.75, "both capacitors 10 % high, both coils a turn short"),
    "capacitors_low_turns_more": (28.3, "both capacitors 10 % low, both coils a turn over"),
    "capacitor_c2_high": (1.85, "C2 10 % high"),
    "turns_l1_more": (50.2, "L1 a turn over"),
}
# A core of another mix gives this much more L for the same turns.
OTHER_CORE_FACTOR = 1.25
FORWARD_FAULTS = {"forward_zeros": ("RI", "zero"), "forward_1e-12": ("MA", "tiny"),
                  "forward_minus_200_db": ("DB", "db200")}


def fault_parts(name, parts, told):
    """The fault done to a board's parts and to what the builder tells."""
    wound = parts["L1"]["turns"]
    if name == "l2_open":
        parts["L2"] = None
    elif name == "c1_open":
        parts["C1"] = None
    elif name == "bridge_shorted":
        parts["shorts"].append({"from": "p1", "to": "p2", "ohms": 0.02, "nh": 4.0})
    elif name == "shunt_shorted":
        parts["shorts"].append({"from": "j", "to": None, "ohms": 0.02, "nh": 4.0})
    elif name == "r2_75_ohms":
        parts["R2"].update({"nominal_ohms": 75.0, "ohms": 75.0 * parts["R2"]["ohms"] / parts["R2"]["nominal_ohms"]})
    elif name.startswith("capacitors_"):
        sign = 1 if "high" in name else -1
        for cap in ("C1", "C2"):
            parts[cap]["picofarads"] = parts[cap]["nominal_picofarads"] * (1 + sign * 0.10)
        for coil in ("L1", "L2"):
            turns = wound - sign
            parts[coil]["microhenries"] *= (turns / wound) ** 2
            parts[coil]["turns"] = turns
        told["turns"] = [wound - sign, wound - sign]
    elif name == "l2_other_core":
        parts["L2"]["microhenries"] *= OTHER_CORE_FACTOR
    elif name == "capacitor_c2_high":
        parts["C2"]["picofarads"] = parts["C2"]["nominal_picofarads"] * 1.10
    elif name == "turns_l1_more":
        parts["L1"]["microhenries"] *= ((wound + 1) / wound) ** 2
        parts["L1"]["turns"] = wound + 1
        told["turns"] = [wound + 1, parts["L2"]["turns"]]


def make_fault(out, seed, name, designs):
    """A fault on a board of its own seed, swept f/3 to 3f on the plain bench."""
    design_mhz, note = FAULTS[name]
    rng = np.random.default_rng([seed, 29, sum(map(ord, name))])
    design = designs["%r" % design_mhz]
    f = design_mhz * 1e6
    parts, told = draw_parts(rng, design)
    # The faults are of the parts as designed: the design's core and capacitor.
    for coil in ("L1", "L2"):
        parts[coil].update({"core": design["core"], "turns": design["turns"]})
        parts[coil]["microhenries"] = design["microhenries"] * (1 + parts[coil]["error_percent"] / 100)
    for cap in ("C1", "C2"):
        parts[cap]["nominal_picofarads"] = design["picofarads"]
        parts[cap]["picofarads"] = design["picofarads"] * (1 + pick(rng, (-0.02, 0.02)))
    told["turns"] = [design["turns"], design["turns"]]
    fault_parts(name, parts, told)
    bench = draw_bench(rng, PLAIN, parts, f)
    if name == "pad_3db":
        bench["pad"] = {"db": 3.0, "ps": 120.0, "match_db": -40.0}
    style = draw_file_style(rng)
    style.update({"version": "1.1", "forward_only": False})
    if name in FORWARD_FAULTS:
        style.update({"form": FORWARD_FAULTS[name][0], "reverse_fill": FORWARD_FAULTS[name][1], "forward_only": True})
        # The three are one board: the same seed for each.
        rng = np.random.default_rng([seed, 29, 1])
        parts, told = draw_parts(rng, design)
        told["turns"] = [parts["L1"]["turns"], parts["L2"]["turns"]]
        bench = draw_bench(rng, PLAIN, parts, f)
    drawn = {"rng": rng, "design": design, "parts": parts, "told": told, "bench": bench, "sweep": "third_to_triple",
             "frequencies": np.linspace(f / 3, 3 * f, 301), "noise": draw_noise(rng), "style": style}
    truth = board_truth(drawn, name, PLAIN)
    truth["fault"] = {"name": name, "note": note}
    return write_board(os.path.join(out, "fixtures"), name, drawn, truth, comments=["S-parameter export", note])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--bench", choices=BENCH_KINDS, default=PLAIN)
    parser.add_argument("--count", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--fixtures", action="store_true", help="also the common faults")
    parser.add_argument("--parts", default=DEFAULT_PARTS, help="vantrel-parts, for the design's parts")
    args = parser.parse_args()
    designs = design_parts(args.parts)
    boards = [make_board(args.outdir, args.seed, args.bench, i, designs) for i in range(args.count)]
    write_text(os.path.join(args.outdir, args.bench, "index.json"),
               json.dumps({"seed": args.seed, "bench_kind": args.bench, "boards": [b["name"] for b in boards]},
                          indent=1) + "\n")
    if args.fixtures:
        for name in FAULTS:
            make_fault(args.outdir, args.seed, name, designs)


if __name__ == "__main__":
    main()
