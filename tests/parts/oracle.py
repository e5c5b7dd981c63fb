"""An independent account of what vantrel-parts must print, written from
the rules alone: Python's own correctly rounded float reading, exact
Decimal arithmetic for the window's texts, and brute force over every
candidate part. It shares no code with the program."""

import math
import os
import re
import sys
from decimal import Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracle"))
from window_rules import BAND_HIGH, BAND_LOW, cut_half_up, ideal_values  # noqa: E402

E12 = "10 12 15 18 22 27 33 39 47 56 68 82".split()
E24 = "10 11 12 13 15 16 18 20 22 24 27 30 33 36 39 43 47 51 56 62 68 75 82 91".split()
CORES = [  # name, AL, low, high
    ("T37-3", 120, 0.02, 1), ("T50-3", 175, 0.02, 1), ("T68-3", 195, 0.02, 1),
    ("T37-1", 80, 0.15, 2), ("T50-1", 100, 0.15, 2), ("T68-1", 115, 0.15, 2),
    ("T37-2", 40, 0.25, 10), ("T50-2", 49, 0.25, 10), ("T68-2", 57, 0.25, 10),
    ("T37-6", 30, 3, 40), ("T50-6", 40, 3, 40), ("T68-6", 47, 3, 40),
    ("T37-10", 25, 10, 100), ("T50-10", 31, 10, 100), ("T68-10", 32, 10, 100),
]

# The strict reader: white space, then one number and nothing after it.
STRICT = re.compile(r"[ \t\n\v\f\r]*[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?\Z")
STRICT_COMMA = re.compile(r"[ \t\n\v\f\r]*[+-]?(\d+,?\d*|,\d+)([eEdD][+-]?\d+)?\Z")


OUTSIDE_BAND = "outside the band: above 0.09 MHz, up to 54 MHz"


def read_frequency(text):
    """(reason for refusal, value): the reason is None when accepted."""
    if not STRICT.match(text):
        if "," in text and STRICT_COMMA.match(text):
            return 'comma used as the decimal point; write "%s"' % text.lstrip(" \t\n\v\f\r").replace(",", "."), None
        return "not a number", None
    f = float(re.sub("[dD]", "e", text.strip(" \t\n\v\f\r")))
    if f < BAND_LOW or f > BAND_HIGH or f != f:
        return OUTSIDE_BAND, None
    return None, f


def series(bases):
    values = [float(Decimal(b) * Decimal(10) ** (d - 1)) for d in range(5) for b in bases]
    return sorted(values + [100000.0])


def nearest(values, ideal):
    # Ties go to the larger value.
    return min(values, key=lambda v: (abs(v - ideal), -v))


def best_pair(values, ideal):
    pairs = [(a, b) for a in values for b in values if a >= b]
    return min(pairs, key=lambda p: (abs((p[0] + p[1]) - ideal), -p[0]))


def error(value, ideal):
    return (value - ideal) / ideal * 100.0


def coil(al, ideal):
    # Ties go to the fewer turns.
    inductance = lambda n: al * ((n / 100.0) * (n / 100.0))
    n = min(range(1, 5000), key=lambda n: (abs(inductance(n) - ideal), n))
    return n, inductance(n)


def report(text):
    """What the JSON report must hold for one argument."""
    verdict, f = read_frequency(text)
    if verdict is not None:
        return {"input": text, "error": verdict}
    inductance, capacitance = ideal_values(f)
    e12, e24 = series(E12), series(E24)
    c12, c24 = nearest(e12, capacitance), nearest(e24, capacitance)
    a, b = best_pair(e12, capacitance)
    coils = []
    for name, al, low, high in CORES:
        if low <= f <= high:
            n, l = coil(al, inductance)
            coils.append({"core": name, "al": al, "turns": n, "microhenries": l,
                          "error_percent": error(l, inductance)})
    built = min(coils, key=lambda c: abs(c["microhenries"] - inductance))
    lc, pair_total = built["microhenries"], a + b
    crossover = 1000.0 / (2 * math.pi * math.sqrt(lc * pair_total))
    impedance = 1000.0 * math.sqrt(lc / pair_total)
    return {
        "input": text, "frequency_mhz": f,
        "inductance": {"text": cut_half_up(inductance, 2) + " uH", "microhenries": inductance},
        "capacitance": {"text": cut_half_up(capacitance, 1) + " pF", "picofarads": capacitance},
        "capacitors": {
            "e12": {"picofarads": c12, "error_percent": error(c12, capacitance)},
            "e24": {"picofarads": c24, "error_percent": error(c24, capacitance)},
            "e12_pair": {"picofarads": [a, b], "total_picofarads": pair_total,
                         "error_percent": error(pair_total, capacitance)}},
        "coils": coils,
        "as_built": {"core": built["core"], "picofarads": pair_total, "microhenries": lc,
                     "crossover_mhz": crossover, "crossover_error_percent": error(crossover, f),
                     "impedance_ohms": impedance, "impedance_error_percent": error(impedance, 50.0)},
    }
