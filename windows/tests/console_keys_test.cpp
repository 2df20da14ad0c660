// Console key events as the codes the terminal's key decoder gives for the same keys: by
// virtual key and modifiers, whatever character (or none) the console reports with them.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/scan_codes.h"
#include "windows/console_cells.h"
#include "windows/console_keys.h"

namespace {

using namespace console;

constexpr DWORD shift = SHIFT_PRESSED;
constexpr DWORD left_ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD right_ctrl = RIGHT_CTRL_PRESSED;
constexpr DWORD left_alt = LEFT_ALT_PRESSED;
constexpr DWORD right_alt = RIGHT_ALT_PRESSED;
constexpr DWORD enhanced = ENHANCED_KEY;  // the cursor block, not the keypad
constexpr DWORD num_lock = NUMLOCK_ON;

KEY_EVENT_RECORD key(WORD vk, DWORD state, wchar_t typed = 0, bool down = true) {
    KEY_EVENT_RECORD k{};
    k.bKeyDown = down;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = vk;
    k.dwControlKeyState = state;
    k.uChar.UnicodeChar = typed;
    return k;
}

std::vector<int> codes(const KEY_EVENT_RECORD& k) {
    const win::KeyCodes c = win::key_codes(k);
    return std::vector<int>(c.codes, c.codes + c.count);
}

struct KeyCase {
    const char* name;
    KEY_EVENT_RECORD event;
    std::vector<int> codes;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> ext(int scan) { return {0, scan}; }

const KeyCase key_cases[] = {
    // The 18 parameter keys: alone, with Alt, with Ctrl; a lock key changes nothing.
    {"Up", key(VK_UP, enhanced), ext(kbUp)},
    {"Down", key(VK_DOWN, enhanced | num_lock), ext(kbDown)},
    {"Left", key(VK_LEFT, enhanced), ext(kbLeft)},
    {"Right", key(VK_RIGHT, enhanced), ext(kbRight)},
    {"PageUp", key(VK_PRIOR, enhanced), ext(kbPgUp)},
    {"PageDown", key(VK_NEXT, enhanced), ext(kbPgDn)},
    {"AltUp", key(VK_UP, enhanced | left_alt), ext(kbAltUp)},
    {"AltDown", key(VK_DOWN, enhanced | right_alt), ext(kbAltDown)},
    {"AltLeft", key(VK_LEFT, enhanced | left_alt), ext(kbAltLeft)},
    {"AltRight", key(VK_RIGHT, enhanced | left_alt), ext(kbAltRight)},
    {"AltPageUp", key(VK_PRIOR, enhanced | left_alt), ext(kbAltPgUp)},
    {"AltPageDown", key(VK_NEXT, enhanced | left_alt), ext(kbAltPgDn)},
    {"CtrlUp", key(VK_UP, enhanced | left_ctrl), ext(kbCtrlUp)},
    {"CtrlDown", key(VK_DOWN, enhanced | right_ctrl), ext(kbCtrlDown)},
    {"CtrlLeft", key(VK_LEFT, enhanced | left_ctrl), ext(kbCtrlLeft)},
    {"CtrlRight", key(VK_RIGHT, enhanced | left_ctrl), ext(kbCtrlRight)},
    {"CtrlPageUp", key(VK_PRIOR, enhanced | left_ctrl), ext(kbCtrlPgUp)},
    {"CtrlPageDown", key(VK_NEXT, enhanced | left_ctrl), ext(kbCtrlPgDn)},
    // The keypad's arrows without Num Lock are the same keys; Shift leaves them as they are.
    {"KeypadUp", key(VK_UP, 0), ext(kbUp)},
    {"ShiftPageDown", key(VK_NEXT, enhanced | shift), ext(kbPgDn)},
    // Alt before Ctrl, as the PC BIOS ranks them.
    {"CtrlAltUp", key(VK_UP, enhanced | left_ctrl | left_alt), ext(kbAltUp)},
    // ESC with its character, and with none as wine gives it; Space; Alt+ESC.
    {"EscWithCharacter", key(VK_ESCAPE, 0, L'\x1b'), {27}},
    {"EscWithoutCharacter", key(VK_ESCAPE, 0), {27}},
    {"AltEsc", key(VK_ESCAPE, left_alt), ext(kbAltEsc)},
    {"Space", key(VK_SPACE, 0, L' '), {32}},
    {"SpaceWithoutCharacter", key(VK_SPACE, 0), {32}},
    {"Enter", key(VK_RETURN, 0, L'\r'), {13}},
    {"ShiftTab", key(VK_TAB, shift, L'\t'), ext(kbShiftTab)},
    {"F1", key(VK_F1, 0), ext(kbF1)},
    {"CtrlF12", key(VK_F12, left_ctrl), ext(kbCtrlF12)},
    {"Delete", key(VK_DELETE, enhanced), ext(kbDel)},
    // Letters: their character, Ctrl's control code, Alt's scan code; AltGr (Ctrl+Alt) types a
    // character of its own on many layouts.
    {"Letter", key('A', 0, L'a'), {'a'}},
    {"Umlaut", key(VK_OEM_7, 0, L'\x00e4'), {0x84}},
    {"CtrlZ", key('Z', left_ctrl, L'\x1a'), {26}},
    {"AltD", key('D', left_alt, L'd'), ext(kbAltD)},
    {"AltDigit", key('1', left_alt, L'1'), ext(kbAlt1)},
    {"AltGrQ", key('Q', left_ctrl | right_alt, L'@'), {'@'}},
    {"EuroSignNotInTheCodePage", key('E', left_ctrl | right_alt, L'\x20ac'), {}},
    // Nothing for a key released or a modifier alone.
    {"KeyUp", key(VK_UP, enhanced, 0, false), {}},
    {"ShiftAlone", key(VK_SHIFT, shift), {}},
    {"CtrlAlone", key(VK_CONTROL, left_ctrl), {}},
};

class ConsoleKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeys, GiveThePcCodes) { EXPECT_EQ(codes(GetParam().event), GetParam().codes); }

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeys, testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleKeys, CtrlCAndCtrlBreakEndTheProgramAndNothingElseDoes) {
    EXPECT_TRUE(win::is_break_key(key('C', left_ctrl, L'\x03')));
    EXPECT_TRUE(win::is_break_key(key('C', right_ctrl)));
    EXPECT_TRUE(win::is_break_key(key(VK_CANCEL, left_ctrl)));
    EXPECT_FALSE(win::is_break_key(key('C', 0, L'c')));
    EXPECT_FALSE(win::is_break_key(key('C', left_ctrl | right_alt, L'\x00a9')));  // AltGr+C
    EXPECT_FALSE(win::is_break_key(key('C', left_ctrl, L'\x03', false)));
    EXPECT_FALSE(win::is_break_key(key(VK_ESCAPE, 0)));
}

TEST(ConsoleCells, AttributeAsTheConsoleTakesItWithoutTheBlinkBit) {
    struct {
        std::uint8_t attr;
        WORD expected;
    } cases[] = {
        {0x07, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
        {0x1F, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY},
        {0x74, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | FOREGROUND_RED},
        {0x4A, BACKGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY},
        {0xF1, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | FOREGROUND_BLUE},  // blinking
    };
    for (const auto& c : cases) EXPECT_EQ(win::console_cell({'x', c.attr}).Attributes, c.expected) << int(c.attr);
}

TEST(ConsoleCells, CodePage437AsUnicode) {
    EXPECT_EQ(win::console_cell({'A', 0x07}).Char.UnicodeChar, L'A');
    EXPECT_EQ(win::console_cell({0x84, 0x07}).Char.UnicodeChar, L'\x00e4');  // ä
    EXPECT_EQ(win::console_cell({0xC4, 0x07}).Char.UnicodeChar, L'\x2500');  // ─
    EXPECT_EQ(win::console_cell({0x18, 0x07}).Char.UnicodeChar, L'\x2191');  // ↑
    EXPECT_EQ(win::console_cell({0x00, 0x07}).Char.UnicodeChar, L' ');
}

}  // namespace
