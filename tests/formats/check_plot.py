#!/usr/bin/env python3
"""quorvel --calc ... --plot: the SVG is valid XML (xmllint), self-contained SVG 1.1, and drawn
by a real renderer (rsvg-convert) it shows in pixels both curves with their highest point at
the x position of their centre frequency, the cut-offs asked for as vertical lines at their x
positions, the -3 dB level as a horizontal line at its height, and a mark on each curve where
it crosses the level 3 dB below its own peak. Behind the standard curve, the band of 5 % to
95 % of the builds within the parts' tolerances lies where a Monte Carlo of this test's own
puts it; in the phase panel each curve passes -180 degrees at its centre and -135 and -225 at
its -3 dB edges. The frequency axis is labelled legibly, spreads a narrow band over a good
part of the picture and still shows the skirts of a wide one. The positions come from the
figures of --format json and from the axes the SVG itself labels.

    check_plot.py QUORVEL
"""
import json
import math
import os
import random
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
# Designs, the tolerances --calc gives their parts, per cent (capacitors by series: E6 20 %,
# E12 10 %, E96 1 %; R by its series, E96 1 %, or 1 % when kept), and what the builds do: in
# most the standard curve lies within the 5-95 % band, but where the parts move the band by
# more than its width (Q 50 with 10 % capacitors) nearly every build is off tune and the
# curve's own peak lies above 95 % of them; a narrow band spreads wider at its edges, where
# the response is steep, than at its centre.
EDGES_AND_CENTRE = {"lower", "centre", "upper"}
TOLERANCES = [  # design, C %, R %, where the curve lies within the band, wider at the edges
    (("10000", "8800", "15000"), 10, 1, EDGES_AND_CENTRE, True),
    (("9.9k", "10.1k", "4.7k", "--series", "E96"), 1, 1, EDGES_AND_CENTRE, True),
    (("300", "3.4k", "10k", "--series", "E6"), 20, 1, EDGES_AND_CENTRE, False),
    (("9.9k", "10.1k", "10k"), 10, 1, {"lower", "upper"}, False),
    (("9.9k", "10.1k", "10k", "--series", "E96", "--keep-r"), 1, 1, EDGES_AND_CENTRE, True),
]
UNITS = {"Hz": 1, "kHz": 1e3, "MHz": 1e6}
WHITE = (255, 255, 255)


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
    # A row filtered by the row above (the commonest kind) is added to it byte by byte in one
    # step: the low seven bits of each byte summed, the top bit of each put back without carry.
    low, high = int.from_bytes(b"\x7f" * stride, "big"), int.from_bytes(b"\x80" * stride, "big")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 2:
            a, b = int.from_bytes(line, "big"), int.from_bytes(previous, "big")
            line = bytearray((((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(stride, "big"))
        for i in range(stride if kind in (1, 3, 4) else 0):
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
    if pixel == WHITE:
        return 0.0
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
    # Each design's figures and SVG, made on the first test that asks for them.
    drawn = {}

    def draw(self, *design):
        if design not in Plot.drawn:
            Plot.drawn[design] = self.draw_afresh(*design)
        return Plot.drawn[design]

    def draw_afresh(self, fu, fo, r, *options):
        with tempfile.TemporaryDirectory() as tmp:
            svg_path = os.path.join(tmp, "plot.svg")
            p = subprocess.run([QUORVEL, "--calc", fu, fo, r, *options, "--format", "json", "--plot", svg_path],
                               capture_output=True, timeout=30)
            self.assertEqual(p.returncode, 0, p.stderr)
            figures = json.loads(p.stdout)
            with open(svg_path, encoding="utf-8") as f:
                svg = f.read()
            lint = subprocess.run(["xmllint", "--noout", svg_path], capture_output=True)
            self.assertEqual(lint.returncode, 0, lint.stderr)
        return figures, svg

    def test_valid_self_contained_svg_1_1(self):
        for design in DESIGNS:
            _, svg = self.draw(*design)
            root = ET.fromstring(svg)
            self.assertEqual(root.tag, SVG + "svg")
            self.assertEqual(root.get("version"), "1.1")
            # No script, no link to anything outside, no font to fetch.
            self.assertNotIn("<script", svg)
            self.assertNotIn("href", svg)
            self.assertNotIn("@font-face", svg)
            self.assertLessEqual(set(re.findall(r"url\(([^)]*)\)", svg)), {"#plot-area", "#phase-area"})
            self.assertEqual(len(re.findall(r"url\(#", svg)), svg.count("url("))
            self.assertTrue(root.find(SVG + "title").text.startswith("Bandfilter FU "))

    def test_curves_and_lines_where_the_figures_put_them(self):
        for fu, fo, r in DESIGNS:
            with self.subTest(design=(fu, fo, r)):
                figures, svg = self.draw(fu, fo, r)
                root = ET.fromstring(svg)
                (left, top, right, bottom), x_of, y_of = self.axes(root)

                x0, x1, y0_, y1_ = int(left) + 2, int(right) - 1, int(top) + 2, int(bottom) - 1
                # The inside of the panel as it is drawn: rows from y0_, columns from x0.
                panel = self.render(svg, (x0, y0_, x1 - x0, y1_ - y0_))
                # Both curves show in the picture as it is.
                for colour in (EXACT, STANDARD):
                    shown = sum(coverage(pixel, colour) > 0.5 for row in panel for pixel in row)
                    self.assertGreater(shown, 200, colour)
                # Each curve's centre, drawn alone (so that the other one hides nothing of it): a
                # band filter's response is symmetric about its centre on the logarithmic axis, so
                # the middle between its two crossings of the row 1 dB below its peak, a row that a
                # flat top leaves clear where its highest row would not.
                for curve, colour, centre, peak_db in (
                        ("exact", EXACT, figures["centre_hz"], figures["gain_db_value"]),
                        ("standard", STANDARD, figures["part_centre_hz"], figures["part_gain_db_value"])):
                    row = round(y_of(peak_db - 1))
                    alone = self.render(svg, (x0, row, x1 - x0, 1), {curve})[0]
                    xs = [x0 + i for i, pixel in enumerate(alone) if coverage(pixel, colour) > 0.5]
                    self.assertTrue(xs, curve)
                    self.assertAlmostEqual((min(xs) + max(xs)) / 2, x_of(centre), delta=2.5, msg=curve)

                # Columns covered in the cut-offs' colour are the two cut-off lines, and only they.
                columns = [sum(coverage(row[i], CUTOFF) for row in panel) for i in range(x1 - x0)]
                found = [x0 + x for x in lines(columns, y1_ - y0_)]
                wanted = sorted({round(x_of(figures["fu_hz"]), 6), round(x_of(figures["fo_hz"]), 6)})
                self.assertEqual(len(found), len(wanted), found)
                for x, want in zip(found, wanted):
                    self.assertAlmostEqual(x, want, delta=1)

                # The one row of the level's colour is the -3 dB level below the exact centre gain.
                line_rows = [sum(coverage(pixel, LEVEL) for pixel in row) for row in panel]
                found = [y0_ + y for y in lines(line_rows, x1 - x0)]
                self.assertEqual(len(found), 1, found)
                self.assertAlmostEqual(found[0], y_of(figures["gain_db_value"] + THREE_DB), delta=1)

    def test_magnitudes_within_their_panel(self):
        # The dB axis reaches down to the least of what the magnitude panel draws (both curves
        # and the builds' band), unless that lies more than 90 dB below its top: only then may
        # a point lie below the panel, where its clip cuts it.
        for design in DESIGNS + NARROW:
            with self.subTest(design=design):
                _, svg = self.draw(*design)
                root = ET.fromstring(svg)
                left, top, _, bottom = self.area(root, "plot-area")
                steps = [int(t.text.split()[0]) for t in root.iter(SVG + "text")
                         if re.fullmatch(r"-?\d+ dB", t.text or "") and float(t.get("x")) < left]
                shapes = [e for e in root.iter() if e.get("id") in ("exact", "standard")]
                shapes += list(root.find(SVG + "g[@id='envelope']"))
                self.assertEqual(len(shapes), 3)
                ys = [float(point.split(",")[1]) for shape in shapes for point in shape.get("points").split()]
                if max(steps) - min(steps) < 90:
                    self.assertLessEqual(max(ys), bottom)
                self.assertGreaterEqual(min(ys), top)

    @staticmethod
    def area(root, name):
        """The panel `name` (left, top, right, bottom), from its clip path."""
        rect = root.find(SVG + "defs/" + SVG + "clipPath[@id='" + name + "']/" + SVG + "rect")
        left, top = float(rect.get("x")), float(rect.get("y"))
        return left, top, left + float(rect.get("width")), top + float(rect.get("height"))

    def axes(self, root):
        """The magnitude panel (left, top, right, bottom) and the functions from frequency to x
        and from dB to y, as the SVG's own tick labels give them: the first and last label of
        each axis, whose text is the value and whose anchor is the tick."""
        left, top, right, bottom = self.area(root, "plot-area")
        labels = self.frequency_labels(root)
        self.assertGreaterEqual(len(labels), 2)
        (f0, x0), (f1, x1) = labels[0], labels[-1]

        def x_of(f):
            return x0 + (math.log10(f) - math.log10(f0)) / (math.log10(f1) - math.log10(f0)) * (x1 - x0)

        return (left, top, right, bottom), x_of, self.value_axis(root, r"-?\d+ dB", left)

    def frequency_of(self, root, x):
        """The frequency at x, by the frequency axis's first and last label."""
        (f0, x0), (f1, x1) = self.frequency_labels(root)[0], self.frequency_labels(root)[-1]
        return 10 ** (math.log10(f0) + (x - x0) / (x1 - x0) * (math.log10(f1) - math.log10(f0)))

    def value_axis(self, root, pattern, left):
        """The function from a value to y, by the first and last of the labels left of the
        panels that match `pattern`, each at the height of its tick."""
        ticks = [(float(re.match(r"-?\d+", t.text).group()), float(t.get("y")) - 4) for t in root.iter(SVG + "text")
                 if t.text and re.fullmatch(pattern, t.text) and float(t.get("x")) < left]
        self.assertGreaterEqual(len(ticks), 3)
        (d0, y0), (d1, y1) = ticks[0], ticks[-1]
        return lambda v: y0 + (v - d0) * (y1 - y0) / (d1 - d0)

    @staticmethod
    def labels_bottom(root):
        """The lower edge of the lowest panel, under which the frequency axis is labelled."""
        return max(Plot.area(root, name)[3] for name in ("plot-area", "phase-area"))

    def frequency_labels(self, root):
        """(Hz, x) of each label of the frequency axis, below the lowest panel."""
        labels, bottom = [], self.labels_bottom(root)
        for t in root.iter(SVG + "text"):
            m = re.fullmatch(r"(\d+(?:\.\d+)?) (Hz|kHz|MHz)", t.text or "")
            if m and bottom < float(t.get("y")) < bottom + 30:
                labels.append((float(m.group(1)) * UNITS[m.group(2)], float(t.get("x"))))
        return labels

    def render(self, svg, window, kept=None):
        """The rows of pixels of a window (left, top, width, height) of the picture, at its
        scale: as it is, or drawn with only the curves, the groups of marks and the tolerances'
        band whose ids are `kept`, on white, without the grid, the lines and the texts (so that
        nothing else blends into the edges of their pixels). Only the window is drawn and read."""
        left, top, width, height = (int(v) for v in window)
        root = ET.fromstring(svg)
        if kept is not None:
            for group in list(root.iter(SVG + "g")):
                for child in list(group):
                    if child.tag == SVG + "polyline" and child.get("id") not in kept:
                        group.remove(child)
            for element in list(root):
                removed = element.get("id") in ("grid", "markers") or element.tag == SVG + "text" or (
                    (element.get("id", "").endswith("-edges") or element.get("id") == "envelope") and
                    element.get("id") not in kept)
                if removed:
                    root.remove(element)
        # The white ground under the window too (its 100 % is of the window's size, from 0).
        ground = root.find(SVG + "rect")
        for name, value in zip(("x", "y", "width", "height"), (left, top, width, height)):
            ground.set(name, str(value))
        root.set("viewBox", f"{left} {top} {width} {height}")
        root.set("width", str(width))
        root.set("height", str(height))
        with tempfile.TemporaryDirectory() as tmp:
            svg_path, png_path = os.path.join(tmp, "window.svg"), os.path.join(tmp, "window.png")
            ET.ElementTree(root).write(svg_path, encoding="utf-8", xml_declaration=True)
            subprocess.run(["rsvg-convert", svg_path, "-o", png_path], check=True)
            found_width, found_height, rows = read_png(png_path)
        self.assertEqual((found_width, found_height), (width, height))
        return rows

    def edges_drawn(self, design):
        """For each curve and each of its -3 dB edges (from the figures): where the edge should
        lie, where the curve drawn alone crosses the row of its own -3 dB level, and the
        centre of its mark drawn alone (or None), in picture coordinates. Each drawn only in a
        small window around where it should be."""
        figures, svg = self.draw(*design)
        _, x_of, y_of = self.axes(ET.fromstring(svg))
        found = {}
        for curve, prefix in (("exact", ""), ("standard", "part_")):
            colour = EXACT if curve == "exact" else STANDARD
            y = y_of(figures[prefix + "gain_db_value"] + THREE_DB)
            for edge in ("lower", "upper"):
                x = x_of(figures[prefix + "edge_" + edge + "_hz"])
                wx, wy = math.floor(x) - 24, math.floor(y) - 24
                window = (wx, wy, 48, 48)
                crossing = self.crossing(svg, curve, colour, x, y)
                # The mark: the centre of its pixels.
                mark = [(wx + i + 0.5, wy + j + 0.5, coverage(pixel, colour))
                        for j, pixels in enumerate(self.render(svg, window, {curve + "-edges"}))
                        for i, pixel in enumerate(pixels)]
                total = sum(c for _, _, c in mark)
                centre = (sum(i * c for i, _, c in mark) / total, sum(j * c for _, j, c in mark) / total) if total > 3 else None
                found[curve, edge] = ((x, y), crossing, centre)
        return found

    def crossing(self, svg, curve, colour, x, y):
        """Where the curve drawn alone crosses the row at height y nearest x, or None: where its
        stroke lies in the rows of pixels whose centres lie either side of y (the run of its
        pixels nearest x in each), interpolated to y. Drawn only in a small window around
        (x, y)."""
        wx, wy = math.floor(x) - 24, math.floor(y) - 24
        alone = self.render(svg, (wx, wy, 48, 48), {curve})
        above = math.floor(y - 0.5)
        centres = [self.run_nearest(alone[row - wy], colour, x - wx) for row in (above, above + 1)]
        if None in centres:
            return None
        return wx + centres[0] + (centres[1] - centres[0]) * (y - (above + 0.5))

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
            figures, svg = self.draw(*design)
            self.assertAlmostEqual(figures["q_value"], 50, delta=0.5)
            (left, _, right, _), _, _ = self.axes(ET.fromstring(svg))
            found = self.edges_drawn(design)
            lower, upper = found["exact", "lower"][1], found["exact", "upper"][1]
            self.assertGreaterEqual(upper - lower, (right - left) / 5, design)

    def test_wide_bands_show_their_skirts(self):
        # At both ends of the axis the exact curve has fallen well below its peak (or out of
        # the picture), as a decade beyond each edge of a wide band shows it.
        for design in WIDE:
            figures, svg = self.draw(*design)
            (left, top, right, bottom), _, y_of = self.axes(ET.fromstring(svg))
            for x in (int(left) + 2, int(right) - 2):
                column = self.render(svg, (x, int(top) + 1, 1, int(bottom) - int(top) - 1), {"exact"})
                rows = [int(top) + 1 + j for j, row in enumerate(column) if coverage(row[0], EXACT) > 0.5]
                y = (sum(rows) / len(rows) + 0.5) if rows else bottom
                db = (y - y_of(0)) / (y_of(1) - y_of(0))
                self.assertLessEqual(db, figures["gain_db_value"] - 18, (design, x))

    def test_frequency_labels_legible(self):
        # A few labels over any span, each where the scale of the first and last puts it, and
        # drawn apart from each other.
        for design in DESIGNS + NARROW:
            with self.subTest(design=design):
                _, svg = self.draw(*design)
                root = ET.fromstring(svg)
                width = int(root.get("width"))
                _, x_of, _ = self.axes(root)
                bottom = self.labels_bottom(root)
                labels = self.frequency_labels(root)
                self.assertGreaterEqual(len(labels), 3)
                for (f, x), (g, x2) in zip(labels, labels[1:]):
                    self.assertLess(f, g)
                for f, x in labels:
                    self.assertAlmostEqual(x_of(f), x, delta=0.5)
                # The columns with ink in the labels' rows, gathered where less than 8 blank
                # columns part them: one cluster a label, around its anchor.
                rows = self.render(svg, (0, int(bottom) + 9, width, 18))
                inked = [x for x in range(width) if any(coverage(row[x], (0, 0, 0)) > 0.3 for row in rows)]
                clusters = [[inked[0]]]
                for x in inked[1:]:
                    if x - clusters[-1][-1] > 8:
                        clusters.append([])
                    clusters[-1].append(x)
                self.assertEqual(len(clusters), len(labels), [(c[0], c[-1]) for c in clusters])
                for c, (_, x) in zip(clusters, labels):
                    self.assertAlmostEqual((c[0] + c[-1] + 1) / 2, x, delta=4)

    def test_tolerance_band_where_the_builds_put_it(self):
        # In a column of pixels at the standard curve's centre and at each of its -3 dB edges,
        # the band drawn alone reaches from the 95 % point of the gain over the builds down to
        # the 5 % point, as a Monte Carlo of this test's own puts them (another generator, more
        # builds, the node equations in complex numbers), within a pixel and the two
        # calculations' sampling error (the spread of the ranks a point away); and it holds the
        # standard curve, and spreads wider at the edges than at the centre, where TOLERANCES
        # says so.
        for design, c_pct, r_pct, holds_curve, wider_at_edges in TOLERANCES:
            figures, svg = self.draw(*design)
            root = ET.fromstring(svg)
            (_, top, _, bottom), x_of, y_of = self.axes(root)
            opacity = float(root.find(SVG + "g[@id='envelope']/" + SVG + "polygon").get("fill-opacity"))
            columns = {name: math.floor(x_of(figures[key]))
                       for name, key in (("lower", "part_edge_lower_hz"), ("centre", "part_centre_hz"),
                                         ("upper", "part_edge_upper_hz"))}
            frequencies = {name: self.frequency_of(root, x + 0.5) for name, x in columns.items()}
            builds = self.builds_db(figures, c_pct / 100, r_pct / 100, frequencies.values())
            extent = {}
            for name, x in columns.items():
                with self.subTest(design=design, column=name):
                    wy = int(top) + 1
                    window = (x, wy, 1, int(bottom) - wy - 1)
                    band = [min(1.0, (255 - row[0][2]) / (255 - STANDARD[2]) / opacity)
                            for row in self.render(svg, window, {"envelope"})]
                    inked = [j for j, share in enumerate(band) if share > 0.02]
                    self.assertTrue(inked)
                    high, low = wy + inked[0] + 1 - band[inked[0]], wy + inked[-1] + band[inked[-1]]
                    extent[name] = low - high
                    db = builds[frequencies[name]]
                    for y, rank, spread in ((high, 0.95, (0.94, 0.96)), (low, 0.05, (0.04, 0.06))):
                        slack = abs(y_of(self.rank(db, spread[0])) - y_of(self.rank(db, spread[1])))
                        self.assertAlmostEqual(y, y_of(self.rank(db, rank)), delta=1 + slack)
                    curve = [coverage(row[0], STANDARD) for row in self.render(svg, window, {"standard"})]
                    centre = wy + sum((j + 0.5) * c for j, c in enumerate(curve)) / sum(curve)
                    self.assertEqual(high < centre < low, name in holds_curve, (high, centre, low))
            self.assertEqual(min(extent["lower"], extent["upper"]) > 1.3 * extent["centre"], wider_at_edges,
                             (design, extent))

    @staticmethod
    def builds_db(figures, c_spread, r_spread, frequencies, builds=20000):
        """For each frequency, the gains in dB of `builds` builds of the standard parts, each
        part uniform within ± its spread (a fraction)."""
        rng = random.Random(25)
        c1, c2, r = figures["part_c1_farad"], figures["part_c2_farad"], figures["part_r_ohm"]
        found = {f: [] for f in frequencies}
        for _ in range(builds):
            a, b = c1 * (1 + c_spread * rng.uniform(-1, 1)), c2 * (1 + c_spread * rng.uniform(-1, 1))
            ra, rb = r * (1 + r_spread * rng.uniform(-1, 1)), r * (1 + r_spread * rng.uniform(-1, 1))
            for f, gains in found.items():
                s = 2j * math.pi * f
                gains.append(20 * math.log10(abs(-s * b * ra / (s * s * a * b * ra * rb + s * a * (ra + rb) + 1))))
        return {f: sorted(gains) for f, gains in found.items()}

    @staticmethod
    def rank(sorted_values, p):
        """The nearest rank: the ⌈p·N⌉-th smallest."""
        return sorted_values[max(0, math.ceil(p * len(sorted_values)) - 1)]

    def test_phase_through_its_centre_and_edge_values(self):
        # Each curve's phase passes -180 degrees at its own centre frequency and -135 and -225
        # at its own -3 dB edges, within a pixel; measured across the curve's rise, so for the
        # bands whose phase turns steeply enough on the axis for a pixel to tell (not the
        # decade-wide ones).
        for design in [d for d in DESIGNS if d not in WIDE] + NARROW:
            figures, svg = self.draw(*design)
            root = ET.fromstring(svg)
            left, _, _, _ = self.area(root, "phase-area")
            _, x_of, _ = self.axes(root)
            y_of = self.value_axis(root, "-?\\d+\u00b0", left)
            for curve, colour, prefix in (("exact-phase", EXACT, ""), ("standard-phase", STANDARD, "part_")):
                for key, degrees in (("centre_hz", -180), ("edge_lower_hz", -135), ("edge_upper_hz", -225)):
                    with self.subTest(design=design, curve=curve, at=key):
                        x = x_of(figures[prefix + key])
                        crossing = self.crossing(svg, curve, colour, x, y_of(degrees))
                        self.assertIsNotNone(crossing)
                        self.assertAlmostEqual(crossing, x, delta=1)

    def test_to_standard_output_and_refused(self):
        p = subprocess.run([QUORVEL, "-c", "300", "3.4k", "10k", "--plot", "-"], capture_output=True)
        self.assertEqual(p.returncode, 0)
        self.assertTrue(p.stdout.startswith(b"<?xml"))
        ET.fromstring(p.stdout)
        cases = [
            (["-c", "-", "--plot", "x.svg"], 2,
             "quorvel: --plot draws one design, not the lines of standard input (see quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", "-", "--format", "json"], 2,
             "quorvel: --plot - writes the picture to standard output, without --format and --spice (see quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", ""], 2,
             "quorvel: --plot needs a file name or - (see quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", "band.png"], 2,
             "quorvel: --plot \"band.png\": draws SVG, the name must end in .svg (a PNG from it with "
             "rsvg-convert PICTURE.svg -o PICTURE.png) (see quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", ".svg"], 2,
             "quorvel: --plot \".svg\": draws SVG, the name must end in .svg (a PNG from it with "
             "rsvg-convert PICTURE.svg -o PICTURE.png) (see quorvel --help)\n"),
            (["--plot", "x.svg"], 2, "quorvel: the option \"--plot\" goes only with --calc (see quorvel --help)\n"),
            (["-c", "1k", "2k", "3k", "--plot", "/nonexistent/x.svg"], 1,
             "quorvel: \"/nonexistent/x.svg\": " + os.strerror(2) + "\n"),
        ]
        for args, status, message in cases:
            p = subprocess.run([QUORVEL] + args, capture_output=True, stdin=subprocess.DEVNULL)
            self.assertEqual((p.returncode, p.stderr.decode()), (status, message), args)
            self.assertEqual(p.stdout, b"", args)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
