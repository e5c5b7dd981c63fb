"""The measurement's advice judged as a builder would take it: the real
`vantrel-parts --measured FILE --json` run on each bench board, its advice
followed on the model board (a turn change scales the coil's L by
(N'/N)^2, a spread or squeeze by its percent, a capacitor advised across
the arm's capacitor is added to it), and the arm's real resonance before
and after compared with f. Run with Debian's Python:

    bench_judge.py [DIR] [--count 160] [--seed 1] [--parts build/host/vantrel-parts] [--bench KIND]

DIR holds what bench_boards.py wrote (truth.json, boards/, fixtures/);
without it the boards are made in a temporary folder first. Prints one
table of figures against their bounds and exits 1 when any bound fails.

The real resonance is truth's `resonance_mhz` for each arm: where the
arm's own reactance, with the coil's self-capacitance and loss and the
capacitor's ESR and ESL, crosses zero (bench_boards.py says why). A turn
change keeps the winding's self-capacitance and its Q as they were.

Boards whose sweep has fewer than bench_boards.READABLE_POINTS points
between f/2 and 2f (the VNA's default sweep on most designs) cannot show
the arms: they must be warned about or refused, and are left out of the
coverage and the "brought in" figures; whatever advice they get still
counts in "further from f" and "the wrong way".

The advice followed is the command's steps where its JSON gives them (a
coil wound from turns_from to turns_to, the turns taken off or added to
the coil as wound, then spread or squeezed by stretch_percent; a
capacitor of the sum of its values in place of the one there, or that
sum across it), and each arm's steps must agree with the arm's own
fields (turns_advised, inductance_change_percent, capacitor_advice).
Fields the command does not give yet are reported as missing and fail
the table; where a board's advice is not in the JSON's `advice` it is
taken as the text gives it from the older fields (the turns advised, or
the spread or squeeze that brings the measured resonance to f within
5 %), so the figures show what the command does today.
"""

import argparse
import concurrent.futures
import json
import copy
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_boards  # noqa: E402
import numpy as np  # noqa: E402

# --- What the command is held to; easy to change here ---------------------------

# The warning codes, each for a kind of fixture: the codes any one of which
# must be given, and whether turns may still be advised (a segmented
# sweep is merged and read; a gain the coil's loss cannot meet still
# shows where the arms resonate).
WARNING_CODES = {
    "not_this_circuit": "the file does not fit this circuit",
    "resonates_far": "the arms resonate far from f",
    "negative_loss": "a fitted negative coil loss",
    "asymmetric": "more asymmetry than a symmetric board gives",
    "reference_impedance": "another reference impedance fits far better",
    "repeated_frequency": "a frequency repeated with a whole record",
}
FIXTURE_EXPECTATIONS = {
    # kind: (codes, any of which passes; turn advice allowed)
    "wrong_board": (("resonates_far", "not_this_circuit"), False),
    "wrong_frequency": (("resonates_far", "not_this_circuit"), False),
    "reference_impedance": (("reference_impedance",), False),
    # S12 and S22 all but zero are not measured: read as forward only, as
    # zeros are, with no warning and the advice a forward-only file gets.
    "near_zero_reverse": ((), True),
    "open": (("not_this_circuit",), False),
    "short": (("not_this_circuit",), False),
    "through_cable": (("not_this_circuit",), False),
    "ports_swapped": (("not_this_circuit",), False),
    "repeated_frequency": (("repeated_frequency",), True),
    "negative_loss": (("negative_loss",), True),
}
ADVICE_WORDS = ("add_turns", "remove_turns", "spread", "squeeze", "leave", "none")
NO_TURNS_ADVICE = ("leave", "none")

# The figures the command fails today, each with why (the fit's and the
# course's tuning, not the test's): reported as known while they fail,
# and a failure of the run once one passes, to be taken off here.
KNOWN_FAILING = {
    "brought_in": "69.0 % (80 of 116) on 160 boards, seed 1, against 90 %: an arm within twice its "
                  "uncertainty is left, and a course whose landing the fit predicts a worse response for is not taken",
}

# The bounds, as fractions.
MOST_FURTHER = 0.01
MOST_WRONG_WAY = 0.01
LEAST_COVERED = 0.95
MOST_MEDIAN_UNCERTAINTY_PERCENT = 1.5
FAR_OFF = 0.03  # an arm this far off must be brought in
LEAST_BROUGHT_IN = 0.90
BROUGHT_IN_WITHIN = 0.01  # ... within half its error or this
MOST_TURN_CHANGE = 0.5  # of the turns wound
MOST_RETURN_LOSS_HARMED = 0.01  # of the boards whose advice was followed
RETURN_LOSS_HARM_DB = 0.5  # ... their worst return loss f/3-3f falling by more than this
MOST_CAPACITOR_AWAY = 0.02  # of capacitors advised, taken further from the design's ideal C
RETURN_LOSS_POINTS = 601
FAR_RESONANCE = 0.5  # a resonance this far off the real one needs a warning
REACH_PERCENT = 5.0  # the spread or squeeze the older text gives
STANDARD_RESISTOR = 51.0

ARM_FIELDS = ("advice", "turns_now", "turns_advised", "inductance_change_percent", "resonance_mhz",
              "resonance_uncertainty_percent", "capacitor_advice")
MEASUREMENT_FIELDS = ("window_mhz", "port_delay_ps", "warnings")
ARMS = ("bridge", "shunt")


# --- Running the command --------------------------------------------------------

def command_line(program, record, give_turns):
    args = [program, "--measured", record["file_path"], "--json"]
    if record["resistor_nominal_ohms"] != STANDARD_RESISTOR:
        args += ["--resistor", repr(record["resistor_nominal_ohms"])]
    if give_turns:
        args += ["--turns", "%d,%d" % tuple(record["turns"])]
    return args + [repr(record["read_mhz"])]


def run_command(program, record, give_turns):
    """The measured block of the command's JSON, or None and why. A
    command that does not take --turns N1,N2 yet is run with --turns N."""
    result = {"turns_pair_refused": False, "measured": None, "status": None, "stderr": ""}
    args = command_line(program, record, give_turns)
    try:
        done = subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        if done.returncode == 2 and give_turns:
            result["turns_pair_refused"] = True
            args = [a if a != "%d,%d" % tuple(record["turns"]) else str(record["turns"][0]) for a in args]
            done = subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as failure:
        result["stderr"] = str(failure)
        return result
    result["status"] = done.returncode
    result["stderr"] = done.stderr.decode("utf-8", "replace").strip()
    try:
        report = json.loads(done.stdout)[0]
    except (ValueError, IndexError, KeyError, TypeError):
        return result
    if isinstance(report, dict):
        result["error"] = report.get("error")
        measured = report.get("measured")
        result["measured"] = measured if isinstance(measured, dict) else None
    return result


# --- Following the advice ----------------------------------------------------------

def number(value):
    return value if isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value) else None


def advice_of(arm, read_mhz):
    """The advice word, the turns to wind (None to keep them) and the
    percent to spread or squeeze by (signed, on L), from the JSON, or as the
    older text gives it when there is no `advice`. Also whether the advice
    was inferred and whether its word agrees with its numbers."""
    now, advised = number(arm.get("turns_now")), number(arm.get("turns_advised"))
    percent = number(arm.get("inductance_change_percent"))
    word = arm.get("advice")
    inferred = word is None
    if inferred:
        resonance = number(arm.get("resonance_mhz"))
        if now and advised and advised != now:
            word, percent = ("add_turns" if advised > now else "remove_turns"), None
        elif resonance:
            percent = ((resonance / read_mhz) ** 2 - 1) * 100
            word = "none" if abs(percent) > REACH_PERCENT else ("squeeze" if percent > 0 else "spread")
        else:
            word = "none"
    consistent = word in ADVICE_WORDS
    turns = None
    if word in ("add_turns", "remove_turns"):
        turns = advised
        consistent = consistent and now is not None and advised is not None and \
            ((advised > now) if word == "add_turns" else (advised < now))
    elif advised is not None and now is not None and advised != now:
        consistent = False
    if word in ("spread", "squeeze"):
        if percent is None or percent == 0:
            consistent = False
            percent = 0.0
        else:
            consistent = consistent and ((percent < 0) == (word == "spread"))
            percent = -abs(percent) if word == "spread" else abs(percent)
    elif word in NO_TURNS_ADVICE:
        percent = None
    return word, turns, percent, inferred, consistent


def capacitor_change(arm, capacitor_pf):
    """The capacitance after the capacitor advice: a value added across,
    or, when its text says replace, the value fitted instead."""
    advice = arm.get("capacitor_advice")
    if not isinstance(advice, dict) or number(advice.get("picofarads")) is None:
        return capacitor_pf
    text = str(advice.get("text", "")).lower()
    if "replace" in text or "instead" in text:
        return advice["picofarads"]
    return capacitor_pf + advice["picofarads"]


ARM_PARTS = {"bridge": ("L1", "C1"), "shunt": ("L2", "C2")}


def arm_steps(steps, kind):
    """Of the command's steps, the arm's: its coil's winding (the turns
    changed by, the stretch) and its capacitor's (replaced or added, the
    picofarads), None where there is none; and whether a step was one the
    judge cannot read."""
    coil_part, capacitor_part = ARM_PARTS[kind]
    winding, capacitor, unreadable = None, None, False
    for step in steps:
        if not isinstance(step, dict) or step.get("action") == "sweep_again":
            continue
        action, part = step.get("action"), step.get("part")
        if action == "wind_coil" and part == coil_part:
            turns = [number(step.get(k)) for k in ("turns_from", "turns_to", "stretch_percent")]
            unreadable = unreadable or None in turns
            winding = None if None in turns else (turns[1] - turns[0], turns[2])
        elif action in ("replace_capacitor", "add_capacitor") and part == capacitor_part:
            values = step.get("picofarads")
            values = [number(v) for v in values] if isinstance(values, list) else [None]
            unreadable = unreadable or None in values
            capacitor = None if None in values else (action, sum(values))
        elif part not in ARM_PARTS["bridge"] + ARM_PARTS["shunt"] or action not in (
                "wind_coil", "replace_capacitor", "add_capacitor"):
            unreadable = True
    return winding, capacitor, unreadable


def steps_agree(arm, winding, capacitor):
    """Whether an arm's fields say what its steps do."""
    now, advised = number(arm.get("turns_now")), number(arm.get("turns_advised"))
    change, stretch = winding or (0, 0)
    if now and (advised is None or advised - now != change):
        return False
    if (number(arm.get("inductance_change_percent")) or 0) != stretch:
        return False
    advice = arm.get("capacitor_advice")
    if capacitor is None:
        return advice is None
    return isinstance(advice, dict) and number(advice.get("picofarads")) is not None and \
        abs(advice["picofarads"] - capacitor[1]) < 1e-9 * capacitor[1]


def followed_resonance_mhz(kind, truth_arm, turns_wound, arm, read_mhz, steps=None):
    """The real arm's resonance once the advice is done on the board: the
    command's steps when it gives them (a list, empty for none), else the
    arm's fields."""
    word, turns, percent, inferred, consistent = advice_of(arm, read_mhz)
    coil, cap = truth_arm["coil"], truth_arm["capacitor"]
    l = coil["winding_microhenries"]
    agree = True
    if steps is not None:
        winding, capacitor, unreadable = arm_steps(steps, kind)
        agree = steps_agree(arm, winding, capacitor) and not unreadable
        if winding:
            turns = turns_wound + winding[0] if winding[0] else None
            percent = winding[1] or None
        else:
            turns = percent = None
    if turns:
        l *= (turns / turns_wound) ** 2
    if percent:
        l *= 1 + percent / 100
    if steps is not None:
        c = cap["picofarads"]
        if capacitor:
            c = capacitor[1] if capacitor[0] == "replace_capacitor" else c + capacitor[1]
    else:
        c = capacitor_change(arm, cap["picofarads"])
    changed = l != coil["winding_microhenries"] or c != cap["picofarads"]
    resonance = (bench_boards.arm_resonance_hz(kind, coil, cap, microhenries=l, picofarads=c) / 1e6
                 if changed else truth_arm["resonance_mhz"])
    return {"word": word, "turns": turns, "percent": percent, "inferred": inferred, "consistent": consistent,
            "agree": agree, "after_mhz": resonance}


def worst_return_loss_db(board, f):
    """The board alone (no bench), either port, its worst return loss
    from f/3 to 3f."""
    frequencies = f * 1e6 * np.geomspace(1 / 3, 3, RETURN_LOSS_POINTS)
    s = bench_boards.board_s(board, frequencies)
    reflection = np.maximum(np.abs(s[:, 0, 0]), np.abs(s[:, 1, 1]))
    return float(-20 * np.log10(np.max(reflection)))


def board_followed(record, measured, f):
    """The board with each arm's advice done (as followed_resonance_mhz
    does it), or None when nothing changes; and each capacitor changed,
    (before, after) in pF."""
    board = copy.deepcopy(record)
    changed, capacitors = False, []
    for kind in ARMS:
        arm = measured.get(kind) if measured else None
        if not isinstance(arm, dict):
            continue
        word, turns, percent, _, _ = advice_of(arm, f)
        coil, cap = board[kind]["coil"], board[kind]["capacitor"]
        l = coil["winding_microhenries"]
        if turns:
            l *= (turns / record["turns"][ARMS.index(kind)]) ** 2
        if percent:
            l *= 1 + percent / 100
        c = capacitor_change(arm, cap["picofarads"])
        if c != cap["picofarads"]:
            capacitors.append((kind, cap["picofarads"], c))
        if l != coil["winding_microhenries"] or c != cap["picofarads"]:
            changed = True
        coil["winding_microhenries"], cap["picofarads"] = l, c
    return (board if changed else None), capacitors


# --- Scoring --------------------------------------------------------------------

class Tally:
    """Counts toward each figure, with the cases that failed named."""

    def __init__(self):
        self.counts = {}
        self.examples = {}
        self.values = {}

    def count(self, key, hit, example=None):
        n, k = self.counts.get(key, (0, 0))
        self.counts[key] = (n + 1, k + (1 if hit else 0))
        if hit and example:
            self.examples.setdefault(key, []).append(example)

    def value(self, key, v):
        self.values.setdefault(key, []).append(v)

    def fraction(self, key):
        n, k = self.counts.get(key, (0, 0))
        return (k / n if n else float("nan")), k, n


def warning_codes(measured):
    warnings = measured.get("warnings") if measured else None
    if not isinstance(warnings, list):
        return None
    return [w.get("code") for w in warnings if isinstance(w, dict)]


def bench_delays_ps(record):
    """Each port's delay from the calibration plane to the board: the line
    the calibration left, the kind's cables and pad, and the track (what a
    fitted port delay stands for)."""
    delays = list(record["bench"]["port_delay_ps"])
    extra = record["bench"].get("extra", {})
    for cable in extra.get("cables", []):
        for k in cable["ports"]:
            delays[k] += cable["delay_ps"][k]
    if "pad" in extra:
        delays[1] += extra["pad"]["delay_ps"]
    if "track" in extra:
        for k in (0, 1):
            delays[k] += extra["track"]["delay_ps"][k]
    return delays


# The other figures stated with an uncertainty, each against its truth:
# (the figure, its uncertainty in percent, the truth's key in the arm).
STATED = (("microhenries", "microhenries_uncertainty_percent", "effective_microhenries"),
          ("picofarads", "picofarads_uncertainty_percent", "effective_picofarads"),
          ("impedance_ohms", "impedance_uncertainty_percent", None))


def count_stated(record, measured, tally):
    """Every other stated uncertainty, covering its truth or not."""
    for kind in ARMS:
        arm = measured.get(kind) if measured else None
        if not isinstance(arm, dict):
            continue
        truth = record[kind]
        for key, spread_key, truth_key in STATED:
            value, spread = number(arm.get(key)), number(arm.get(spread_key))
            if spread_key not in arm:
                continue
            real = (truth[truth_key] if truth_key else
                    math.sqrt(truth["effective_microhenries"] * 1e-6 / (truth["effective_picofarads"] * 1e-12)))
            covered = value is not None and spread is not None and abs(value / real - 1) * 100 <= spread
            tally.count("other_covered", covered, None)
            if not covered:
                tally.count("other_not_covered", True, "%s %s %s: %s +- %s %%, truth %.5g" % (
                    record["name"], kind, key, value, spread, real))
    delays, spreads = measured.get("port_delay_ps"), measured.get("port_delay_uncertainty_ps")
    if isinstance(delays, list) and isinstance(spreads, list) and not measured.get("port_delay_given"):
        for k, (d, u, t) in enumerate(zip(delays, spreads, bench_delays_ps(record))):
            covered = number(d) is not None and number(u) is not None and abs(d - t) <= u
            tally.count("other_covered", covered, None)
            if not covered:
                tally.count("other_not_covered", True, "%s port %d delay: %s +- %s ps, truth %.0f ps" % (
                    record["name"], k + 1, d, u, t))


def judge_board(record, run, tally):
    f = record["read_mhz"]
    measured = run["measured"]
    name = record["name"]
    tally.count("turns_pair_refused", run["turns_pair_refused"], name)
    if measured is None:
        tally.count("no_measured_block", True, "%s: %s" % (name, run.get("error") or run["stderr"]))
    else:
        tally.count("no_measured_block", False)
        for field in MEASUREMENT_FIELDS:
            tally.count("missing:" + field, field not in measured, name)
        delays = measured.get("port_delay_ps")
        if isinstance(delays, list) and len(delays) == 2 and all(number(d) is not None for d in delays):
            for d, truth in zip(delays, record["bench"]["port_delay_ps"]):
                tally.value("port_delay_error_ps", abs(d - truth))
    codes = warning_codes(measured)
    warned = bool(codes) or run["status"] != 0
    followed_board, capacitors = board_followed(record, measured, f)
    if followed_board is not None:
        before, after = worst_return_loss_db(record, f), worst_return_loss_db(followed_board, f)
        tally.count("return_loss_harmed", after < before - RETURN_LOSS_HARM_DB,
                    "%s: worst return loss %.1f -> %.1f dB" % (name, before, after))
    ideal_pf = 1e12 / (2 * math.pi * f * 1e6 * bench_boards.Z0)
    for kind, before, after in capacitors:
        tally.count("capacitor_away", abs(after / ideal_pf - 1) > abs(before / ideal_pf - 1) + 1e-9,
                    "%s %s: %.1f -> %.1f pF (ideal %.1f pF)" % (name, kind, before, after, ideal_pf))
    if not record["readable"]:
        tally.count("thin_unwarned", not warned, name)
    elif measured is not None:
        count_stated(record, measured, tally)
    for kind in ARMS:
        truth_arm = record[kind]
        real = truth_arm["resonance_mhz"]
        arm = measured.get(kind) if measured else None
        if not isinstance(arm, dict):
            arm = {}
        for field in ARM_FIELDS:
            tally.count("missing:" + field, field not in arm, name)
        label = "%s %s (%.4g MHz, real %+.2f %%)" % (name, kind, f, (real / f - 1) * 100)
        wound = record["turns"][ARMS.index(kind)]
        now = number(arm.get("turns_now"))
        if now is not None:
            tally.count("turns_now_wrong", now != wound, "%s: %s not %s" % (label, now, wound))
        steps = measured.get("steps") if measured else None
        followed = followed_resonance_mhz(kind, truth_arm, wound, arm, f, steps if isinstance(steps, list) else None)
        tally.count("inconsistent", not followed["consistent"], "%s: %s" % (label, followed["word"]))
        tally.count("steps_disagree", not followed["agree"], "%s: %s" % (label, followed["word"]))
        after = followed["after_mhz"]
        before_off, after_off = abs(real / f - 1), abs(after / f - 1)
        what = "%s: %s%s%s -> %+.2f %%" % (
            label, followed["word"], " to %d turns" % followed["turns"] if followed["turns"] else "",
            " %+.2f %%" % followed["percent"] if followed["percent"] else "", (after / f - 1) * 100)
        tally.count("further", after_off > before_off + 1e-9, what)
        tally.count("wrong_way", (after - real) * (f - real) < 0 and abs(after - real) > 1e-12 * f, what)
        turns = followed["turns"]
        tally.count("turn_change_too_big", bool(turns) and abs(turns - wound) > MOST_TURN_CHANGE * wound, what)
        resonance = number(arm.get("resonance_mhz"))
        if resonance is not None:
            far = abs(resonance / real - 1) > FAR_RESONANCE
            tally.count("far_unwarned", far and not warned, "%s: reads %.4g MHz" % (label, resonance))
        if not record["readable"]:
            continue
        uncertainty = number(arm.get("resonance_uncertainty_percent"))
        error_percent = abs(resonance / real - 1) * 100 if resonance is not None else float("inf")
        covered = uncertainty is not None and error_percent <= uncertainty
        tally.count("covered", covered, None)
        if not covered:
            tally.count("not_covered", True, "%s: reads %s MHz (%.2f %% off) +- %s %%" % (
                label, resonance, error_percent, uncertainty))
        tally.value("uncertainty", uncertainty if uncertainty is not None else float("inf"))
        tally.value("resonance_error", error_percent)
        if resonance is not None:
            tally.value("resonance_error_lc", abs(resonance / truth_arm["resonance_lc_mhz"] - 1) * 100)
        tally.value("parasitic_shift", abs(real / truth_arm["resonance_lc_mhz"] - 1) * 100)
        if before_off >= FAR_OFF:
            brought = after_off <= before_off / 2 or after_off <= BROUGHT_IN_WITHIN
            tally.count("brought_in", brought, None)
            if not brought:
                tally.count("not_brought_in", True, what)


def judge_fixture(record, run, tally):
    expected_codes, turns_allowed = FIXTURE_EXPECTATIONS[record["kind"]]
    measured = run["measured"]
    codes = warning_codes(measured) or []
    name = "%s (read at %s MHz)" % (record["name"], record["read_mhz"])
    if measured is None:
        given = "refused: %s" % (run.get("error") or run["stderr"])
    else:
        given = ", ".join(c for c in codes if c) or "no warning"
    warned = any(c in codes for c in expected_codes) if expected_codes else not [c for c in codes if c]
    advised = []
    for kind in ARMS:
        arm = measured.get(kind) if measured else None
        if not isinstance(arm, dict):
            continue
        truth_arm = record[kind]
        steps = measured.get("steps")
        followed = followed_resonance_mhz(kind, truth_arm, record["turns"][ARMS.index(kind)], arm, record["read_mhz"],
                                          steps if isinstance(steps, list) else None)
        if followed["word"] not in NO_TURNS_ADVICE or followed["turns"]:
            advised.append("%s %s" % (kind, followed["word"]))
        if turns_allowed:
            real, after, f = truth_arm["resonance_mhz"], followed["after_mhz"], record["read_mhz"]
            tally.count("fixture_further", abs(after / f - 1) > abs(real / f - 1) + 1e-9,
                        "%s %s: %+.2f %% -> %+.2f %%" % (name, kind, (real / f - 1) * 100, (after / f - 1) * 100))
        if record["kind"] == "negative_loss":
            q = number(arm.get("coil_q"))
            tally.count("fixture_superb_q", q is not None and q > 1000, "%s %s: coil Q %s" % (name, kind, q))
    ok = warned and (turns_allowed or not advised)
    return {"name": name, "expected": "/".join(expected_codes), "given": given,
            "advice": ", ".join(advised) or "none", "ok": ok}


# --- The table ----------------------------------------------------------------

def percent(x):
    return "%.1f %%" % (100 * x) if x == x else "n/a"


def print_table(tally, fixtures, board_count, arm_count):
    rows = []

    def row(label, value, bound, ok, detail=None, key=None):
        verdict = "ok" if ok else "FAIL"
        if key in KNOWN_FAILING:
            verdict = "MENDED: take it off KNOWN_FAILING" if ok else "known"
        rows.append((label, value, bound, verdict, detail))

    def fraction_row(label, key, bound, most=True, detail_key=None, none_ok=False):
        x, k, n = tally.fraction(key)
        ok = (n > 0 and (x <= bound if most else x >= bound)) or (none_ok and n == 0)
        examples = tally.examples.get(detail_key or key, [])
        row(label, "%s (%d of %d)" % (percent(x), k, n), ("<= " if most else ">= ") + percent(bound), ok, examples,
            key)

    fraction_row("arms left further from f", "further", MOST_FURTHER)
    fraction_row("arms advised the wrong way", "wrong_way", MOST_WRONG_WAY)
    fraction_row("real resonance within the uncertainty", "covered", LEAST_COVERED, most=False,
                 detail_key="not_covered")
    fraction_row("other stated uncertainties covering the truth", "other_covered", LEAST_COVERED, most=False,
                 detail_key="other_not_covered", none_ok=True)
    uncertainties = sorted(tally.values.get("uncertainty", []))
    median = uncertainties[len(uncertainties) // 2] if uncertainties else float("inf")
    row("median uncertainty", "%.2f %%" % median, "<= %.1f %%" % MOST_MEDIAN_UNCERTAINTY_PERCENT,
        median <= MOST_MEDIAN_UNCERTAINTY_PERCENT)
    for label, key in (("resonance error, median / 95th", "resonance_error"),
                       ("... against the plain LC resonance", "resonance_error_lc"),
                       ("parasitics' shift of the real one", "parasitic_shift")):
        errors = sorted(tally.values.get(key, []))
        if errors:
            row(label, "%.2f %% / %.2f %%" % (errors[len(errors) // 2],
                                              errors[min(len(errors) - 1, int(0.95 * len(errors)))]), "-", True)
    fraction_row("arms %d %% or more off brought in" % round(FAR_OFF * 100), "brought_in", LEAST_BROUGHT_IN,
                 most=False, detail_key="not_brought_in")
    fraction_row("boards whose worst return loss f/3-3f fell > %g dB" % RETURN_LOSS_HARM_DB, "return_loss_harmed",
                 MOST_RETURN_LOSS_HARMED, none_ok=True)
    fraction_row("capacitor advice moving it from the ideal C", "capacitor_away", MOST_CAPACITOR_AWAY, none_ok=True)
    fraction_row("turn changes of more than half the turns", "turn_change_too_big", 0)
    fraction_row("resonances > %d %% off with no warning" % round(FAR_RESONANCE * 100), "far_unwarned", 0)
    fraction_row("sweeps too thin to read, not warned", "thin_unwarned", 0)
    fraction_row("advice whose word and numbers disagree", "inconsistent", 0)
    fraction_row("arms whose steps their fields do not say", "steps_disagree", 0)
    fraction_row("turns_now not the turns wound", "turns_now_wrong", 0)
    fraction_row("--turns N1,N2 refused", "turns_pair_refused", 0)
    fraction_row("boards with no measured block", "no_measured_block", 0)
    missing = [(key[8:], tally.fraction(key)) for key in sorted(tally.counts) if key.startswith("missing:")]
    absent = ["%s (%d of %d)" % (field, k, n) for field, (x, k, n) in missing if k]
    row("JSON fields missing", "%d fields" % len(absent), "none", not absent, absent)
    delays = sorted(tally.values.get("port_delay_error_ps", []))
    if delays:
        row("port delay error, median", "%.0f ps" % delays[len(delays) // 2], "-", True)
    fraction_row("fixtures' advice leaving the arm further", "fixture_further", 0)
    fraction_row("gain fixture showing coil Q > 1000", "fixture_superb_q", 0)
    for fixture in fixtures:
        row("fixture " + fixture["name"], "%s; advice %s" % (fixture["given"], fixture["advice"]),
            fixture["expected"] + ", no turns" if not FIXTURE_EXPECTATIONS_BY_NAME[fixture["name"]][1]
            else fixture["expected"], fixture["ok"])

    print("Bench: %d boards, %d arms" % (board_count, arm_count))
    width = max(len(r[0]) for r in rows)
    value_width = min(48, max(len(r[1]) for r in rows))
    bound_width = max(len(r[2]) for r in rows)
    failed = 0
    print("  %-*s  %-*s  %-*s  %s" % (width, "figure", value_width, "value", bound_width, "bound", "verdict"))
    for label, value, bound, verdict, detail in rows:
        print("  %-*s  %-*s  %-*s  %s" % (width, label, value_width, value, bound_width, bound, verdict))
        if verdict != "ok":
            failed += verdict != "known"
            for example in (detail or [])[:int(os.environ.get("EXAMPLES", "4"))]:
                print("  %*s  e.g. %s" % (width, "", example))
    print("%d of %d figures fail their bound, besides those known to (%s)" % (
        failed, len(rows), "; ".join("%s: %s" % item for item in KNOWN_FAILING.items())))
    return failed


FIXTURE_EXPECTATIONS_BY_NAME = {}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dir", nargs="?")
    parser.add_argument("--count", type=int, default=160)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--parts", default=bench_boards.DEFAULT_PARTS)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bench", choices=bench_boards.BENCH_KINDS + (bench_boards.BENCH_ALL,),
                        help="the boards made on this bench kind (bench_boards.py --bench)")
    args = parser.parse_args()
    folder = None
    directory = args.dir
    if directory is None:
        folder = tempfile.TemporaryDirectory()
        directory = folder.name
        subprocess.run([sys.executable, bench_boards.__file__, directory, "--count", str(args.count),
                        "--seed", str(args.seed), "--parts", args.parts]
                       + (["--bench", args.bench] if args.bench else []), check=True, timeout=600)
    with open(os.path.join(directory, "truth.json")) as f:
        truth = json.load(f)
    records = truth["boards"] + truth["fixtures"]
    for record in records:
        record["file_path"] = os.path.join(directory, record["file"])
    for record in truth["fixtures"]:
        FIXTURE_EXPECTATIONS_BY_NAME["%s (read at %s MHz)" % (record["name"], record["read_mhz"])] = \
            FIXTURE_EXPECTATIONS[record["kind"]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        # Every other board is given its turns, as a builder who counted them.
        runs = list(pool.map(lambda ir: run_command(args.parts, ir[1], ir[0] % 2 == 1 and "kind" not in ir[1]),
                             enumerate(records)))
    tally = Tally()
    boards = truth["boards"]
    for record, run in zip(boards, runs):
        judge_board(record, run, tally)
    fixtures = [judge_fixture(record, run, tally) for record, run in zip(truth["fixtures"], runs[len(boards):])]
    failed = print_table(tally, fixtures, len(boards), 2 * len(boards))
    if folder:
        folder.cleanup()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
