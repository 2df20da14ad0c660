// The program's screen model against a picture of what it should show: every cell's code page
// 437 byte and attribute byte. Header only, as it needs GoogleTest, which test_support does not
// link: the benchmarks use that library without it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"
#include "support/grid.h"
#include "support/screen_text.h"
#include "support/screens.h"

namespace support {

// A picture's UTF-8 text in code page 437, whose lower 32 bytes are glyphs too (arrows); '?'
// for a character it lacks.
inline std::string cp437(const std::string& utf8_text) {
    static const std::map<std::string, char> bytes = [] {
        std::map<std::string, char> m;
        for (int b = 1; b < 256; ++b) m.emplace(utf8(console::cp437_glyphs[b]), static_cast<char>(b));
        return m;
    }();
    std::string out;
    for (const std::string& ch : utf8_chars(utf8_text)) {
        auto it = bytes.find(ch);
        out += it == bytes.end() ? '?' : it->second;
    }
    return out;
}

// Each row the picture lists, all 80 columns: the pieces' bytes in their colours on the row's
// background, then blanks in the row's rest colour. A row it leaves out must be blank (its
// colours are not looked at), as against the terminal.
inline testing::AssertionResult model_shows(const console::Screen& s, const ScreenPicture& picture) {
    auto attribute = [](int fg, int bg) { return static_cast<std::uint8_t>((bg & 7) << 4 | fg); };
    auto row_text = [&](int row) { return support::row_text(s, row); };
    testing::AssertionResult faults = testing::AssertionFailure();
    int count = 0;
    for (const RowPicture& row : picture) {
        int col = 1;
        auto expect = [&](unsigned char ch, std::uint8_t attr) {
            if (col > console::Screen::cols) {
                if (count++ < 20) faults << "row " << row.row << " is longer than the screen\n";
                return;
            }
            const console::Cell& c = s.at(col, row.row);
            if ((c.ch != ch || c.attr != attr) && count++ < 20)
                faults << "row " << row.row << " col " << col << ": " << int(c.ch) << "/" << int(c.attr) << ", expected "
                       << int(ch) << "/" << int(attr) << ": \"" << row_text(row.row) << "\"\n";
            ++col;
        };
        for (const Piece& piece : row.pieces)
            for (unsigned char ch : cp437(piece.text)) expect(ch, attribute(piece.fg, row.bg));
        while (col <= console::Screen::cols) expect(' ', attribute(row.rest_fg, row.bg));
    }
    for (int row = 1; row <= console::Screen::rows; ++row) {
        bool listed = false;
        for (const RowPicture& r : picture) listed |= r.row == row;
        if (!listed && row_text(row) != std::string(console::Screen::cols, ' ') && count++ < 20)
            faults << "row " << row << " is not listed and not blank: \"" << row_text(row) << "\"\n";
    }
    if (count == 0) return testing::AssertionSuccess();
    return faults << count << " cell(s) differ";
}

}  // namespace support
