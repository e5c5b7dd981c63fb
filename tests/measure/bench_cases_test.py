"""The bench boards' own model held to scikit-rf: the board's network built
from scikit-rf's resistors, coils and capacitors joined in a Circuit, the
bench's lines and error boxes cascaded by scikit-rf, the files read back by
skrf.Network, the arms' resonances found on scikit-rf's impedances, and the
set's parts within the sizes a real board has. Run with Debian's Python:

    bench_cases_test.py [--parts build/host/vantrel-parts]

The generator itself (with the command's parts) is run when --parts is
given or the host build's command exists.
"""

import argparse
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_boards  # noqa: E402
import bench_judge  # noqa: E402

PARTS_PROGRAM = bench_boards.DEFAULT_PARTS
C = 299792458.0
# Parts as the command would choose them, for the model's own tests.
SOME_PARTS = {"picofarads": 560.0, "core": "T50-2", "turns": 16, "microhenries": 0.9}
SEED = 5


def some_board(seed, frequency_mhz=5.3):
    return bench_boards.draw_board(np.random.default_rng(seed), frequency_mhz, SOME_PARTS)


def bare(board):
    """The same board with every parasitic and the bench taken away."""
    board = json.loads(json.dumps(bench_boards.jsonable({k: v for k, v in board.items() if k != "frequencies"})))
    for r in board["resistors"]:
        r["lead_nh"] = 0.0
    for arm in ("bridge", "shunt"):
        coil, cap = board[arm]["coil"], board[arm]["capacitor"]
        coil["self_picofarads"] = coil["loss_a"] = coil["loss_b"] = 0.0
        cap["esr_ohms"] = cap["esl_nh"] = 0.0
    board["strays_pf"] = [0.0] * 4
    return board


# --- The same board in scikit-rf ------------------------------------------------

class SkrfBoard:
    """Branches (a two-port element, node, node) with None for ground, each
    joined into a scikit-rf Circuit at named nodes."""

    def __init__(self, frequencies):
        self.frequency = skrf.Frequency.from_f(frequencies, unit="hz")
        self.w = 2 * np.pi * np.asarray(frequencies)
        self.branches = []
        self.count = 0

    def element(self, network):
        self.count += 1
        network.name = "e%d" % self.count
        return network

    def series(self, a, b, *networks):
        """Networks in series from node a to node b, through inner nodes."""
        nodes = [a] + ["%s_%s_%d" % (a, b, self.count + i) for i in range(len(networks) - 1)] + [b]
        for k, network in enumerate(networks):
            self.branches.append((self.element(network), nodes[k], nodes[k + 1]))

    # Each element a series two-port made from its impedance through ABCD:
    # scikit-rf 0.15's own resistor, inductor and capacitor go through a
    # Y-to-S conversion that fails on this numpy.
    def impedance(self, z):
        abcd = np.zeros((len(self.w), 2, 2), dtype=complex)
        abcd[:, 0, 0] = abcd[:, 1, 1] = 1
        abcd[:, 0, 1] = z
        element = skrf.Network(frequency=self.frequency, z0=50)
        element.s = skrf.network.a2s(abcd, 50)
        return element

    def resistor(self, ohms):
        return self.impedance(ohms + 0 * self.w)

    def inductor(self, henries):
        return self.impedance(1j * self.w * henries)

    def capacitor(self, farads):
        return self.impedance(1 / (1j * self.w * farads))

    def circuit(self, ports):
        nodes = {}
        for network, a, b in self.branches:
            for port, node in ((0, a), (1, b)):
                nodes.setdefault(node or "ground", []).append((network, port))
        for k, node in enumerate(ports):
            nodes[node].append((skrf.Circuit.Port(self.frequency, "port%d" % (k + 1), z0=50), 0))
        if "ground" in nodes:
            nodes["ground"].append((skrf.Circuit.Ground(self.frequency, "gnd", z0=50), 0))
        # A Circuit wants each port's connection first.
        order = sorted(nodes.values(), key=lambda c: 0 if any(n.name.startswith("port") for n, _ in c) else 1)
        return skrf.Circuit(order).network


def add_coil(net, coil, a, b):
    l = coil["winding_microhenries"] * 1e-6
    net.series(a, b, net.resistor(net.w * l * (coil["loss_a"] * coil["w0"] / net.w + coil["loss_b"] * net.w / coil["w0"])),
               net.inductor(l))
    if coil["self_picofarads"]:
        net.series(a, b, net.capacitor(coil["self_picofarads"] * 1e-12))


def add_capacitor(net, cap, a, b):
    parts = [net.capacitor(cap["picofarads"] * 1e-12)]
    if cap["esr_ohms"]:
        parts.append(net.resistor(cap["esr_ohms"]))
    if cap["esl_nh"]:
        parts.append(net.inductor(cap["esl_nh"] * 1e-9))
    net.series(a, b, *parts)


def skrf_board(board, frequencies):
    net = SkrfBoard(frequencies)
    for r, port in zip(board["resistors"], ("p1", "p2")):
        if r["lead_nh"]:
            net.series(port, "j", net.resistor(r["ohms"]), net.inductor(r["lead_nh"] * 1e-9))
        else:
            net.series(port, "j", net.resistor(r["ohms"]))
    add_coil(net, board["bridge"]["coil"], "p1", "m")
    add_capacitor(net, board["bridge"]["capacitor"], "m", "p2")
    add_coil(net, board["shunt"]["coil"], "j", None)
    add_capacitor(net, board["shunt"]["capacitor"], "j", None)
    for node, picofarads in zip(("p1", "p2", "j", "m"), board["strays_pf"]):
        if picofarads:
            net.series(node, None, net.capacitor(picofarads * 1e-12))
    return net.circuit(["p1", "p2"]).s


def skrf_arm_impedance(kind, arm, frequencies):
    net = SkrfBoard(frequencies)
    add_coil(net, arm["coil"], "a", "b" if kind == "bridge" else None)
    add_capacitor(net, arm["capacitor"], "b" if kind == "bridge" else "a", None if kind == "shunt" else "c")
    if kind == "bridge":
        # L1 from a to b, C1 from b to c: a series two-port, S11 = Z / (Z + 2 z0).
        s11 = net.circuit(["a", "c"]).s[:, 0, 0]
        return 100 * s11 / (1 - s11)
    s = net.circuit(["a"]).s[:, 0, 0]
    return 50 * (1 + s) / (1 - s)


# --- The tests -----------------------------------------------------------------

class Network(unittest.TestCase):
    """The nodal model against scikit-rf's Circuit of the same parts."""

    def assert_close(self, ours, theirs, tolerance=1e-9):
        error = np.max(np.abs(ours - theirs))
        self.assertLess(error, tolerance, "S differs from scikit-rf's by %g" % error)

    def test_bare_board(self):
        for seed, frequency in ((SEED, 5.3), (SEED + 1, 21.2), (SEED + 2, 1.9)):
            board = bare(some_board(seed, frequency))
            f = np.linspace(frequency * 1e5, frequency * 1e7, 301)
            self.assert_close(bench_boards.board_s(board, f), skrf_board(board, f))

    def test_board_with_every_parasitic(self):
        for seed, frequency in ((SEED, 5.3), (SEED + 3, 28.5)):
            board = some_board(seed, frequency)
            f = np.linspace(frequency * 1e5, 900e6, 401)
            self.assert_close(bench_boards.board_s(board, f), skrf_board(board, f))

    def test_bench(self):
        """Lines and error boxes cascaded by scikit-rf's ** on the board."""
        board = some_board(SEED + 4, 14.2)
        f = np.linspace(1e6, 900e6, 201)
        bench = board["bench"]
        bench["port_delay_ps"] = [40.0, 240.0]
        bench["port_match"] = [0.02 * np.exp(0.7j), 0.013 * np.exp(-2.1j)]
        net = SkrfBoard(f)
        frequency = net.frequency
        media = DefinedGammaZ0(frequency, z0=50, gamma=1j * 2 * np.pi * f / C)
        dut = skrf.Network(frequency=frequency, s=skrf_board(board, f), z0=50)
        boxes = []
        for reflection in bench["port_match"]:
            s = np.zeros((len(f), 2, 2), dtype=complex)
            t = math.sqrt(1 - abs(reflection) ** 2)
            s[:, 0, 0], s[:, 1, 1], s[:, 0, 1], s[:, 1, 0] = reflection, -np.conj(reflection), t, t
            boxes.append(skrf.Network(frequency=frequency, s=s, z0=50))
        lines = [media.line(d * 1e-12 * C, unit="m") for d in bench["port_delay_ps"]]
        seen = boxes[0] ** lines[0] ** dut ** lines[1].flipped() ** boxes[1].flipped()
        self.assert_close(bench_boards.bench_s(bench, f, bench_boards.board_s(board, f)), seen.s)


class Files(unittest.TestCase):
    """What is written is what scikit-rf reads."""

    def read(self, text, name="board.s2p"):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, name)
            with open(path, "w") as out:
                out.write(text)
            return skrf.Network(path)

    def test_full_and_forward_only(self):
        board = some_board(SEED)
        f = board["frequencies"]
        s = bench_boards.measured_s(np.random.default_rng(SEED), board)
        for forward_only, filler in ((False, 0.0), (True, 0.0), (True, 1e-12)):
            network = self.read(bench_boards.touchstone_text(f, s, ["a board"], forward_only, filler=filler))
            self.assertTrue(np.array_equal(network.f, f))
            self.assertTrue(np.array_equal(network.s[:, 0, 0], s[:, 0, 0]))
            self.assertTrue(np.array_equal(network.s[:, 1, 0], s[:, 1, 0]))
            reverse = (network.s[:, 0, 1], network.s[:, 1, 1])
            for written, model in zip(reverse, (s[:, 0, 1], s[:, 1, 1])):
                self.assertTrue(np.array_equal(written, np.full(len(f), filler) if forward_only else model))
            self.assertTrue(np.all(network.z0 == 50))

    def test_reference_label(self):
        board = some_board(SEED)
        f = board["frequencies"]
        s = bench_boards.board_s(board, f)
        network = self.read(bench_boards.touchstone_text(f, s, [], reference="75"))
        self.assertTrue(np.all(network.z0 == 75))
        self.assertTrue(np.array_equal(network.s, s))


class Resonances(unittest.TestCase):
    """Each arm's true resonance where scikit-rf's impedance of the arm alone
    has its reactance cross zero; the plain LC one from the parts; and the
    command's reading of it, from a noiseless file of the board on its
    bench, within the uncertainty it states."""

    def test_arm_reactance_crosses_zero(self):
        if not os.path.exists(PARTS_PROGRAM):
            self.skipTest("no vantrel-parts to read the boards")
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for seed, frequency in ((SEED, 3.6), (SEED + 5, 28.5)):
            # The parts the command would choose: the ideal L and C.
            w = 2 * math.pi * frequency * 1e6
            parts = dict(SOME_PARTS, picofarads=1e12 / (50 * w), microhenries=50e6 / w)
            board = bench_boards.draw_board(np.random.default_rng(seed), frequency, parts)
            f = np.linspace(frequency * 1e6 / 3, frequency * 3e6, 301)
            path = os.path.join(folder.name, "board%d.s2p" % seed)
            bench_boards.write_file(path, bench_boards.touchstone_text(
                f, bench_boards.bench_s(board["bench"], f, bench_boards.board_s(board, f)), []))
            done = subprocess.run([PARTS_PROGRAM, "--measured", path, "--json", "--resistor",
                                   repr(board["resistor_nominal_ohms"]), repr(frequency)],
                                  capture_output=True, timeout=120, check=True)
            measured = json.loads(done.stdout)[0]["measured"]
            self.assertEqual(measured["warnings"], [])
            for kind in ("bridge", "shunt"):
                arm = bench_boards.arm_truth(kind, board[kind]["coil"], board[kind]["capacitor"], frequency * 1e6)
                truth = arm["resonance_mhz"] * 1e6
                # An even count, so that no point falls on the truth itself.
                f = np.linspace(truth * 0.99, truth * 1.01, 20000)
                x = np.imag(skrf_arm_impedance(kind, arm, f))
                # The series arm's reactance rises through zero, the parallel arm's falls.
                k = np.nonzero(np.diff(np.sign(x)) != 0)[0]
                self.assertEqual(len(k), 1)
                k = k[0]
                crossing = f[k] - x[k] * (f[k + 1] - f[k]) / (x[k + 1] - x[k])
                self.assertLess(abs(crossing / truth - 1), 1e-7)
                read = measured[kind]
                self.assertLess(abs(read["resonance_mhz"] * 1e6 / crossing - 1) * 100,
                                read["resonance_uncertainty_percent"], (seed, kind))
                coil, cap = board[kind]["coil"], board[kind]["capacitor"]
                lc = 1 / (2 * math.pi * math.sqrt(coil["winding_microhenries"] * 1e-6 * cap["picofarads"] * 1e-12))
                self.assertAlmostEqual(arm["resonance_lc_mhz"] * 1e6 / lc, 1, places=12)
                self.assertAlmostEqual(1 / (2 * math.pi * math.sqrt(
                    arm["effective_microhenries"] * arm["effective_picofarads"] * 1e-18)) / truth, 1, places=6)


class Judge(unittest.TestCase):
    """The judge's following of advice, on a bare arm whose resonance goes
    as 1 / sqrt(L C) exactly, and its counts on advice made up to fail."""

    def setUp(self):
        self.board = bare(some_board(SEED, 7.1))
        for kind in bench_judge.ARMS:
            arm = self.board[kind]
            arm.update(bench_boards.arm_truth(kind, arm["coil"], arm["capacitor"], 7.1e6))
        self.board.update({"name": "made-up", "read_mhz": 7.1, "readable": True, "turns": [14, 14]})

    def follow(self, kind, advice):
        return bench_judge.followed_resonance_mhz(kind, self.board[kind], 14, advice, 7.1)

    def test_following(self):
        for kind in bench_judge.ARMS:
            real = self.board[kind]["resonance_mhz"]
            cases = (
                ({"advice": "remove_turns", "turns_now": 14, "turns_advised": 13}, real * 14 / 13),
                ({"advice": "add_turns", "turns_now": 14, "turns_advised": 15, "inductance_change_percent": -2},
                 real * 14 / 15 / math.sqrt(0.98)),
                ({"advice": "spread", "turns_now": 14, "turns_advised": 14, "inductance_change_percent": -3},
                 real / math.sqrt(0.97)),
                ({"advice": "squeeze", "turns_now": 14, "turns_advised": 14, "inductance_change_percent": 4},
                 real / math.sqrt(1.04)),
                ({"advice": "leave", "turns_now": 14, "turns_advised": 14, "inductance_change_percent": 4}, real),
                ({"advice": "none", "turns_now": 14, "turns_advised": 14,
                  "capacitor_advice": {"picofarads": 6.8, "text": "add 6.8 pF across C1"}},
                 real * math.sqrt(self.board[kind]["capacitor"]["picofarads"]
                                  / (self.board[kind]["capacitor"]["picofarads"] + 6.8))),
                # Today's fields alone: the turns advised, or the squeeze to f.
                ({"turns_now": 14, "turns_advised": 16}, real * 14 / 16),
                ({"turns_now": 14, "turns_advised": 14, "resonance_mhz": 7.1 * 1.02}, real / 1.02),
            )
            for advice, expected in cases:
                followed = self.follow(kind, advice)
                self.assertAlmostEqual(followed["after_mhz"] / expected, 1, places=9, msg=(kind, advice))
                self.assertTrue(followed["consistent"], advice)
            for advice in ({"advice": "spread", "turns_now": 14, "turns_advised": 14, "inductance_change_percent": 3},
                           {"advice": "add_turns", "turns_now": 14, "turns_advised": 13},
                           {"advice": "leave", "turns_now": 14, "turns_advised": 12}):
                self.assertFalse(self.follow(kind, advice)["consistent"], advice)

    def test_following_the_commands_steps(self):
        """The command's steps done on the arm: a turn off the coil as
        wound (told 16 turns of the 14 there), a squeeze, a capacitor pair
        in place or a value across; the arm's fields saying the same, or
        not."""
        for kind, coil, capacitor in (("bridge", "L1", "C1"), ("shunt", "L2", "C2")):
            real = self.board[kind]["resonance_mhz"]
            pf = self.board[kind]["capacitor"]["picofarads"]
            wind = {"action": "wind_coil", "part": coil, "turns_from": 16, "turns_to": 15, "stretch_percent": 2}
            replace = {"action": "replace_capacitor", "part": capacitor, "picofarads": [270, 47]}
            across = {"action": "add_capacitor", "part": capacitor, "picofarads": [6.8]}
            other = {"action": "wind_coil", "part": "L2" if coil == "L1" else "L1", "turns_from": 16, "turns_to": 17,
                     "stretch_percent": -3}
            sweep = {"action": "sweep_again", "part": None}
            fields = {"advice": "remove_turns", "turns_now": 16, "turns_advised": 15, "inductance_change_percent": 2,
                      "capacitor_advice": None}
            cases = (
                ([wind, other, sweep], fields, real * 14 / 13 / math.sqrt(1.02), True),
                ([replace, wind, sweep], dict(fields, capacitor_advice={"picofarads": 317, "text": ""}),
                 real * 14 / 13 / math.sqrt(1.02) * math.sqrt(pf / 317), True),
                ([across, sweep], dict(fields, advice="leave", turns_advised=16, inductance_change_percent=0,
                                       capacitor_advice={"picofarads": 6.8, "text": ""}),
                 real * math.sqrt(pf / (pf + 6.8)), True),
                # Fields that say other than the steps, and nothing to do.
                ([wind, sweep], dict(fields, inductance_change_percent=3), real * 14 / 13 / math.sqrt(1.02), False),
                ([across], dict(fields, advice="leave", turns_advised=16, inductance_change_percent=0),
                 real * math.sqrt(pf / (pf + 6.8)), False),
                ([], dict(fields, advice="leave", turns_advised=16, inductance_change_percent=0), real, True),
                ([{"action": "sand", "part": coil}], dict(fields, advice="leave", turns_advised=16,
                                                           inductance_change_percent=0), real, False),
            )
            for steps, arm, expected, agree in cases:
                followed = bench_judge.followed_resonance_mhz(kind, self.board[kind], 14, arm, 7.1, steps)
                self.assertAlmostEqual(followed["after_mhz"] / expected, 1, places=9, msg=(kind, steps))
                self.assertEqual(followed["agree"], agree, (kind, steps))

    def test_counts(self):
        """Each arm advised from its own real resonance: to land on f, the
        wrong way, overshooting, or left; what the counts say."""
        def landing(kind, scale):
            needed = ((self.board[kind]["resonance_mhz"] / 7.1) ** 2 - 1) * 100 * scale
            return {"advice": "squeeze" if needed > 0 else "spread", "inductance_change_percent": needed}
        cases = (
            # (scale of the change that lands on f, further, wrong way, brought in)
            (1.0, 0, 0, 1),
            (-1.0, 1, 1, 0),
            (2.5, 1, 0, 0),
            (0.6, 0, 0, 1),
            (0.3, 0, 0, 0),
            (None, 0, 0, 0),
        )
        far = sum(abs(self.board[k]["resonance_mhz"] / 7.1 - 1) >= bench_judge.FAR_OFF for k in bench_judge.ARMS)
        for scale, further, wrong, brought in cases:
            tally = bench_judge.Tally()
            measured = {"warnings": [], "window_mhz": [1, 2], "port_delay_ps": [0, 0]}
            for kind in bench_judge.ARMS:
                advice = landing(kind, scale) if scale else {"advice": "leave", "inductance_change_percent": None}
                measured[kind] = dict(advice, turns_now=14, turns_advised=14, capacitor_advice=None,
                                      resonance_mhz=self.board[kind]["resonance_mhz"] * 1.001,
                                      resonance_uncertainty_percent=0.2)
            run = {"turns_pair_refused": False, "status": 0, "stderr": "", "measured": measured}
            bench_judge.judge_board(self.board, run, tally)
            self.assertEqual(tally.counts["further"], (2, 2 * further), scale)
            self.assertEqual(tally.counts["wrong_way"], (2, 2 * wrong), scale)
            self.assertEqual(tally.counts.get("brought_in", (0, 0)), (far, far * brought), scale)
            self.assertEqual(tally.counts["covered"], (2, 2))
            self.assertEqual([key for key, (n, k) in tally.counts.items() if key.startswith("missing:") and k], [])


class GeneratedSet(unittest.TestCase):
    """The generator run as the judge runs it: the same bytes for the same
    seed, and its boards within the sizes a real board and bench have."""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(PARTS_PROGRAM):
            raise unittest.SkipTest("no vantrel-parts for the as-built parts")
        cls.folder = tempfile.TemporaryDirectory()
        cls.runs = []
        for k, count in enumerate((160, 24)):
            out = os.path.join(cls.folder.name, "run%d" % k)
            subprocess.run([sys.executable, bench_boards.__file__, out, "--count", str(count), "--seed", "1",
                            "--parts", PARTS_PROGRAM], check=True, timeout=300)
            cls.runs.append(out)
        with open(os.path.join(cls.runs[0], "truth.json")) as f:
            cls.truth = json.load(f)

    def test_same_seed_same_bytes(self):
        for name in ["boards/board-%03d.s2p" % i for i in (0, 7, 23)] + ["fixtures/wrong_board.s2p"]:
            with open(os.path.join(self.runs[0], name), "rb") as a, open(os.path.join(self.runs[1], name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_every_file_reads_back(self):
        for record in self.truth["boards"] + self.truth["fixtures"]:
            network = skrf.Network(os.path.join(self.runs[0], record["file"]))
            self.assertEqual(len(network.f), record["points"])

    def test_sizes(self):
        boards = self.truth["boards"]
        self.assertEqual(len(boards), 160)
        self.assertEqual({b["frequency_mhz"] for b in boards}, set(bench_boards.DESIGNS_MHZ))
        peaks = []
        for b in boards:
            f = b["frequency_mhz"]
            for kind in ("bridge", "shunt"):
                coil, cap = b[kind]["coil"], b[kind]["capacitor"]
                off = abs(coil["winding_microhenries"] / coil["nominal_microhenries"] - 1)
                self.assertTrue(0.01 <= off <= 0.09)
                self.assertTrue(6 <= coil["self_resonance_mhz"] / f <= 25)
                w = 2 * math.pi * f * 1e6
                self.assertTrue(60 <= 1 / bench_boards.coil_loss(coil, w) <= 200)
                peaks.append(coil["q_peak_ratio"])
                self.assertLessEqual(abs(cap["picofarads"] / cap["nominal_picofarads"] - 1), 0.05)
                self.assertTrue(0 <= cap["esr_ohms"] <= 0.3 and 1 <= cap["esl_nh"] <= 6)
            self.assertTrue(all(0.5 <= p <= 3 for p in b["strays_pf"]))
            self.assertTrue(all(0 <= d <= 250 for d in b["bench"]["port_delay_ps"]))
            for re, im in b["bench"]["port_match"]:
                self.assertTrue(-40 <= 20 * math.log10(abs(complex(re, im))) <= -32)
            self.assertTrue(0.0005 <= b["bench"]["noise"] <= 0.004)
        self.assertTrue(min(peaks) < 1 < max(peaks))
        forward = sum(b["bench"]["forward_only"] for b in boards)
        self.assertTrue(50 <= forward <= 110)
        self.assertEqual({b["sweep"] for b in boards}, set(bench_boards.SWEEPS))


def main():
    global PARTS_PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--parts", default=PARTS_PROGRAM)
    args, rest = parser.parse_known_args()
    PARTS_PROGRAM = args.parts
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, warnings="ignore")


if __name__ == "__main__":
    main()
