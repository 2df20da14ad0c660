#include "glyphs.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

#include "cp437.h"

namespace console {
namespace {

// The line-drawing piece a box glyph is drawn as where the terminal lacks the glyph: its
// VT100 name, single and double lines alike; 0 for any other glyph.
char line_piece(char32_t g) {
    // clang-format off
    switch (g) {
        case 0x2500: case 0x2550: return 'q';
        case 0x2502: case 0x2551: return 'x';
        case 0x250C: case 0x2554: case 0x2552: case 0x2553: return 'l';
        case 0x2510: case 0x2557: case 0x2555: case 0x2556: return 'k';
        case 0x2514: case 0x255A: case 0x2558: case 0x2559: return 'm';
        case 0x2518: case 0x255D: case 0x255B: case 0x255C: return 'j';
        case 0x251C: case 0x2560: case 0x255E: case 0x255F: return 't';
        case 0x2524: case 0x2563: case 0x2561: case 0x2562: return 'u';
        case 0x252C: case 0x2566: case 0x2564: case 0x2565: return 'w';
        case 0x2534: case 0x2569: case 0x2567: case 0x2568: return 'v';
        case 0x253C: case 0x256C: case 0x256A: case 0x256B: return 'n';
        case 0x2591: case 0x2592: case 0x2593: return 'a';
        case 0x2588: return '0';
        default: return 0;
    }
    // clang-format on
}

// A line-drawing piece as plain text.
const char* line_text(char piece) {
    switch (piece) {
        case 'q': return "-";
        case 'x': return "|";
        case 'a':
        case '0': return "#";
        default: return "+";
    }
}

// ASCII that means what the glyph means: arrows as ^ v > <, the German umlauts and ß as a
// German writes them without (ae, ss), other letters without their accents; '?' for the PC's
// picture glyphs, which have no such meaning.
const char* ascii_stand_in(char32_t g) {
    // clang-format off
    switch (g) {
        case 0x2191: return "^";
        case 0x2193: return "v";
        case 0x2192: return ">";
        case 0x2190: return "<";
        case 0x2195: return "|";
        case 0x2194: return "-";
        case 0x00E4: return "ae";
        case 0x00F6: return "oe";
        case 0x00FC: return "ue";
        case 0x00C4: return "Ae";
        case 0x00D6: return "Oe";
        case 0x00DC: return "Ue";
        case 0x00DF: return "ss";
        case 0x00A0: return " ";
        case 0x00E0: case 0x00E1: case 0x00E2: case 0x00E5: case 0x00AA: return "a";
        case 0x00C5: return "A";
        case 0x00E6: return "ae";
        case 0x00C6: return "AE";
        case 0x00E7: return "c";
        case 0x00C7: return "C";
        case 0x00E8: case 0x00E9: case 0x00EA: case 0x00EB: return "e";
        case 0x00C9: return "E";
        case 0x00EC: case 0x00ED: case 0x00EE: case 0x00EF: return "i";
        case 0x00F1: return "n";
        case 0x00D1: return "N";
        case 0x00F2: case 0x00F3: case 0x00F4: case 0x00BA: return "o";
        case 0x00F9: case 0x00FA: case 0x00FB: return "u";
        case 0x00FF: return "y";
        case 0x00B5: return "u";
        case 0x00B1: return "+";
        case 0x00D7: return "x";
        case 0x00F7: return "/";
        default: return "?";
    }
    // clang-format on
}

bool is_blank(std::uint8_t byte) { return cp437_glyphs[byte] == U' '; }

bool set_text(Glyph& glyph, std::string_view text) {
    if (text.empty() || text.size() > sizeof glyph.text_bytes) return false;
    text.copy(glyph.text_bytes, text.size());
    glyph.text_size = static_cast<std::uint8_t>(text.size());
    return true;
}

}  // namespace

std::string ascii_text(std::wstring_view text) {
    std::string out;
    for (wchar_t c : text) {
        const auto u = static_cast<char32_t>(c);
        if (u < 0x80) out += static_cast<char>(u);
        else out += ascii_stand_in(u);
    }
    return out;
}

GlyphTable::GlyphTable() : GlyphTable([](char32_t) { return std::optional<std::string>(); }) {}

GlyphTable::GlyphTable(const Encoder& encode) {
    for (int b = 0; b < 256; ++b) {
        Glyph& glyph = glyphs_[b];
        const char32_t g = cp437_glyphs[b];
        std::optional<std::string> bytes;
        if (g >= 0x20 && g < 0x7F)
            bytes = std::string(1, static_cast<char>(g));
        else
            bytes = encode(g);
        if (bytes && set_text(glyph, *bytes)) {
            glyph.cells[0] = {ShownGlyph::character, g};
        } else if (char piece = line_piece(g)) {
            glyph.cells[0] = {ShownGlyph::line, static_cast<char32_t>(piece)};
            set_text(glyph, line_text(piece));
        } else {
            set_text(glyph, ascii_stand_in(g));
            glyph.width = glyph.text_size;
            for (int i = 0; i < glyph.width; ++i)
                glyph.cells[i] = {ShownGlyph::character, static_cast<char32_t>(glyph.text_bytes[i])};
            if (glyph.width > 1) one_cell_each_ = false;
        }
    }
}

GlyphTable GlyphTable::utf8() {
    return GlyphTable([](char32_t u) -> std::optional<std::string> {
        std::string s;
        append_utf8_code(s, u);
        return s;
    });
}

std::string_view GlyphTable::text(const ShownCell& c) const {
    const Glyph& glyph = glyphs_[c.byte];
    return glyph.width == 1 ? glyph.text() : glyph.text().substr(c.part, 1);
}

ShownRow lay_out_row(const Screen& screen, int row, const GlyphTable& glyphs) {
    constexpr int cols = Screen::cols;
    ShownRow out{};
    if (glyphs.one_cell_each()) {
        for (int col = 1; col <= cols; ++col) out[col - 1] = {screen.at(col, row).ch, 0, screen.at(col, row).attr};
        return out;
    }

    // The row as runs of blanks and words; what each word grows by, and what each run of
    // blanks gives up at its front and its back.
    struct Run {
        int begin, end;  // 0-based columns, end excluded
        bool blank;
        int growth = 0;
        int take_front = 0, take_back = 0;
        int length() const { return end - begin; }
    };
    std::array<Run, cols> runs;
    int count = 0;
    for (int col = 0; col < cols; ++col) {
        const std::uint8_t byte = screen.at(col + 1, row).ch;
        const bool blank = is_blank(byte);
        if (count == 0 || runs[count - 1].blank != blank) runs[count++] = {col, col, blank};
        Run& run = runs[count - 1];
        run.end = col + 1;
        run.growth += glyphs[byte].width - 1;
    }
    // A run of blanks keeps one blank between words; at the row's end it may go entirely.
    auto spare = [&](int i) {
        const Run& r = runs[i];
        return r.length() - (r.end == cols ? 0 : 1) - r.take_front - r.take_back;
    };
    for (int w = 0; w < count; ++w) {
        const int growth = runs[w].growth;
        if (runs[w].blank || growth == 0) continue;
        if (w > 0 && runs[w - 1].length() >= 2 && spare(w - 1) >= growth) {
            runs[w - 1].take_back += growth;
            continue;
        }
        int left = growth;
        for (int q = w + 1; q < count && left > 0; ++q) {
            if (!runs[q].blank) continue;
            const int taken = std::min(left, spare(q));
            runs[q].take_front += taken;
            left -= taken;
        }
    }

    int at = 0;
    auto emit = [&](ShownCell c) {
        if (at < cols) out[at++] = c;
    };
    for (int i = 0; i < count; ++i) {
        const Run& r = runs[i];
        for (int col = r.begin + r.take_front; col < r.end - r.take_back; ++col) {
            const Cell& cell = screen.at(col + 1, row);
            for (int part = 0; part < glyphs[cell.ch].width; ++part)
                emit({cell.ch, static_cast<std::uint8_t>(part), cell.attr});
        }
    }
    // Never short (the blanks given up are at most what the words grew by); filled all the same.
    for (; at < cols; ++at) out[at] = {' ', 0, out[at - 1].attr};
    return out;
}

}  // namespace console
