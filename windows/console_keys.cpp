/*
 * Turns a key-down record into PC codes by a fixed order of tests: cursor and function keys first,
 * then keys with a code of their own, then Alt or Ctrl with a letter or digit, and last the
 * character the layout typed. The first test that knows the key decides. is_break_key() has to be
 * asked before key_codes(), which would give Ctrl+C as the plain code 3.
 */
#include "console_keys.h"

#include "console/cp437.h"
#include "console/keymap.h"
#include "console/scan_codes.h"

namespace win {
namespace {

using console::ExtKey;

constexpr DWORD alt_keys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD ctrl_keys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

constexpr int esc_code = 27;
constexpr int space_code = 32;
constexpr int enter_code = 13;
constexpr int ctrl_enter_code = 10;
constexpr int tab_code = 9;
constexpr int backspace_code = 8;
constexpr int ctrl_backspace_code = 127;

// The modifiers as the key decoder counts them (console/keys.h).
unsigned modifiers(DWORD state) {
    unsigned mods = 0;
    if (state & SHIFT_PRESSED) mods |= console::mod_shift;
    if (state & alt_keys) mods |= console::mod_alt;
    if (state & ctrl_keys) mods |= console::mod_ctrl;
    return mods;
}

// The keys that arrive as escape sequences on a terminal, by their virtual key.
bool extended_key_of(WORD vk, ExtKey& key) {
    switch (vk) {
        case VK_UP: key = ExtKey::up; return true;
        case VK_DOWN: key = ExtKey::down; return true;
        case VK_LEFT: key = ExtKey::left; return true;
        case VK_RIGHT: key = ExtKey::right; return true;
        case VK_PRIOR: key = ExtKey::page_up; return true;
        case VK_NEXT: key = ExtKey::page_down; return true;
        case VK_HOME: key = ExtKey::home; return true;
        case VK_END: key = ExtKey::end; return true;
        case VK_INSERT: key = ExtKey::ins; return true;
        case VK_DELETE: key = ExtKey::del; return true;
        default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F12) {
        // Counts on ExtKey holding f1 to f12 in a row, as the virtual keys do: VK_F5 lies 4 past
        // VK_F1 and gives the value 4 past f1.
        key = static_cast<ExtKey>(static_cast<int>(ExtKey::f1) + (vk - VK_F1));
        return true;
    }
    return false;
}

KeyCodes plain(int code) { return {1, {code, 0}}; }
// A negative scan code gives an empty result, so that no 0 is queued without a scan code to follow
// it.
KeyCodes extended(int scan_code) { return scan_code < 0 ? KeyCodes{} : KeyCodes{2, {0, scan_code}}; }

}  // namespace

KeyCodes key_codes(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) return {};
    const WORD vk = key.wVirtualKeyCode;
    const DWORD state = key.dwControlKeyState;
    const unsigned mods = modifiers(state);
    const bool alt = (state & alt_keys) != 0;
    const bool ctrl = (state & ctrl_keys) != 0;

    ExtKey ext;
    if (extended_key_of(vk, ext)) return extended(console::scan_code(ext, mods));
    switch (vk) {
        case VK_ESCAPE: return alt ? extended(console::kbAltEsc) : plain(esc_code);
        case VK_SPACE: return plain(space_code);
        case VK_RETURN: return alt ? extended(console::kbAltEnter) : plain(ctrl ? ctrl_enter_code : enter_code);
        case VK_TAB:
            if (alt) return extended(console::kbAltTab);
            return (state & SHIFT_PRESSED) ? extended(console::kbShiftTab) : plain(tab_code);
        case VK_BACK:
            if (alt) return extended(console::kbAltBack);
            return plain(ctrl ? ctrl_backspace_code : backspace_code);
        default: break;
    }

    const wchar_t typed = key.uChar.UnicodeChar;
    // These virtual keys equal the ASCII capitals and digits. For Alt a letter is made small by
    // adding 32: Q, 81, is looked up as q, 113.
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool digit = vk >= '0' && vk <= '9';
    // Ctrl and Alt together are AltGr on many layouts: what it types is a character (@ on a
    // German Q). Without one, it counts as Alt, as on the PC.
    if (alt && !(ctrl && typed != 0) && (letter || digit))
        return extended(console::alt_scan_code(static_cast<unsigned char>(vk - (letter ? 'A' - 'a' : 0))));
    // Ctrl+A to Ctrl+Z give 1 to 26: Z is 90 - 65 + 1.
    if (ctrl && !alt && letter) return plain(vk - 'A' + 1);
    if (typed == 0) return {};
    const int code = console::cp437_from_unicode(static_cast<char32_t>(typed));
    return code < 0 ? KeyCodes{} : plain(code);
}

bool is_break_key(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown) return false;
    if (key.wVirtualKeyCode == VK_CANCEL) return true;
    const DWORD state = key.dwControlKeyState;
    // Shift is not looked at, so Ctrl+Shift+C counts too. With Alt held it does not, as Ctrl and
    // Alt together may be AltGr typing a character.
    return key.wVirtualKeyCode == 'C' && (state & ctrl_keys) && !(state & alt_keys);
}

}  // namespace win
