#!/usr/bin/python3
"""The circuit model and its response figures against two analyses of the
test's own: a modified nodal analysis of the whole circuit with both ports
terminated, in 60-digit decimal arithmetic from the model's own doubles
(so it is exact for the comparison), and scikit-rf's Circuit built from
its lumped elements. Then the band edges, the peak, the worst return
loss, the sweeps and the report's blocks, each solved or read
independently.

    network_test.py PROBE [--host-probe HOST_PROBE]

PROBE is build/host/tests/network_probe (an .exe runs under Wine); with
--host-probe, every text the probe prints must also be byte for byte the
host probe's.
"""
import argparse
import decimal
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import warnings

import numpy as np

# Debian's scikit-rf 0.15.4 still names numpy's scalar aliases, which
# numpy 1.24 dropped; its conversions from Y need them.
for alias, kind in (("complex", complex), ("float", float), ("int", int)):
    if not hasattr(np, alias):
        setattr(np, alias, kind)
warnings.filterwarnings("ignore")
import skrf  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
Z0 = 50
TWO_PI = 2 * math.pi
# S agrees to this, relative; below TINY in magnitude, to RELATIVE * TINY.
RELATIVE = 1e-12
TINY = 1e-3
# The band's edges agree to this, relative.
EDGE_RELATIVE = 1e-9
DB_PER_NEPER_OF_MAGNITUDE = 20 / math.log(10)

OPTIONS = None
FAILURES = []
# Every text the probe printed, with its arguments, for the byte check.
TRANSCRIPT = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def bits(value):
    return "b:%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]


def run_probe(program, arguments, text_in=None):
    command = [program] + arguments
    if program.endswith(".exe"):
        command = [WINE_RUN] + command
    result = subprocess.run(command, input=text_in, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit("probe %s failed (%d): %s" % (arguments, result.returncode, result.stderr))
    return result.stdout.replace("\r\n", "\n")


def probe(arguments, text_in=None):
    out = run_probe(OPTIONS.probe, arguments, text_in)
    TRANSCRIPT.append((arguments, text_in, out))
    return out


# --- The first analysis: modified nodal analysis in decimal arithmetic ---

decimal.getcontext().prec = 60
D = decimal.Decimal
D_ZERO = (D(0), D(0))
D_ONE = (D(1), D(0))


def c_add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def c_sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def c_mul(a, b):
    return (a[0] * b[0] - a[1] * b[1], a[0] * b[1] + a[1] * b[0])


def c_div(a, b):
    d = b[0] * b[0] + b[1] * b[1]
    return ((a[0] * b[0] + a[1] * b[1]) / d, (a[1] * b[0] - a[0] * b[1]) / d)


def solve(a, b):
    """Gauss-Jordan elimination with the largest pivot, for every column of b."""
    n = len(a)
    a = [row[:] for row in a]
    b = [row[:] for row in b]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c][0]) + abs(a[r][c][1]))
        a[c], a[p] = a[p], a[c]
        b[c], b[p] = b[p], b[c]
        for r in range(n):
            if r != c and a[r][c] != D_ZERO:
                m = c_div(a[r][c], a[c][c])
                a[r] = [c_sub(x, c_mul(m, y)) for x, y in zip(a[r], a[c])]
                b[r] = [c_sub(x, c_mul(m, y)) for x, y in zip(b[r], b[c])]
    return [[c_div(v, a[r][r]) for v in b[r]] for r in range(n)]


def exact_s(circuit, f):
    """S at f from the node voltages of the terminated circuit.

    Unknowns: the voltages at port 1, port 2 and the centre junction, and
    the bridge arm's current from port 1 to port 2 (an impedance branch, so
    its series resonance needs no special care). Each port in turn is
    driven by 2 V behind z0 (an incident wave of 1) with the other
    terminated in z0; then S_ii = V_i - 1 and S_ji = V_j.
    """
    r1, r2, l1, c1, l2, c2, q = (D(v) for v in circuit)
    w = D(TWO_PI) * D(f)
    x1, x2 = w * l1, w * l2
    za = (x1 / q if q else D(0), x1 - 1 / (w * c1))
    coil2 = (x2 / q if q else D(0), x2)
    yb = c_add(c_div(D_ONE, coil2), (D(0), w * c2))
    g0, g1, g2 = 1 / D(Z0), 1 / r1, 1 / r2
    a = [
        [(g0 + g1, D(0)), D_ZERO, (-g1, D(0)), D_ONE],
        [D_ZERO, (g0 + g2, D(0)), (-g2, D(0)), (D(-1), D(0))],
        [(-g1, D(0)), (-g2, D(0)), c_add((g1 + g2, D(0)), yb), D_ZERO],
        [D_ONE, (D(-1), D(0)), D_ZERO, (-za[0], -za[1])],
    ]
    drive = (2 * g0, D(0))
    b = [[drive, D_ZERO], [D_ZERO, drive], [D_ZERO, D_ZERO], [D_ZERO, D_ZERO]]
    v = solve(a, b)
    to_complex = lambda z: complex(float(z[0]), float(z[1]))  # noqa: E731
    return np.array([[to_complex(c_sub(v[0][0], D_ONE)), to_complex(v[0][1])],
                     [to_complex(v[1][0]), to_complex(c_sub(v[1][1], D_ONE))]])


def exact_through_squared(circuit, f):
    s21 = exact_s(circuit, f)[1, 0]
    return abs(s21) ** 2


# --- The second analysis: scikit-rf's Circuit ---

def skrf_s(circuit, frequencies):
    """scikit-rf joins the elements: each resistor and the bridge arm a
    series two-port, the shunt arm a one-port from the centre junction to
    ground. The elements are made from their impedances through ABCD:
    scikit-rf 0.15's own inductor, capacitor and resistor are made from Y,
    which loses up to 5e-8 relative where an element's admittance is large
    (a small series resistance, a coil at low frequency)."""
    r1, r2, l1, c1, l2, c2, q = circuit
    order = np.argsort(frequencies)
    f = np.asarray(frequencies)[order]
    freq = skrf.Frequency.from_f(f, unit="hz")
    w = freq.w

    def series(impedance, name):
        abcd = np.zeros((len(f), 2, 2), dtype=complex)
        abcd[:, 0, 0] = abcd[:, 1, 1] = 1
        abcd[:, 0, 1] = impedance
        element = skrf.Network(frequency=freq, z0=Z0, name=name)
        element.s = skrf.network.a2s(abcd, Z0)
        return element

    def coil(inductance):
        return (w * inductance / q if q else 0) + 1j * w * inductance

    bridge = series(coil(l1) + 1 / (1j * w * c1), "bridge")
    res1 = series(np.full(len(f), float(r1)), "r1")
    res2 = series(np.full(len(f), float(r2)), "r2")
    shunt_admittance = 1 / coil(l2) + 1j * w * c2
    shunt = skrf.Network(frequency=freq, z0=Z0, name="shunt")
    shunt.s = ((1 - Z0 * shunt_admittance) / (1 + Z0 * shunt_admittance)).reshape(-1, 1, 1)
    port1 = skrf.Circuit.Port(freq, "port1", z0=Z0)
    port2 = skrf.Circuit.Port(freq, "port2", z0=Z0)
    connections = [
        [(port1, 0), (res1, 0), (bridge, 0)],
        [(port2, 0), (res2, 1), (bridge, 1)],
        [(res1, 1), (res2, 0), (shunt, 0)],
    ]
    s = skrf.Circuit(connections).network.s
    result = np.empty_like(s)
    result[order] = s
    return result


# --- Reading the probe ---

def probe_s(circuit, frequencies):
    text = "".join(bits(f) + "\n" for f in frequencies)
    out = probe(["s"] + [bits(v) for v in circuit], text)
    rows = [list(map(float, line.split())) for line in out.splitlines()]
    check(len(rows) == len(frequencies), "one line of S per frequency")
    s = np.empty((len(rows), 2, 2), dtype=complex)
    for n, row in enumerate(rows):
        check(row[0] == frequencies[n], "the probe read frequency %r" % frequencies[n])
        s[n, 0, 0] = complex(row[1], row[2])
        s[n, 1, 0] = complex(row[3], row[4])
        s[n, 0, 1] = complex(row[5], row[6])
        s[n, 1, 1] = complex(row[7], row[8])
    return s


def probe_figures(mhz, resistor, q):
    out = probe(["figures", bits(mhz), bits(resistor), bits(q)])
    figures = {}
    for line in out.splitlines():
        words = line.split()
        values = [float(v) for v in words[2:]]
        figures.setdefault(words[0], {})[words[1]] = values[0] if len(values) == 1 else values
    return figures


# --- Checks ---

def s_error(core, reference):
    """How far core is from reference, in units of the allowed error."""
    allowed = RELATIVE * np.maximum(np.abs(reference), TINY)
    return np.abs(core - reference) / allowed


def resonance(l, c):
    return 1 / (TWO_PI * math.sqrt(l * c))


def test_frequencies(circuit, design_hz, count, rng):
    """Log-uniform over the band search's reach, the default sweep's ends
    and middle, and crowded in on both arms' resonances, down to their
    exact doubles, where the bridge's impedance vanishes."""
    frequencies = [design_hz * 10 ** rng.uniform(-3, 3) for _ in range(count)]
    frequencies += [design_hz, design_hz / 10, design_hz * 10]
    for f0 in (resonance(circuit[2], circuit[3]), resonance(circuit[4], circuit[5])):
        frequencies.append(f0)
        for e in range(1, 16):
            frequencies += [f0 * (1 + 10.0 ** -e), f0 * (1 - 10.0 ** -e)]
        frequencies += [math.nextafter(f0, 0), math.nextafter(f0, math.inf)]
    return frequencies


def check_s_parameters(rng):
    """The whole S against both analyses, for the circuits the command
    builds and for one whose every part differs from its twin."""
    l14, c14 = 5.6842728843027211e-07, 2.2737091537210886e-10
    l14b, c14b = 5.687e-07, 2.27e-10
    cases = [
        # name, (R1, R2, L1, C1, L2, C2, Q), design Hz
        ("ideal 14 MHz", (51, 51, l14, c14, l14, c14, 0), 14e6),
        ("as built 14 MHz", (51, 51, l14b, c14b, l14b, c14b, 0), 14e6),
        ("as built, Q 5", (51, 51, l14b, c14b, l14b, c14b, 5), 14e6),
        ("ideal, Q 100", (51, 51, l14, c14, l14, c14, 100), 14e6),
        ("as built, Q 1000", (51, 51, l14b, c14b, l14b, c14b, 1000), 14e6),
        ("R 1", (1, 1, l14b, c14b, l14b, c14b, 0), 14e6),
        ("R 1000, Q 50", (1000, 1000, l14b, c14b, l14b, c14b, 50), 14e6),
        ("R 50, constant resistance", (50, 50, l14, c14, l14, c14, 0), 14e6),
        ("0.1 MHz", (51, 51, 7.957747e-05, 3.183099e-08, 7.957747e-05, 3.183099e-08, 0), 1e5),
        ("54 MHz, Q 20", (51, 51, 1.47366e-07, 5.8946e-11, 1.47366e-07, 5.8946e-11, 20), 54e6),
        ("every part its own", (47, 68, 6.1e-07, 2.2e-10, 5.2e-07, 2.7e-10, 40), 14e6),
    ]
    for name, circuit, design_hz in cases:
        frequencies = test_frequencies(circuit, design_hz, 600, rng)
        core = probe_s(circuit, frequencies)
        exact = np.array([exact_s(circuit, f) for f in frequencies])
        by_skrf = skrf_s(circuit, frequencies)
        worst_exact = float(np.max(s_error(core, exact)))
        worst_skrf = float(np.max(s_error(core, by_skrf)))
        print("%-28s %5d frequencies, worst error %.3g (decimal MNA), %.3g (scikit-rf) of allowed"
              % (name, len(frequencies), worst_exact, worst_skrf))
        check(worst_exact <= 1, "%s: S within 1e-12 of the decimal analysis" % name)
        check(worst_skrf <= 1, "%s: S within 1e-12 of scikit-rf" % name)
        if circuit[0] == circuit[1] and circuit[2:4] == circuit[4:6]:
            continue
        # The asymmetric circuit must really be asymmetric in S, so the
        # checks above cover S22 apart from S11.
        check(np.max(np.abs(exact[:, 0, 0] - exact[:, 1, 1])) > 1e-3, "%s: S11 differs from S22" % name)


def exact_peak(circuit, design_hz):
    """The largest |S21|^2: a dense scan, then golden section."""
    grid = [design_hz * 10 ** (k / 500 - 3) for k in range(3001)]
    values = [exact_through_squared(circuit, f) for f in grid]
    k = max(range(len(grid)), key=values.__getitem__)
    a, b = grid[max(k - 1, 0)], grid[min(k + 1, len(grid) - 1)]
    invphi = (math.sqrt(5) - 1) / 2
    while b - a > 1e-12 * a:
        x1, x2 = b - invphi * (b - a), a + invphi * (b - a)
        if exact_through_squared(circuit, x1) < exact_through_squared(circuit, x2):
            a = x1
        else:
            b = x2
    return max(values[k], exact_through_squared(circuit, (a + b) / 2)), grid, values


def exact_edge(circuit, inside, outside, level):
    while abs(outside - inside) > 1e-14 * min(inside, outside):
        middle = (inside + outside) / 2
        if exact_through_squared(circuit, middle) < level:
            outside = middle
        else:
            inside = middle
    return (inside + outside) / 2


def loss_db(magnitude):
    return -20 * math.log10(magnitude) if magnitude > 0 else math.inf


def loss_tolerance(magnitude, loss):
    """The error in dB that S's allowed error gives, and the relative
    accuracy of the logarithm itself."""
    return DB_PER_NEPER_OF_MAGNITUDE * RELATIVE * max(magnitude, TINY) / magnitude + RELATIVE * abs(loss)


def check_loss(what, core, magnitude):
    expected = loss_db(magnitude)
    check(abs(core - expected) <= loss_tolerance(magnitude, expected),
          "%s: %r dB, expected %r dB" % (what, core, expected))


def default_sweep(design_hz):
    return [design_hz * 10 ** ((2 * k - 1000) / 1000) for k in range(1001)]


def check_circuit_figures(what, circuit, design_hz, figures):
    s = exact_s(circuit, design_hz)
    check_loss(what + " through loss", figures["through_loss_db"], abs(s[1, 0]))
    check_loss(what + " return loss", figures["return_loss_db"], abs(s[0, 0]))

    peak, grid, values = exact_peak(circuit, design_hz)
    check(abs(figures["peak_s21_squared"] - peak) <= RELATIVE * peak,
          "%s: peak |S21|^2 %r, expected %r" % (what, figures["peak_s21_squared"], peak))
    level = peak / 2
    k = max(range(len(grid)), key=values.__getitem__)
    below = next((j for j in range(k, -1, -1) if values[j] < level), None)
    above = next((j for j in range(k, len(grid)) if values[j] < level), None)
    for name, j, step in (("band_low_hz", below, 1), ("band_high_hz", above, -1)):
        core = figures[name]
        if j is None:
            check(math.isnan(core), "%s: no %s within reach, the probe says %r" % (what, name, core))
            continue
        edge = exact_edge(circuit, grid[j + step], grid[j], level)
        check(abs(core - edge) <= EDGE_RELATIVE * edge, "%s: %s %r, expected %r" % (what, name, core, edge))

    sweep = default_sweep(design_hz)
    magnitudes = [abs(exact_s(circuit, f)[0, 0]) for f in sweep]
    worst = max(range(len(sweep)), key=lambda j: (magnitudes[j], -j))
    check_loss(what + " worst return loss", figures["worst_return_loss_db"], magnitudes[worst])
    check(abs(figures["worst_return_loss_hz"] - sweep[worst]) <= 1e-14 * sweep[worst],
          "%s: worst return loss at %r Hz, expected %r" % (what, figures["worst_return_loss_hz"], sweep[worst]))
    return peak


def check_figures():
    """Each set's losses at f, its peak and band, and its worst return
    loss, for the command's parts at a few frequencies, resistors and Qs."""
    cases = [(14, 51, 0), (14, 51, 50), (3.5, 10, 0), (0.1, 51, 5), (54, 1000, 1000), (28.3, 1, 200)]
    for mhz, resistor, q in cases:
        figures = probe_figures(mhz, resistor, q)
        report = figures["report"]
        design_hz = mhz * 1e6
        check(figures["response"]["frequency_hz"] == design_hz, "%g MHz in hertz" % mhz)
        # The circuits are the report's parts, in SI units.
        ideal = tuple(figures["ideal"]["circuit"])
        check(ideal == (resistor, resistor, report["microhenries"] * 1e-6, report["picofarads"] * 1e-12,
                        report["microhenries"] * 1e-6, report["picofarads"] * 1e-12, q),
              "%g MHz: the ideal circuit is the window's values" % mhz)
        built = tuple(figures["as_built"]["circuit"])
        check(built == (resistor, resistor, report["coil_microhenries"] * 1e-6, report["pair_picofarads"] * 1e-12,
                        report["coil_microhenries"] * 1e-6, report["pair_picofarads"] * 1e-12, q),
              "%g MHz: the as-built circuit is the chosen coil and E12 pair" % mhz)
        for name, circuit in (("ideal", ideal), ("as_built", built)):
            what = "%g MHz, R %g, Q %g, %s" % (mhz, resistor, q, name)
            peak = check_circuit_figures(what, circuit, design_hz, figures[name])
            f = figures[name]
            print("%-32s loss %.4f dB, return %.2f dB, peak %.12f, band %.7g-%.7g MHz, worst %.3f dB at %.6g MHz"
                  % (what, f["through_loss_db"], f["return_loss_db"], peak, f["band_low_hz"] / 1e6,
                     f["band_high_hz"] / 1e6, f["worst_return_loss_db"], f["worst_return_loss_hz"] / 1e6))


def check_sweeps():
    """The default sweep: 1,001 points, exact ends and middle, the rest on
    10^(-1 + 2k/1000); a linear sweep by the same formula to the bit."""
    for design_hz in (14e6, 90000.00000000001, 54e6, 7.0123456789e6):
        got = [float(v) for v in probe(["sweep", "default", bits(design_hz)]).split()]
        check(len(got) == 1001, "the default sweep has 1,001 points")
        check(got[0] == design_hz / 10 and got[-1] == design_hz * 10 and got[500] == design_hz,
              "the default sweep around %r ends at f/10 and 10 f with f in the middle" % design_hz)
        expected = default_sweep(design_hz)
        worst = max(abs(g - e) / e for g, e in zip(got, expected))
        check(worst <= 1e-15, "the default sweep around %r within 1e-15 of f 10^x (%.3g)" % (design_hz, worst))
        check(all(a < b for a, b in zip(got, got[1:])), "the default sweep increases")
    for start, stop, points in ((1e6, 30e6, 2), (1e5, 1e9, 1001), (13.9e6, 14.1e6, 7), (1e6, 1e9, 100001)):
        got = [float(v) for v in probe(["sweep", "linear", bits(start), bits(stop), str(points)]).split()]
        expected = [start + (stop - start) * k / (points - 1) for k in range(points - 1)] + [stop]
        check(got == expected, "the linear sweep %r:%r:%d" % (start, stop, points))


def check_levels():
    """The plot's levels: 20 log10 |S| of the as-built circuit at the
    default sweep's points, with the frequencies in MHz."""
    figures = probe_figures(14, 51, 30)
    circuit = tuple(figures["as_built"]["circuit"])
    rows = [list(map(float, line.split())) for line in probe(["levels", bits(14.0), bits(51.0), bits(30.0)])
            .splitlines()]
    sweep = [float(v) for v in probe(["sweep", "default", bits(14e6)]).split()]
    check(len(rows) == len(sweep), "a level for every point of the sweep")
    for (mhz, s21_db, s11_db), hz in zip(rows, sweep):
        check(mhz == hz / 1e6, "the level's frequency %r MHz is the sweep's %r Hz" % (mhz, hz))
        s = exact_s(circuit, hz)
        for level, magnitude in ((s21_db, abs(s[1, 0])), (s11_db, abs(s[0, 0]))):
            check(abs(-level - loss_db(magnitude)) <= loss_tolerance(magnitude, loss_db(magnitude)),
                  "level at %r Hz: %r dB for |S| %r" % (hz, level, magnitude))


def parse_report(out):
    text, member = out.split("--\n")
    return text, json.loads("{" + member + "}")["response"]


def check_report():
    """The blocks hold the probe's figures: JSON to the last bit, text at
    its precision, with "> 60 dB" for a return loss above 60 dB."""
    # 14 MHz at 50 ohms: the as-built set's worst return loss is 65.5 dB.
    for mhz, resistor, q in ((14, 51, 0), (14, 51, 50), (0.1, 1000, 5), (3.5, 20, 0), (14, 50, 0), (7.1, 51, 100),
                             (21.2, 68, 0), (54, 1, 20), (1.9, 120, 8)):
        figures = probe_figures(mhz, resistor, q)
        text, response = parse_report(probe(["report", bits(mhz), bits(resistor), bits(q)]))
        check(response["resistor_ohms"] == resistor, "resistor_ohms")
        check(response["coil_q"] == (q if q else None), "coil_q %r for Q %r" % (response["coil_q"], q))
        lines = text.splitlines()
        check(all(line.startswith("  ") for line in lines), "every line of the text block is indented")
        for name in ("ideal", "as_built"):
            f, j = figures[name], response[name]
            for key in ("through_loss_db", "return_loss_db", "worst_return_loss_db"):
                check(j[key] == f[key], "%s %s in JSON: %r, figure %r" % (name, key, j[key], f[key]))
            check(j["worst_return_loss_mhz"] == f["worst_return_loss_hz"] / 1e6, "%s worst return in MHz" % name)
            check(j["band_mhz"] == [f["band_low_hz"] / 1e6, f["band_high_hz"] / 1e6], "%s band in MHz" % name)
        rows = {line[2:16].strip(): line[16:] for line in lines}
        column = 24
        for n, name in enumerate(("ideal", "as_built")):
            f = figures[name]
            cell = lambda label: rows[label][n * column:(n + 1) * column].strip()  # noqa: E731
            for label, key in (("through loss", "through_loss_db"), ("return loss", "return_loss_db")):
                if f[key] > 60:
                    check(cell(label) == "> 60 dB", "%s %s %r shows as > 60 dB: %r" % (name, label, f[key], cell(label)))
                else:
                    shown = re.fullmatch(r"(-?\d+\.\d\d) dB", cell(label))
                    check(shown and abs(float(shown.group(1)) - f[key]) <= 0.005 + 1e-12,
                          "%s %s %r shows as %r" % (name, label, f[key], cell(label)))
            band = re.fullmatch(r"([\d.]+)-([\d.]+) MHz", cell("band"))
            check(band is not None, "%s band %r" % (name, cell("band")))
            if band:
                for shown, hz in zip(band.groups(), (f["band_low_hz"], f["band_high_hz"])):
                    digits = len(shown.replace(".", "").lstrip("0"))
                    check(digits >= 4 and abs(float(shown) - hz / 1e6) <= 0.5 * 10 ** -len(shown.split(".")[1])
                          * (1 + 1e-9), "%s band edge %r MHz shows as %r" % (name, hz / 1e6, shown))
            worst = re.fullmatch(r"(> 60|[\d.]+) dB at ([\d.]+) MHz", cell("worst return"))
            check(worst is not None, "%s worst return %r" % (name, cell("worst return")))
            if worst:
                db, at = worst.groups()
                shown_db = "> 60" if f["worst_return_loss_db"] > 60 else None
                check(db == shown_db if shown_db else abs(float(db) - f["worst_return_loss_db"]) <= 0.005 + 1e-12,
                      "%s worst return %r dB shows as %r" % (name, f["worst_return_loss_db"], db))
                check(len(at.replace(".", "").lstrip("0")) >= 4
                      and abs(float(at) - f["worst_return_loss_hz"] / 1e6) <= 0.5 * 10 ** -len(at.split(".")[1]),
                      "%s worst return at %r MHz shows as %r" % (name, f["worst_return_loss_hz"] / 1e6, at))
        print("\n".join(lines))
    text, response = parse_report(probe(["report", bits(14.0), bits(51.0), bits(0.0), "--no-as-built"]))
    check(response["as_built"] is None, "no as-built set gives as_built null")
    check("as built" not in text, "no as-built set leaves its column out")


def check_same_bytes_as_host():
    for arguments, text_in, out in TRANSCRIPT:
        host = run_probe(OPTIONS.host_probe, arguments, text_in)
        check(out == host, "the 32-bit probe prints the host's bytes for %s" % " ".join(arguments[:4]))
    print("%d probe runs compared with the host's, byte for byte" % len(TRANSCRIPT))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--host-probe")
    OPTIONS = parser.parse_args()
    rng = random.Random(20240613)
    check_s_parameters(rng)
    check_sweeps()
    check_levels()
    check_figures()
    check_report()
    if OPTIONS.host_probe:
        check_same_bytes_as_host()
    if FAILURES:
        sys.exit("%d checks failed" % len(FAILURES))
    print("all checks passed")


if __name__ == "__main__":
    main()
