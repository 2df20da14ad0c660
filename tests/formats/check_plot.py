#!/usr/bin/env python3
"""quorvel --calc ... --plot: the SVG is valid XML (xmllint), self-contained SVG 1.1, and drawn
by a real renderer (rsvg-convert) it shows in pixels both curves with their highest point at
the x position of their centre frequency, the cut-offs asked for as vertical lines at their x
positions, the -3 dB level as a horizontal line at its height, and a mark on each curve where
it crosses the level 3 dB below its own peak. The frequency axis is labelled legibly, spreads a
narrow band over a good part of the picture and still shows the skirts of a wide one. The
positions come from the figures of --format json and from the axes the SVG itself labels.

    check_plot.py QUORVEL
"""
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

QUORVEL = sys.argv[1]
SVG = "{http://www.w3.org/2000/svg}"

EXACT, STANDARD, CUTOFF, LEVEL = (0x1C, 0x64, 0xD4), (0xE8, 0x59, 0x0C), (0x9C, 0x36, 0xB5), (0x2F, 0x9E, 0x44)

# Narrow and wide bands, the cut-offs in either order, the ends of the bounds.
DESIGNS = [("10000", "8800", "15000"), ("300", "3.4k", "10k"), ("1000", "2000", "1.5k"),
           ("10", "30", "10"), ("400k", "500k", "1M"), ("20", "20000", "4.7k")]
# Q 50, with standard parts whose edges lie near the exact ones.
NARROW = [("9.9k", "10.1k", "4.7k", "--series", "E96"), ("9.9k", "10.1k", "10k")]
# Bands of a decade and more.
WIDE = [("300", "3.4k", "10k"), ("20", "20000", "4.7k")]
# 20·log10(1/√2).
THREE_DB = 20 * math.log10(math.sqrt(0.5))
UNITS = {"Hz": 1, "kHz": 1e3, "MHz": 1e6}


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def coverage(pixel, colour):
    """How much of a white pixel `colour` covers, 0 to 1, as an anti-aliased edge leaves it:
    every channel moved from white toward the colour by the same share; 0 for other colours."""
    shares = [(255 - p) / (255 - c) for p, c in zip(pixel, colour) if 255 - c > 60]
    mean = sum(shares) / len(shares) if shares else 0
    if mean < 0.2 or max(shares) - min(shares) > 0.05 + 0.15 * mean:
        return 0.0
    for p, c in zip(pixel, colour):
        if 255 - c <= 60 and abs(p - c) > 60:
            return 0.0
    return min(1.0, mean)


def lines(sums, length):
    """The positions (weighted centres) of the runs of columns or rows whose summed coverage
    stands out, with each run's total, for lines drawn along `length` pixels."""
    runs, run = [], []
    for i, s in enumerate(sums + [0]):
        if s > 0.08 * length:
            run.append(i)
        elif run:
            total = sum(sums[j] for j in run)
            runs.append((sum(j * sums[j] for j in run) / total, total))
            run = []
    return [position for position, total in runs if total > 0.35 * length]


class Plot(unittest.TestCase):
    # Each design's figures, SVG and picture, made on the first test that asks for them.
    drawn = {}

    def draw(self, *design):
        if design not in Plot.drawn:
            Plot.drawn[design] = self.draw_afresh(*design)
        return Plot.drawn[design]

    def draw_afresh(self, fu, fo, r, *options):
        with tempfile.TemporaryDirectory() as tmp:
            svg_path, png_path = os.path.join(tmp, "plot.svg"), os.path.join(tmp, "plot.png")
            p = subprocess.run([QUORVEL, "--calc", fu, fo, r, *options, "--format", "json", "--plot", svg_path],
                               capture_output=True, timeout=30)
            self.assertEqual(p.returncode, 0, p.stderr)
            figures = json.loads(p.stdout)
            with open(svg_path, encoding="utf-8") as f:
                svg = f.read()
            lint = subprocess.run(["xmllint", "--noout", svg_path], capture_output=True)
            self.assertEqual(lint.returncode, 0, lint.stderr)
            subprocess.run(["rsvg-convert", svg_path, "-o", png_path], check=True)
            png = read_png(png_path)
        return figures, svg, png

    def test_valid_self_contained_svg_1_1(self):
        for design in DESIGNS:
            _, svg, _ = self.draw(*design)
            root = ET.fromstring(svg)
            self.assertEqual(root.tag, SVG + "svg")
            self.assertEqual(root.get("version"), "1.1")
            # No script, no link to anything outside, no font to fetch.
            self.assertNotIn("<script", svg)
            self.assertNotIn("href", svg)
            self.assertNotIn("@font-face", svg)
            self.assertEqual(re.findall(r"url\(([^)]*)\)", svg), ["#plot-area"] * svg.count("url("))
            self.assertTrue(root.find(SVG + "title").text.startswith("Bandfilter FU "))

    def test_curves_and_lines_where_the_figures_put_them(self):
        for fu, fo, r in DESIGNS:
            with self.subTest(design=(fu, fo, r)):
                figures, svg, (width, height, rows) = self.draw(fu, fo, r)
                root = ET.fromstring(svg)
                self.assertEqual((width, height), (int(root.get("width")), int(root.get("height"))))
                (left, top, right, bottom), x_of, y_of = self.axes(root)

                x0, x1, y0_, y1_ = int(left) + 2, int(right) - 1, int(top) + 2, int(bottom) - 1
                # Both curves show in the picture as it is.
                for colour in (EXACT, STANDARD):
                    shown = sum(coverage(rows[y][x], colour) > 0.5 for y in range(y0_, y1_) for x in range(x0, x1))
                    self.assertGreater(shown, 200, colour)
                # Each curve's centre, drawn alone (so that the other one hides nothing of it): a
                # band filter's response is symmetric about its centre on the logarithmic axis, so
                # the middle between its two crossings of the row 1 dB below its peak, a row that a
                # flat top leaves clear where its highest row would not.
                for curve, colour, centre, peak_db in (
                        ("exact", EXACT, figures["centre_hz"], figures["gain_db_value"]),
                        ("standard", STANDARD, figures["part_centre_hz"], figures["part_gain_db_value"])):
                    alone = self.render_alone(svg, curve)
                    row = round(y_of(peak_db - 1))
                    xs = [x for x in range(x0, x1) if coverage(alone[row][x], colour) > 0.5]
                    self.assertTrue(xs, curve)
                    self.assertAlmostEqual((min(xs) + max(xs)) / 2, x_of(centre), delta=2.5, msg=curve)

                # Columns covered in the cut-offs' colour are the two cut-off lines, and only they.
                columns = [sum(coverage(rows[y][x], CUTOFF) for y in range(y0_, y1_)) for x in range(width)]
                found = lines(columns, y1_ - y0_)
                wanted = sorted({round(x_of(figures["fu_hz"]), 6), round(x_of(figures["fo_hz"]), 6)})
                self.assertEqual(len(found), len(wanted), found)
                for x, want in zip(found, wanted):
                    self.assertAlmostEqual(x, want, delta=1)

                # The one row of the level's colour is the -3 dB level below the exact centre gain.
                line_rows = [sum(coverage(rows[y][x], LEVEL) for x in range(x0, x1)) for y in range(height)]
                found = lines(line_rows, x1 - x0)
                self.assertEqual(len(found), 1, found)
                self.assertAlmostEqual(found[0], y_of(figures["gain_db_value"] + THREE_DB), delta=1)

    def axes(self, root):
        """The plot area (left, top, right, bottom) and the functions from frequency to x and
        from dB to y, as the SVG's own tick labels give them: the first and last label of each
        axis, whose text is the value and whose anchor is the tick."""
        area = root.find(SVG + "defs/" + SVG + "clipPath/" + SVG + "rect")
        left, top = float(area.get("x")), float(area.get("y"))
        right, bottom = left + float(area.get("width")), top + float(area.get("height"))
        labels = self.frequency_labels(root, bottom)
        self.assertGreaterEqual(len(labels), 2)
        (f0, x0), (f1, x1) = labels[0], labels[-1]

        def x_of(f):
            return x0 + (math.log10(f) - math.log10(f0)) / (math.log10(f1) - math.log10(f0)) * (x1 - x0)

        ticks = [(float(t.text.split()[0]), float(t.get("y")) - 4) for t in root.iter(SVG + "text")
                 if t.text and re.fullmatch(r"-?\d+ dB", t.text) and float(t.get("x")) < left]
        self.assertGreaterEqual(len(ticks), 3)
        (d0, y0), (d1, y1) = ticks[0], ticks[-1]

        def y_of(db):
            return y0 + (db - d0) * (y1 - y0) / (d1 - d0)

        return (left, top, right, bottom), x_of, y_of

    def frequency_labels(self, root, bottom):
        """(Hz, x) of each label of the frequency axis, below the plot area."""
        labels = []
        for t in root.iter(SVG + "text"):
            m = re.fullmatch(r"(\d+(?:\.\d+)?) (Hz|kHz|MHz)", t.text or "")
            if m and bottom < float(t.get("y")) < bottom + 30:
                labels.append((float(m.group(1)) * UNITS[m.group(2)], float(t.get("x"))))
        return labels

    def render_alone(self, svg, curve):
        return self.render_keeping(svg, {curve})

    def render_keeping(self, svg, kept, window=None):
        """The picture drawn with only the curves and groups of marks whose ids are `kept`: the
        whole picture, or a window (left, top, width, height) of it at the same scale without
        the grid and the lines."""
        root = ET.fromstring(svg)
        for group in list(root.iter(SVG + "g")):
            for child in list(group):
                if child.tag == SVG + "polyline" and child.get("id") not in kept:
                    group.remove(child)
        for group in list(root):
            if group.get("id", "").endswith("-edges") and group.get("id") not in kept:
                root.remove(group)
        if window:
            # Alone on white: nothing else blends into the edges of its pixels.
            for group in list(root):
                if group.get("id") in ("grid", "markers"):
                    root.remove(group)
            root.set("viewBox", " ".join(str(v) for v in window))
            root.set("width", str(window[2]))
            root.set("height", str(window[3]))
        with tempfile.TemporaryDirectory() as tmp:
            svg_path, png_path = os.path.join(tmp, "alone.svg"), os.path.join(tmp, "alone.png")
            ET.ElementTree(root).write(svg_path, encoding="utf-8", xml_declaration=True)
            subprocess.run(["rsvg-convert", svg_path, "-o", png_path], check=True)
            return read_png(png_path)[2]

    def edges_drawn(self, design):
        """For each curve and each of its -3 dB edges (from the figures): where the edge should
        lie, where the curve drawn alone crosses the row of its own -3 dB level, and the
        centre of its mark drawn alone (or None), in picture coordinates. Each drawn only in a
        small window around where it should be."""
        figures, svg, _ = self.draw(*design)
        _, x_of, y_of = self.axes(ET.fromstring(svg))
        found = {}
        for curve, prefix in (("exact", ""), ("standard", "part_")):
            colour = EXACT if curve == "exact" else STANDARD
            y = y_of(figures[prefix + "gain_db_value"] + THREE_DB)
            for edge in ("lower", "upper"):
                x = x_of(figures[prefix + "edge_" + edge + "_hz"])
                wx, wy = math.floor(x) - 24, math.floor(y) - 24
                window = (wx, wy, 48, 48)
                # Where the curve's stroke lies in the rows of pixels whose centres lie either
                # side of the level (the run of its pixels nearest the edge), interpolated to
                # the level.
                alone = self.render_keeping(svg, {curve}, window)
                above = math.floor(y - 0.5)
                centres = [self.run_nearest(alone[row - wy], colour, x - wx) for row in (above, above + 1)]
                crossing = None
                if None not in centres:
                    share = y - (above + 0.5)
                    crossing = wx + centres[0] + (centres[1] - centres[0]) * share
                # The mark: the centre of its pixels.
                mark = [(wx + i + 0.5, wy + j + 0.5, coverage(pixel, colour))
                        for j, pixels in enumerate(self.render_keeping(svg, {curve + "-edges"}, window))
                        for i, pixel in enumerate(pixels)]
                total = sum(c for _, _, c in mark)
                centre = (sum(i * c for i, _, c in mark) / total, sum(j * c for _, j, c in mark) / total) if total > 3 else None
                found[curve, edge] = ((x, y), crossing, centre)
        return found

    @staticmethod
    def run_nearest(row, colour, x):
        """The middle of the run of pixels `colour` covers in `row` that lies nearest x."""
        runs, run = [], []
        for i, pixel in enumerate(row + [(255, 255, 255)]):
            c = coverage(pixel, colour)
            if c > 0:
                run.append((i + 0.5, c))
            elif run:
                runs.append(sum(p * c for p, c in run) / sum(c for _, c in run))
                run = []
        return min(runs, key=lambda p: abs(p - x)) if runs else None

    def test_edges_marked_where_each_curve_crosses_its_own_level(self):
        for design in DESIGNS + NARROW:
            for (curve, edge), ((x, y), crossing, mark) in self.edges_drawn(design).items():
                with self.subTest(design=design, curve=curve, edge=edge):
                    self.assertIsNotNone(crossing)
                    self.assertAlmostEqual(crossing, x, delta=1)
                    self.assertIsNotNone(mark)
                    self.assertAlmostEqual(mark[0], crossing, delta=1)
                    self.assertAlmostEqual(mark[1], y, delta=1)

    def test_narrow_band_spread_over_a_fifth(self):
        for design in NARROW:
            figures, svg, _ = self.draw(*design)
            self.assertAlmostEqual(figures["q_value"], 50, delta=0.5)
            (left, _, right, _), _, _ = self.axes(ET.fromstring(svg))
            found = self.edges_drawn(design)
            lower, upper = found["exact", "lower"][1], found["exact", "upper"][1]
            self.assertGreaterEqual(upper - lower, (right - left) / 5, design)

    def test_wide_bands_show_their_skirts(self):
        # At both ends of the axis the exact curve has fallen well below its peak (or out of
        # the picture), as a decade beyond each edge of a wide band shows it.
        for design in WIDE:
            figures, svg, _ = self.draw(*design)
            (left, top, right, bottom), _, y_of = self.axes(ET.fromstring(svg))
            alone = self.render_alone(svg, "exact")
            for x in (int(left) + 2, int(right) - 2):
                rows = [y for y in range(int(top) + 1, int(bottom)) if coverage(alone[y][x], EXACT) > 0.5]
                y = (sum(rows) / len(rows) + 0.5) if rows else bottom
                db = (y - y_of(0)) / (y_of(1) - y_of(0))
                self.assertLessEqual(db, figures["gain_db_value"] - 18, (design, x))

    def test_frequency_labels_legible(self):
        # A few labels over any span, each where the scale of the first and last puts it, and
        # drawn apart from each other.
        for design in DESIGNS + NARROW:
            with self.subTest(design=design):
                _, svg, (width, _, rows) = self.draw(*design)
                root = ET.fromstring(svg)
                (_, _, _, bottom), x_of, _ = self.axes(root)
                labels = self.frequency_labels(root, bottom)
                self.assertGreaterEqual(len(labels), 3)
                for (f, x), (g, x2) in zip(labels, labels[1:]):
                    self.assertLess(f, g)
                for f, x in labels:
                    self.assertAlmostEqual(x_of(f), x, delta=0.5)
                # The columns with ink in the labels' rows, gathered where less than 8 blank
                # columns part them: one cluster a label, around its anchor.
                inked = [x for x in range(width)
                         if any(coverage(rows[y][x], (0, 0, 0)) > 0.3 for y in range(int(bottom) + 9, int(bottom) + 27))]
                clusters = [[inked[0]]]
                for x in inked[1:]:
                    if x - clusters[-1][-1] > 8:
                        clusters.append([])
                    clusters[-1].append(x)
                self.assertEqual(len(clusters), len(labels), [(c[0], c[-1]) for c in clusters])
                for c, (_, x) in zip(clusters, labels):
                    self.assertAlmostEqual((c[0] + c[-1] + 1) / 2, x, delta=4)

    def test_to_standard_output_and_refused(self):
        p = subprocess.run([QUORVEL, "-c", "300", "3.4k", "10k", "--plot", "-"], capture_output=True)
        self.assertEqual(p.returncode, 0)
        self.assertTrue(p.stdout.startswith(b"<?xml"))
        ET.fromstring(p.stdout)
        cases = [
            (["-c", "-", "--plot", "x.svg"], 2,
             "quorvel: --plot zeichnet einen Entwurf, nicht die Zeilen der Standardeingabe (siehe quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", "-", "--format", "json"], 2,
             "quorvel: --plot - schreibt das Bild auf die Standardausgabe, ohne --format und --spice (siehe quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", ""], 2,
             "quorvel: --plot braucht einen Dateinamen oder - (siehe quorvel --help)\n"),
            (["--plot", "x.svg"], 2, "quorvel: die Option \"--plot\" gilt nur mit --calc (siehe quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", "/nonexistent/x.svg"], 1,
             "quorvel: \"/nonexistent/x.svg\": " + os.strerror(2) + "\n"),
        ]
        for args, status, message in cases:
            p = subprocess.run([QUORVEL] + args, capture_output=True, stdin=subprocess.DEVNULL)
            self.assertEqual((p.returncode, p.stderr.decode()), (status, message), args)
            self.assertEqual(p.stdout, b"", args)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
