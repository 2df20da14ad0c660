// What each kind of terminal shows of the screen: the glyphs its character set has, line
// drawing, ASCII stand-ins, and how a row with two-letter stand-ins is laid out.
#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/cp437.h"
#include "support/screen_text.h"

using console::GlyphTable;
using console::Screen;
using console::ShownGlyph;
using support::print;

namespace {

// A terminal with ISO 8859-1 (the first 256 code points, one byte each); GlyphTable::utf8() is
// one with the whole of Unicode in UTF-8, GlyphTable() one with ASCII alone.
GlyphTable latin1_terminal() {
    return GlyphTable([](char32_t u) -> std::optional<std::string> {
        if (u > 0xFF) return std::nullopt;
        return std::string(1, static_cast<char>(u));
    });
}

// Row 1 of a screen showing `cp437` from its first cell, as text, trailing blanks removed.
std::string shown_text(const char* cp437, const GlyphTable& glyphs) {
    Screen s;
    print(s, cp437);
    std::string line;
    for (const console::ShownCell& c : console::lay_out_row(s, 1, glyphs)) line += glyphs.text(c);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased and the result is empty.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

struct GlyphCase {
    const char* name;
    std::uint8_t byte;
    ShownGlyph::Kind kind;
    std::u32string cells;  // the code of each terminal cell
    std::string text;
};

void expect_glyphs(const GlyphTable& glyphs, const std::vector<GlyphCase>& cases) {
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.name);
        const console::Glyph& g = glyphs[c.byte];
        // The width has to be asserted before the loop, since it bounds the index into `c.cells`.
        // A mismatch leaves this helper at once, so the later cases of the table go unchecked,
        // while the calling test runs on.
        ASSERT_EQ(g.width, static_cast<int>(c.cells.size()));
        for (int i = 0; i < g.width; ++i) {
            EXPECT_EQ(g.cells[i].kind, c.kind);
            EXPECT_EQ(static_cast<std::uint32_t>(g.cells[i].code), static_cast<std::uint32_t>(c.cells[i]));
        }
        EXPECT_EQ(g.text(), c.text);
    }
}

const auto character = ShownGlyph::character;
const auto line = ShownGlyph::line;

TEST(Glyphs, AnAsciiTerminalGetsStandInsThatMeanTheSame) {
    const GlyphTable ascii;
    // False because a letter such as ä needs two cells here, "ae".
    EXPECT_FALSE(ascii.one_cell_each());
    // clang-format off
    expect_glyphs(ascii, {
        {"a letter", 'A', character, U"A", "A"},
        {"up arrow", 24, character, U"^", "^"},
        {"down arrow", 25, character, U"v", "v"},
        {"right arrow", 26, character, U">", ">"},
        {"left arrow", 27, character, U"<", "<"},
        {"ä", 0x84, character, U"ae", "ae"},
        {"ö", 0x94, character, U"oe", "oe"},
        {"ü", 0x81, character, U"ue", "ue"},
        {"Ä", 0x8E, character, U"Ae", "Ae"},
        {"Ö", 0x99, character, U"Oe", "Oe"},
        {"Ü", 0x9A, character, U"Ue", "Ue"},
        {"ß", 0xE1, character, U"ss", "ss"},
        {"é", 0x82, character, U"e", "e"},
        {"─", 0xC4, line, U"q", "-"},
        {"│", 0xB3, line, U"x", "|"},
        {"┌", 0xDA, line, U"l", "+"},
        {"┘", 0xD9, line, U"j", "+"},
        {"┤", 0xB4, line, U"u", "+"},
        {"├", 0xC3, line, U"t", "+"},
        {"┬", 0xC2, line, U"w", "+"},
        {"┴", 0xC1, line, U"v", "+"},
        {"┼", 0xC5, line, U"n", "+"},
        {"═ as a single line", 0xCD, line, U"q", "-"},
        {"╔ as a single corner", 0xC9, line, U"l", "+"},
        {"█", 0xDB, line, U"0", "#"},
        {"☺ means nothing in ASCII", 0x01, character, U"?", "?"},
        {"no-break space", 0xFF, character, U" ", " "},
    });
    // clang-format on
}

TEST(Glyphs, ALatin1TerminalShowsTheUmlautsItHas) {
    const GlyphTable latin1 = latin1_terminal();
    EXPECT_TRUE(latin1.one_cell_each());
    // clang-format off
    expect_glyphs(latin1, {
        {"ä", 0x84, character, U"\u00E4", "\xE4"},
        {"Ü", 0x9A, character, U"\u00DC", "\xDC"},
        {"ß", 0xE1, character, U"\u00DF", "\xDF"},
        {"µ", 0xE6, character, U"\u00B5", "\xB5"},
        {"─ is not in it", 0xC4, line, U"q", "-"},
        {"↑ is not in it", 24, character, U"^", "^"},
    });
    // clang-format on
}

TEST(Glyphs, AUtf8TerminalShowsEveryGlyph) {
    const GlyphTable utf8 = GlyphTable::utf8();
    EXPECT_TRUE(utf8.one_cell_each());
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Line-drawing bytes such as 0xC4 must be plain characters here too, because a terminal
        // with all of Unicode needs no switch to a line-drawing set.
        EXPECT_EQ(utf8[static_cast<std::uint8_t>(b)].cells[0].kind, character);
        EXPECT_EQ(utf8[static_cast<std::uint8_t>(b)].cells[0].code, console::cp437_glyphs[b]);
    }
    EXPECT_EQ(utf8[0x84].text(), "\xC3\xA4");
}

TEST(Glyphs, TheLocaleDecidesWhatCanBeShown) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' C library has no C.UTF-8 locale, and the console takes UTF-16 whatever the locale";
#endif
    // A null locale asks for the name without changing it. The name is copied because the C
    // library may overwrite its buffer at the next setlocale call.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C"));
    const GlyphTable c = GlyphTable::for_current_locale();
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8")) << "the C.UTF-8 locale is missing";
    const GlyphTable utf8 = GlyphTable::for_current_locale();
    // The locale is restored before the tables are looked at, so the expectations below also
    // require a table to keep what it found out when it was built.
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(c[0x84].text(), "ae");
    EXPECT_EQ(c[0xC4].cells[0].kind, line);
    EXPECT_EQ(utf8[0x84].text(), "\xC3\xA4");
    EXPECT_EQ(utf8[0xC4].text(), "\xE2\x94\x80");
    EXPECT_EQ(utf8[24].text(), "\xE2\x86\x91");
}

TEST(RowLayout, TwoLetterStandInsTakeTheirRoomFromBlanks) {
    const GlyphTable ascii;
    // Growth takes blanks but leaves one between words. In "ä  x    y" the e uses one of two
    // blanks and x stays in column 4. In "ß y  z" the single blank must stay, so y moves from
    // column 3 to 4, and the wider gap behind it keeps z in column 6. Growing left is all or
    // nothing: " ab  äö cd" needs two cells but can spare one, so the word grows right and cd
    // moves by two.
    struct Case {
        const char* name;
        const char* printed;  // code page 437
        std::string shown;
    } cases[] = {
        {"a hint on the main screen pushes into the row's end",
         "     │  ┌────┐   ┌────┐  │         Mit \x18 und \x19 verändern!"_cp,
         "     |  +----+   +----+  |         Mit ^ und v veraendern!"},
        {"a label set right grows to the left, its colon stays",
         "            Güte: 3.750"_cp, "           Guete: 3.750"},
        {"a sentence pushes its words along",
         " Es läßt sich aber leicht der Einfluß der Bauelemente-Toleranzen auf die"_cp,
         " Es laesst sich aber leicht der Einfluss der Bauelemente-Toleranzen auf die"},
        {"the failed save's message",
         " Datei \"quorvel.rem\" läßt sich nicht speichern!"_cp,
         " Datei \"quorvel.rem\" laesst sich nicht speichern!"},
        {"a gap of blanks absorbs the push, so what follows keeps its column",
         "ä  x    y"_cp, "ae x    y"},
        {"single blanks between words stay", "ß y  z"_cp, "ss y z"},
        {"a gap too short for all of a word's growth: it grows right",
         " ab  äö cd"_cp, " ab  aeoe cd"},
        {"one blank always stays before a word growing left", "  Ä"_cp, " Ae"},
        {"a row without room loses its last letter",
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxä"_cp,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxa"},
        {"one-letter stand-ins change nothing", "é \x18 x"_cp, "e ^ x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trailing blanks are trimmed from the shown text, so `shown` is written without them.
        EXPECT_EQ(shown_text(c.printed, ascii), c.shown);
    }
}

// On the screen ä, b and c stand in columns 1, 2 and 5. As "ae" pushes b into column 3, the e
// covers a cell that was colour 2 on the screen, yet it must carry ä's colour 4. One of the two
// blanks is used up, so c stays in column 5.
TEST(RowLayout, EveryTerminalCellKeepsItsScreenCellsColours) {
    Screen s;
    s.textcolor(4);
    print(s, "ä"_cp);
    s.textcolor(2);
    print(s, "b  c");
    const GlyphTable ascii;
    const console::ShownRow row = console::lay_out_row(s, 1, ascii);
    const std::string texts[] = {"a", "e", "b", " ", "c"};
    const std::uint8_t attrs[] = {0x04, 0x04, 0x02, 0x02, 0x02};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ascii.text(row[i]), texts[i]);
        EXPECT_EQ(row[i].attr, attrs[i]);
    }
}

TEST(RowLayout, WhereEveryGlyphFitsItsCellTheRowIsTheScreensOwn) {
    Screen s;
    print(s, "            Güte: 3.750 ─│\x18"_cp);
    // The list holds its own copies of both tables and lives as long as the loop, so the reference
    // stays valid.
    for (const GlyphTable& glyphs : {GlyphTable::utf8(), latin1_terminal()}) {
        const console::ShownRow row = console::lay_out_row(s, 1, glyphs);
        for (int col = 1; col <= Screen::cols; ++col) {
            EXPECT_EQ(row[col - 1].byte, s.at(col, 1).ch) << col;
            EXPECT_EQ(row[col - 1].part, 0) << col;
        }
    }
}

// Text outside the screen (the too-small notice) in ASCII: the glyphs' own stand-ins, letter
// for letter; ASCII stays as it is, a character with no stand-in shows as '?'.
TEST(AsciiText, TheGlyphsStandInsLetterForLetter) {
    // × is not among the code page 437 glyphs, so its x cannot come from looking up a screen byte.
    EXPECT_EQ(console::ascii_text(L"mindestens 80\u00D725 Zeichen."), "mindestens 80x25 Zeichen.");
    // No row layout takes part here, so the text simply gets longer: the ten letters of the first
    // word become twelve, and the blank after the comma is kept.
    EXPECT_EQ(console::ascii_text(L"vergr\u00F6\u00DFern, \u00C4nderung"), "vergroessern, Aenderung");
    EXPECT_EQ(console::ascii_text(L"\u2191\u2193 \u263A"), "^v ?");
    EXPECT_EQ(console::ascii_text(L""), "");
}

}  // namespace
