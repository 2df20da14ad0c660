// Terminal input to the codes the PC keyboard gave: a plain code, or 0 followed by a PC scan
// code for an extended key.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace console {

// The keys that arrive as escape sequences. Each has its row of scan codes in keymap.cpp, which
// must follow this order (a compile-time check says so), shift_tab the last.
// clang-format off
enum class ExtKey : unsigned char {
    up, down, left, right, page_up, page_down, home, end, ins, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    shift_tab,
};
// clang-format on

// Modifier bits, as xterm counts them in its sequences (parameter minus one).
inline constexpr unsigned char mod_shift = 1;
inline constexpr unsigned char mod_alt = 2;
inline constexpr unsigned char mod_ctrl = 4;

// A sequence a terminal sends for a key.
struct KeySequence {
    std::string bytes;
    ExtKey key;
    unsigned char mods = 0;
};

// The Linux virtual console's shift state: one bit per modifier key, numbered as the kernel
// numbers them (KG_SHIFT, KG_ALTGR … in linux/keyboard.h).
enum VtShiftBit : int {
    vt_shift = 0,
    vt_altgr = 1,
    vt_ctrl = 2,
    vt_alt = 3,
    vt_shift_left = 4,
    vt_shift_right = 5,
    vt_ctrl_left = 6,
    vt_ctrl_right = 7,
};

// A lone ESC is told from the start of a sequence by the silence after it. A terminal sends a
// sequence's bytes in one write, so they arrive together even over a slow link; 25 ms is far
// longer than that and still too short for a person to notice.
inline constexpr int escape_wait_ms = 25;

class SequenceTable;

class KeyDecoder {
public:
    // Knows the xterm, rxvt and Linux console sequences; `listed` adds a terminal's own (they win
    // over the built-in ones). Without `utf8` the bytes above 127 are taken as Latin-1.
    explicit KeyDecoder(const std::vector<KeySequence>& listed = {}, bool utf8 = true);

    // The Linux console sends cursor and page keys without modifiers: where this is set, it is
    // asked for the keyboard's shift state (VtShiftBit bits, -1 for none) whenever such
    // a key arrives.
    void set_shift_state(std::function<int()> read);

    void feed(const unsigned char* data, std::size_t size);
    // The next code, or -1 when no whole key has come in yet.
    int next();
    // The bytes so far may still be the start of a longer sequence: the caller waits
    // escape_wait_ms for more and then calls flush_pending().
    bool waiting() const { return !pending_.empty(); }
    // No more bytes came: what is pending is taken as it stands (a lone ESC is 27).
    void flush_pending();

private:
    void decode(bool at_end);

    std::shared_ptr<const SequenceTable> table_;
    bool utf8_;
    std::function<int()> shift_state_;
    std::string pending_;
    std::deque<int> codes_;
};

}  // namespace console
