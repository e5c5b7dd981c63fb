"""The measurement's advice judged on boards the fit has never seen: each
board of judge_boards.py made, the real `vantrel-parts --measured FILE
--json` run on it as its builder would (the resistor's nominal value, and
the turns when they were counted), the advice done on the true board, and
the board before and after held to the bounds below, for each bench kind
alone and for all of them together. Run with Debian's Python:

    judge_advice.py [--parts build/host/vantrel-parts] [--count 40] [--seed 1]
                    [--kinds plain,pad,...] [--jobs 6] [--out DIR] [--json FILE]
                    [--bounds hold|report] [--report-only] [--examples 3]

Prints a table of figures against their bounds, one column per bench kind
and one for every board, then the common faults, then today's gate (what
the command must meet already: GATE_KINDS, with what it is known to fail,
KNOWN_FAILING); writes the figures as JSON with --json. Exits 1 when the
gate fails, or a bound or a fault's advice does (not with --bounds
report); 0 with --report-only; 2 on a wrong command line. --out keeps the boards (OUT/KIND/board-NNN.*, as
`judge_boards.py OUT --bench KIND --seed S` writes them).

Following the advice. When the JSON gives `steps` (in the measured block or
in an arm), they are done in order and the older fields are not read:

- the command's own: action wind_coil on L1 or L2, the coil wound from
  `turns_from` to `turns_to` (the turns taken off or added to the coil as
  really wound) and then spread or squeezed by `stretch_percent` of its
  L; replace_capacitor on C1 or C2, a capacitor of the sum of
  `picofarads` (one value or a pair) in its place; add_capacitor, that
  sum across it; sweep_again, nothing;
- part L1 or L2, action add_turns or remove_turns (or any with `turns`):
  the coil wound to `turns` (else `turns_after`, else `value`) turns, or
  by `turns_change` turns; the inductance scales with the turns squared;
- part L1 or L2, action spread or squeeze: the inductance changed by
  `value` percent (or `percent`; down for spread, up for squeeze);
- part C1 or C2, action replace: a new capacitor of `value` (or
  `picofarads`) pF; action add_across: that many pF across the one there;
- part R1 or R2, action replace: a resistor of `value` (or `ohms`) ohms;
- leave, none, check: nothing; any other step counts as one the judge
  cannot follow.

Without steps, each arm's `advice` with `turns_advised` (a change of
turns) and `inductance_change_percent` (the spread or squeeze after it),
and `capacitor_advice` ("add X pF across C1" or "replace C1 with X pF").
A turn change keeps the coil's self-capacitance, leads and Q; a new
capacitor keeps the old one's ESR and ESL.

Every stated uncertainty is found by its name (STATED) and held to the
truth: the resonance to the arm's own (where its reactance crosses zero
with its parasitics), L and C to those of the same reactance and slope
there, the impedance to their sqrt(L/C), Q to the coil's at f, the port
delays to the bench's adapters, cables and track.
"""

import argparse
import concurrent.futures
import copy
import json
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import judge_boards  # noqa: E402

# --- The bounds, as the issue states them ------------------------------------------

BOUNDS = {
    "further": ("arms left further from f", "most", 0.01),
    "wrong_way": ("arms moved the wrong way", "most", 0.01),
    "return_loss_harmed": ("boards whose worst return loss f/3-3f fell > 0.5 dB", "most", 0.01),
    "capacitor_away": ("capacitor advice moving it away from its design value", "most", 0.02),
    "covered": ("stated +- covering the truth", "least", 0.95),
    "median_uncertainty": ("median resonance uncertainty", "median", 1.5),
    "brought_in": ("arms 3 % or more off brought within half or 1 %", "least", 0.90),
}
RETURN_LOSS_HARM_DB = 0.5
FAR_OFF = 0.03
BROUGHT_WITHIN = 0.01
STANDARD_RESISTOR = 51.0
MOST_JOBS = 6
ARMS = (("bridge", "L1", "C1"), ("shunt", "L2", "C2"))

# A stated uncertainty: (name in the JSON, the value beside it, what it is
# held to, whether the uncertainty is a percent of the value).
STATED = (
    ("resonance_uncertainty_percent", "resonance_mhz", "resonance_mhz", True),
    ("resonance_uncertainty_mhz", "resonance_mhz", "resonance_mhz", False),
    ("inductance_uncertainty_percent", "microhenries", "microhenries", True),
    ("microhenries_uncertainty_percent", "microhenries", "microhenries", True),
    ("microhenries_uncertainty", "microhenries", "microhenries", False),
    ("capacitance_uncertainty_percent", "picofarads", "picofarads", True),
    ("picofarads_uncertainty_percent", "picofarads", "picofarads", True),
    ("picofarads_uncertainty", "picofarads", "picofarads", False),
    ("impedance_uncertainty_percent", "impedance_ohms", "impedance_ohms", True),
    ("impedance_uncertainty_ohms", "impedance_ohms", "impedance_ohms", False),
    ("coil_q_uncertainty_percent", "coil_q", "coil_q", True),
    ("coil_q_uncertainty", "coil_q", "coil_q", False),
    ("q_uncertainty_percent", "coil_q", "coil_q", True),
)
PORT_DELAY_STATED = (("port_delay_uncertainty_ps", False), ("port_delay_uncertainty_percent", True))


def unplaced_uncertainties(measured):
    """Names of stated uncertainties the judge cannot hold to a truth:
    each a row to add to STATED."""
    known = {row[0] for row in STATED} | {row[0] for row in PORT_DELAY_STATED}
    names = [k for k in measured if "uncertainty" in k and k not in known]
    for kind, _, _ in ARMS:
        arm = measured.get(kind)
        if isinstance(arm, dict):
            names += ["%s.%s" % (kind, k) for k in arm if "uncertainty" in k and k not in known]
    return names

# The physical sizes any figure of a measured block stays within, by the
# end of its name; a figure outside is absurd (1e18 uH, 0.000 MHz).
SIZES = (
    ("uncertainty_percent", 0.0, 1000.0),
    ("microhenries", 1e-3, 1e3),
    ("picofarads", 0.1, 1e6),
    ("_mhz", 1e-3, 1e4),
    ("impedance_ohms", 0.1, 1e4),
    ("coil_q", 0.1, 1e5),
    # A delay the judge never gives is fitted, and a line shorter than
    # none is no line.
    ("_ps", 0.0, 1e5),
    ("_percent", -1e4, 1e4),
    ("_db", -1.0, 400.0),
)
# And each arm's figures within a factor of the design's (a coil of 640 uH
# on a 1 uH board is no coil of it): (name, the design's, the factor).
ARM_SIZES = (
    ("microhenries", "ideal_microhenries", 30.0),
    ("needed_microhenries", "ideal_microhenries", 30.0),
    ("picofarads", "ideal_picofarads", 30.0),
    ("resonance_mhz", "design_mhz", 30.0),
    ("advised_resonance_mhz", "design_mhz", 30.0),
)
ABSURD_TEXT = re.compile(r"(?<![\d.])0\.0+ MHz|\bnan\b|\binf\b|e\+(1[5-9]|[2-9]\d)|port delays (?:[^,\n]*? )?-\d",
                         re.IGNORECASE)

# The common faults (judge_boards.FAULTS): what must be said of each, the
# codes any of which names its cause and the words that warning must hold
# (naming the part: a series arm open cannot tell its coil from its
# capacitor), whether that warning must come first, and whether winding
# advice may still be given (through a pad, which the bench model fits,
# it may: it is then judged as any other board's).
FAULT_EXPECTATIONS = {
    "l2_open": (("open_or_short",), ("L2 open",), False, False),
    "c1_open": (("open_or_short",), ("L1 or C1 open",), False, False),
    "bridge_shorted": (("open_or_short",), ("shorted", "The bridge arm"), False, False),
    "shunt_shorted": (("open_or_short",), ("L2 or C2 shorted",), False, False),
    "pad_3db": (("attenuator",), ("attenuator",), False, True),
    "r2_75_ohms": (("resistors",), ("the resistors fit as",), True, True),
    "l2_other_core": (("coil_far",), ("L2 reads +",), False, False),
    "forward_zeros": ((), (), False, True),
    "forward_1e-12": ((), (), False, True),
    "forward_minus_200_db": ((), (), False, True),
    "capacitors_high_turns_less": ((), (), False, True),
    "capacitors_low_turns_more": ((), (), False, True),
    "capacitor_c2_high": ((), (), False, True),
    "turns_l1_more": ((), (), False, True),
}
# The resistors a warning names, within this of the real ones.
RESISTORS_READ = 0.05
FORWARD_TRIO = ("forward_zeros", "forward_1e-12", "forward_minus_200_db")
CAPACITOR_FAULTS = {"capacitors_high_turns_less": ("C1", "C2"), "capacitors_low_turns_more": ("C1", "C2"),
                    "capacitor_c2_high": ("C2",)}
TRIO_AGREEMENT = 0.001  # the trio's resonances, of one board, agree within this


# What the command must meet today, whatever the bounds above: no absurd
# figure on any board, each fault's cause named, the three forms of one
# forward-only board read alike, a measured block for every fault. Each
# is a key, "absurd:KIND/board-NNN" or "KIND:FAULT".
GATE_KINDS = ("named", "trio", "absurd", "block")
# What the command fails of those today, each with why (told to the
# lead): the gate holds them failing, so that one mended is taken off here.
KNOWN_FAILING = {}


# --- Running the command ------------------------------------------------------------

def command_line(program, truth, path, text=False):
    args = [program, "--measured", path] + ([] if text else ["--json"])
    told = truth["told"]
    if told["resistor_ohms"] != STANDARD_RESISTOR:
        args += ["--resistor", "%r" % told["resistor_ohms"]]
    if told["turns"]:
        args += ["--turns", "%d,%d" % tuple(told["turns"])]
    return args + ["%r" % truth["read_mhz"]]


def run_command(program, truth, path):
    """The command's measured block, or None, and its status and words."""
    run = {"status": None, "stderr": "", "measured": None, "error": None}
    try:
        done = subprocess.run(command_line(program, truth, path), capture_output=True, stdin=subprocess.DEVNULL,
                              timeout=120)
    except (OSError, subprocess.TimeoutExpired) as failure:
        run["stderr"] = str(failure)
        return run
    run["status"] = done.returncode
    run["stderr"] = done.stderr.decode("utf-8", "replace").strip()
    try:
        report = json.loads(done.stdout)[0]
    except (ValueError, IndexError, KeyError, TypeError):
        return run
    if isinstance(report, dict):
        run["error"] = report.get("error")
        if isinstance(report.get("measured"), dict):
            run["measured"] = report["measured"]
    return run


def number(value):
    return value if isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value) else None


# --- Following the advice ------------------------------------------------------------

def part_arm(part):
    return {"L1": "bridge", "C1": "bridge", "L2": "shunt", "C2": "shunt"}.get(part)


def rewind(parts, coil, turns):
    wound = parts[coil]["turns"]
    parts[coil]["microhenries"] *= (turns / wound) ** 2
    parts[coil]["turns"] = turns


def follow_step(parts, step):
    """One step done on the parts; a text saying what, or None when the
    judge cannot follow it."""
    part = str(step.get("part", "")).upper()
    action = str(step.get("action", "")).lower()
    value = number(step.get("value"))
    if action in ("leave", "none", "check", "keep", ""):
        return "%s left" % part
    if action in COMMAND_STEPS:
        return COMMAND_STEPS[action](parts, part, step)
    if part in ("L1", "L2") and parts.get(part):
        if "turns" in action or any(k in step for k in ("turns", "turns_after", "turns_change")):
            turns = number(step.get("turns", step.get("turns_after")))
            if turns is None and number(step.get("turns_change")) is not None:
                turns = parts[part]["turns"] + step["turns_change"]
            turns = value if turns is None else turns
            if turns is None or turns < 1:
                return None
            rewind(parts, part, turns)
            return "%s to %g turns" % (part, turns)
        if action in ("spread", "squeeze"):
            percent = number(step.get("percent", value))
            if percent is None:
                return None
            percent = -abs(percent) if action == "spread" else abs(percent)
            parts[part]["microhenries"] *= 1 + percent / 100
            return "%s %s %+g %%" % (part, action, percent)
    if part in ("C1", "C2") and parts.get(part):
        pf = number(step.get("picofarads", value))
        if pf is None:
            return None
        if action == "replace":
            parts[part]["picofarads"], parts[part]["added_pf"] = pf, 0.0
            return "%s replaced by %g pF" % (part, pf)
        if action in ("add_across", "add", "parallel", "add_parallel"):
            parts[part]["added_pf"] += pf
            return "%g pF across %s" % (pf, part)
    if part in ("R1", "R2") and action == "replace":
        ohms = number(step.get("ohms", value))
        if ohms is None:
            return None
        parts[part]["ohms"] = ohms
        return "%s replaced by %g ohms" % (part, ohms)
    return None


def picofarads_of(step):
    """The capacitance a step puts in: one value, or a pair's sum."""
    values = step.get("picofarads")
    values = values if isinstance(values, list) else [values]
    numbers = [number(v) for v in values]
    return sum(numbers) if numbers and None not in numbers else None


def wind_coil(parts, part, step):
    """The coil's turns changed by turns_to - turns_from, then stretched."""
    if part not in ("L1", "L2") or not parts.get(part):
        return None
    now, to, stretch = (number(step.get(k)) for k in ("turns_from", "turns_to", "stretch_percent"))
    if now is None or to is None:
        return None
    done = []
    if to != now:
        turns = parts[part]["turns"] + (to - now)
        if turns < 1:
            return None
        rewind(parts, part, turns)
        done.append("%s to %g turns" % (part, turns))
    if stretch:
        parts[part]["microhenries"] *= 1 + stretch / 100
        done.append("%s %+g %%" % (part, stretch))
    return "; ".join(done) or "%s left" % part


def place_capacitor(parts, part, step, across):
    pf = picofarads_of(step)
    if part not in ("C1", "C2") or not parts.get(part) or pf is None:
        return None
    if across:
        parts[part]["added_pf"] += pf
        return "%g pF across %s" % (pf, part)
    parts[part]["picofarads"], parts[part]["added_pf"] = pf, 0.0
    return "%s replaced by %g pF" % (part, pf)


# The command's own steps, by action.
COMMAND_STEPS = {
    "wind_coil": wind_coil,
    "replace_capacitor": lambda parts, part, step: place_capacitor(parts, part, step, False),
    "add_capacitor": lambda parts, part, step: place_capacitor(parts, part, step, True),
    "sweep_again": lambda parts, part, step: "sweep again",
}


def steps_of(measured):
    steps = list(measured.get("steps") or []) if isinstance(measured.get("steps"), list) else []
    for kind, _, _ in ARMS:
        arm = measured.get(kind)
        if isinstance(arm, dict) and isinstance(arm.get("steps"), list):
            steps += arm["steps"]
    return [s for s in steps if isinstance(s, dict)]


def follow_fields(parts, measured):
    """Today's fields: the advice word, the turns advised, the spread or
    squeeze, the capacitor advice. Texts of what was done and of what
    could not be."""
    done, unfollowable = [], []
    for kind, coil, cap in ARMS:
        arm = measured.get(kind)
        if not isinstance(arm, dict) or not parts.get(coil):
            continue
        word = arm.get("advice")
        advised = number(arm.get("turns_advised"))
        percent = number(arm.get("inductance_change_percent"))
        if word in ("add_turns", "remove_turns") or (advised and advised != number(arm.get("turns_now"))
                                                      and word not in ("leave", "none")):
            if advised is None or advised < 1:
                unfollowable.append("%s: %s without turns" % (coil, word))
            else:
                rewind(parts, coil, advised)
                done.append("%s to %d turns" % (coil, advised))
        if word in ("add_turns", "remove_turns", "spread", "squeeze") and percent:
            parts[coil]["microhenries"] *= 1 + percent / 100
            done.append("%s %+g %%" % (coil, percent))
        elif word not in ("add_turns", "remove_turns", "spread", "squeeze", "leave", "none", None):
            unfollowable.append("%s: advice %r" % (coil, word))
        advice = arm.get("capacitor_advice")
        if isinstance(advice, dict) and parts.get(cap):
            pf = number(advice.get("picofarads"))
            text = str(advice.get("text", "")).lower()
            if pf is None:
                unfollowable.append("%s: capacitor advice without a value" % cap)
            elif "replace" in text or "instead" in text:
                parts[cap]["picofarads"], parts[cap]["added_pf"] = pf, 0.0
                done.append("%s replaced by %g pF" % (cap, pf))
            else:
                parts[cap]["added_pf"] += pf
                done.append("%g pF across %s" % (pf, cap))
    return done, unfollowable


def follow_advice(parts, measured):
    """The parts once the advice is done, with what was done."""
    after = copy.deepcopy(parts)
    steps = steps_of(measured) if measured else []
    if steps:
        done, unfollowable = [], []
        for step in steps:
            what = follow_step(after, step)
            (done if what else unfollowable).append(what or json.dumps(step, sort_keys=True))
        return after, done, unfollowable, True
    if not measured:
        return after, [], [], False
    done, unfollowable = follow_fields(after, measured)
    return after, done, unfollowable, False


def changed(before, after):
    keys = (("L1", "microhenries"), ("L2", "microhenries"), ("C1", "picofarads"), ("C2", "picofarads"),
            ("C1", "added_pf"), ("C2", "added_pf"), ("R1", "ohms"), ("R2", "ohms"))
    return any(before[p] and before[p][k] != after[p][k] for p, k in keys)


# --- Judging one board -----------------------------------------------------------------

def stated_uncertainties(measured, truth):
    """(quantity, covered, detail) for every stated uncertainty found."""
    found = []
    label = "%s/%s (%.4g MHz)" % (truth["bench_kind"], truth["name"], truth["read_mhz"])
    for kind, _, _ in ARMS:
        arm = measured.get(kind)
        real = truth["arms"].get(kind)
        if not isinstance(arm, dict) or not real:
            continue
        for name, value_key, truth_key, relative in STATED:
            u, v = number(arm.get(name)), number(arm.get(value_key))
            if name not in arm:
                continue
            t = real[truth_key]
            if u is None or v is None:
                found.append((value_key, False, "%s %s: %s +- %s" % (label, kind, v, u)))
                continue
            off = abs(v / t - 1) * 100 if relative else abs(v - t)
            found.append((value_key, off <= u, "%s %s: %s %.5g +- %.3g%s, truth %.5g" % (
                label, kind, value_key, v, u, " %" if relative else "", t)))
    delays = measured.get("port_delay_ps")
    for name, relative in PORT_DELAY_STATED:
        spread = measured.get(name)
        if spread is None or not isinstance(delays, list):
            continue
        spread = spread if isinstance(spread, list) else [spread, spread]
        for k, (d, u, t) in enumerate(zip(delays, spread, truth["bench_delays_ps"])):
            d, u = number(d), number(u)
            ok = d is not None and u is not None and abs(d - t) <= (abs(u * t / 100) if relative else u)
            found.append(("port_delay_ps", ok, "%s port %d: %s +- %s ps, truth %.0f ps" % (label, k + 1, d, u, t)))
    return found


def absurd_arm_figures(measured, design):
    """Arm figures further than ARM_SIZES allows from the design's."""
    bad = []
    for kind, _, _ in ARMS:
        arm = measured.get(kind)
        for name, design_key, factor in ARM_SIZES:
            value = number(arm.get(name)) if isinstance(arm, dict) else None
            if value is not None and not design[design_key] / factor <= value <= design[design_key] * factor:
                bad.append("%s.%s = %r" % (kind, name, value))
    return bad


def absurd_figures(measured, path=""):
    """Figures of the measured block outside any physical size."""
    bad = []
    if isinstance(measured, dict):
        for key, value in measured.items():
            bad += absurd_figures(value, "%s.%s" % (path, key) if path else key)
    elif isinstance(measured, list):
        for k, value in enumerate(measured):
            bad += absurd_figures(value, "%s.%d" % (path, k))
    elif isinstance(measured, float) and not math.isfinite(measured):
        bad.append("%s = %r" % (path, measured))
    elif number(measured) is not None and not isinstance(measured, bool):
        leaf = [name for name in path.split(".") if not name.isdigit()][-1]
        for end, low, high in SIZES:
            if leaf.endswith(end):
                if not low <= measured <= high:
                    bad.append("%s = %r" % (path, measured))
                break
    return bad


def warning_codes(measured):
    warnings_ = measured.get("warnings") if measured else None
    if not isinstance(warnings_, list):
        return []
    return [(str(w.get("code")), str(w.get("text", ""))) for w in warnings_ if isinstance(w, dict)]


def judge_board(program, truth, path):
    """Everything the tally needs of one board."""
    run = run_command(program, truth, path)
    measured = run["measured"]
    f = truth["read_mhz"]
    result = {"name": truth["name"], "kind": truth["bench_kind"], "file": path, "design_mhz": f,
              "readable": truth["readable"], "status": run["status"], "no_block": measured is None,
              "refusal": run["error"] or run["stderr"], "warnings": [c for c, _ in warning_codes(measured)],
              "arms": {}, "stated": [], "capacitors": [],
              "absurd": sorted(set(absurd_figures(measured) + absurd_arm_figures(measured, truth["design"])))
              if measured else [],
              "warning_texts": warning_codes(measured), "forward_only": (measured or {}).get("forward_only")}
    parts = truth["parts"]
    result["resistors_ohms"] = [parts["R1"]["ohms"], parts["R2"]["ohms"]]
    after, done, unfollowable, from_steps = follow_advice(parts, measured)
    result.update({"done": done, "unfollowable": unfollowable, "from_steps": from_steps,
                   "changed": changed(parts, after)})
    arms_after = judge_boards.arms_truth(after, f * 1e6) if result["changed"] else truth["arms"]
    for kind, coil, cap in ARMS:
        before = truth["arms"][kind]
        if not before:
            continue
        real, now = before["resonance_mhz"], (arms_after[kind] or before)["resonance_mhz"]
        arm = measured.get(kind) if measured else None
        arm = arm if isinstance(arm, dict) else {}
        before_off, after_off = abs(real / f - 1), abs(now / f - 1)
        entry = {
            "before_percent": (real / f - 1) * 100, "after_percent": (now / f - 1) * 100,
            "further": after_off > before_off + 1e-9,
            "wrong_way": (now - real) * (f - real) < 0 and abs(now - real) > 1e-9 * f,
            "far_off": before_off >= FAR_OFF,
            "brought_in": after_off <= before_off / 2 or after_off <= BROUGHT_WITHIN,
            "uncertainty": number(arm.get("resonance_uncertainty_percent")),
            "read_mhz": number(arm.get("resonance_mhz")), "advice": arm.get("advice"),
            "predicted_mhz": number(arm.get("advised_resonance_mhz")),
        }
        if entry["read_mhz"]:
            entry["error_percent"] = abs(entry["read_mhz"] / real - 1) * 100
        result["arms"][kind] = entry
        if parts[cap]:
            c0 = parts[cap]["picofarads"] + parts[cap]["added_pf"]
            c1 = after[cap]["picofarads"] + after[cap]["added_pf"]
            if c0 != c1:
                ideal = truth["design"]["ideal_picofarads"]
                result["capacitors"].append({"part": cap, "before_pf": c0, "after_pf": c1, "ideal_pf": ideal,
                                             "away": abs(c1 / ideal - 1) > abs(c0 / ideal - 1) + 1e-9})
    if measured and truth["readable"]:
        result["stated"] = stated_uncertainties(measured, truth)
    result["unplaced"] = unplaced_uncertainties(measured) if measured else []
    result["return_loss_before_db"] = truth["board_worst_return_loss_db"]
    if result["changed"]:
        result["return_loss_after_db"] = judge_boards.worst_return_loss(after, f * 1e6)[0]
    return result


def absurd_text(program, truth, path):
    """The absurd figures of the measured block's text."""
    try:
        text = subprocess.run(command_line(program, truth, path, text=True), capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=120).stdout.decode("utf-8", "replace")
    except (OSError, subprocess.TimeoutExpired) as failure:
        text = str(failure)
    measured_text = text[text.find("measured"):] if "measured" in text else text
    return ["text: %r" % m.group(0) for m in ABSURD_TEXT.finditer(measured_text)]


def judge_task(task):
    """One board made and judged, in a worker process."""
    program, out, seed, kind, index, designs = task
    truth = judge_boards.make_board(out, seed, kind, index, designs)
    path = os.path.join(out, kind, truth["file"])
    result = judge_board(program, truth, path)
    result["absurd"] += absurd_text(program, truth, path)
    return result


def fixture_task(task):
    program, out, seed, name, designs = task
    truth = judge_boards.make_fault(out, seed, name, designs)
    path = os.path.join(out, "fixtures", truth["file"])
    result = judge_board(program, truth, path)
    result["fault"] = truth["fault"]
    result["absurd"] += absurd_text(program, truth, path)
    return result


# --- The tally ----------------------------------------------------------------------------

def tally(results):
    """Each figure's count (hits, of how many) and its examples."""
    counts = {key: [0, 0, []] for key in BOUNDS if key != "median_uncertainty"}
    extra = {key: [0, 0, []] for key in ("no_block", "absurd", "unfollowable", "covered_resonance",
                                         "covered_other", "advice_followed", "from_steps", "unplaced")}
    uncertainties, errors, predicted = [], [], []

    def count(table, key, hit, example=None):
        table[key][1] += 1
        if hit:
            table[key][0] += 1
            if example:
                table[key][2].append(example)

    for r in results:
        label = "%s/%s (%.4g MHz)" % (r["kind"], r["name"], r["design_mhz"])
        advice = "; ".join(r["done"]) or "nothing"
        count(extra, "no_block", r["no_block"], "%s: %s" % (label, r["refusal"]))
        count(extra, "absurd", bool(r["absurd"]), "%s: %s" % (label, ", ".join(r["absurd"][:3])))
        count(extra, "unfollowable", bool(r["unfollowable"]), "%s: %s" % (label, "; ".join(r["unfollowable"])))
        count(extra, "from_steps", r["from_steps"])
        count(extra, "unplaced", bool(r["unplaced"]), "%s: %s" % (label, ", ".join(r["unplaced"])))
        count(extra, "advice_followed", r["changed"])
        for kind, arm in r["arms"].items():
            what = "%s %s: %+.2f %% -> %+.2f %% by %s%s" % (
                label, kind, arm["before_percent"], arm["after_percent"], advice,
                " (warned %s)" % ",".join(r["warnings"]) if r["warnings"] else "")
            count(counts, "further", arm["further"], what)
            count(counts, "wrong_way", arm["wrong_way"], what)
            # A sweep too thin to show the arms owes no advice, only no harm.
            if arm["far_off"] and r["readable"]:
                count(counts, "brought_in", not arm["brought_in"], what)
            if r["readable"]:
                uncertainties.append(arm["uncertainty"] if arm["uncertainty"] is not None else float("inf"))
                if "error_percent" in arm:
                    errors.append(arm["error_percent"])
            if r["changed"] and arm["predicted_mhz"]:
                real_after = r["design_mhz"] * (1 + arm["after_percent"] / 100)
                predicted.append(abs(arm["predicted_mhz"] / real_after - 1) * 100)
        for quantity, covered, detail in r["stated"]:
            count(counts, "covered", not covered, detail)
            count(extra, "covered_resonance" if quantity == "resonance_mhz" else "covered_other", not covered, detail)
        for cap in r["capacitors"]:
            count(counts, "capacitor_away", cap["away"], "%s %s: %.1f -> %.1f pF (design %.1f pF) by %s" % (
                label, cap["part"], cap["before_pf"], cap["after_pf"], cap["ideal_pf"], advice))
        if r["changed"]:
            harmed = r["return_loss_after_db"] < r["return_loss_before_db"] - RETURN_LOSS_HARM_DB
            count(counts, "return_loss_harmed", harmed, "%s: worst return loss %.1f -> %.1f dB by %s" % (
                label, r["return_loss_before_db"], r["return_loss_after_db"], advice))
    return counts, extra, sorted(uncertainties), sorted(errors), sorted(predicted)


def figures_of(results):
    """The bounded figures and the others, as plain values."""
    counts, extra, uncertainties, errors, predicted = tally(results)
    figures = {}
    for key, (label, sense, bound) in BOUNDS.items():
        if key == "median_uncertainty":
            median = uncertainties[len(uncertainties) // 2] if uncertainties else None
            figures[key] = {"value": median, "n": len(uncertainties),
                            "ok": median is not None and median <= bound, "examples": []}
            continue
        hits, n, examples = counts[key]
        # "covered" and "brought_in" count the misses: the bound is on the share that did.
        share = (hits / n) if n else None
        if sense == "least":
            share = None if share is None else 1 - share
            ok = share is None or share >= bound
        else:
            ok = share is None or share <= bound
        figures[key] = {"value": share, "hits": n - hits if sense == "least" else hits, "n": n, "ok": ok,
                        "examples": examples}
    for key, (hits, n, examples) in extra.items():
        figures[key] = {"value": hits / n if n else None, "hits": hits, "n": n, "examples": examples}
    for key, values in (("resonance_error_percent", errors), ("predicted_error_percent", predicted)):
        figures[key] = {"median": values[len(values) // 2] if values else None,
                        "p95": values[min(len(values) - 1, int(0.95 * len(values)))] if values else None, "n": len(values)}
    return figures


# --- The faults ------------------------------------------------------------------------------

def named_cause(name, texts):
    """The problem with how the fault's cause is named, or None."""
    codes, words, first, _ = FAULT_EXPECTATIONS[name]
    if not codes:
        return None
    naming = [k for k, (c, t) in enumerate(texts) if c in codes and all(w in t for w in words)]
    if not naming:
        return "cause not named (wants %s saying %s)" % ("/".join(codes), " ... ".join(repr(w) for w in words))
    if first and naming[0] != 0:
        return "cause named, but not first"
    return None


def resistors_named(result, texts):
    """The resistors a resistors warning names against the real ones."""
    real = [result["resistors_ohms"][k] for k in (0, 1)]
    for code, text in texts:
        if code != "resistors":
            continue
        read = [float(x) for x in re.findall(r"(\d+(?:\.\d+)?) (?:and|ohms)", text)[:2]]
        if len(read) != 2 or any(abs(r / t - 1) > RESISTORS_READ for r, t in zip(read, real)):
            return "resistors read as %s, real %.1f and %.1f ohms" % (read, real[0], real[1])
    return None


def judge_fault(result, trio):
    """Whether the fault's cause is named, its advice allowed and harmless,
    and its figures sane; with what was wrong."""
    fault = result["fault"]
    name = fault["name"]
    texts = result["warning_texts"]
    advice_allowed = FAULT_EXPECTATIONS[name][3]
    # Each problem with its kind: the cause's naming, the advice, the three
    # forms of one board, the figures, the block.
    problems = [("named", p) for p in (named_cause(name, texts), resistors_named(result, texts)) if p]
    advised = [d for d in result["done"] if d != "sweep again" and not d.endswith(" left")]
    if not advice_allowed and advised:
        problems.append(("advice", "advised %s" % "; ".join(advised)))
    for kind, arm in result["arms"].items():
        if arm["further"]:
            problems.append(("advice", "%s further: %+.2f %% -> %+.2f %%" % (
                kind, arm["before_percent"], arm["after_percent"])))
    for cap in result["capacitors"]:
        if cap["away"]:
            problems.append(("advice", "%s moved away: %.1f -> %.1f pF" % (cap["part"], cap["before_pf"], cap["after_pf"])))
    if name in CAPACITOR_FAULTS:
        moved = {c["part"] for c in result["capacitors"] if not c["away"]}
        missing = [p for p in CAPACITOR_FAULTS[name] if p not in moved]
        if missing:
            problems.append(("advice", "no capacitor advice for %s" % ", ".join(missing)))
    if name in FORWARD_TRIO:
        # One board written three ways: read alike, advised alike, each as forward only.
        if result["forward_only"] is not True and not any("forward only" in t for _, t in texts):
            problems.append(("trio", "not read as forward only"))
        for kind in ("bridge", "shunt"):
            reads = [t["arms"][kind]["read_mhz"] for t in trio]
            if None in reads or max(reads) > min(reads) * (1 + TRIO_AGREEMENT):
                problems.append(("trio", "the three forms read %s apart: %s MHz" % (kind, reads)))
        advice = {t["fault"]["name"]: "; ".join(t["done"]) or "nothing" for t in trio}
        if len(set(advice.values())) > 1:
            problems.append(("trio", "the three forms advised apart: %s" % advice))
        warned = {t["fault"]["name"]: ", ".join(c for c, _ in t["warning_texts"]) for t in trio}
        if len(set(warned.values())) > 1:
            problems.append(("trio", "the three forms warned apart: %s" % warned))
    if result["absurd"]:
        problems.append(("absurd", "absurd: %s" % ", ".join(result["absurd"][:4])))
    if result["no_block"]:
        problems.append(("block", "no measured block: %s" % result["refusal"]))
    given = ", ".join(c for c, _ in texts) or ("refused: %s" % result["refusal"] if result["no_block"] else "none")
    return {"name": name, "note": fault["note"], "given": given, "advice": "; ".join(advised) or "none",
            "ok": not problems, "problems": problems}


# --- The table ----------------------------------------------------------------------------------

def cell(figure, key):
    if key == "median_uncertainty":
        return "n/a" if figure["value"] is None else "%.2f %%" % figure["value"]
    if figure["value"] is None:
        return "n/a"
    return "%.1f%% %d/%d" % (100 * figure["value"], figure["hits"], figure["n"])


def bound_text(key):
    _, sense, bound = BOUNDS[key]
    return {"most": "<= %g %%" % (100 * bound), "least": ">= %g %%" % (100 * bound),
            "median": "<= %g %%" % bound}[sense]


def print_table(columns, faults, examples):
    """Rows of figures, a column a bench kind; a failing cell marked *."""
    names = list(columns)
    width = max(len(BOUNDS[k][0]) for k in BOUNDS) + 2
    cells = {n: {k: cell(columns[n][k], k) + ("" if columns[n][k]["ok"] else " *") for k in BOUNDS} for n in names}
    col = {n: max(len(n), max(len(c) for c in cells[n].values())) for n in names}
    print("%-*s %-9s %s" % (width, "figure", "bound", "  ".join("%-*s" % (col[n], n) for n in names)))
    for key in BOUNDS:
        print("%-*s %-9s %s" % (width, BOUNDS[key][0], bound_text(key),
                                "  ".join("%-*s" % (col[n], cells[n][key]) for n in names)))
    print()
    for label, key, fmt in (("resonance error, median", "resonance_error_percent", "median"),
                            ("resonance error, 95th", "resonance_error_percent", "p95"),
                            ("advised resonance vs real, median", "predicted_error_percent", "median")):
        print("%-*s %-9s %s" % (width, label, "-", "  ".join(
            "%-*s" % (col[n], "n/a" if columns[n][key][fmt] is None else "%.2f %%" % columns[n][key][fmt])
            for n in names)))
    for label, key in (("boards with advice followed", "advice_followed"), ("... given as steps", "from_steps"),
                       ("resonance +- missing the truth", "covered_resonance"),
                       ("other stated +- missing the truth", "covered_other"),
                       ("boards with no measured block", "no_block"), ("boards with an absurd figure", "absurd"),
                       ("boards with a step not followable", "unfollowable"),
                       ("boards stating a +- the judge cannot place", "unplaced")):
        print("%-*s %-9s %s" % (width, label, "-", "  ".join(
            "%-*s" % (col[n], "n/a" if columns[n][key]["value"] is None else "%.1f%% %d/%d" % (
                100 * columns[n][key]["value"], columns[n][key]["hits"], columns[n][key]["n"])) for n in names)))
    every = names[-1]
    failed = [k for k in BOUNDS if any(not columns[n][k]["ok"] for n in names)]
    if examples:
        for key in failed + [k for k in ("absurd", "no_block", "unfollowable", "unplaced")
                             if columns[every][k]["hits"]]:
            label = BOUNDS[key][0] if key in BOUNDS else key
            print("\n%s, e.g.:" % label)
            shown = 0
            for n in names[:-1]:
                for example in columns[n][key]["examples"][:examples]:
                    print("  " + example)
                    shown += 1
            if not shown:
                print("  (none listed)")
    print("\ncommon faults")
    fault_width = max(len(f["name"]) for f in faults) if faults else 4
    for f in faults:
        print("  %-*s %-4s warned %s; advice %s" % (fault_width, f["name"], "ok" if f["ok"] else "FAIL",
                                                    f["given"], f["advice"]))
        for _, problem in f["problems"]:
            print("  %*s      %s" % (fault_width, "", problem))
    failing = sum(1 for n in names for k in BOUNDS if not columns[n][k]["ok"]) + sum(not f["ok"] for f in faults)
    print("\n%d of %d bounded cells fail, %d of %d faults" % (
        sum(1 for n in names for k in BOUNDS if not columns[n][k]["ok"]), len(names) * len(BOUNDS),
        sum(not f["ok"] for f in faults), len(faults)))
    return failing


def gate(results, judged_faults):
    """The gate's failures (key: what) and every key it judged."""
    failing, judged = {}, set()
    for r in results:
        key = "absurd:%s/%s" % (r["kind"], r["name"])
        judged.add(key)
        if r["absurd"]:
            failing[key] = ", ".join(r["absurd"][:3])
    for f in judged_faults:
        judged.update("%s:%s" % (kind, f["name"]) for kind in GATE_KINDS
                      if kind != "trio" or f["name"] in FORWARD_TRIO)
        for kind, problem in f["problems"]:
            if kind in GATE_KINDS:
                failing.setdefault("%s:%s" % (kind, f["name"]), problem)
    return failing, judged


def print_gate(failing, judged):
    """The gate's verdict; the count of what fails it."""
    unexpected = sorted(k for k in failing if k not in KNOWN_FAILING)
    mended = sorted(k for k in KNOWN_FAILING if k in judged and k not in failing)
    known = sorted(k for k in KNOWN_FAILING if k in failing)
    print("\ntoday's gate (%s): %d judged, %d failing unexpectedly, %d known failing, %d known now passing" % (
        ", ".join(GATE_KINDS), len(judged), len(unexpected), len(known), len(mended)))
    for key in unexpected:
        print("  FAIL   %s: %s" % (key, failing[key]))
    for key in known:
        print("  known  %s: %s" % (key, KNOWN_FAILING[key]))
    for key in mended:
        print("  MENDED %s: passes now; take it off KNOWN_FAILING" % key)
    return len(unexpected) + len(mended)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--parts", default=judge_boards.DEFAULT_PARTS)
    parser.add_argument("--count", type=int, default=40, help="boards of each bench kind")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kinds", default=",".join(judge_boards.BENCH_KINDS))
    parser.add_argument("--jobs", type=int, default=MOST_JOBS)
    parser.add_argument("--out", help="keep the boards in this folder")
    parser.add_argument("--json", help="write the figures here")
    parser.add_argument("--no-faults", action="store_true")
    parser.add_argument("--examples", type=int, default=3, help="failing cases shown for each kind and figure")
    parser.add_argument("--report-only", action="store_true", help="exit 0 even when a bound fails")
    parser.add_argument("--bounds", choices=("hold", "report"), default="hold",
                        help="whether the bounds and the faults' advice fail the run, or are reported alone "
                             "(today's gate fails it either way)")
    args = parser.parse_args()
    kinds = [k for k in args.kinds.split(",") if k]
    unknown = [k for k in kinds if k not in judge_boards.BENCH_KINDS]
    if unknown or args.count < 1 or not os.path.exists(args.parts):
        parser.error("unknown kind %s" % unknown if unknown else "no boards" if args.count < 1
                     else "no %s" % args.parts)
    folder = None
    out = args.out
    if out is None:
        folder = tempfile.TemporaryDirectory()
        out = folder.name
    designs = judge_boards.design_parts(args.parts)
    tasks = [(args.parts, out, args.seed, kind, i, designs) for kind in kinds for i in range(args.count)]
    faults = [] if args.no_faults else list(judge_boards.FAULTS)
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, min(MOST_JOBS, args.jobs))) as pool:
        results = list(pool.map(judge_task, tasks, chunksize=2))
        fault_results = list(pool.map(fixture_task, [(args.parts, out, args.seed, n, designs) for n in faults]))
    columns = {kind: figures_of([r for r in results if r["kind"] == kind]) for kind in kinds}
    columns["every kind"] = figures_of(results)
    trio = [r for r in fault_results if r["fault"]["name"] in FORWARD_TRIO]
    judged_faults = [judge_fault(r, trio) for r in fault_results]
    program = os.path.relpath(args.parts, judge_boards.ROOT) if args.parts.startswith(judge_boards.ROOT) else args.parts
    print("Judging boards: %d of each of %d bench kinds, seed %d; %s" % (args.count, len(kinds), args.seed, program))
    failing = print_table(columns, judged_faults, args.examples)
    gate_failing = print_gate(*gate(results, judged_faults))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"seed": args.seed, "count": args.count, "kinds": kinds,
                       "bounds": {k: {"label": v[0], "sense": v[1], "bound": v[2]} for k, v in BOUNDS.items()},
                       "figures": columns, "faults": judged_faults,
                       "boards": results + fault_results}, f, indent=1, sort_keys=True, default=str)
            f.write("\n")
    if folder:
        folder.cleanup()
    if args.report_only:
        return 0
    return 1 if gate_failing or (failing and args.bounds == "hold") else 0


if __name__ == "__main__":
    sys.exit(main())
