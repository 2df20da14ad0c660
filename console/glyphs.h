// How the screen's code page 437 glyphs reach a terminal whose character set may lack some of
// them: as themselves where the locale has them, else as the terminal's line drawing or as
// ASCII that means the same (^ for an up arrow, ae for ä).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen.h"

namespace console {

// What one terminal cell shows.
struct ShownGlyph {
    enum Kind : std::uint8_t {
        character,  // `code` is a Unicode character the terminal's character set has
        line,       // `code` is a line-drawing piece by its VT100 name as terminfo's acsc
                    // lists it ('q' ─, 'x' │, 'l' ┌, 'k' ┐, 'm' └, 'j' ┘, 't' ├, 'u' ┤,
                    // 'w' ┬, 'v' ┴, 'n' ┼, 'a' shading, '0' block)
    };
    Kind kind = character;
    char32_t code = U' ';
};

// How one code page 437 byte is shown: one terminal cell, or two for an ASCII stand-in of two
// letters (ae, ss), and as plain text once the screen is given back.
struct Glyph {
    std::array<ShownGlyph, 2> cells{};
    std::uint8_t width = 1;
    // In the terminal's character set; line drawing as - | +, shading and the full block as #.
    // A few bytes at most: a character that takes more is taken for one the character set
    // lacks.
    std::uint8_t text_size = 0;
    char text_bytes[6] = {};
    std::string_view text() const { return {text_bytes, text_size}; }
};

// A terminal cell of a laid-out row: which part of which screen cell's glyph it shows.
struct ShownCell {
    std::uint8_t byte = ' ';  // the screen cell's code page 437 byte
    std::uint8_t part = 0;    // 0, or 1 for the second letter of a two-letter stand-in
    std::uint8_t attr = 0x07;
};

class GlyphTable {
public:
    // The bytes of a Unicode character in the terminal's character set, or nothing where it
    // has no such character.
    using Encoder = std::function<std::optional<std::string>(char32_t)>;

    // A terminal that has ASCII alone.
    GlyphTable();
    explicit GlyphTable(const Encoder& encode);
    // For the character set of the current LC_CTYPE, as setlocale left it.
    static GlyphTable for_current_locale();
    // For a terminal whose character set is UTF-8, which has every glyph.
    static GlyphTable utf8();

    const Glyph& operator[](std::uint8_t byte) const { return glyphs_[byte]; }
    const ShownGlyph& shown(const ShownCell& c) const { return glyphs_[c.byte].cells[c.part]; }
    // The cell as plain text, for after the screen is given back.
    std::string_view text(const ShownCell& c) const;
    // Every glyph fits its cell: a row shows cell for cell.
    bool one_cell_each() const { return one_cell_each_; }

private:
    std::array<Glyph, 256> glyphs_;
    bool one_cell_each_ = true;
};

using ShownRow = std::array<ShownCell, Screen::cols>;

// The text in ASCII that means the same, by the stand-ins the glyphs use (ae for ä, x for ×),
// for a terminal whose character set lacks some of it.
std::string ascii_text(std::wstring_view text);

// One row of the screen as the terminal shows it. Where a two-letter stand-in makes its word
// longer, the extra letters take the room from blanks, so that words stay whole and what
// stands apart keeps its column: a word after a gap of blanks (a label set right, such as
// "Güte:") grows to the left into that gap; any other pushes the rest of its line to the right
// up to the next gap of blanks, or the row's end, which absorbs it. One blank always stays
// between two words; only a row without the room loses letters at its end.
ShownRow lay_out_row(const Screen& screen, int row, const GlyphTable& glyphs);

}  // namespace console
