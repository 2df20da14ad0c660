#!/usr/bin/env python3
"""quorvel --calc ... --plot: the SVG is valid XML (xmllint), self-contained SVG 1.1, and drawn
by a real renderer (rsvg-convert) it shows in pixels both curves with their highest point at
the x position of their centre frequency, the cut-offs asked for as vertical lines at their x
positions and the -3 dB level as a horizontal line at its height. The positions come from the
figures of --format json and from the axes the SVG itself labels.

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

    def draw(self, fu, fo, r):
        design = (fu, fo, r)
        if design not in Plot.drawn:
            Plot.drawn[design] = self.draw_afresh(fu, fo, r)
        return Plot.drawn[design]

    def draw_afresh(self, fu, fo, r):
        with tempfile.TemporaryDirectory() as tmp:
            svg_path, png_path = os.path.join(tmp, "plot.svg"), os.path.join(tmp, "plot.png")
            p = subprocess.run([QUORVEL, "--calc", fu, fo, r, "--format", "json", "--plot", svg_path],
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
                area = root.find(SVG + "defs/" + SVG + "clipPath/" + SVG + "rect")
                left, top = float(area.get("x")), float(area.get("y"))
                right, bottom = left + float(area.get("width")), top + float(area.get("height"))
                self.assertEqual((width, height), (int(root.get("width")), int(root.get("height"))))
                low = min(figures["fu_hz"], figures["fo_hz"]) / 10
                high = max(figures["fu_hz"], figures["fo_hz"]) * 10

                def x_of(f):
                    return left + (math.log10(f) - math.log10(low)) / (math.log10(high) - math.log10(low)) * (right - left)

                # The dB axis as the SVG labels it: two of its tick labels give its scale.
                ticks = [(float(t.text.split()[0]), float(t.get("y")) - 4) for t in root.iter(SVG + "text")
                         if t.text and re.fullmatch(r"-?\d+ dB", t.text) and float(t.get("x")) < left]
                self.assertGreaterEqual(len(ticks), 3)
                (d0, y0), (d1, y1) = ticks[0], ticks[-1]

                def y_of(db):
                    return y0 + (db - d0) * (y1 - y0) / (d1 - d0)

                x0, x1, y0_, y1_ = int(left) + 2, int(right) - 1, int(top) + 2, int(bottom) - 1
                # Both curves show in the picture as it is.
                for colour in (EXACT, STANDARD):
                    shown = sum(coverage(rows[y][x], colour) > 0.5 for y in range(y0_, y1_) for x in range(x0, x1))
                    self.assertGreater(shown, 200, colour)
                # Each curve's highest point, drawn alone (so that the other one hides nothing of
                # it): the middle of the columns that reach its top row.
                for curve, colour, centre in (("exact", EXACT, figures["centre_hz"]),
                                              ("standard", STANDARD, figures["part_centre_hz"])):
                    alone = self.render_alone(svg, curve)
                    pixels = [(x, y) for y in range(y0_, y1_) for x in range(x0, x1) if coverage(alone[y][x], colour) > 0.5]
                    top_row = min(y for _, y in pixels)
                    xs = [x for x, y in pixels if y == top_row]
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
                self.assertAlmostEqual(found[0], y_of(figures["gain_db_value"] + 20 * math.log10(math.sqrt(0.5))), delta=1)

    def render_alone(self, svg, curve):
        root = ET.fromstring(svg)
        for group in root.iter(SVG + "g"):
            for polyline in list(group.findall(SVG + "polyline")):
                if polyline.get("id") != curve:
                    group.remove(polyline)
        with tempfile.TemporaryDirectory() as tmp:
            svg_path, png_path = os.path.join(tmp, "alone.svg"), os.path.join(tmp, "alone.png")
            ET.ElementTree(root).write(svg_path, encoding="utf-8", xml_declaration=True)
            subprocess.run(["rsvg-convert", svg_path, "-o", png_path], check=True)
            return read_png(png_path)[2]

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
