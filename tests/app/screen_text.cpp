/*
 * Compares a console screen with expected text, cell by cell, in both character and colour. A
 * picture in UTF-8 is turned row by row into runs of code page 437 bytes with attributes, and each
 * row must then match over all 80 columns, blanks included. Rows the picture does not name go
 * unchecked.
 */
#include "screen_text.h"

#include <gtest/gtest.h>

#include <map>

#include "console/cp437.h"
#include "support/grid.h"

namespace testing_screen {

std::string row_text(const console::Screen& s, int row, int from, int to) {
    std::string t;
    for (int col = from; col <= to; ++col) t += static_cast<char>(s.at(col, row).ch);
    return t;
}

void expect_row(const console::Screen& s, int row, const std::vector<Run>& runs, std::uint8_t rest) {
    int col = 1;
    for (const Run& run : runs) {
        for (unsigned char ch : run.text) {
            // Leaves the function before a cell beyond column 80 is asked for.
            ASSERT_LE(col, 80) << "row " << row << " longer than the screen";
            const console::Cell& c = s.at(col, row);
            EXPECT_EQ(c.ch, ch) << "row " << row << " col " << col << ": " << row_text(s, row);
            EXPECT_EQ(int(c.attr), int(run.attr)) << "row " << row << " col " << col;
            ++col;
        }
    }
    for (; col <= 80; ++col) {
        EXPECT_EQ(s.at(col, row).ch, ' ') << "row " << row << " col " << col << ": " << row_text(s, row);
        EXPECT_EQ(int(s.at(col, row).attr), int(rest)) << "row " << row << " col " << col;
    }
}

namespace {

// A picture's UTF-8 text in code page 437, whose lower 32 bytes are glyphs too (arrows).
std::string cp437(const std::string& utf8) {
    static const std::map<std::string, char> bytes = [] {
        std::map<std::string, char> m;
        // Byte 0 is left out, and emplace keeps the lowest byte if two share a glyph.
        for (int b = 1; b < 256; ++b) m.emplace(support::utf8(console::cp437_glyphs[b]), static_cast<char>(b));
        return m;
    }();
    std::string out;
    for (const std::string& ch : support::utf8_chars(utf8)) {
        auto it = bytes.find(ch);
        // A character outside the code page becomes '?', which then normally shows up as a
        // mismatch.
        out += it == bytes.end() ? '?' : it->second;
    }
    return out;
}

// Background 7 and foreground 0 give 0x70. The foreground is not masked, so it must stay within 0
// to 15.
std::uint8_t attribute(int fg, int bg) { return static_cast<std::uint8_t>((bg & 7) << 4 | fg); }

}  // namespace

void expect_screen(const console::Screen& s, const support::ScreenPicture& picture) {
    for (const support::RowPicture& row : picture) {
        std::vector<Run> runs;
        for (const support::Piece& piece : row.pieces) runs.push_back({cp437(piece.text), attribute(piece.fg, row.bg)});
        expect_row(s, row.row, runs, attribute(row.rest_fg, row.bg));
    }
}

ProgramDir::ProgramDir() {
    support::touch(dir_ / "quorvel");
    place_.go(dir_.path());
}

}  // namespace testing_screen
