/*
 * Writes bytes to a Screen and reads cells, attributes and the cursor back. Columns and rows count
 * from 1 with the column first, and they refer to the whole screen even while a window is set.
 * Wrapping, scrolling and clearing are confined to the window, whose edges belong to it. The wrap
 * after the last column waits for the next byte, and several tests depend on that delay.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

using console::Screen;

namespace {

using support::print;
using support::row_text;

}  // namespace

// Four lines go into a window three rows high, so the last line feed scrolls "one" away and the
// rest moves up.
TEST(Screen, CrLfOnTheBottomRowScrollsOnlyTheWindow) {
    Screen s;
    print(s, "outside");
    s.window(3, 2, 12, 4);
    s.textbackground(1);
    print(s, "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(row_text(s, 2, 3, 12), "two       ");
    EXPECT_EQ(row_text(s, 3, 3, 12), "three     ");
    EXPECT_EQ(row_text(s, 4, 3, 12), "four      ");
    // Column 8 lies right of "four", so its attribute comes from the blanking: background 1 over
    // the default foreground 7 gives 0x17.
    EXPECT_EQ(s.at(8, 4).attr, 0x17) << "the blanked bottom row takes the current attribute";
    EXPECT_EQ(row_text(s, 1, 1, 7), "outside");
    EXPECT_EQ(s.at(2, 2).ch, ' ');
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 7);
}

TEST(Screen, WrapsAtTheRightColumnIntoTheNextRow) {
    Screen s;
    // Five columns wide, 5 to 9, so the sixth letter starts row 11 and the cursor ends in column
    // 7.
    s.window(5, 10, 9, 12);
    print(s, "abcdefg");
    EXPECT_EQ(row_text(s, 10, 5, 9), "abcde");
    EXPECT_EQ(row_text(s, 11, 5, 9), "fg   ");
    EXPECT_EQ(s.at(10, 10).ch, ' ') << "nothing is written right of the window";
    EXPECT_EQ(s.cursor_col(), 7);
    EXPECT_EQ(s.cursor_row(), 11);
}

TEST(Screen, AFullOneRowWindowStaysVisibleUntilTheNextByte) {
    Screen s;
    // Twelve columns for a text of twelve characters: wrapping at once would scroll the only row
    // away before it could be seen.
    s.window(58, 13, 69, 13);
    print(s, "1000.000Kohm");
    EXPECT_EQ(row_text(s, 13, 58, 69), "1000.000Kohm");
    print(s, "x");  // only now the wrap happens, and the one row scrolls away
    EXPECT_EQ(row_text(s, 13, 58, 69), "x           ");
}

TEST(Screen, AfterTheLastColumnCrForgetsTheWrapWhileOtherBytesTakeIt) {
    struct Case {
        const char* after;
        int col, row;
    } cases[] = {
        {"\r", 1, 1},  // back to the start of the same row
        {"\n", 1, 3},  // wrapped to row 2, then one down
        {"\b", 1, 2},  // wrapped, and BS stops at the left column
        {"\a", 4, 1},  // a beep moves nothing
    };
    for (const auto& c : cases) {
        Screen s;
        // Four columns, so "abcd" fills the row and leaves the cursor on column 4 with the wrap
        // pending.
        s.window(1, 1, 4, 5);
        print(s, "abcd");
        print(s, c.after);
        EXPECT_EQ(s.cursor_col(), c.col) << int(c.after[0]);
        EXPECT_EQ(s.cursor_row(), c.row) << int(c.after[0]);
    }
}

TEST(Screen, BackspaceStopsAtTheLeftColumnAndBelIsABeep) {
    Screen s;
    s.window(10, 5, 30, 6);
    // Backspace moves without erasing. From column 12 the four of them reach column 10 and stop
    // there, so X replaces the a and the b remains.
    print(s, "ab\b\b\b\bX\a");
    EXPECT_EQ(row_text(s, 5, 10, 11), "Xb");
    EXPECT_EQ(s.cursor_col(), 11);
    EXPECT_EQ(s.take_beeps(), 1);
}

TEST(Screen, ColoursAndClearing) {
    Screen s;
    s.textcolor(15);
    s.textbackground(11);  // 8-15 as background keep their lower three bits
    // The background 11 is cut to 3 and stands in the high half: 0x30 + 0x0F.
    EXPECT_EQ(s.attribute(), 0x3F);
    s.textcolor(0x8C);  // the blink bit goes through textcolor
    // 0x80 for blinking, 0x30 for the background kept from before, and 0x0C for the colour.
    EXPECT_EQ(s.attribute(), 0xBC);
    s.textcolor(4);
    s.textbackground(7);
    // A colour without the blink bit also switches blinking off.
    EXPECT_EQ(s.attribute(), 0x74);

    print(s, "junk");
    s.window(2, 2, 3, 3);
    s.clrscr();
    for (int row = 2; row <= 3; ++row)
        for (int col = 2; col <= 3; ++col) EXPECT_EQ(s.at(col, row), (console::Cell{' ', 0x74}));
    EXPECT_EQ(s.at(1, 1).ch, 'j') << "outside the window stays";
    EXPECT_EQ(s.cursor_col(), 2);
    EXPECT_EQ(s.cursor_row(), 2);
}

TEST(Screen, GlyphBytesAreDrawnNotObeyed) {
    Screen s;
    print(s, "\x18\x19\x1a\x1b\x84\xe1");
    EXPECT_EQ(row_text(s, 1, 1, 6), "\x18\x19\x1a\x1b\x84\xe1");
    EXPECT_EQ(s.cursor_col(), 7);
}

// The three later calls fail in different ways: left edge 0, right edge 81 on 80 columns, and a
// left edge beyond the right one. The first window must stay in force.
TEST(Screen, AWindowThatDoesNotFitIsIgnored) {
    Screen s;
    s.window(2, 2, 10, 10);
    s.window(0, 1, 80, 25);
    s.window(70, 1, 81, 25);
    s.window(5, 5, 4, 6);
    EXPECT_EQ(s.win_left(), 2);
    EXPECT_EQ(s.win_bottom(), 10);
}
