"""vantrel-parts through its real command line, on whichever build is
named: the native program, or the Windows console exe under Wine.

    cli_test.py PROGRAM [--sweep SWEEP_PROGRAM] [--other OTHER_BUILD]

Expected values are fixed in the tables below or come from oracle.py,
which derives them from the rules alone."""

import argparse
import json
import os
import re
import subprocess
import sys
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
OPTIONS = None


def command(program, args):
    if program.endswith(".exe"):
        return [WINE_RUN, program] + list(args)
    return [program] + list(args)


def run(args, program=None):
    """(exit status, standard output, standard error), line ends as on Unix."""
    done = subprocess.run(command(program or OPTIONS.program, args), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    clean = lambda b: b.replace(b"\r\n", b"\n").decode("utf-8", "replace")
    return done.returncode, clean(done.stdout), clean(done.stderr)


def run_json(args):
    status, out, err = run(["--json"] + list(args))
    return status, json.loads(out), err


# Blocks of their own after the parts, with tests of their own.
ADDENDA = ("response", "measured")


def assert_report(test, actual, expected, message=None):
    """The JSON report is the oracle's, figure for figure."""
    actual = {k: v for k, v in actual.items() if k not in ADDENDA}
    if not oracle.matches(actual, expected):
        test.assertEqual(actual, expected, message)  # shows where they differ
        test.fail("%s: a figure is beyond its rounding\n%r\n%r" % (message, actual, expected))


def frequency_text(f):
    """A frequency as an argument: the shortest text that reads back to it."""
    return repr(f)


def parts_block(out):
    """The text report's lines up to the response's, which has tests of its own."""
    return out.split("  response ")[0]


def version_text():
    with open(os.path.join(ROOT, "res", "version.h")) as f:
        return re.search(r'VANTREL_VERSION_TEXT "([^"]+)"', f.read()).group(1)


# Frequencies across the band, with figures worked out by hand from the
# rules: the window's texts, the chosen capacitors, the coil of the
# circuit as built and its crossover and impedance as printed.
TABLE = [
    # text, inductance, capacitance, E12, E24, E12 pair, built core and turns, crossover, impedance
    ("9.0", "0.88 uH", "353.7 pF", 330, 360, (330, 22), ("T37-2", 15), "8.942 MHz", "50.56 ohms"),
    ("0.1", "79.58 uH", "31831.9 pF", 33000, 33000, (27000, 4700), ("T68-3", 64), "0.100 MHz", "50.20 ohms"),
    # The lowest frequency the band takes, and its highest.
    # There 71 turns on a T50-3, the nearest coil, need AWG 32.
    ("0.0900000035762786865234375", "88.42 uH", "35368.8 pF", 33000, 36000, (33000, 2200), ("T68-3", 67),
     "0.091 MHz", "49.87 ohms"),
    ("54", "0.15 uH", "58.9 pF", 56, 56, (47, 12), ("T50-10", 7), "53.164 MHz", "50.74 ohms"),
    # Where mix 2 ends and mix 10 begins, both included.
    ("10", "0.80 uH", "318.3 pF", 330, 330, (270, 47), ("T68-6", 13), "10.030 MHz", "50.06 ohms"),
    # Where 150 pF and 100 pF in parallel are the ideal capacitance exactly.
    ("12.732771", "0.63 uH", "250.0 pF", 270, 240, (150, 100), ("T68-10", 14), "12.710 MHz", "50.09 ohms"),
    ("3", "2.65 uH", "1061.1 pF", 1000, 1100, (1000, 56), ("T37-6", 30), "2.981 MHz", "50.56 ohms"),
]


class Table(unittest.TestCase):
    def test_frequencies_across_the_band(self):
        status, reports, err = run_json([row[0] for row in TABLE])
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(len(reports), len(TABLE))
        for row, r in zip(TABLE, reports):
            text, inductance, capacitance, e12, e24, pair, built, crossover, impedance = row
            with self.subTest(frequency=text):
                self.assertEqual(r["input"], text)
                self.assertEqual(r["inductance"]["text"], inductance)
                self.assertEqual(r["capacitance"]["text"], capacitance)
                self.assertEqual(r["capacitors"]["e12"]["picofarads"], e12)
                self.assertEqual(r["capacitors"]["e24"]["picofarads"], e24)
                self.assertEqual(tuple(r["capacitors"]["e12_pair"]["picofarads"]), pair)
                coil = next(c for c in r["coils"] if c["core"] == built[0])
                self.assertEqual((r["as_built"]["core"], coil["turns"]), built)
                self.assertEqual(oracle.cut_half_up(r["as_built"]["crossover_mhz"], 3) + " MHz", crossover)
                self.assertEqual(oracle.cut_half_up(r["as_built"]["impedance_ohms"], 2) + " ohms", impedance)

    def test_every_figure_matches_the_independent_account(self):
        texts = [row[0] for row in TABLE] + ["0.15", "0.25", "1", "2", "40", ".0974", "10.785", "2.5465542",
                                             " 7", "+14.2", "1.4e1", "14D0", "5.0000000000000001",
                                             # 56 turns on the T50-3 land nearer f than the 55 wound.
                                             "0.148", "26.5"]
        status, reports, _ = run_json(texts)
        self.assertEqual(status, 0)
        for text, r in zip(texts, reports):
            with self.subTest(frequency=text):
                assert_report(self, r, oracle.report(text))
        # Key order as documented, for readers that keep it.
        self.assertEqual(list(reports[0])[:7], ["input", "frequency_mhz", "inductance", "capacitance",
                                                "capacitors", "coils", "as_built"])
        self.assertEqual(list(reports[0]["coils"][0]), ["core", "al", "turns", "microhenries", "error_percent",
                                                        "wire", "od_mm", "id_mm", "height_mm"])
        self.assertEqual(list(reports[0]["coils"][0]["wire"]), ["awg", "diameter_mm", "fill_percent", "length_mm"])
        # At 9 MHz the impedance is 1.13 % off, and the parts are weighed.
        self.assertEqual(list(reports[0]["as_built"]), AS_BUILT_KEYS + WEIGHED_KEYS)
        self.assertEqual(list(reports[0]["as_built"]["alternatives"][0]), ["aim"] + SET_KEYS)

    def test_parts_are_weighed_where_the_nearest_miss_by_more_than_1_percent(self):
        # Worked out by hand from the rules. At 28.5 MHz 9 turns on a
        # T68-10, 0.2592 uH, with 112 pF cross over at 29.539 MHz, 3.65 %
        # high, at 48.11 ohms, 3.79 % low; 10 turns on a T37-6, 0.3 uH,
        # with the same capacitors cross over at 27.457 MHz at 51.75 ohms,
        # 3.66 % and 3.51 % off: 0.13 % better. With 0.3 uH, 103.95 pF
        # would land on f, and 82 + 22 pF come nearest. At 44.5 MHz 8
        # turns on a T37-10 (0.16 uH, -10.5 %) with 68 + 3.3 pF leave
        # 5.89 %, 8 on a T50-10 (0.1984 uH) with 68 + 3.9 pF 5.31 %, and 9
        # turns on the T37-10, a turn beyond its nearest, are second among
        # the other coils. At 9 and 54 MHz no set betters the nearest parts
        # by 0.1 %; at 14 and 10 MHz they are within 1 % and nothing is
        # weighed.
        cases = [
            # frequency, built (core, turns, capacitors), nearest parts (core, turns, pF) where replaced,
            # alternatives (aim, core, turns, capacitors), the text from the as-built line on
            ("28.5", ("T37-6", 10, [100, 12]), ("T68-10", 9, 112),
             [("both", "T68-10", 9, [100, 12]), ("both", "T68-6", 8, [100, 12]), ("crossover", "T37-6", 10, [82, 22])],
             WEIGHED_28_5),
            ("44.5", ("T50-10", 8, [68, 3.9]), ("T37-10", 8, 71.3),
             [("both", "T37-10", 8, [68, 3.9]), ("both", "T37-10", 9, [68, 3.9]),
              ("crossover", "T50-10", 8, [56, 8.2])], None),
            ("9.0", ("T37-2", 15, [330, 22]), None,
             [("both", "T50-6", 15, [330, 22]), ("both", "T37-6", 17, [330, 22]),
              ("crossover", "T37-2", 15, [330, 18])], None),
            ("54", ("T50-10", 7, [47, 12]), None,
             [("both", "T68-10", 7, [47, 12]), ("both", "T37-10", 8, [47, 12]),
              ("crossover", "T50-10", 7, [56, 1.2])], None),
            ("14", None, None, None, None),
            ("10", None, None, None, None),
        ]
        _, reports, _ = run_json([c[0] for c in cases])
        for (text, built, nearest, alternatives, block), r in zip(cases, reports):
            with self.subTest(frequency=text):
                assert_report(self, r, oracle.report(text))
                b = r["as_built"]
                _, out, _ = run([text])
                if built is None:
                    self.assertEqual(list(b), AS_BUILT_KEYS)
                    self.assertNotIn("  both within ", out)
                    continue
                self.assertEqual(list(b), AS_BUILT_KEYS + WEIGHED_KEYS)
                self.assertEqual((b["core"], b["turns"], b["capacitors_picofarads"]), built)
                self.assertEqual(sum(built[2]), b["picofarads"])
                self.assertEqual(None if b["nearest_parts"] is None else
                                 tuple(b["nearest_parts"][k] for k in ("core", "turns", "picofarads")), nearest)
                self.assertEqual([(a["aim"], a["core"], a["turns"], a["capacitors_picofarads"])
                                  for a in b["alternatives"]], alternatives)
                if block is not None:
                    self.assertIn(block, out)
        # The Touchstone file's parts are those built.
        status, s2p, err = run(["--s2p", "-", "28.5"])
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(s2p.splitlines(True)[2],
                         "! C1 100 pF + 12 pF, C2 100 pF + 12 pF, L1 0.3 uH, L2 0.3 uH (T37-6, 10 turns)\n")

    def test_weighed_parts_across_the_band_match_the_independent_account(self):
        # Every 0.05 MHz, and every 0.001 MHz below 0.1 MHz.
        texts = ["%.3f" % (k / 1000) for k in range(91, 100)] + ["%.2f" % (k / 100) for k in range(10, 5401, 5)]
        status, reports, _ = run_json(texts)
        self.assertEqual(status, 0)
        weighed = replaced = 0
        for text, r in zip(texts, reports):
            with self.subTest(frequency=text):
                close = []
                assert_report(self, r, oracle.report(text, close))
                self.assertEqual(close, [])
                weighed += "alternatives" in r["as_built"]
                replaced += r["as_built"].get("nearest_parts") is not None
        self.assertGreater(replaced, 5)
        print("the parts are weighed at %d of %d frequencies, and other parts built at %d"
              % (weighed, len(texts), replaced))

    def test_equal_inductances_tie_to_the_core_higher_in_the_table(self):
        # T50-1 with 21 turns and T50-2 with 30 give exactly 4.41 uH; 28 and
        # 40 turns give 7.84 uH.
        _, reports, _ = run_json(["1.8", "1"])
        for r, turns, microhenries in zip(reports, (21, 28), (4.41, 7.84)):
            with self.subTest(frequency=r["input"]):
                coils = {c["core"]: c for c in r["coils"]}
                self.assertEqual((coils["T50-1"]["turns"], coils["T50-1"]["microhenries"]), (turns, microhenries))
                self.assertEqual(coils["T50-2"]["microhenries"], microhenries)
                self.assertEqual(r["as_built"]["core"], "T50-1")
                self.assertEqual(r["as_built"]["microhenries"], microhenries)

    def test_every_core_and_turn_count_gives_its_exact_inductance(self):
        # For each core, a frequency whose ideal inductance is each count's
        # own, from the lowest to the highest the core's band can ask for.
        wanted, texts = set(), []
        for name, al, low, high, *_ in oracle.CORES:
            low, high = max(low, oracle.BAND_LOW), min(high, oracle.BAND_HIGH)
            fewest, most = (oracle.coil(al, oracle.ideal_values(f)[0])[0] for f in (high, low))
            for n in range(fewest, most + 1):
                wanted.add((name, n))
                f = 50 / (float(oracle.inductance(al, n)) * float(oracle.ANGULAR))
                texts.append(frequency_text(min(max(f, low), high)))
        self.assertGreater(len(wanted), 400)
        status, reports, _ = run_json(texts)
        self.assertEqual(status, 0)
        seen = set()
        for r in reports:
            for c in r["coils"]:
                seen.add((c["core"], c["turns"]))
                al = dict((row[0], row[1]) for row in oracle.CORES)[c["core"]]
                self.assertEqual(c["microhenries"], float(oracle.inductance(al, c["turns"])), (r["input"], c))
        self.assertLessEqual(wanted, seen)

    def test_wire_fill_and_length_for_each_coil(self):
        # Worked out by hand from the rules: N d <= 0.75 pi (ID - d) gives
        # d <= 0.75 pi ID / (N + 0.75 pi), so 70 turns on a T37 take wire of
        # 0.1696 mm at most, 58 on a T50 0.3005 mm, 55 on a T68 0.3861 mm
        # (AWG 27 is 0.389). A turn is (OD - ID) + 2 H + pi d: 27 turns of
        # AWG 22 on a T68 take 27 (17.78 + 2.133) + 50 = 587.6 mm, where the
        # core's section alone gave 530 mm.
        cases = [
            # frequency, core, AWG, diameter, fill in percent, length in mm (leads included)
            ("0.137", "T37-3", 35, "0.158", "69.6", "842.1"),
            ("0.137", "T50-3", 30, "0.278", "69.3", "950.8"),
            ("0.137", "T68-3", 28, "0.349", "67.4", "1088.1"),
            ("9.0", "T37-2", 22, "0.679", "71.6", "244.3"),
            ("9.0", "T68-6", 16, "1.338", "73.9", "357.7"),
            ("1.9", "T68-2", 22, "0.679", "66.9", "587.6"),
        ]
        _, reports, _ = run_json(sorted({c[0] for c in cases}))
        coils = {(r["input"], c["core"]): c for r in reports for c in r["coils"]}
        for frequency, core, awg, diameter, fill, length in cases:
            with self.subTest(frequency=frequency, core=core):
                w = coils[frequency, core]["wire"]
                self.assertEqual((w["awg"], oracle.cut_half_up(w["diameter_mm"], 3),
                                  oracle.cut_half_up(w["fill_percent"], 1), oracle.cut_half_up(w["length_mm"], 1)),
                                 (awg, diameter, fill, length))
        self.assertEqual([coils["9.0", "T50-6"][k] for k in ("od_mm", "id_mm", "height_mm")], [12.7, 7.6962, 4.826])

    def test_every_coil_the_command_can_give_has_a_clear_wire(self):
        # The independent account decides no fit by less than its margin,
        # so the program's rounding cannot tip one.
        close = [(name, n) for name, al, low, high, *size in oracle.CORES
                 for n in range(1, 400) if oracle.wire(tuple(size), n)[4]]
        self.assertEqual(close, [])

    def test_the_built_coil_takes_awg_30_or_thicker(self):
        # Where that rule, and not the smallest error alone, picks the coil:
        # at 0.137 MHz 70 turns on a T37-3 need AWG 35, and T50-3 is built.
        texts = ["%.3f" % (k / 1000) for k in range(91, 2501)]
        changed = []
        for text in texts:
            r = oracle.report(text)
            ideal = Fraction(r["inductance"]["microhenries"])
            best = min(r["coils"], key=lambda c: abs(Fraction(c["microhenries"]) - ideal))
            if best["core"] != r["as_built"]["core"]:
                changed.append(text)
        self.assertIn("0.137", changed)
        self.assertIn("0.250", changed)
        status, reports, _ = run_json(changed)
        self.assertEqual(status, 0)
        for text, r in zip(changed, reports):
            with self.subTest(frequency=text):
                assert_report(self, r, oracle.report(text))
        built = {r["input"]: (r["as_built"]["core"], next(c["turns"] for c in r["coils"]
                                                           if c["core"] == r["as_built"]["core"])) for r in reports}
        self.assertEqual(built["0.137"], ("T50-3", 58))
        self.assertEqual(built["0.250"], ("T68-2", 75))
        print("the wire changes the built coil at %d of %d frequencies" % (len(changed), len(texts)))

    def test_how_far_the_coil_must_move_to_land_on_the_frequency(self):
        # 1 / ((2 pi f)^2 C) worked out by hand: at 28.7 MHz 110 pF want
        # 0.27957 uH, 7.86 % more than 9 turns on a T68-10 give, which no
        # squeezing reaches; at 28.5 MHz, with 112 pF, the 0.27844 uH wanted
        # are 7.19 % below the 0.3 uH of 10 turns on a T37-6, built there;
        # at 9 MHz 352 pF want 0.88841 uH.
        cases = [
            ("28.7", "0.27957", "7.86", 9,
             "  to land on f  0.280 uH                raise L by 7.86 %: more than squeezing reaches\n"
             "                                        9 turns on T68-10 are already the nearest whole number\n"),
            ("28.5", "0.27844", "-7.19", 10,
             "  to land on f  0.278 uH                lower L by 7.19 %: more than spreading reaches\n"
             "                                        10 turns on T37-6 are already the nearest whole number\n"),
            ("9.0", "0.88841", "-1.29", 15,
             "  to land on f  0.888 uH                spread the turns to lower L by 1.29 %\n"),
            ("14", "0.56932", "0.11", 11,
             "  to land on f  0.569 uH                squeeze the turns to raise L by 0.11 %\n"),
        ]
        _, reports, _ = run_json([c[0] for c in cases])
        for (text, target, tune, turns, lines), r in zip(cases, reports):
            with self.subTest(frequency=text):
                built = r["as_built"]
                self.assertEqual(oracle.cut_half_up(built["target_microhenries"], 5), target)
                shown = ("-" if built["tune_percent"] < 0 else "") + oracle.cut_half_up(abs(built["tune_percent"]), 2)
                self.assertEqual(shown, tune)
                self.assertEqual(built["target_turns"], turns)
                _, out, _ = run([text])
                self.assertIn(lines, out)
                self.assertEqual(list(built)[7:11], ["target_microhenries", "tune_percent", "target_turns",
                                                     "needs_thinner_wire"])

    def test_the_e12_pair_only_where_it_is_nearer_and_the_capacitors_mounted(self):
        # At 14 MHz 180 + 47 pF miss 227.37 pF by 0.37 pF, 220 pF alone by
        # 7.37; at 26.5 MHz 120 pF miss 120.12 pF by 0.12, the best pair
        # (120 + 1 pF) by 0.88; at 0.097 MHz 18000 + 15000 pF are 33000 pF,
        # no nearer than the one capacitor.
        cases = [
            # frequency, the pair's row (None: left out), the as-built line, the .s2p's parts line
            ("14", "  E12 pair      227 pF                  = 180 pF + 47 pF, -0.16 %\n",
             "  as built      227 pF                  with T68-6, 11 turns, 0.569 uH\n",
             "! C1 180 pF + 47 pF, C2 180 pF + 47 pF, L1 0.5687 uH, L2 0.5687 uH (T68-6, 11 turns)\n"),
            ("26.5", None, "  as built      120 pF                  with T37-6, 10 turns, 0.300 uH\n",
             "! C1 120 pF, C2 120 pF, L1 0.3 uH, L2 0.3 uH (T37-6, 10 turns)\n"),
            ("0.097", None, "  as built      33000 pF (33 nF)        with T68-3, 65 turns, 82.388 uH\n",
             "! C1 33000 pF, C2 33000 pF, L1 82.3875 uH, L2 82.3875 uH (T68-3, 65 turns)\n"),
        ]
        _, reports, _ = run_json([c[0] for c in cases])
        for (text, pair_row, built_line, s2p_line), r in zip(cases, reports):
            with self.subTest(frequency=text):
                assert_report(self, r, oracle.report(text))
                self.assertEqual(r["capacitors"]["e12_pair"] is None, pair_row is None)
                _, out, _ = run([text])
                self.assertEqual("  E12 pair " in out, pair_row is not None)
                if pair_row is not None:
                    self.assertIn(pair_row, out)
                self.assertIn(built_line, out)
                status, s2p, err = run(["--s2p", "-", text])
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(s2p.splitlines(True)[2], s2p_line)
        mounted = [r["as_built"]["picofarads"] for r in reports]
        self.assertEqual(mounted, [227, 120, 33000])

    def test_figures_at_exactly_1_10_and_100_mhz(self):
        # The worst return loss lies at the sweep's ends, a tenth and ten
        # times f: four significant digits there too, never "100.00".
        cases = [
            ("10", (100, 1), "  worst return  40.17 dB at 100.0 MHz   40.17 dB at 1.000 MHz\n"),
            ("1", (10, 0.1), "  worst return  40.17 dB at 10.00 MHz   40.16 dB at 0.1000 MHz\n"),
            ("0.1", (1, 0.01), "  worst return  40.17 dB at 1.000 MHz   40.17 dB at 0.01000 MHz\n"),
        ]
        _, reports, _ = run_json([c[0] for c in cases])
        for (text, at, line), r in zip(cases, reports):
            with self.subTest(frequency=text):
                # Exactly there, so the line shows a decade's own digits.
                response = r["response"]
                self.assertEqual((response["ideal"]["worst_return_loss_mhz"],
                                  response["as_built"]["worst_return_loss_mhz"]), at)
                _, out, _ = run([text])
                self.assertIn(line, out)

    def test_coils_are_listed_in_table_order_for_the_cores_whose_band_holds_the_frequency(self):
        _, reports, _ = run_json(["0.15", "10", "40"])
        cores = [[c["core"] for c in r["coils"]] for r in reports]
        self.assertEqual(cores[0], ["T37-3", "T50-3", "T68-3", "T37-1", "T50-1", "T68-1"])
        self.assertEqual(cores[1], ["T37-2", "T50-2", "T68-2", "T37-6", "T50-6", "T68-6",
                                    "T37-10", "T50-10", "T68-10"])
        self.assertEqual(cores[2], ["T37-6", "T50-6", "T68-6", "T37-10", "T50-10", "T68-10"])

    def test_plain_text_for_a_person(self):
        status, out, err = run(["9.0"])
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(parts_block(out), PLAIN_9)
        # Two frequencies: two blocks with a blank line between them.
        status, out, _ = run(["9.0", "0.1"])
        self.assertEqual(parts_block(out.split("\n\n")[0] + "\n"), PLAIN_9)
        self.assertTrue(out.split("\n\n")[1].startswith("0.1 MHz\n  C1 and C2     31831.9 pF (31.8319 nF) window's"))
        # Low down: capacitances in nF too, and the crossover to four digits.
        status, out, _ = run(["0.0901"])
        self.assertEqual(parts_block(out), PLAIN_0_0901)


AS_BUILT_KEYS = ["core", "picofarads", "microhenries", "crossover_mhz", "crossover_error_percent", "impedance_ohms",
                 "impedance_error_percent", "target_microhenries", "tune_percent", "target_turns", "needs_thinner_wire"]
# Where the parts are weighed.
WEIGHED_KEYS = ["turns", "capacitors_picofarads", "worse_error_percent", "nearest_parts", "alternatives"]
SET_KEYS = ["core", "turns", "microhenries", "picofarads", "capacitors_picofarads", "crossover_error_percent",
            "impedance_error_percent"]

WEIGHED_28_5 = """\
  as built      112 pF                  with T37-6, 10 turns, 0.300 uH
  to land on f  0.278 uH                lower L by 7.19 %: more than spreading reaches
                                        10 turns on T37-6 are already the nearest whole number
  crossover     27.457 MHz              -3.66 %
  impedance     51.75 ohms              +3.51 %
  both within   3.66 %                  where the nearest parts, 112 pF with T68-10, 9 turns, leave 3.79 %
  alternatives  112 pF = 100 pF + 12 pF with T68-10, 9 turns: crossover +3.65 %, impedance -3.79 %
                112 pF = 100 pF + 12 pF with T68-6, 8 turns: crossover -3.79 %, impedance +3.65 %
                104 pF = 82 pF + 22 pF  with T37-6, 10 turns: crossover -0.02 %, impedance +7.42 % (the crossover nearest f)
"""

PLAIN_9 = """\
9 MHz
  C1 and C2     353.7 pF                window's value 353.68807694453454 pF
  L1 and L2     0.88 uH                 window's value 0.8842201923613365 uH
  E12           330 pF                  -6.70 %
  E24           360 pF                  +1.78 %
  E12 pair      352 pF                  = 330 pF + 22 pF, -0.48 %
  coils         T37-2   AL 40 uH/100t   15 turns  0.900 uH    +1.78 %
                        AWG 22 (0.679 mm) fills 72 % of the hole, cut 244 mm (9.6 in)
                T50-2   AL 49 uH/100t   13 turns  0.828 uH    -6.35 %
                        AWG 18 (1.067 mm) fills 67 % of the hole, cut 284 mm (11.2 in)
                T68-2   AL 57 uH/100t   12 turns  0.821 uH    -7.17 %
                        AWG 16 (1.338 mm) fills 63 % of the hole, cut 314 mm (12.4 in)
                T37-6   AL 30 uH/100t   17 turns  0.867 uH    -1.95 %
                        AWG 23 (0.608 mm) fills 72 % of the hole, cut 266 mm (10.5 in)
                T50-6   AL 40 uH/100t   15 turns  0.900 uH    +1.78 %
                        AWG 19 (0.952 mm) fills 67 % of the hole, cut 315 mm (12.4 in)
                T68-6   AL 47 uH/100t   14 turns  0.921 uH    +4.18 %
                        AWG 16 (1.338 mm) fills 74 % of the hole, cut 358 mm (14.1 in)
  as built      352 pF                  with T37-2, 15 turns, 0.900 uH
  to land on f  0.888 uH                spread the turns to lower L by 1.29 %
  crossover     8.942 MHz               -0.65 %
  impedance     50.56 ohms              +1.13 %
  both within   1.13 %                  with the nearest parts: no set weighed betters them by 0.1 %
  alternatives  352 pF = 330 pF + 22 pF with T50-6, 15 turns: crossover -0.65 %, impedance +1.13 %
                352 pF = 330 pF + 22 pF with T37-6, 17 turns: crossover +1.23 %, impedance -0.74 %
                348 pF = 330 pF + 18 pF with T37-2, 15 turns: crossover -0.08 %, impedance +1.71 % (the crossover nearest f)
"""

PLAIN_0_0901 = """\
0.0901 MHz
  C1 and C2     35329.6 pF (35.3296 nF) window's value 35329.554886400736 pF
  L1 and L2     88.32 uH                window's value 88.32388721600185 uH
  E12           33000 pF (33 nF)        -6.59 %
  E24           36000 pF (36 nF)        +1.90 %
  E12 pair      35200 pF (35.2 nF)      = 33000 pF (33 nF) + 2200 pF (2.2 nF), -0.37 %
  coils         T37-3   AL 120 uH/100t  86 turns  88.752 uH   +0.48 %
                        even AWG 36 fills more than 75 % of the hole
                T50-3   AL 175 uH/100t  71 turns  88.218 uH   -0.12 %
                        AWG 32 (0.224 mm) fills 68 % of the hole, cut 1141 mm (44.9 in)
                T68-3   AL 195 uH/100t  67 turns  87.535 uH   -0.89 %
                        AWG 29 (0.312 mm) fills 73 % of the hole, cut 1307 mm (51.5 in)
  as built      35200 pF (35.2 nF)      with T68-3, 67 turns, 87.535 uH
  to land on f  88.644 uH               squeeze the turns to raise L by 1.27 %
  crossover     0.09067 MHz             +0.63 %
  impedance     49.87 ohms              -0.26 %
"""

BAND = oracle.OUTSIDE_BAND


class Refusals(unittest.TestCase):
    def test_each_refused_argument_is_named_with_its_reason(self):
        cases = [
            ("14,2", 'comma used as the decimal point; write "14.2"'),
            (" ,5e1", 'comma used as the decimal point; write ".5e1"'),
            ("14,2\t ", 'comma used as the decimal point; write "14.2"'),
            ("1,2,3", "not a number"),
            ("abc", "not a number"),
            ("", "not a number"),
            (" ", "not a number"),
            (".", "not a number"),
            ("1e", "not a number"),
            ("1+1", "not a number"),
            ("0x10", "not a number"),
            ("inf", "not a number"),
            ('1"', "not a number"),
            ("a\\b", "not a number"),
            ("7 M", "not a number"),
            ("MHz", "not a number"),
            ("14 MHz", 'the unit is not written; write "14"'),
            ("7MHz", 'the unit is not written; write "7"'),
            (" 1.4e1 mhz\n", 'the unit is not written; write "1.4e1"'),
            ("14,2 MHz", 'the unit is not written; write "14.2"'),
            ("3.5 kHz", oracle.OTHER_UNIT),
            ("1e6Hz", oracle.OTHER_UNIT),
            ("0.0014GHZ", oracle.OTHER_UNIT),
            # The band's true bound is 0.0900000035762786865234375.
            ("0.09", oracle.BELOW_BOUND),
            ("0.0900000035", oracle.BELOW_BOUND),
            ("9e-2", oracle.BELOW_BOUND),
            ("0.0899999999", BAND),
            ("54.1", BAND),
            ("54.000000000000007", BAND),
            ("-7", BAND),
            ("0", BAND),
            ("1e999", BAND),
        ]
        for text, reason in cases:
            with self.subTest(argument=text):
                self.assertEqual(oracle.read_frequency(text), (reason, None))
                message = 'vantrel-parts: "%s": %s\n' % (text, reason)
                status, out, err = run([text])
                self.assertEqual((status, out, err), (1, "", message))
                # The same message on standard error when the report is JSON.
                status, reports, err = run_json([text])
                self.assertEqual((status, reports, err), (1, [{"input": text, "error": reason}], message))

    def test_white_space_around_a_frequency(self):
        texts = ["9 ", " 9", "\t9\n", " 9\r\n", "9\v\f"]
        status, reports, err = run_json(texts)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([r["frequency_mhz"] for r in reports], [9] * len(texts))
        self.assertEqual([r["input"] for r in reports], texts)

    def test_the_command_goes_on_after_a_refusal(self):
        status, out, err = run(["60", "14", "x"])
        self.assertEqual(status, 1)
        self.assertTrue(out.startswith("14 MHz\n"))
        self.assertEqual(err.splitlines(), ['vantrel-parts: "60": ' + BAND, 'vantrel-parts: "x": not a number'])
        status, reports, _ = run_json(["60", "14", "x"])
        self.assertEqual([r.get("error") for r in reports], [BAND, None, "not a number"])
        self.assertEqual(reports[1]["capacitance"]["text"], "227.4 pF")

    def test_usage(self):
        for args in ([], ["--json"], ["--frequency", "9"], ["-x", "9"]):
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err.startswith("vantrel-parts: "), err)
                self.assertIn("--help", err)
        status, out, err = run(["--help"])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: vantrel-parts [--json] FREQUENCY...\n"))
        status, out, _ = run(["--version"])
        self.assertEqual((status, out.splitlines()[0]), (0, "vantrel-parts " + version_text()))
        # "--" ends the options, so a frequency may look like one.
        status, reports, _ = run_json(["--", "-5"])
        self.assertEqual((status, reports), (1, [{"input": "-5", "error": BAND}]))

    def test_any_argument_gives_valid_json_and_never_a_crash(self):
        # Together within the 32,767 characters of a Windows command line.
        odd = ["9" * 10000, "1" + "0" * 9999, "0." + "0" * 5000 + "1", "14,2" + " " * 2000, "é", "\"\\\u00e9x",
               "\x01\x7f"]
        status, reports, _ = run_json(odd)
        self.assertEqual(status, 1)
        self.assertEqual([r["input"] for r in reports], odd)
        comma = 'comma used as the decimal point; write "14.2"'
        self.assertEqual([r["error"] for r in reports], [BAND, BAND, BAND, comma] + ["not a number"] * 3)

    def test_bytes_that_are_not_utf8_come_back_as_latin1(self):
        # Each byte outside well-formed UTF-8 stands for its Latin-1
        # character; a sequence that is well-formed passes as it is.
        cases = [
            (b"\xc0\xaf", "\u00c0\u00af"),                  # overlong "/"
            (b"\xc1\xbf", "\u00c1\u00bf"),                  # overlong DEL
            (b"\xe0\x80\xaf", "\u00e0\u0080\u00af"),        # overlong in three bytes
            (b"\xed\xa0\x80", "\u00ed\u00a0\u0080"),        # a UTF-16 surrogate
            (b"\xf4\x90\x80\x80", "\u00f4\u0090\u0080\u0080"),  # beyond U+10FFFF
            (b"\xf8\x88\x80\x80\x80", "\u00f8\u0088\u0080\u0080\u0080"),
            (b"9\xe2\x82", "9\u00e2\u0082"),                # a lead byte cut short
            (b"\xe2\x82x", "\u00e2\u0082x"),
            (b"\x80", "\u0080"),                            # a lone continuation
            (b"\xff\xfe9", "\u00ff\u00fe9"),
            (b"\xc3\xa9", "\u00e9"),                        # well-formed: as it is
            (b"\xf4\x8f\xbf\xbf", "\U0010ffff"),
        ]
        # Through standard input, the bytes reach both builds unchanged.
        lines = b"\n".join(b for b, _ in cases)
        done = subprocess.run(command(OPTIONS.program, ["--json", "-"]), input=lines, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 1)
        # Strict UTF-8 first: a raw malformed byte would stop the decoding.
        reports = json.loads(done.stdout.decode("utf-8"))
        self.assertEqual([r["input"] for r in reports], [text for _, text in cases])
        self.assertEqual({r["error"] for r in reports}, {"not a number"})
        if OPTIONS.program.endswith(".exe"):
            return  # Wine converts the command line to the Windows code page
        done = subprocess.run([OPTIONS.program, "--json"] + [b for b, _ in cases], capture_output=True)
        self.assertEqual(done.returncode, 1)
        reports = json.loads(done.stdout.decode("utf-8"))
        self.assertEqual([r["input"] for r in reports], [text for _, text in cases])


class Sweep(unittest.TestCase):
    """Every text of the window's sweep that the strict reader takes gives
    the window's own texts; every other one is refused."""

    def test_sweep_texts(self):
        if not OPTIONS.sweep:
            self.skipTest("no sweep program named")
        listing = subprocess.run(command(OPTIONS.sweep, ["--list"]), capture_output=True, check=True).stdout
        window = {}
        for line in listing.replace(b"\r\n", b"\n").decode().splitlines():
            hex_text, *values = line.split("\t")
            window[bytes.fromhex(hex_text).decode()] = values
        accepted = [t for t in window if oracle.read_frequency(t)[0] is None]
        # Under Wine each start costs time: every accepted text, and a
        # spread of the refused ones.
        stride = 13 if OPTIONS.program.endswith(".exe") else 1
        refused = [t for t in window if oracle.read_frequency(t)[0] is not None][::stride]
        self.assertGreater(len(accepted), 5000)
        taken = set(accepted)
        checked = 0
        for chunk in chunks(accepted + refused, 2500):
            # After "--" a text such as "-e1" is a frequency, not an option.
            _, reports, _ = run_json(["--"] + chunk)
            for text, r in zip(chunk, reports, strict=True):
                if text in taken:
                    self.assertEqual([r["inductance"]["text"], r["capacitance"]["text"]], window[text], repr(text))
                else:
                    assert_report(self, r, oracle.report(text), repr(text))
                checked += 1
        self.assertEqual(checked, len(accepted) + len(refused))


def chunks(items, size):
    for i in range(0, len(items), size):
        yield items[i:i + size]


class BothBuilds(unittest.TestCase):
    """The native program and the Windows console exe print the same bytes."""

    def test_same_output_on_both_builds(self):
        if not OPTIONS.other:
            self.skipTest("no other build named")
        argument_lists = [
            [row[0] for row in TABLE] + ["0.15", "2", "40", ".0974", "60", "14,2", "abc", "", "0.137", "28.5",
                                         "0.0901", "1.8", "9 ", "14 MHz", "3.5 kHz", "0.09", "26.5", "0.097", "1.9",
                                         "1", "0.148", "44.5", "54", "28.7", "23.27"],
            ["--json"] + [row[0] for row in TABLE] + ["0.25", "1", "60", "14,2", "a\"b", "0.137", "28.5", "0.0901",
                                                     "14 MHz", "0.09", "26.5", "0.097", "1.9", "0.148", "44.5", "54",
                                                     "23.27"],
            ["--s2p", "-", "26.5"], ["--s2p", "-", "14"], ["--s2p", "-", "28.5"],
            ["--help"], ["--version"], [], ["--bogus"],
        ]
        for args in argument_lists:
            with self.subTest(args=args[:3]):
                self.assertEqual(run(args), run(args, OPTIONS.other))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--sweep")
    parser.add_argument("--other")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
