"""An independent account of what vantrel-parts must print, written from
the rules alone: Python's own correctly rounded float reading, exact
Decimal arithmetic for the window's texts, exact fractions for the coils,
and brute force over every candidate part. It shares no code with the
program.

A figure the program computes with a few roundings of its own is given as
Near: the exact value's nearest double, which the program's may miss by a
few units in the last place. A choice between parts weighed by their
crossover and impedance is made in doubles and taken as decided only
where the figures that decide it lie further apart than any rounding
could move them; report() says which were not (the tests use none)."""

import functools
import math
import os
import re
import sys
from decimal import Decimal
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracle"))
from window_rules import ANGULAR, BAND_HIGH, BAND_LOW, cut_half_up, ideal_values  # noqa: E402

E12 = "10 12 15 18 22 27 33 39 47 56 68 82".split()
E24 = "10 11 12 13 15 16 18 20 22 24 27 30 33 36 39 43 47 51 56 62 68 75 82 91".split()
# name, AL, band, and outer and inner diameter and height in thousandths of
# an inch.
T37, T50, T68 = (375, 205, 128), (500, 303, 190), (690, 370, 190)
CORES = [
    ("T37-3", 120, 0.02, 1) + T37, ("T50-3", 175, 0.02, 1) + T50, ("T68-3", 195, 0.02, 1) + T68,
    ("T37-1", 80, 0.15, 2) + T37, ("T50-1", 100, 0.15, 2) + T50, ("T68-1", 115, 0.15, 2) + T68,
    ("T37-2", 40, 0.25, 10) + T37, ("T50-2", 49, 0.25, 10) + T50, ("T68-2", 57, 0.25, 10) + T68,
    ("T37-6", 30, 3, 40) + T37, ("T50-6", 40, 3, 40) + T50, ("T68-6", 47, 3, 40) + T68,
    ("T37-10", 25, 10, 100) + T37, ("T50-10", 31, 10, 100) + T50, ("T68-10", 32, 10, 100) + T68,
]

# The single build of enamel by NEMA MW 1000, as a maker publishes it, in
# thousandths of an inch: AWG, the least increase of the diameter over the
# bare wire, the greatest overall diameter.
SINGLE_BUILD = [
    (16, "1.4", "53.1"), (17, "1.4", "47.5"), (18, "1.3", "42.4"), (19, "1.2", "37.9"), (20, "1.2", "33.9"),
    (21, "1.1", "30.3"), (22, "1.1", "27.0"), (23, "1.0", "24.3"), (24, "1.0", "21.7"), (25, "0.9", "19.4"),
    (26, "0.9", "17.3"), (27, "0.8", "15.6"), (28, "0.8", "14.0"), (29, "0.7", "12.6"), (30, "0.7", "11.2"),
    (31, "0.6", "10.0"), (32, "0.6", "9.1"), (33, "0.5", "8.1"), (34, "0.5", "7.2"), (35, "0.4", "6.4"),
    (36, "0.4", "5.8"),
]
THINNEST_BUILT_AWG = 30
# The turns fill at most this share of the hole, so they can be spread or
# squeezed.
MAX_FILL = Fraction(3, 4)
LEAD_MM = 25
MM_PER_MIL = Fraction(254, 10000)
# pi lies between these: a fit decided with both is decided for pi itself.
PI_BOUNDS = (Fraction(314159265358979323846, 10 ** 20), Fraction(314159265358979323847, 10 ** 20))
# A fit whose slack is smaller than this (in mm) is too close to call
# against a program that rounds: the tests must not lean on one.
BORDERLINE_MM = Fraction(1, 10 ** 9)


def millimetres(mils):
    return Fraction(mils) * MM_PER_MIL


def bare_mm(awg):
    """The gauge's definition, AWG 36 being 0.005 in and 0000 0.46 in."""
    return Fraction(0.127 * math.pow(92, (36 - awg) / 39))


def overall_mm(awg, least, greatest):
    """Midway between the thinnest and the thickest wire the build allows."""
    bare = bare_mm(awg)
    return (bare + millimetres(Fraction(least)) + millimetres(Fraction(greatest))) / 2


def fill_slack(inner, turns, d):
    """(least, most) of 0.75 pi (ID - d) - N d over pi's bounds, in mm."""
    return tuple(MAX_FILL * pi * (inner - d) - turns * d for pi in PI_BOUNDS)


@functools.lru_cache(maxsize=None)
def wire(size, turns):
    """(AWG, diameter, fill in percent, length, borderline) of the thickest
    single-build wire whose turns fill at most three quarters of the hole's
    inner circumference; AWG None when none. A turn goes round the core's
    section with the wire's centre d/2 from it: (OD - ID) + 2 H + pi d."""
    outer, inner, height = (millimetres(m) for m in size)
    borderline = False
    for awg, least, greatest in SINGLE_BUILD:
        d = overall_mm(awg, least, greatest)
        low, high = fill_slack(inner, turns, d)
        borderline |= abs(low) < BORDERLINE_MM or abs(high) < BORDERLINE_MM
        if low >= 0:
            # Every thicker gauge was seen not to fit above.
            pi = PI_BOUNDS[0]
            fill = turns * d / (pi * (inner - d)) * 100
            length = turns * ((outer - inner) + 2 * height + pi * d) + 2 * LEAD_MM
            return awg, d, fill, length, borderline
    return None, None, None, None, borderline


# The strict reader: white space, one number, white space, and nothing
# else. A refused text may still start with a number, with a full stop or
# a comma as its point, and then be one with a unit.
SPACE = "[ \t\n\v\f\r]*"
NUMBER = re.compile(SPACE + r"([+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?)")
COMMA_NUMBER = re.compile(SPACE + r"([+-]?(\d+,?\d*|,\d+)([eEdD][+-]?\d+)?)")
UNIT = re.compile(SPACE + "([kKmMgG]?[hH][zZ])" + SPACE + r"\Z")
END = re.compile(SPACE + r"\Z")

OUTSIDE_BAND = "outside the band: above 0.09 MHz, up to 54 MHz"
# From 0.09 up to the band's true bound, 0.09 in single precision.
BELOW_BOUND = "outside the band: above 0.0900000036 MHz, up to 54 MHz"
OTHER_UNIT = "the unit is not written; frequencies are in MHz"


def read_frequency(text):
    """(reason for refusal, value): the reason is None when accepted."""
    point = NUMBER.match(text)
    if point and END.match(text, point.end()):
        f = float(re.sub("[dD]", "e", point.group(1)))
        if BAND_LOW <= f <= BAND_HIGH:
            return None, f
        return (BELOW_BOUND if 0.09 <= f < BAND_LOW else OUTSIDE_BAND), None
    comma = COMMA_NUMBER.match(text)
    number = comma if comma and (not point or comma.end() > point.end()) else point
    if not number:
        return "not a number", None
    alone = number.group(1).replace(",", ".")
    if number is comma and END.match(text, number.end()):
        return 'comma used as the decimal point; write "%s"' % alone, None
    unit = UNIT.match(text, number.end())
    if unit:
        if unit.group(1).lower() == "mhz":
            return 'the unit is not written; write "%s"' % alone, None
        return OTHER_UNIT, None
    return "not a number", None


def series(bases):
    values = [float(Decimal(b) * Decimal(10) ** (d - 1)) for d in range(5) for b in bases]
    return sorted(values + [100000.0])


def nearest(values, ideal):
    # Ties go to the larger value.
    return min(values, key=lambda v: (abs(v - ideal), -v))


def best_pair(values, ideal):
    pairs = [(a, b) for a in values for b in values if a >= b]
    return min(pairs, key=lambda p: (abs((p[0] + p[1]) - ideal), -p[0]))


class Near(float):
    """A double that the program may give a few units in the last place off,
    and beyond them by what the figures it comes from may be off."""

    ULPS = 8

    def __new__(cls, value, slack=0.0):
        self = super().__new__(cls, value)
        self.tolerance = cls.ULPS * math.ulp(self) + slack
        return self

    def matches(self, value):
        return isinstance(value, (int, float)) and abs(value - self) <= self.tolerance


def near(exact, slack=0.0):
    return Near(float(exact), slack)


def error(value, ideal):
    """value against ideal in percent, from the exact values of both doubles."""
    slack = 100 * value.tolerance / ideal if isinstance(value, Near) else 0.0
    return near((Fraction(value) - Fraction(ideal)) / Fraction(ideal) * 100, slack)


def inductance(al, n):
    """AL per 100 turns for n turns, exactly, in microhenries."""
    return Fraction(al * n * n, 10000)


def coil(al, ideal):
    """(turns, exact inductance) nearest the ideal; ties go to the fewer turns.
    The inductance grows with the turns, so the nearest count is one of
    those around the exact root."""
    target = Fraction(ideal)
    root = math.isqrt(math.floor(target * 10000 / al))
    n = min(range(max(1, root - 1), root + 3), key=lambda n: (abs(inductance(al, n) - target), n))
    return n, inductance(al, n)


# Where the nearest parts miss f or 50 ohms by more than this, in percent,
# the sets of a coil and capacitors are weighed by the worse of their two
# errors: coils within a turn of each core's nearest that take AWG 30 or
# thicker (and the nearest parts' own), with every E12 value or pair whose
# total is within a fifth of the ideal. The best is built where it is a
# tenth of a percent better than the nearest parts.
NEAREST_LIMIT = 1
WINDOW = Fraction(1, 5)
GAIN = 0.1
ALTERNATIVE_COILS = 2
# Figures (in percent) nearer than this decide nothing: doubles a few
# roundings off the exact values could fall either way.
CLOSE = 1e-9


def set_errors(f, l, c):
    """(crossover error, impedance error) in percent, as doubles, for a coil
    of l uH and c pF: the crossover 1 / (2 pi sqrt(L C)), the impedance
    sqrt(L / C)."""
    crossover = 1 / (2 * math.pi * math.sqrt(l * 1e-6 * c * 1e-12))
    impedance = math.sqrt(l * 1e-6 / (c * 1e-12))
    return (crossover / (f * 1e6) - 1) * 100, (impedance / 50 - 1) * 100


def worse(errors):
    return max(abs(errors[0]), abs(errors[1]))


def mounted(total, e12):
    """The capacitors for a total: the E12 value itself, or the pair of E12
    values that make it with the larger first, as large as it goes."""
    if total in e12:
        return [total]
    return list(max((a, b) for a in e12 for b in e12 if b <= a and a + b == total))


def weigh(f, capacitance, coils, nearest, close):
    """The sets weighed where the nearest parts miss by more than the limit.
    coils: (index, core, AL, turns, whether it takes a wire to build with)
    in the report's order, the nearest parts' own among them; a set is
    (index, core, turns, uH, total). Returns the set built, whether it
    replaced the nearest parts, the alternatives as (aim, set), and whether
    the coil built takes a wire to build with; adds to close each choice
    too close to call."""
    e12 = series(E12)
    totals = sorted(set(e12) | {a + b for a in e12 for b in e12 if b <= a})
    window = []
    for t in totals:
        slack = WINDOW * Fraction(capacitance) - abs(Fraction(t) - Fraction(capacitance))
        if abs(slack) < Fraction(capacitance) * Fraction(CLOSE) / 100:
            close.append(("window", t))
        if slack >= 0:
            window.append(t)
    weighed = []
    for index, name, al, n, wire_ok in coils:
        l = float(inductance(al, n))
        scored = [(worse(e), abs(e[0]), t) for t, e in ((t, set_errors(f, l, t)) for t in window)]
        # Equal figures go to the smaller total.
        best = min(scored, key=lambda s: (s[0], s[2]))
        landing = min(scored, key=lambda s: (s[1], s[2]))
        doubtful = [("capacitor", name, n, pick[2]) for pick, k in ((best, 0), (landing, 1))
                    if any(s[2] != pick[2] and abs(s[k] - pick[k]) < CLOSE for s in scored)]
        weighed.append({"index": index, "core": name, "turns": n, "uH": l, "wire_ok": wire_ok,
                        "best": best, "landing": landing, "doubtful": doubtful})
    own = next(w for w in weighed if (w["index"], w["turns"]) == (nearest[0], nearest[2]))
    # Best first; equal worse errors keep the report's order.
    ranked = sorted((w for w in weighed if w["wire_ok"] or w is own), key=lambda w: w["best"][0])
    for a, b in zip(ranked, ranked[1:ALTERNATIVE_COILS + 2]):
        if (a["uH"], a["best"][2]) != (b["uH"], b["best"][2]) and abs(a["best"][0] - b["best"][0]) < CLOSE:
            close.append(("rank", a["core"], b["core"]))
    gain = worse(set_errors(f, nearest[3], nearest[4])) - ranked[0]["best"][0]
    if abs(gain - GAIN) < CLOSE:
        close.append(("gain", gain))
    replaced = gain >= GAIN
    wound = ranked[0] if replaced else own
    built_total = wound["best"][2] if replaced else nearest[4]
    as_set = lambda w, t: (w["index"], w["core"], w["turns"], w["uH"], t)
    others = [w for w in ranked if w is not wound][:ALTERNATIVE_COILS]
    alternatives = [("both", as_set(w, w["best"][2])) for w in others]
    if wound["landing"][2] != built_total:
        alternatives.append(("crossover", as_set(wound, wound["landing"][2])))
    for w in [wound] + others:
        close.extend(w["doubtful"])
    return as_set(wound, built_total), replaced, alternatives, wound["wire_ok"]


def set_figures(f, l, total):
    """The JSON's crossover and impedance errors of a set, each Near."""
    crossover = near(1000 / (2 * Decimal(math.pi) * (Decimal(l) * Decimal(total)).sqrt()))
    impedance = near(1000 * (Decimal(l) / Decimal(total)).sqrt())
    return crossover, error(crossover, f), impedance, error(impedance, 50.0)


def set_members(f, s):
    """A set as the JSON gives it."""
    _, name, n, l, total = s
    _, crossover_error, _, impedance_error = set_figures(f, l, total)
    return {"core": name, "turns": n, "microhenries": l, "picofarads": total,
            "capacitors_picofarads": mounted(total, series(E12)),
            "crossover_error_percent": crossover_error, "impedance_error_percent": impedance_error}


def larger_magnitude(a, b):
    """The larger of |a| and |b| for two Near figures, with its tolerance."""
    pick = a if abs(a) >= abs(b) else b
    return Near(abs(pick), pick.tolerance - Near.ULPS * math.ulp(abs(float(pick))))


def matches(actual, expected):
    """Whether a JSON value is the expected one, a Near within its units."""
    if isinstance(expected, Near):
        return expected.matches(actual)
    if isinstance(expected, dict):
        return isinstance(actual, dict) and list(actual) == list(expected) and all(
            matches(actual[k], expected[k]) for k in expected)
    if isinstance(expected, list):
        return isinstance(actual, list) and len(actual) == len(expected) and all(
            matches(a, e) for a, e in zip(actual, expected))
    if isinstance(expected, (int, float)) and not isinstance(expected, bool):
        # JSON writes a whole number without a point: 14 reads back as an int.
        return isinstance(actual, (int, float)) and not isinstance(actual, bool) and actual == expected
    return type(actual) is type(expected) and actual == expected


def report(text, close=None):
    """What the JSON report must hold for one argument. Where the parts
    are weighed, each choice too close to call is added to close."""
    close = [] if close is None else close
    verdict, f = read_frequency(text)
    if verdict is not None:
        return {"input": text, "error": verdict}
    inductance, capacitance = ideal_values(f)
    e12, e24 = series(E12), series(E24)
    c12, c24 = nearest(e12, capacitance), nearest(e24, capacitance)
    a, b = best_pair(e12, capacitance)
    # The pair only where it is strictly nearer than the single value;
    # otherwise one capacitor is mounted.
    pair_nearer = abs(Fraction(a + b) - Fraction(capacitance)) < abs(Fraction(c12) - Fraction(capacitance))
    coils, exact, gauges, als = [], [], [], []
    for name, al, low, high, *size in CORES:
        if low <= f <= high:
            n, l = coil(al, inductance)
            awg, d, fill, length, _ = wire(tuple(size), n)
            coils.append({"core": name, "al": al, "turns": n, "microhenries": float(l),
                          "error_percent": error(float(l), inductance),
                          "wire": None if awg is None else {"awg": awg, "diameter_mm": near(d),
                                                            "fill_percent": near(fill), "length_mm": near(length)},
                          "od_mm": float(millimetres(size[0])), "id_mm": float(millimetres(size[1])),
                          "height_mm": float(millimetres(size[2]))})
            exact.append(l)
            gauges.append(awg)
            als.append(al)
    # The smallest miss of the exact inductance among the coils wound with
    # AWG 30 or thicker, or of all when there is none; a tie keeps the
    # table's order.
    built_with = [i for i, awg in enumerate(gauges) if awg is not None and awg <= THINNEST_BUILT_AWG]
    chosen = min(built_with or range(len(coils)), key=lambda i: (abs(exact[i] - Fraction(inductance)), i))
    built = coils[chosen]
    lc, total = built["microhenries"], (a + b if pair_nearer else c12)
    crossover, crossover_error, impedance, impedance_error = set_figures(f, lc, total)
    nearest_worse = float(larger_magnitude(crossover_error, impedance_error))
    if abs(nearest_worse - NEAREST_LIMIT) < CLOSE:
        close.append(("limit", nearest_worse))
    weighed = None
    if nearest_worse > NEAREST_LIMIT:
        # Each core of the band within a turn of its nearest count.
        candidates = []
        for index, c in enumerate(coils):
            size = next(tuple(row[4:]) for row in CORES if row[0] == c["core"])
            for n in (c["turns"] - 1, c["turns"], c["turns"] + 1):
                if n >= 1:
                    awg = wire(size, n)[0]
                    candidates.append((index, c["core"], als[index], n,
                                       awg is not None and awg <= THINNEST_BUILT_AWG))
        nearest_set = (chosen, built["core"], built["turns"], lc, total)
        weighed = weigh(f, capacitance, candidates, nearest_set, close)
        (chosen, _, turns, lc, total), replaced, alternatives, wire_ok = weighed
        built = coils[chosen]
        crossover, crossover_error, impedance, impedance_error = set_figures(f, lc, total)
    # The coil that lands the arms on f with these capacitors, how far the
    # wound one is from it, and the whole turns on its core nearest it.
    target = near(10 ** 6 / ((2 * Decimal(math.pi) * Decimal(f)) ** 2 * Decimal(total)))
    tune = near((Fraction(target) / Fraction(lc) - 1) * 100, slack=100 * target.tolerance / lc)
    target_turns = coil(als[chosen], float(target))[0]
    as_built = {"core": built["core"], "picofarads": total,
                "microhenries": lc, "crossover_mhz": crossover, "crossover_error_percent": crossover_error,
                "impedance_ohms": impedance, "impedance_error_percent": impedance_error,
                "target_microhenries": target, "tune_percent": tune, "target_turns": target_turns,
                "needs_thinner_wire": not built_with}
    if weighed is not None:
        as_built["needs_thinner_wire"] = not wire_ok
        as_built.update({"turns": turns, "capacitors_picofarads": mounted(total, e12),
                         "worse_error_percent": larger_magnitude(crossover_error, impedance_error),
                         "nearest_parts": set_members(f, nearest_set) if replaced else None,
                         "alternatives": [dict([("aim", aim)] + list(set_members(f, s).items()))
                                          for aim, s in alternatives]})
    return {
        "input": text, "frequency_mhz": f,
        "inductance": {"text": cut_half_up(inductance, 2) + " uH", "microhenries": inductance},
        "capacitance": {"text": cut_half_up(capacitance, 1) + " pF", "picofarads": capacitance},
        "capacitors": {
            "e12": {"picofarads": c12, "error_percent": error(c12, capacitance)},
            "e24": {"picofarads": c24, "error_percent": error(c24, capacitance)},
            "e12_pair": {"picofarads": [a, b], "total_picofarads": a + b,
                         "error_percent": error(a + b, capacitance)} if pair_nearer else None},
        "coils": coils,
        "as_built": as_built,
    }
