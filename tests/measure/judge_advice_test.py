"""The judge's own reading and following of advice, on made-up JSON: each
kind of advice and step done on a judging board's parts as it says, the
stated uncertainties found and held to the truth, absurd figures caught,
and the figures counted the way the bounds mean. Run with Debian's
Python:

    judge_advice_test.py
"""

import copy
import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import judge_advice  # noqa: E402
import judge_boards  # noqa: E402
from generators_test import DESIGNS  # noqa: E402


def board(index=2):
    drawn = judge_boards.draw_board(7, "plain", index, DESIGNS)
    return drawn["parts"], drawn["design"]["design_mhz"]


class Following(unittest.TestCase):
    """Each advice done on the parts: turns scale L as their square, a
    spread or squeeze by its percent, a capacitor replaced or added to."""

    def setUp(self):
        self.parts, self.f = board()
        self.turns = self.parts["L1"]["turns"]
        self.l1, self.l2 = self.parts["L1"]["microhenries"], self.parts["L2"]["microhenries"]
        self.c1 = self.parts["C1"]["picofarads"]

    def arm(self, **fields):
        base = {"advice": "leave", "turns_now": self.turns, "turns_advised": self.turns,
                "inductance_change_percent": 0, "capacitor_advice": None}
        base.update(fields)
        return base

    def test_fields(self):
        n = self.turns
        cases = (
            ({"advice": "remove_turns", "turns_advised": n - 1}, self.l1 * ((n - 1) / n) ** 2, self.c1, 0.0),
            ({"advice": "add_turns", "turns_advised": n + 2, "inductance_change_percent": -2},
             self.l1 * ((n + 2) / n) ** 2 * 0.98, self.c1, 0.0),
            ({"advice": "spread", "inductance_change_percent": -3}, self.l1 * 0.97, self.c1, 0.0),
            ({"advice": "squeeze", "inductance_change_percent": 4}, self.l1 * 1.04, self.c1, 0.0),
            ({"advice": "leave", "inductance_change_percent": 4}, self.l1, self.c1, 0.0),
            ({"advice": "none", "capacitor_advice": {"picofarads": 6.8, "text": "add 6.8 pF across C1 (7.1 MHz)"}},
             self.l1, self.c1, 6.8),
            ({"advice": "leave", "capacitor_advice": {"picofarads": 300, "text": "replace C1 with 300 pF (7.1 MHz)"}},
             self.l1, 300.0, 0.0),
        )
        for fields, l1, c1, added in cases:
            after, done, unfollowable, from_steps = judge_advice.follow_advice(
                self.parts, {"bridge": self.arm(**fields), "shunt": self.arm()})
            self.assertAlmostEqual(after["L1"]["microhenries"] / l1, 1, places=12, msg=fields)
            self.assertEqual((after["C1"]["picofarads"], after["C1"]["added_pf"]), (c1, added), fields)
            self.assertEqual(after["L2"]["microhenries"], self.l2)
            self.assertEqual((unfollowable, from_steps), ([], False))
            self.assertEqual(judge_advice.changed(self.parts, after), bool(done), fields)
        # The parts themselves are never changed.
        self.assertEqual(self.parts["L1"]["microhenries"], self.l1)

    def test_steps_first(self):
        """Steps are done in order and the older fields are then not read."""
        n = self.turns
        measured = {
            "steps": [{"part": "L2", "action": "remove_turns", "value": n - 1},
                      {"part": "L2", "action": "spread", "value": 2},
                      {"part": "C2", "action": "add_across", "value": 10},
                      {"part": "C1", "action": "replace", "picofarads": 270},
                      {"part": "R2", "action": "replace", "value": 51},
                      {"part": "L1", "action": "leave"}],
            "bridge": self.arm(advice="squeeze", inductance_change_percent=5), "shunt": self.arm(),
        }
        after, done, unfollowable, from_steps = judge_advice.follow_advice(self.parts, measured)
        self.assertTrue(from_steps)
        self.assertEqual(unfollowable, [])
        self.assertEqual(after["L1"]["microhenries"], self.l1)
        self.assertAlmostEqual(after["L2"]["microhenries"] / (self.l2 * ((n - 1) / n) ** 2 * 0.98), 1, places=12)
        self.assertEqual((after["C2"]["added_pf"], after["C1"]["picofarads"], after["R2"]["ohms"]), (10, 270, 51))
        self.assertEqual(len(done), 6)
        after, done, unfollowable, _ = judge_advice.follow_advice(self.parts, {"steps": [
            {"part": "L1", "action": "turns", "turns_change": 1}, {"part": "L9", "action": "wind"},
            {"part": "C1", "action": "sand it"}]})
        self.assertAlmostEqual(after["L1"]["microhenries"] / (self.l1 * ((n + 1) / n) ** 2), 1, places=12)
        self.assertEqual(len(unfollowable), 2)

    def test_the_commands_own_steps(self):
        """The steps as vantrel-parts writes them: a coil wound to its new
        turns then stretched, a capacitor or an E12 pair in place or across."""
        n = self.turns
        steps = [{"part": "C1", "action": "replace_capacitor", "picofarads": [180, 47], "measured_picofarads": 240.1},
                 {"part": "C2", "action": "add_capacitor", "picofarads": [12], "measured_picofarads": 200.0},
                 {"part": "L1", "action": "wind_coil", "turns_from": n, "turns_to": n - 1, "stretch_percent": 3},
                 {"part": "L2", "action": "wind_coil", "turns_from": n, "turns_to": n, "stretch_percent": -4},
                 {"part": None, "action": "sweep_again"}]
        after, done, unfollowable, from_steps = judge_advice.follow_advice(
            self.parts, {"steps": steps, "bridge": self.arm(advice="squeeze", inductance_change_percent=5),
                         "shunt": self.arm()})
        self.assertEqual((unfollowable, from_steps, len(done)), ([], True, 5))
        self.assertEqual((after["C1"]["picofarads"], after["C1"]["added_pf"]), (227, 0.0))
        self.assertEqual(after["C2"]["added_pf"], 12)
        self.assertAlmostEqual(after["L1"]["microhenries"] / (self.l1 * ((n - 1) / n) ** 2 * 1.03), 1, places=12)
        self.assertEqual(after["L1"]["turns"], n - 1)
        self.assertAlmostEqual(after["L2"]["microhenries"] / (self.l2 * 0.96), 1, places=12)
        # A wind_coil step without its turns or stretch cannot be followed.
        _, _, unfollowable, _ = judge_advice.follow_advice(
            self.parts, {"steps": [{"part": "L1", "action": "wind_coil", "turns_to": n}]})
        self.assertEqual(len(unfollowable), 1)

    def test_resonance_after(self):
        """A bare arm (no parasitics) lands where 1 / sqrt(L C) puts it."""
        parts = copy.deepcopy(self.parts)
        for coil in ("L1", "L2"):
            parts[coil].update({"self_pf": 1e-9, "lead_nh": 0.0, "q_at_design": 1e12})
        for cap in ("C1", "C2"):
            parts[cap].update({"esr_ohms": 0.0, "esl_nh": 0.0})
        before = judge_boards.arms_truth(parts, self.f * 1e6)["bridge"]["resonance_mhz"]
        after, _, _, _ = judge_advice.follow_advice(parts, {"bridge": self.arm(advice="squeeze",
                                                                                inductance_change_percent=4)})
        now = judge_boards.arms_truth(after, self.f * 1e6)["bridge"]["resonance_mhz"]
        self.assertAlmostEqual(now / before, 1 / math.sqrt(1.04), places=7)


class Reading(unittest.TestCase):
    """What the judge reads out of a measured block."""

    def truth(self):
        parts, f = board(3)
        return {"name": "made-up", "bench_kind": "plain", "read_mhz": f, "arms": judge_boards.arms_truth(parts, f * 1e6),
                "bench_delays_ps": [100.0, 300.0]}

    def test_stated_uncertainties(self):
        truth = self.truth()
        real = truth["arms"]["bridge"]
        measured = {
            "bridge": {"resonance_mhz": real["resonance_mhz"] * 1.01, "resonance_uncertainty_percent": 1.2,
                       "impedance_ohms": real["impedance_ohms"] * 1.05, "impedance_uncertainty_percent": 2.0,
                       "microhenries": real["microhenries"] + 0.01, "microhenries_uncertainty": 0.02},
            "shunt": {"resonance_mhz": None, "resonance_uncertainty_percent": None},
            "port_delay_ps": [110.0, 200.0], "port_delay_uncertainty_ps": [20.0, 50.0],
        }
        measured["shunt"]["flux_uncertainty_percent"] = 3.0
        self.assertEqual(judge_advice.unplaced_uncertainties(measured), ["shunt.flux_uncertainty_percent"])
        found = sorted((q, ok) for q, ok, _ in judge_advice.stated_uncertainties(measured, truth))
        self.assertEqual(found, [("impedance_ohms", False), ("microhenries", True), ("port_delay_ps", False),
                                 ("port_delay_ps", True), ("resonance_mhz", False), ("resonance_mhz", True)])

    def test_absurd(self):
        measured = {"bridge": {"microhenries": 1e18, "resonance_mhz": 0.0, "coil_q": None, "picofarads": 220.0,
                               "resonance_uncertainty_percent": 1.1},
                    "window_mhz": [4.0, 40.0], "port_delay_ps": [50.0, 1e7], "return_loss_db": 30.0}
        self.assertEqual(sorted(judge_advice.absurd_figures(measured)),
                         ["bridge.microhenries = 1e+18", "bridge.resonance_mhz = 0.0", "port_delay_ps.1 = 10000000.0"])
        design = {"ideal_microhenries": 1.1, "ideal_picofarads": 450.0, "design_mhz": 7.05}
        self.assertEqual(judge_advice.absurd_arm_figures({"shunt": {"microhenries": 640.0, "picofarads": 460.0,
                                                                    "resonance_mhz": 0.2}}, design),
                         ["shunt.microhenries = 640.0", "shunt.resonance_mhz = 0.2"])
        self.assertTrue(judge_advice.ABSURD_TEXT.search("resonance 0.000 MHz"))
        self.assertFalse(judge_advice.ABSURD_TEXT.search("resonance 10.000 MHz, 3.0e+00"))


class Counting(unittest.TestCase):
    """The figures from made-up results: what each bound counts."""

    def result(self, before, after, far=False, changed=True, rl=(30.0, 30.0), cap=None, readable=True):
        arm = {"before_percent": before, "after_percent": after,
               "further": abs(after) > abs(before) + 1e-9,
               "wrong_way": (after - before) * (0 - before) < 0,
               "far_off": abs(before) >= 3, "brought_in": abs(after) <= abs(before) / 2 or abs(after) <= 1,
               "uncertainty": 1.0, "read_mhz": 10.0, "advice": "spread", "predicted_mhz": None, "error_percent": 0.1}
        return {"name": "b", "kind": "plain", "design_mhz": 10.0, "readable": readable, "no_block": False,
                "refusal": "", "warnings": [], "arms": {"bridge": arm}, "stated": [("resonance_mhz", True, "")],
                "capacitors": cap or [], "absurd": [], "done": ["L1 -1 %"] if changed else [], "unfollowable": [],
                "from_steps": False, "unplaced": [], "changed": changed, "return_loss_before_db": rl[0],
                "return_loss_after_db": rl[1]}

    def test_figures(self):
        results = [self.result(-4, -1), self.result(-4, -3), self.result(2, -3), self.result(2, 2.5),
                   self.result(5, 5, changed=False, readable=False), self.result(1, 0.5, rl=(30, 29.4)),
                   self.result(1, 0.5, cap=[{"part": "C1", "before_pf": 100, "after_pf": 105, "ideal_pf": 101,
                                             "away": True}])]
        figures = judge_advice.figures_of(results)
        self.assertEqual((figures["further"]["hits"], figures["further"]["n"]), (2, 7))
        self.assertEqual((figures["wrong_way"]["hits"], figures["wrong_way"]["n"]), (1, 7))
        # Of the two readable arms 3 % or more off, one brought in.
        self.assertEqual((figures["brought_in"]["hits"], figures["brought_in"]["n"]), (1, 2))
        self.assertFalse(figures["brought_in"]["ok"])
        self.assertEqual((figures["return_loss_harmed"]["hits"], figures["return_loss_harmed"]["n"]), (1, 6))
        self.assertEqual((figures["capacitor_away"]["hits"], figures["capacitor_away"]["n"]), (1, 1))
        self.assertEqual((figures["covered"]["hits"], figures["covered"]["n"]), (7, 7))
        self.assertTrue(figures["covered"]["ok"])
        self.assertEqual(figures["median_uncertainty"]["value"], 1.0)

    def test_forward_trio(self):
        """One board in three forms must read and be advised alike."""
        def trio_result(name, read, done):
            r = Counting.result(self, 1, 1, changed=bool(done))
            r["arms"]["shunt"] = dict(r["arms"]["bridge"])
            r["arms"]["bridge"]["read_mhz"] = read
            r.update({"done": done, "fault": {"name": name, "note": "", "codes": [], "fragments": [],
                                             "advice_allowed": True},
                      "warning_texts": [], "forward_only": True})
            return r
        same = [trio_result(n, 10.0, []) for n in judge_advice.FORWARD_TRIO]
        self.assertTrue(all(judge_advice.judge_fault(r, same)["ok"] for r in same))
        apart = [trio_result("forward_zeros", 10.0, ["L1 +5 %"])] + same[1:]
        self.assertFalse(judge_advice.judge_fault(apart[0], apart)["ok"])
        off = [trio_result("forward_zeros", 10.2, [])] + same[1:]
        self.assertFalse(judge_advice.judge_fault(off[1], off)["ok"])


if __name__ == "__main__":
    unittest.main(verbosity=2, warnings="ignore")
