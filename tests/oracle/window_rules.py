"""The window's calculation, written again from its rules alone with exact
decimal arithmetic: how an entry text is read, the band, the two formulas
and the two value texts. Shares no code with the program."""

import re
import struct
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP
from fractions import Fraction


def to_float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


BAND_LOW = to_float32(0.09)      # 0.0900000035762786865234375
BAND_HIGH = 54.0
ANGULAR = to_float32(6.283)      # 6.28299999237060546875

# The longest leading number: white space, sign, digits with a full stop,
# and an exponent only where digits follow its letter and sign.
WINDOW_NUMBER = re.compile(r"[ \t\n\v\f\r]*([+-]?)(\d+\.?\d*|\.\d+)(?:[eEdD]([+-]?\d+))?")


def read_entry(text):
    """The double the window reads from its entry text (0 for no number)."""
    m = WINDOW_NUMBER.match(text)
    if not m:
        return 0.0
    sign, digits, exponent = m.groups()
    exponent = int(exponent or 0)
    if abs(exponent) > 100000:  # far beyond any double either way
        exponent = 100000 if exponent > 0 else -100000
    if "." in digits:
        whole, fraction = digits.split(".")
    else:
        whole, fraction = digits, ""
    significand = int((whole + fraction) or "0")
    scale = exponent - len(fraction)
    if significand == 0 or scale < -400:
        value = 0.0
    elif scale > 400:
        value = float("inf")
    else:
        value = float(Fraction(significand) * Fraction(10) ** scale)
    return -value if sign == "-" else value


def accepted(f):
    return BAND_LOW <= f <= BAND_HIGH


def ideal_values(f):
    """(L in uH, C in pF), w kept in single precision."""
    w = to_float32(f * ANGULAR)
    inductance = 50.0 / w
    capacitance = (1.0 / (w * 50.0)) * 1000000.0
    return inductance, capacitance


def cut_half_up(value, decimals):
    """The exact value to 17 significant digits, then cut half up."""
    exact = Decimal(value)
    seventeen = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 16), rounding=ROUND_HALF_EVEN)
    return str(seventeen.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))


def window_texts(text):
    """(inductance text, capacitance text), or None for a refused entry."""
    f = read_entry(text)
    if not accepted(f):
        return None
    inductance, capacitance = ideal_values(f)
    return cut_half_up(inductance, 2) + " uH", cut_half_up(capacitance, 1) + " pF"
