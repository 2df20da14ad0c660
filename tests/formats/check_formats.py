#!/usr/bin/env python3
"""quorvel --calc --format json and csv, read with Python's own json and csv modules and with
jq: every line parses, the fields are those of fields.txt (written by hand from the manual page)
in that order and of their kind, the manual pages list the same fields, and every figure is
the one the text output shows for the same design: the amplifier's and the source's rows, the
worst case, the Monte Carlo where it ran (and null where it did not), the warnings.

    check_formats.py QUORVEL FIELDS_TXT MANUAL_EN MANUAL_DE
"""
import csv
import decimal
import io
import json
import math
import re
import subprocess
import sys
import unittest

QUORVEL, FIELDS_TXT, MANUAL_EN, MANUAL_DE = sys.argv[1:5]

# A bank of designs: comments, an empty line, a wrong line, a comma as decimal sign (which
# CSV must quote), units and prefixes, both orders of the cut-offs, the ends of the bounds.
BANK = """# a small bank
10000 8800 15000
300\t3.4k 10k

10kHz 8,8k 15kOhm
nonsense 1 2
1000 2000 1.5k\u03a9
10 11 15000
500000 500000 1M
10 30 10
"""
GOOD_LINES = [2, 3, 5, 7, 8, 9, 10]
# The bank again with the Monte Carlo and options of their own, each figure to be seen in the
# fields.
MONTE_CARLO = ["--monte-carlo", "--swing", "12V", "--within", "3", "--c-tolerance", "5%"]
MONTE_CARLO_FIELDS = ["tol_edge_lower_p05_hz", "tol_edge_lower_p50_hz", "tol_edge_lower_p95_hz",
                      "tol_edge_upper_p05_hz", "tol_edge_upper_p50_hz", "tol_edge_upper_p95_hz", "tol_yield_pct"]


def fields():
    out = []
    with open(FIELDS_TXT, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, kind = line.split()
                out.append((name, kind))
    return out


def run(args, stdin=""):
    p = subprocess.run([QUORVEL] + args, input=stdin.encode("utf-8"), capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8")


def text_figures(block_exact, block_parts):
    """The figures of one design as the text output shows them, by field name."""
    f = {}
    rows = {}
    for line in block_exact.splitlines() + block_parts.splitlines():
        label, _, rest = line.partition(":")
        rows.setdefault(label.strip(), []).append(rest.strip())
    centre, centre_parts = rows["Frequenz-Mitte"]
    f["centre_khz"] = re.fullmatch(r"(\S+)Khz", centre).group(1)
    f["bandwidth_khz"] = re.fullmatch(r"(\S+)Khz", rows["Bandbreite"][0]).group(1)
    q, q_parts = rows["G\u00fcte"]
    f["q"] = q
    c1, c1_parts = rows["C1"]
    c2, c2_parts = rows["C2"]
    f["c1_nf"], f["c1_pf"] = re.fullmatch(r"(\S+)nf  oder (\S+)pf", c1).groups()
    f["c2_nf"], f["c2_pf"] = re.fullmatch(r"(\S+)nf  oder (\S+)pf", c2).groups()
    for prefix, band, gain in (("", rows["-3 dB"][0], rows["Verst\u00e4rkung"][0]),
                               ("part_", rows["-3 dB"][1], rows["Verst\u00e4rkung"][1])):
        f[prefix + "edge_lower"], f[prefix + "edge_upper"] = band.split(" bis ")
        f[prefix + "gain"], f[prefix + "gain_db"] = re.fullmatch(r"(\S+) \((\S+) dB\)", gain).groups()
    f["series"] = re.fullmatch(r"Normwerte (E\d+)", [k for k in rows if k.startswith("Normwerte")][0]).group(1)
    for name, shown in (("part_c1", c1_parts), ("part_c2", c2_parts), ("part_r", rows["R"][0]),
                        ("part_centre", centre_parts), ("part_q", q_parts)):
        value, deviation = re.fullmatch(r"(.+?)  +([-+]\d+\.\d\d %)", shown).groups()
        f[name] = value
        f[name + "_deviation"] = deviation
    return f


PREFIXES = {"n": 1e-9, "\u00b5": 1e-6, "m": 1e-3, "": 1, "k": 1e3, "M": 1e6, "G": 1e9}


def shown_figure(shown, unit):
    """A figure as the text shows it, "73.70 kHz": its value in the unit and half its last
    digit, the most it may lie from the number it stands for."""
    number, prefix = re.fullmatch(r"(\d+(?:\.\d+)?) (|n|\u00b5|m|k|M|G)" + unit, shown).groups()
    digits = number.partition(".")[2]
    return float(number) * PREFIXES[prefix], 0.5 * 10.0 ** -len(digits) * PREFIXES[prefix]


def amplifier_and_tolerance_rows(block_exact, block_parts):
    """The rows after the band rows, by field name: (value, how far it may lie) for figures,
    None for a GBW no amplifier reaches; and the number of Warnung lines."""
    f = {}
    warnings = 0
    for prefix, block in (("", block_exact), ("part_", block_parts)):
        for line in block.splitlines():
            label, _, rest = line.partition(":")
            label, rest = label.strip(), rest.strip()
            if label == "GBW n\u00f6tig":
                f[prefix + "gbw_needed_hz"] = None if rest.startswith("keiner reicht") else shown_figure(rest, "Hz")
            elif label == "Eingang |Z|":
                f[prefix + "input_impedance_ohm"] = shown_figure(rest, "\u03a9")
            elif label == "Eingang max.":
                shown, swing = re.fullmatch(r"(.+) \(Ausgang (\S+) V\)", rest).groups()
                f[prefix + "max_input_v"] = shown_figure(shown, "V")
                f["swing_v"] = (float(swing), 0)
            elif label == "Toleranzen":
                c, r = re.fullmatch(r"C \u00b1(\S+) %, R \u00b1(\S+) %, jedes Teil f\u00fcr sich", rest).groups()
                f["c_tolerance_pct"], f["r_tolerance_pct"] = (float(c), 0), (float(r), 0)
            elif label.startswith("Ecken, "):
                edge = "lower" if label.endswith("unten") else "upper"
                low, high = rest.split(" bis ")
                f["tol_edge_%s_min_hz" % edge] = shown_figure(low, "Hz")
                f["tol_edge_%s_max_hz" % edge] = shown_figure(high, "Hz")
            elif label.startswith("5/50/95 %, "):
                edge = "lower" if label.endswith("unten") else "upper"
                for point, shown in zip(("p05", "p50", "p95"), rest.split(" / ")):
                    f["tol_edge_%s_%s_hz" % (edge, point)] = shown_figure(shown, "Hz")
            elif label == "Ausbeute":
                yield_pct, within = re.fullmatch(r"(\S+) % mit beiden Grenzen auf \u00b1(\S+) % am Band", rest).groups()
                f["tol_yield_pct"] = shown_figure(yield_pct + " ", "")
                f["within_pct"] = (float(within), 0)
            elif label == "Warnung":
                warnings += 1
    return f, warnings


def ohms_of(shown):
    """The ohms of an R as the text shows it, "22.6 k\u03a9 (E96)" or "15.00 k\u03a9"."""
    number, unit = re.fullmatch(r"(\S+) (|k|M)\u03a9(?: \(E\d+\))?", shown).groups()
    return float(decimal.Decimal(number) * {"": 1, "k": 1000, "M": 1000000}[unit])


def blocks_of_text(text):
    """Each design's two blocks, the exact parts' and the standard set's."""
    blocks = text.rstrip("\n").split("\n\n")
    assert len(blocks) % 2 == 0, blocks
    return [(blocks[i], blocks[i + 1]) for i in range(0, len(blocks), 2)]


def designs_of_text(text):
    return [text_figures(*blocks) for blocks in blocks_of_text(text)]


class Formats(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fields = fields()
        cls.names = [n for n, _ in cls.fields]
        cls.outputs = {}
        for fmt in ("text", "json", "csv"):
            status, out, err = run(["--calc", "-", "--format", fmt], BANK)
            cls.outputs[fmt] = (status, out, err)
        # Each JSON line a JSON text on its own: no other line needed.
        cls.objects = [json.loads(line) for line in cls.outputs["json"][1].splitlines()]
        cls.monte_carlo_text = run(["--calc", "-"] + MONTE_CARLO, BANK)[1]
        cls.monte_carlo_objects = [json.loads(line) for line in
                                   run(["--calc", "-", "--format", "json"] + MONTE_CARLO, BANK)[1].splitlines()]

    def test_the_wrong_line_is_named_and_the_others_computed(self):
        for fmt, (status, out, err) in self.outputs.items():
            self.assertEqual(status, 2, fmt)
            self.assertEqual(err, 'quorvel: line 6: FU "nonsense": not a number\n', fmt)

    def test_every_json_line_parses_with_the_fields_in_order(self):
        self.assertEqual(len(self.objects), len(GOOD_LINES))
        for obj, number in zip(self.objects, GOOD_LINES):
            self.assertEqual(list(obj), self.names)
            self.assertEqual(obj["line"], number)
            for name, kind in self.fields:
                if kind == "text":
                    self.assertIsInstance(obj[name], str, name)
                elif kind == "number":
                    self.assertIsInstance(obj[name], (int, float), name)
                    self.assertTrue(math.isfinite(obj[name]), name)
                elif kind == "text_or_null":
                    self.assertTrue(obj[name] is None or isinstance(obj[name], str), name)
                elif kind == "number_or_null":
                    self.assertTrue(obj[name] is None or math.isfinite(obj[name]), name)
                elif kind == "codes":
                    self.assertIsInstance(obj[name], list, name)
                    for code in obj[name]:
                        self.assertRegex(code, r"^[a-z0-9_]+$", name)
                else:
                    self.assertTrue(obj[name] is None or isinstance(obj[name], int), name)

    def test_csv_has_one_header_and_the_same_fields_as_json(self):
        rows = list(csv.reader(io.StringIO(self.outputs["csv"][1], newline="")))
        self.assertEqual(rows[0], self.names)
        self.assertEqual(len(rows) - 1, len(self.objects))
        for row, obj in zip(rows[1:], self.objects):
            self.assertEqual(len(row), len(self.names))
            for (name, kind), value in zip(self.fields, row):
                if kind == "text":
                    self.assertEqual(value, obj[name], name)
                elif kind == "text_or_null":
                    self.assertEqual(value, obj[name] or "", name)
                elif kind == "codes":
                    self.assertEqual(value.split(";") if value else [], obj[name], name)
                elif kind == "number_or_null" and obj[name] is None:
                    self.assertEqual(value, "", name)
                else:
                    # '.' as the decimal sign, the same double as in JSON
                    self.assertNotIn(",", value, name)
                    self.assertEqual(float(value), obj[name], name)
        # The comma of "8,8k" is inside a quoted field.
        self.assertIn(',"8,8k",', self.outputs["csv"][1])

    def test_figures_equal_the_text_output(self):
        shown = designs_of_text(self.outputs["text"][1])
        self.assertEqual(len(shown), len(self.objects))
        for figures, obj in zip(shown, self.objects):
            for name, text in figures.items():
                self.assertEqual(obj[name], text, name)

    def test_numbers_agree_with_their_figures(self):
        for o in self.objects:
            self.assertAlmostEqual(float(o["centre_khz"]), o["centre_hz"] / 1000, delta=0.00051)
            self.assertAlmostEqual(float(o["bandwidth_khz"]), o["bandwidth_hz"] / 1000, delta=0.00051)
            self.assertAlmostEqual(float(o["q"]), o["q_value"], delta=0.00051)
            self.assertAlmostEqual(float(o["c1_nf"]), o["c1_farad"] * 1e9, delta=0.00051)
            self.assertAlmostEqual(float(o["c2_pf"]), o["c2_farad"] * 1e12, delta=0.0005 * max(1, o["c2_farad"] * 1e12 / 1e15))
            self.assertAlmostEqual(float(o["part_c1_deviation"].rstrip(" %")), o["part_c1_deviation_pct"], delta=0.005)
            self.assertAlmostEqual(o["part_c1_deviation_pct"], (o["part_c1_farad"] / o["c1_farad"] - 1) * 100, delta=1e-9)
            self.assertAlmostEqual(o["gain_db_value"], 20 * math.log10(o["gain_value"]), delta=1e-9)
            self.assertEqual(ohms_of(o["part_r"]), o["part_r_ohm"])
            self.assertAlmostEqual(float(o["part_r_deviation"].rstrip(" %")), o["part_r_deviation_pct"], delta=0.005)
            self.assertAlmostEqual(o["part_r_deviation_pct"], (o["part_r_ohm"] / o["r_ohm"] - 1) * 100, delta=1e-9)
            self.assertLess(o["edge_lower_hz"], o["edge_upper_hz"])

    def test_amplifier_and_tolerance_figures_equal_the_text_output(self):
        for text, objects in ((self.outputs["text"][1], self.objects),
                              (self.monte_carlo_text, self.monte_carlo_objects)):
            designs = blocks_of_text(text)
            self.assertEqual(len(designs), len(objects))
            for blocks, obj in zip(designs, objects):
                figures, warnings = amplifier_and_tolerance_rows(*blocks)
                self.assertEqual(len(figures), 21 if obj["tol_yield_pct"] is not None else 13, blocks)
                for name, shown in figures.items():
                    if shown is None:
                        self.assertIsNone(obj[name], name)
                    else:
                        value, half_digit = shown
                        self.assertLessEqual(abs(obj[name] - value), half_digit * (1 + 1e-9), name)
                self.assertEqual(warnings, len(obj["warnings"]), blocks)

    def test_the_monte_carlo_only_when_asked_for(self):
        for obj in self.objects:
            for name in MONTE_CARLO_FIELDS:
                self.assertIsNone(obj[name], name)
        for obj in self.monte_carlo_objects:
            for name in MONTE_CARLO_FIELDS:
                self.assertIsNotNone(obj[name], name)
            self.assertEqual((obj["swing_v"], obj["within_pct"], obj["c_tolerance_pct"]), (12, 3, 5))

    def test_amplifier_and_tolerance_figures_agree(self):
        for o in self.objects + self.monte_carlo_objects:
            for prefix, gain in (("", o["gain_value"]), ("part_", o["part_gain_value"])):
                gbw = o[prefix + "gbw_needed_hz"]
                if gbw is not None:
                    self.assertEqual(float("%.3g" % gbw), gbw, prefix)  # rounded to three digits
                self.assertAlmostEqual(o[prefix + "max_input_v"] * gain / o["swing_v"], 1, delta=1e-12)
            q = o["q_value"]
            self.assertAlmostEqual(o["input_impedance_ohm"] * 2 * q * math.sqrt(1 + q * q) / o["r_ohm"], 1, delta=1e-9)
            for edge in ("lower", "upper"):
                low, high = o["tol_edge_%s_min_hz" % edge], o["tol_edge_%s_max_hz" % edge]
                self.assertTrue(low <= o["part_edge_%s_hz" % edge] <= high, edge)
                points = [o["tol_edge_%s_%s_hz" % (edge, p)] for p in ("p05", "p50", "p95")]
                if points[0] is not None:
                    self.assertTrue(low <= points[0] <= points[1] <= points[2] <= high, edge)
            if o["tol_yield_pct"] is not None:
                self.assertTrue(0 <= o["tol_yield_pct"] <= 100)
                # A share of 10,000 builds: a whole number of hundredths of a per cent.
                self.assertAlmostEqual(o["tol_yield_pct"] * 100, round(o["tol_yield_pct"] * 100), delta=1e-6)

    def test_values_given_as_arguments_have_no_line(self):
        status, out, _ = run(["--calc", "10000", "8800", "15000", "--format", "json"])
        self.assertEqual(status, 0)
        obj = json.loads(out)
        self.assertIsNone(obj["line"])
        # One design alone always has the Monte Carlo.
        for name in MONTE_CARLO_FIELDS:
            self.assertIsNotNone(obj[name], name)
        self.assertEqual((obj["fu"], obj["fo"], obj["r"]), ("10000", "8800", "15000"))
        status, out, _ = run(["--calc", "10000", "8800", "15000", "--format", "csv"])
        rows = list(csv.reader(io.StringIO(out, newline="")))
        self.assertEqual(len(rows), 2)
        self.assertEqual(rows[1][0], "")

    def test_r_kept_or_from_its_series(self):
        # (options, part_r as shown, part_r_series in JSON, in CSV)
        cases = ((["--keep-r"], "15.00 k\u03a9", None, ""),
                 (["--r-series", "E24"], "30 k\u03a9 (E24)", "E24", "E24"),
                 ([], "22.6 k\u03a9 (E96)", "E96", "E96"))
        for options, shown, in_json, in_csv in cases:
            status, out, _ = run(["--calc", "10000", "8800", "15000", "--format", "json"] + options)
            self.assertEqual(status, 0, options)
            obj = json.loads(out)
            self.assertEqual((obj["part_r"], obj["part_r_series"]), (shown, in_json), options)
            _, out, _ = run(["--calc", "10000", "8800", "15000", "--format", "csv"] + options)
            header, row = csv.reader(io.StringIO(out, newline=""))
            self.assertEqual(row[header.index("part_r_series")], in_csv, options)
        obj = json.loads(run(["--calc", "10000", "8800", "15000", "--format", "json", "--keep-r"])[1])
        self.assertEqual((obj["part_r_ohm"], obj["part_r_deviation_pct"]), (15000, 0))

    def test_jq_reads_it_too(self):
        out = subprocess.run(["jq", "-e", "-r", "[.line, .part_c2, .series] | @tsv"],
                             input=self.outputs["json"][1].encode(), capture_output=True, check=True).stdout.decode()
        self.assertEqual(out.splitlines(), ["%d\t%s\t%s" % (o["line"], o["part_c2"], o["series"]) for o in self.objects])

    def test_the_manual_pages_list_these_fields(self):
        for page in (MANUAL_EN, MANUAL_DE):
            with open(page, encoding="utf-8") as f:
                text = f.read()
            # The list: ".TP" or ".TQ", then ".B name", for each field, after the line ".\\\" fields".
            listed = re.findall(r"^\.T[PQ]\n\.B (\S+)$", text.split('.\\" fields\n', 1)[1], re.M)
            self.assertEqual(listed[:len(self.names)], self.names, page)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
