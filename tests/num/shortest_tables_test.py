"""The shortest text's tables of powers of ten and of five, recomputed from
their definition with exact rational arithmetic and compared with the source.
A power off by one or two in its last bit changes the text of very few
doubles, too few for any sweep to find, so the tables are checked here.

    shortest_tables_test.py num/shortest.cpp
"""
import re
import sys
import unittest
from fractions import Fraction

SOURCE = None
LOWEST, HIGHEST, FIRST_BASE, STEP = -292, 324, -297, 27
TOP_BIT = 1 << 63


def floor_log2_pow10(m):
    """floor(log2(10^m)), exactly."""
    value = Fraction(10) ** m
    e = value.numerator.bit_length() - value.denominator.bit_length()
    while Fraction(2) ** e > value:
        e -= 1
    while Fraction(2) ** (e + 1) <= value:
        e += 1
    return e


def scaled_floor(m):
    """floor(10^m 2^(127 - e)), between 2^127 and 2^128."""
    value = Fraction(10) ** m * Fraction(2) ** (127 - floor_log2_pow10(m))
    return value.numerator // value.denominator


def table(name):
    body = re.search(name + r"\[\] = \{(.*?)\};", SOURCE, re.S).group(1)
    return [int(word, 0) for word in re.findall(r"\b(0x[0-9a-fA-F]+|\d+)\b", body)]


class PowersOfTen(unittest.TestCase):
    def test_bases_are_the_floors_of_every_27th_power(self):
        words = table("POW10_BASES")
        bases = [words[i] << 64 | words[i + 1] for i in range(0, len(words), 2)]
        expected = [scaled_floor(m) for m in range(FIRST_BASE, HIGHEST + 1, STEP)]
        self.assertEqual(bases, expected)

    def test_corrections_bring_every_product_to_g(self):
        # g = floor(...) + 1, and the product is the top 128 bits of the
        # base times 5^j shifted up to 64 bits, one bit more when its top
        # bit is clear.
        words = table("POW10_CORRECTIONS")
        for m in range(LOWEST, HIGHEST + 1):
            index, j = divmod(m - FIRST_BASE, STEP)
            five = 5 ** j
            while not five & TOP_BIT:
                five <<= 1
            product = scaled_floor(FIRST_BASE + STEP * index) * five
            top = product >> 64 if product >> 191 else product >> 63
            slot = m - LOWEST
            stored = (words[slot // 16] >> (2 * (slot % 16))) & 3
            self.assertEqual(top + 1 + stored, scaled_floor(m) + 1, m)

    def test_powers_of_five_are_those_of_32_bits(self):
        self.assertEqual(table("FIVE_POWERS"), [5 ** j for j in range(14)])
        self.assertLess(5 ** 13, 1 << 32)
        self.assertGreater(5 ** 14, 1 << 32)

    def test_the_floor_of_log2_formula_holds_for_every_power(self):
        for m in range(LOWEST, HIGHEST + 1):
            self.assertEqual((m * 1741647) >> 19, floor_log2_pow10(m), m)


if __name__ == "__main__":
    with open(sys.argv.pop(1), encoding="utf-8") as source:
        SOURCE = source.read()
    unittest.main()
