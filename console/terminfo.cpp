#include "terminfo.h"

#include <curses.h>

namespace console {

const char* terminfo_string(const char* name) {
    // tigetstr gives a null pointer for an absent or cancelled capability and (char*)-1 for a
    // name that is no string capability.
    const char* s = tigetstr(name);
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

std::vector<KeySequence> terminfo_key_sequences() {
    struct Cap {
        const char* name;
        ExtKey key;
        unsigned char mods;
    };
    // The standard key capabilities and ncurses' extended names for Shift (kUP …), Alt (…3) and
    // Ctrl (…5). Function keys only up to kf12: what kf13 and above are differs by terminal.
    // clang-format off
    static constexpr Cap caps[] = {
        {"kcuu1", ExtKey::up, 0},          {"kcud1", ExtKey::down, 0},
        {"kcub1", ExtKey::left, 0},        {"kcuf1", ExtKey::right, 0},
        {"kpp", ExtKey::page_up, 0},       {"knp", ExtKey::page_down, 0},
        {"khome", ExtKey::home, 0},        {"kend", ExtKey::end, 0},
        {"kich1", ExtKey::ins, 0},         {"kdch1", ExtKey::del, 0},
        {"kcbt", ExtKey::shift_tab, 0},
        {"kf1", ExtKey::f1, 0},            {"kf2", ExtKey::f2, 0},
        {"kf3", ExtKey::f3, 0},            {"kf4", ExtKey::f4, 0},
        {"kf5", ExtKey::f5, 0},            {"kf6", ExtKey::f6, 0},
        {"kf7", ExtKey::f7, 0},            {"kf8", ExtKey::f8, 0},
        {"kf9", ExtKey::f9, 0},            {"kf10", ExtKey::f10, 0},
        {"kf11", ExtKey::f11, 0},          {"kf12", ExtKey::f12, 0},
        {"kUP", ExtKey::up, mod_shift},    {"kDN", ExtKey::down, mod_shift},
        {"kLFT", ExtKey::left, mod_shift}, {"kRIT", ExtKey::right, mod_shift},
        {"kPRV", ExtKey::page_up, mod_shift}, {"kNXT", ExtKey::page_down, mod_shift},
        {"kHOM", ExtKey::home, mod_shift}, {"kEND", ExtKey::end, mod_shift},
        {"kIC", ExtKey::ins, mod_shift},   {"kDC", ExtKey::del, mod_shift},
        {"kUP3", ExtKey::up, mod_alt},     {"kUP5", ExtKey::up, mod_ctrl},
        {"kDN3", ExtKey::down, mod_alt},   {"kDN5", ExtKey::down, mod_ctrl},
        {"kLFT3", ExtKey::left, mod_alt},  {"kLFT5", ExtKey::left, mod_ctrl},
        {"kRIT3", ExtKey::right, mod_alt}, {"kRIT5", ExtKey::right, mod_ctrl},
        {"kPRV3", ExtKey::page_up, mod_alt}, {"kPRV5", ExtKey::page_up, mod_ctrl},
        {"kNXT3", ExtKey::page_down, mod_alt}, {"kNXT5", ExtKey::page_down, mod_ctrl},
        {"kHOM3", ExtKey::home, mod_alt},  {"kHOM5", ExtKey::home, mod_ctrl},
        {"kEND3", ExtKey::end, mod_alt},   {"kEND5", ExtKey::end, mod_ctrl},
        {"kIC3", ExtKey::ins, mod_alt},    {"kIC5", ExtKey::ins, mod_ctrl},
        {"kDC3", ExtKey::del, mod_alt},    {"kDC5", ExtKey::del, mod_ctrl},
    };
    // clang-format on
    std::vector<KeySequence> out;
    for (const Cap& cap : caps) {
        const char* s = terminfo_string(cap.name);
        // Only escape sequences: an entry that gives a key as a control character (Backspace
        // for Left on old terminals) would take that character from the keyboard.
        if (s == nullptr || s[0] != '\x1b' || s[1] == '\0') continue;
        out.push_back({s, cap.key, cap.mods});
    }
    return out;
}

}  // namespace console
