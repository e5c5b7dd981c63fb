"""The two board generators held to accounts of their own: the judging
boards' scikit-rf Circuit against a nodal analysis written here by hand
from the parts' truth (to 1e-12), their bench against a cascade written
here, their files read back, the same bytes for the same seed; the first
generator's bench kinds against scikit-rf's own lines and attenuator, its
default boards the same bytes as before the kinds. Run with Debian's
Python:

    generators_test.py [--parts build/host/vantrel-parts]

The tests that need the command's design are skipped without it.
"""

import argparse
import hashlib
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest
import warnings

import numpy as np

warnings.filterwarnings("ignore")
import skrf  # noqa: E402
from skrf.media import DefinedGammaZ0  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "rf"))
import judge_boards  # noqa: E402
import bench_boards  # noqa: E402

PARTS_PROGRAM = judge_boards.DEFAULT_PARTS
C = 299792458.0

# A design as the command gives one, so the boards can be drawn without it.
DESIGN = {
    "design_mhz": 10.12, "ideal_picofarads": 314.54473002829224, "ideal_microhenries": 0.7864,
    "picofarads": 317.0, "core": "T50-6", "turns": 14, "microhenries": 0.784,
    "e12_picofarads": 330.0, "e24_picofarads": 300.0,
    "coils": [{"core": "T50-6", "turns": 14, "microhenries": 0.784}, {"core": "T37-10", "turns": 18, "microhenries": 0.81}],
}
DESIGNS = {"%r" % f: dict(DESIGN, design_mhz=f) for f in judge_boards.DESIGNS_MHZ}

# The first generator's parts for its own designs, fixed here so that its
# default files' digest does not hang on the command's choice of parts.
FIRST_PARTS = {f: {"picofarads": round(1e6 / (2 * math.pi * f * 50), 1), "core": "T50-6", "turns": 14,
                   "microhenries": round(50 / (2 * math.pi * f), 4)} for f in bench_boards.DESIGNS_MHZ}
# sha256 of the first generator's default boards 0 to 15 and fixtures, seed 1,
# with FIRST_PARTS: the bytes before the bench kinds were added.
FIRST_DEFAULT_DIGEST = "18837ab1bdd6ff49717fcf7f4b34c5c203bb744267c19a8e2f01d666ac214568"


# --- The board by hand ------------------------------------------------------------

def hand_inverse_q(coil, f):
    """1/Q as the judging boards' docstring states it."""
    x = f / coil["design_hz"]
    q = coil["q_at_design"]
    s = coil["copper_share"]
    value = s / (q * np.sqrt(x)) + (1 - s) * x ** coil["core_power"] / q
    if coil["falloff"]:
        fall = coil["falloff"]
        value += (x / fall["corner_ratio"]) ** fall["power"] / fall["q_at_corner"]
    return value


def hand_coil_z(coil, f):
    """The winding's L and loss in series, its self-capacitance across
    them, its leads in series with all."""
    w = 2 * np.pi * f
    l = coil["microhenries"] * 1e-6
    winding = w * l * hand_inverse_q(coil, f) + 1j * w * l
    return 1j * w * coil["lead_nh"] * 1e-9 + winding / (1 + 1j * w * coil["self_pf"] * 1e-12 * winding)


def hand_capacitor_z(cap, f):
    w = 2 * np.pi * f
    return cap["esr_ohms"] + 1j * w * cap["esl_nh"] * 1e-9 + 1 / (1j * w * (cap["picofarads"] + cap["added_pf"]) * 1e-12)


def hand_admittances(parts, f):
    """Each branch's admittance between two of the nodes p1, p2, j, m
    (None: ground), from the parts' values alone."""
    w = 2 * np.pi * f
    branches = []
    for name, a, b in (("R1", "p1", "j"), ("R2", "j", "p2")):
        r = parts[name]
        branches.append((a, b, 1 / (r["ohms"] + 1j * w * r["lead_nh"] * 1e-9) + 1j * w * r["across_pf"] * 1e-12))
    for name, a, b in (("L1", "p1", "m"), ("L2", "j", None)):
        if parts[name]:
            branches.append((a, b, 1 / hand_coil_z(parts[name], f)))
    for name, a, b in (("C1", "m", "p2"), ("C2", "j", None)):
        if parts[name]:
            branches.append((a, b, 1 / hand_capacitor_z(parts[name], f)))
    for node, pf in parts["strays_pf"].items():
        branches.append((node, None, 1j * w * pf * 1e-12))
    branches.append(("p1", "p2", 1j * w * parts["port_to_port_pf"] * 1e-12))
    for short in parts["shorts"]:
        branches.append((short["from"], short["to"], 1 / (short["ohms"] + 1j * w * short["nh"] * 1e-9)))
    return branches


def hand_s(parts, f):
    """S of the board: the nodes' admittance matrix, its inverse the
    impedance seen at the ports with the inner nodes floating, then
    S = (Z - z0)(Z + z0)^-1, one frequency at a time."""
    index = {"p1": 0, "p2": 1, "j": 2, "m": 3}
    out = np.empty((len(f), 2, 2), dtype=complex)
    branches = hand_admittances(parts, f)
    for k in range(len(f)):
        y = np.zeros((4, 4), dtype=complex)
        for a, b, admittance in branches:
            ya = admittance[k]
            y[index[a], index[a]] += ya
            if b is not None:
                y[index[b], index[b]] += ya
                y[index[a], index[b]] -= ya
                y[index[b], index[a]] -= ya
        z = np.linalg.inv(y)[:2, :2]
        out[k] = (z - 50 * np.eye(2)) @ np.linalg.inv(z + 50 * np.eye(2))
    return out


def hand_cascade(a, b):
    """Two two-ports joined through transfer matrices, T = [[-det S, S11],
    [-S22, 1]] / S21, T = Ta Tb."""
    def to_t(s):
        t = np.empty_like(s)
        t[:, 0, 0] = -(s[:, 0, 0] * s[:, 1, 1] - s[:, 0, 1] * s[:, 1, 0])
        t[:, 0, 1] = s[:, 0, 0]
        t[:, 1, 0] = -s[:, 1, 1]
        t[:, 1, 1] = 1
        return t / s[:, 1, 0][:, None, None]

    t = to_t(a) @ to_t(b)
    s = np.empty_like(t)
    s[:, 1, 0] = 1 / t[:, 1, 1]
    s[:, 0, 0] = t[:, 0, 1] / t[:, 1, 1]
    s[:, 1, 1] = -t[:, 1, 0] / t[:, 1, 1]
    s[:, 0, 1] = t[:, 0, 0] - t[:, 0, 1] * t[:, 1, 0] / t[:, 1, 1]
    return s


class JudgingBoardNetwork(unittest.TestCase):
    """The scikit-rf Circuit of the parts against the nodal analysis above."""

    def boards(self):
        for kind in ("plain", "q_falloff", "all"):
            for index in (0, 5):
                yield kind, index, judge_boards.draw_board(3, kind, index, DESIGNS)

    def test_circuit_against_hand(self):
        for kind, index, drawn in self.boards():
            f0 = drawn["design"]["design_mhz"] * 1e6
            f = np.concatenate([np.linspace(f0 / 10, 10 * f0, 201), [f0]])
            ours = judge_boards.board_network(drawn["parts"], f).s
            error = np.max(np.abs(ours - hand_s(drawn["parts"], f)))
            self.assertLess(error, 1e-12, "%s %d: S differs by %g" % (kind, index, error))

    def test_faults_against_hand(self):
        for name in ("l2_open", "c1_open", "bridge_shorted", "shunt_shorted", "r2_75_ohms"):
            drawn = judge_boards.draw_board(3, "plain", 1, DESIGNS)
            judge_boards.fault_parts(name, drawn["parts"], drawn["told"])
            f = np.linspace(1e6, 60e6, 101)
            error = np.max(np.abs(judge_boards.board_network(drawn["parts"], f).s - hand_s(drawn["parts"], f)))
            self.assertLess(error, 1e-12, "%s: S differs by %g" % (name, error))

    def test_bench_against_hand_cascade(self):
        """Each port's chain from its pieces' own S joined by hand: the
        box, the adapter, the match, the pad, the cables, the track."""
        drawn = judge_boards.draw_board(3, "all", 2, DESIGNS)
        bench = drawn["bench"]
        f = np.linspace(0.5e6, 60e6, 121)
        frequency = skrf.Frequency.from_f(f, unit="hz")
        w = 2 * np.pi * f

        def line(ohms, seconds, loss_np=0):
            rho = (ohms - 50) / (ohms + 50)
            t = np.exp(-loss_np - 1j * w * seconds)
            s = np.empty((len(f), 2, 2), dtype=complex)
            s[:, 0, 0] = s[:, 1, 1] = rho * (1 - t * t) / (1 - rho * rho * t * t)
            s[:, 0, 1] = s[:, 1, 0] = (1 - rho * rho) * t / (1 - rho * rho * t * t)
            return s

        def chain(k):
            box = bench["boxes"][k]
            s = np.empty((len(f), 2, 2), dtype=complex)
            s[:, 0, 0] = complex(*box["directivity"])
            s[:, 1, 1] = complex(*box["source_match"])
            s[:, 0, 1] = s[:, 1, 0] = np.sqrt(complex(*box["tracking"]))
            s = hand_cascade(s, line(50, bench["adapters_ps"][k] * 1e-12))
            if k == 1:
                match = bench["port2_match"]
                if match["shape"] == "line":
                    s = hand_cascade(s, line(match["ohms"], match["cm"] / 100 / (match["velocity"] * C)))
                else:
                    y = 1j * w * match.get("pf", 0) * 1e-12
                    z = 1j * w * match.get("nh", 0) * 1e-9
                    # A shunt y then a series z: ABCD [[1, z], [y, 1 + y z]].
                    a, b, c, d = 1, z, y, 1 + y * z
                    den = a + b / 50 + c * 50 + d
                    m = np.empty((len(f), 2, 2), dtype=complex)
                    m[:, 0, 0] = (a + b / 50 - c * 50 - d) / den
                    m[:, 0, 1] = 2 * (a * d - b * c) / den
                    m[:, 1, 0] = 2 / den
                    m[:, 1, 1] = (-a + b / 50 - c * 50 + d) / den
                    s = hand_cascade(s, m)
                pad = bench["pad"]
                p = line(50, pad["ps"] * 1e-12, pad["db"] * math.log(10) / 20)
                p[:, 0, 0] = p[:, 1, 1] = 10 ** (pad["match_db"] / 20)
                s = hand_cascade(s, p)
            for name in ("long_cable", "lossy_cable"):
                cable = bench[name][k]
                if cable:
                    x = f / 100e6
                    db = cable["db_at_100mhz"] * (cable["skin_share"] * np.sqrt(x) + (1 - cable["skin_share"]) * x)
                    s = hand_cascade(s, line(50, cable["ps"] * 1e-12, db * math.log(10) / 20))
            track = bench["fixture_track"][k]
            return hand_cascade(s, line(track["ohms"], track["cm"] / 100 / (track["velocity"] * C)))

        board = judge_boards.board_network(drawn["parts"], f)
        expected = hand_cascade(hand_cascade(chain(0), board.s), chain(1)[:, ::-1, ::-1])
        error = np.max(np.abs(judge_boards.measured_network(bench, board).s - expected))
        self.assertLess(error, 1e-12, "the bench differs by %g" % error)
        self.assertIsNotNone(frequency)

    def test_arm_resonance(self):
        """The arm's reactance by hand changes sign at the stated resonance,
        and the stated L and C resonate there with the stated impedance."""
        for kind, index, drawn in self.boards():
            parts = drawn["parts"]
            arms = judge_boards.arms_truth(parts, drawn["design"]["design_mhz"] * 1e6)
            for arm, coil, cap in (("bridge", "L1", "C1"), ("shunt", "L2", "C2")):
                resonance = arms[arm]["resonance_mhz"] * 1e6
                f = resonance * np.array([1 - 1e-8, 1 + 1e-8])
                zl, zc = hand_coil_z(parts[coil], f), hand_capacitor_z(parts[cap], f)
                x = np.imag(zl + zc) if arm == "bridge" else np.imag(1 / zl + 1 / zc)
                self.assertTrue(x[0] < 0 < x[1], "%s %d %s: %s" % (kind, index, arm, x))
                figures = arms[arm]
                lc = figures["microhenries"] * 1e-6 * figures["picofarads"] * 1e-12
                self.assertAlmostEqual(1 / (2 * math.pi * math.sqrt(lc)) / resonance, 1, places=9)
                self.assertAlmostEqual(figures["impedance_ohms"],
                                       math.sqrt(figures["microhenries"] / figures["picofarads"] * 1e6), places=9)


class JudgingBoardFiles(unittest.TestCase):
    """Every dialect written reads back, by scikit-rf (1.1) or by hand (2.0),
    to the numbers written, within the digits written."""

    def test_dialects(self):
        drawn = judge_boards.draw_board(4, "plain", 3, DESIGNS)
        # Frequencies of whole hertz, none of whole kilohertz.
        f = np.round(np.linspace(3e6, 30e6, 51) + 123.0)
        s = judge_boards.board_network(drawn["parts"], f).s
        with tempfile.TemporaryDirectory() as folder:
            for version in ("1.1", "2.0"):
                for unit in ("Hz", "kHz", "MHz", "GHz"):
                    for form in ("RI", "MA", "DB"):
                        for forward, fill in ((False, None), (True, "zero"), (True, "tiny"), (True, "db200")):
                            if fill == "zero" and form == "DB":
                                continue
                            style = {"version": version, "unit": unit, "form": form, "number": "%.9g",
                                     "forward_only": forward, "reverse_fill": fill, "order": "12_21"}
                            written = judge_boards.written_frequencies(f, unit)
                            path = os.path.join(folder, "%s-%s-%s-%s.s2p" % (version, unit, form, fill))
                            judge_boards.write_text(path, judge_boards.touchstone_text(written, s, style, ["x"]))
                            if version == "1.1":
                                network = skrf.Network(path)
                                got_f, got = network.f, network.s
                            else:
                                got_f, got = judge_boards.read_touchstone_2(path)
                            self.assertLess(np.max(np.abs(got_f - f)), 1e-6 * (unit == "GHz") + 1e-7, path)
                            expected = s.copy()
                            if forward:
                                expected[:, 0, 1] = expected[:, 1, 1] = judge_boards.REVERSE_FILL[fill]
                            self.assertLess(np.max(np.abs(got - expected)), 1e-7, path)


class Determinism(unittest.TestCase):
    """Judging boards: a board hangs on the seed, its kind and its number alone."""

    def test_same_seed_same_board(self):
        a = judge_boards.draw_board(9, "all", 7, DESIGNS)
        b = judge_boards.draw_board(9, "all", 7, DESIGNS)
        c = judge_boards.draw_board(10, "all", 7, DESIGNS)
        self.assertEqual(json.dumps(judge_boards.plain(a["parts"])), json.dumps(judge_boards.plain(b["parts"])))
        self.assertEqual(json.dumps(judge_boards.plain(a["bench"])), json.dumps(judge_boards.plain(b["bench"])))
        self.assertNotEqual(json.dumps(judge_boards.plain(a["parts"])), json.dumps(judge_boards.plain(c["parts"])))

    def test_files_by_seed(self):
        if not os.path.exists(PARTS_PROGRAM):
            self.skipTest("no vantrel-parts for the design")
        with tempfile.TemporaryDirectory() as folder:
            runs = []
            for k, (count, seed) in enumerate(((3, 2), (2, 2), (2, 5))):
                out = os.path.join(folder, "run%d" % k)
                subprocess.run([sys.executable, judge_boards.__file__, out, "--bench", "all", "--count", str(count),
                                "--seed", str(seed), "--parts", PARTS_PROGRAM], check=True, timeout=300)
                runs.append(out)
            for name in ("board-000.s2p", "board-001.s2p", "board-001.truth.json", "board-001.board.s2p"):
                read = [open(os.path.join(r, "all", name), "rb").read() for r in runs]
                self.assertEqual(read[0], read[1], name)
                self.assertNotEqual(read[0], read[2], name)
            truth = json.load(open(os.path.join(runs[0], "all", "board-002.truth.json")))
            network = skrf.Network(os.path.join(runs[0], "all", truth["board_file"]))
            self.assertEqual(len(network.f), truth["points"])


# --- The first generator's bench kinds -------------------------------------------------

class FirstGeneratorKinds(unittest.TestCase):
    """Each bench kind of tests/rf/bench_boards.py against scikit-rf's own
    pieces, and its sizes where the issue puts them."""

    def board(self, kind, index=0, frequency=14.2):
        rng = np.random.default_rng([1, index])
        board = bench_boards.draw_board(rng, frequency, FIRST_PARTS[frequency])
        bench_boards.add_bench_kind(np.random.default_rng([1, index, bench_boards.BENCH_STREAM]), board, kind)
        return board

    def test_pieces_against_scikit_rf(self):
        f = np.linspace(1e6, 300e6, 151)
        frequency = skrf.Frequency.from_f(f, unit="hz")
        # A lossy 50-ohm line of 0.2 dB at 100 MHz, 80 % skin loss, 400 ps.
        x = f / 100e6
        alpha = 0.2 * (0.8 * np.sqrt(x) + 0.2 * x) * math.log(10) / 20
        ours = bench_boards.lossy_line_s(f, 400.0, 0.2, 0.8)
        theirs = DefinedGammaZ0(frequency, z0=50, gamma=alpha + 2j * np.pi * f * 400e-12).line(1, unit="m").s
        self.assertLess(np.max(np.abs(ours - theirs)), 1e-12)
        self.assertAlmostEqual(-20 * math.log10(abs(ours[np.argmin(abs(f - 100e6)), 1, 0])), 0.2 * (
            0.8 * math.sqrt(f[np.argmin(abs(f - 100e6))] / 100e6) + 0.2 * f[np.argmin(abs(f - 100e6))] / 100e6), places=9)
        # 4 cm of 68-ohm track at 0.6 c.
        ours = bench_boards.mismatched_line_s(f, 68.0, 0.04 / (0.6 * C) * 1e12)
        theirs = DefinedGammaZ0(frequency, z0=50, gamma=2j * np.pi * f / (0.6 * C)).line(0.04, unit="m", z0=68,
                                                                                            embed=True).s
        self.assertLess(np.max(np.abs(ours - theirs)), 1e-12)
        # A 3 dB pad of 100 ps.
        ours = bench_boards.pad_s(f, 3.0, 100.0)
        theirs = DefinedGammaZ0(frequency, z0=50, gamma=2j * np.pi * f * 100e-12).attenuator(-3, d=1, unit="m").s
        self.assertLess(np.max(np.abs(ours - theirs)), 1e-12)

    def test_kinds_bench_against_scikit_rf(self):
        """The whole bench of `all` cascaded by scikit-rf's ** from the same pieces."""
        board = self.board("all", 3)
        f = np.linspace(1e6, 100e6, 101)
        frequency = skrf.Frequency.from_f(f, unit="hz")
        bench = board["bench"]
        net = lambda s: skrf.Network(frequency=frequency, s=s, z0=50)  # noqa: E731

        def delay(ps, alpha=0.0):
            return DefinedGammaZ0(frequency, z0=50, gamma=alpha + 2j * np.pi * f * ps * 1e-12)

        sides = []
        for k in (0, 1):
            chain = net(bench_boards.match_box_s(len(f), complex(bench["port_match"][k])))
            chain = chain ** delay(bench["port_delay_ps"][k]).line(1, unit="m")
            extra = bench["extra"]
            if k == 1:
                match = extra["port2_match"]
                w = 2 * np.pi * f
                if "nh" in match:
                    chain = chain ** net(bench_boards.series_s(1j * w * match["nh"] * 1e-9))
                if "pf" in match:
                    chain = chain ** net(bench_boards.shunt_s(1j * w * match["pf"] * 1e-12))
                chain = chain ** delay(extra["pad"]["delay_ps"]).attenuator(-extra["pad"]["db"], d=1, unit="m")
            for cable in extra["cables"]:
                if k in cable["ports"]:
                    x = f / 100e6
                    alpha = 0.0
                    if "db_at_100mhz" in cable:
                        share = cable["skin_share"]
                        alpha = cable["db_at_100mhz"][k] * (share * np.sqrt(x) + (1 - share) * x) * math.log(10) / 20
                    chain = chain ** delay(cable["delay_ps"][k], alpha).line(1, unit="m")
            track = extra["track"]
            chain = chain ** DefinedGammaZ0(frequency, z0=50, gamma=2j * np.pi * f / (track["velocity"][k] * C)).line(
                track["cm"][k] / 100, unit="m", z0=track["ohms"][k], embed=True)
            sides.append(chain)
        dut = net(bench_boards.board_s(board, f))
        theirs = (sides[0] ** dut ** sides[1].flipped()).s
        ours = bench_boards.bench_s(bench, f, bench_boards.board_s(board, f))
        self.assertLess(np.max(np.abs(ours - theirs)), 1e-12)

    def test_sizes(self):
        w = 2 * math.pi * 14.2e6
        shapes = set()
        for index in range(24):
            board = self.board("all", index)
            extra = board["bench"]["extra"]
            for cable in extra["cables"]:
                for k in cable["ports"]:
                    if "db_at_100mhz" in cable:
                        self.assertTrue(0.05 <= cable["db_at_100mhz"][k] <= 0.3)
                    else:
                        self.assertTrue(1000 <= cable["delay_ps"][k] <= 5000)
            for k in (0, 1):
                track = extra["track"]
                length = track["delay_ps"][k] * 1e-12 * track["velocity"][k] * C
                self.assertTrue(0.03 <= length <= 0.05 and 60 <= track["ohms"][k] <= 75)
            match = extra["port2_match"]
            shapes.add(match["shape"])
            at_f = abs(bench_boards.port2_match_s(np.array([14.2e6]), match)[0, 0, 0])
            at_3f = abs(bench_boards.port2_match_s(np.array([3 * 14.2e6]), match)[0, 0, 0])
            self.assertTrue(-28 <= 20 * math.log10(at_f) <= -20 and at_3f > 2 * at_f)
            for arm in ("bridge", "shunt"):
                coil = board[arm]["coil"]
                q_3f = 1 / bench_boards.coil_loss(coil, 3 * w)
                q_f = 1 / bench_boards.coil_loss(coil, w)
                self.assertTrue(q_3f < 25 and q_f > 0.9 * coil["q_at_f"])
            self.assertTrue(2.9 <= extra["pad"]["db"] <= 3.1)
        self.assertEqual(shapes, set(bench_boards.PORT2_MATCH_SHAPES))

    def test_default_bytes(self):
        """With no kind, the files are the bytes they were before the kinds."""
        with tempfile.TemporaryDirectory() as folder:
            bench_boards.make_boards(16, 1, FIRST_PARTS, folder)
            bench_boards.make_fixtures(1, FIRST_PARTS, folder)
            digest = hashlib.sha256()
            for sub in ("boards", "fixtures"):
                for name in sorted(os.listdir(os.path.join(folder, sub))):
                    digest.update(open(os.path.join(folder, sub, name), "rb").read())
            self.assertEqual(digest.hexdigest(), FIRST_DEFAULT_DIGEST)


def main():
    global PARTS_PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--parts", default=PARTS_PROGRAM)
    args, rest = parser.parse_known_args()
    PARTS_PROGRAM = args.parts
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, warnings="ignore")


if __name__ == "__main__":
    main()
