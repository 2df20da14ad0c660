/*
 * Checks which part of the screen sign_off_text turns into plain text, and in which characters.
 * Bytes are printed to a new screen, then the text is taken through a glyph table. Blank rows at
 * the top are dropped and trailing blanks are cut, while blank rows between the text and the
 * cursor remain as empty lines.
 */
#include "console/sign_off.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "support/screen_text.h"

using console::GlyphTable;
using console::Screen;
using console::sign_off_text;
using support::print;

namespace {

// The two tables differ in more than encoding: with ASCII a line can become longer, as "läßt"
// becomes "laesst".
const GlyphTable utf8 = GlyphTable::utf8();
const GlyphTable ascii;

}  // namespace

// The cursor's own row counts only if it holds text. After "Auf Wiedersehen!" and two line ends,
// the row between gives one empty line and the blank cursor row gives none.
TEST(SignOff, KeepsTheLinesFromTheFirstWrittenRowDownToTheCursor) {
    struct Case {
        const char* name;
        const char* printed;  // code page 437, from the top-left cell of a blank screen
        std::string utf8;
        std::string ascii;
    } cases[] = {
        {"the program's sign-off",
         "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n            NF-Bandfilter-Berechnung beendet.\r\n"
         "            Auf Wiedersehen!\r\n\r\n",
         "            NF-Bandfilter-Berechnung beendet.\n            Auf Wiedersehen!\n\n",
         "            NF-Bandfilter-Berechnung beendet.\n            Auf Wiedersehen!\n\n"},
        {"a cursor row with text is kept", "\r\n\r\none\r\ntwo", "one\ntwo\n", "one\ntwo\n"},
        {"nothing written", "", "", ""},
        {"trailing blanks go, leading ones stay", "  a   \r\n", "  a\n", "  a\n"},
        {"umlauts and line drawing", "\r\n l\x84\xE1t \xC4\xB3\xDB\x01 ok\r\n",
         " läßt ─│█☺ ok\n", " laesst -|#? ok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        print(s, c.printed);
        EXPECT_EQ(sign_off_text(s, utf8), c.utf8);
        // Taken from the same screen as the line before, so making the text must leave the screen
        // as it was.
        EXPECT_EQ(sign_off_text(s, ascii), c.ascii);
    }
}

TEST(SignOff, RowsAboveTheCursorMayHoldNulBytesAsBlanks) {
    Screen s;
    // Row 1 then holds nothing visible and must be dropped like a blank one, so the text starts
    // with "end".
    s.put(0);  // drawn as a blank cell
    print(s, "\r\nend");
    EXPECT_EQ(sign_off_text(s, utf8), "end\n");
}

TEST(SignOff, TheFailedSaveMessageStaysAboveTheSignOff) {
    Screen s;
    // The _cp suffix turns the UTF-8 literal into the code page 437 bytes the screen holds. The
    // UTF-8 table turns them back in the expected text.
    print(s, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n Datei \"quorvel.rem\" läßt sich nicht speichern!"_cp);
    print(s, "\r\n            Auf Wiedersehen!\r\n\r\n");
    EXPECT_EQ(sign_off_text(s, utf8),
              " Datei \"quorvel.rem\" läßt sich nicht speichern!\n            Auf Wiedersehen!\n\n");
}
