#include "keys.h"

#include "cp437.h"
#include "keymap.h"
#include "scan_codes.h"

namespace console {
namespace {

constexpr unsigned char esc = 0x1b;

// A sequence that has not ended after this many bytes is broken, not slow.
constexpr std::size_t max_sequence = 32;

// What the bytes at the front of the input are: how many they are (0: they may be the start of
// something longer, more input decides) and the key they give.
struct Step {
    std::size_t length = 0;
    Key key;
};

constexpr Step incomplete{};

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

Key with_alt(Key k) {
    k.mods |= mod_alt;
    return k;
}

// The Linux keyboard's shift bits as modifiers, with the left and right Shift and Ctrl that
// some keymaps use. AltGr counts as Alt: on many keymaps it is the right Alt key.
unsigned char mods_of_shift_state(int bits) {
    if (bits < 0) return 0;
    constexpr int shift = 1 << vt_shift | 1 << vt_shift_left | 1 << vt_shift_right;
    constexpr int alt = 1 << vt_altgr | 1 << vt_alt;
    constexpr int ctrl = 1 << vt_ctrl | 1 << vt_ctrl_left | 1 << vt_ctrl_right;
    unsigned char m = 0;
    if (bits & shift) m |= mod_shift;
    if (bits & alt) m |= mod_alt;
    if (bits & ctrl) m |= mod_ctrl;
    return m;
}

class Parser {
public:
    Parser(const SequenceTable& table, bool utf8, const std::function<int()>& shift_state,
           bool at_end)
        : table_(table), utf8_(utf8), shift_state_(shift_state), at_end_(at_end) {}

    Step parse(const unsigned char* s, std::size_t n) const {
        unsigned char b = s[0];
        if (b == esc) return escape(s, n, true);
        if (b < 0x80) return {1, Key::chr(b == 127 ? 8 : (b == '\n' ? '\r' : b))};
        return character(s, n);
    }

private:
    // Anything that begins with ESC. `prefix` allows one more ESC in front of a sequence: that is
    // how rxvt and xterm's metaSendsEscape send Alt.
    Step escape(const unsigned char* s, std::size_t n, bool prefix) const {
        // ESC is ESC only when nothing followed it within the wait.
        if (n == 1) return at_end_ ? Step{1, Key::chr(esc)} : incomplete;

        SequenceTable::Match m = table_.longest(s, n);
        if (m.more && !at_end_) return incomplete;
        if (m.length > 0) {
            Key k = m.key;
            if (k.kind == Key::extended && k.mods == 0 && shift_state_)
                k.mods = mods_of_shift_state(shift_state_());
            return {m.length, k};
        }

        unsigned char c = s[1];
        if (c == '[') return csi(s, n);
        if (c == 'O') return ss3(s, n);
        // Two ESCs that come together are what the terminals send for Alt+Esc; ESC pressed twice
        // comes a wait apart and is taken as two ESCs.
        if (c == esc) {
            if (!prefix) return {1, Key::chr(esc)};
            Step inner = escape(s + 1, n - 1, false);
            if (inner.length == 0) return incomplete;
            return {inner.length + 1, with_alt(inner.key)};
        }
        // Alt with a character.
        if (c < 0x80) return {2, Key::chr(c, mod_alt)};
        Step inner = character(s + 1, n - 1);
        if (inner.length == 0) return incomplete;
        return {inner.length + 1, with_alt(inner.key)};
    }

    // A CSI sequence not in the table: a mouse report, a focus event, a paste marker, a key we
    // do not know. Swallowed whole.
    Step csi(const unsigned char* s, std::size_t n) const {
        if (n == 2) return at_end_ ? Step{2, Key::chr('[', mod_alt)} : incomplete;
        if (s[2] == '[') {  // the Linux console's function keys
            if (n == 3) return at_end_ ? Step{3, {}} : incomplete;
            return {is_final(s[3]) ? 4u : 3u, {}};
        }
        if (s[2] == 'M') {  // an X10 mouse report: three raw bytes follow
            if (n < 6) return at_end_ ? Step{n, {}} : incomplete;
            return {6, {}};
        }
        std::size_t i = 2;
        for (; i < n && i < max_sequence; ++i) {
            unsigned char b = s[i];
            if (is_final(b)) return {i + 1, {}};
            // Neither a parameter nor an intermediate byte: Alt+[ was typed, or the sequence
            // broke off.
            if (b < 0x20 || b > 0x3f) return i == 2 ? Step{2, Key::chr('[', mod_alt)} : Step{i, {}};
        }
        if (i == max_sequence || at_end_) return {i, {}};
        return incomplete;
    }

    // An SS3 sequence not in the table, digits and ';' allowed before its final byte.
    Step ss3(const unsigned char* s, std::size_t n) const {
        if (n == 2) return at_end_ ? Step{2, Key::chr('O', mod_alt)} : incomplete;
        std::size_t i = 2;
        while (i < n && i < max_sequence && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
        if (i == max_sequence) return {i, {}};
        if (i == n) return at_end_ ? Step{n, {}} : incomplete;
        if (is_final(s[i])) return {i + 1, {}};
        return i == 2 ? Step{2, Key::chr('O', mod_alt)} : Step{i, {}};
    }

    // A character above ASCII: its code page 437 byte, nothing where the code page lacks it.
    Step character(const unsigned char* s, std::size_t n) const {
        auto as_key = [](char32_t u) {
            int c = cp437_from_unicode(u);
            return c < 0 ? Key{} : Key::chr(static_cast<unsigned char>(c));
        };
        unsigned char b = s[0];
        if (!utf8_) return {1, as_key(b)};  // Latin-1

        std::size_t len;
        char32_t u, min;
        if (b >= 0xc2 && b <= 0xdf) {
            len = 2, u = b & 0x1f, min = 0x80;
        } else if (b >= 0xe0 && b <= 0xef) {
            len = 3, u = b & 0x0f, min = 0x800;
        } else if (b >= 0xf0 && b <= 0xf4) {
            len = 4, u = b & 0x07, min = 0x10000;
        } else {
            return {1, {}};  // a stray continuation byte, or no UTF-8 at all
        }
        for (std::size_t i = 1; i < len; ++i) {
            if (i == n) return at_end_ ? Step{n, {}} : incomplete;
            if ((s[i] & 0xc0) != 0x80) return {i, {}};  // broken off: the next byte starts anew
            u = (u << 6) | (s[i] & 0x3f);
        }
        if (u < min || u > 0x10ffff || (u >= 0xd800 && u <= 0xdfff)) return {len, {}};
        return {len, as_key(u)};
    }

    const SequenceTable& table_;
    bool utf8_;
    const std::function<int()>& shift_state_;
    bool at_end_;
};

// The PC codes of a key.
void emit(const Key& k, std::deque<int>& codes) {
    auto extended = [&](int sc) {
        if (sc <= 0) return;  // no such key on the PC
        codes.push_back(0);
        codes.push_back(sc);
    };
    if (k.kind == Key::extended) {
        extended(scan_code(static_cast<ExtKey>(k.value), k.mods));
    } else if (k.kind == Key::character) {
        if (k.mods & mod_alt) {
            if (k.value == ' ')
                codes.push_back(' ');  // Alt+Space gives the space itself on the PC
            else
                extended(alt_scan_code(k.value));
        } else if (k.value == 0) {
            extended(kbCtrlAt);  // a NUL is an extended key on the PC
        } else {
            codes.push_back(k.value);
        }
    }
}

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& listed, bool utf8) : utf8_(utf8) {
    if (listed.empty()) {
        table_ = builtin_sequences();  // shared, not copied
    } else {
        // Built anew rather than copied: the shared table is then never made at all.
        auto own = std::make_shared<SequenceTable>(builtin_sequences_with_room(listed.size()));
        for (const KeySequence& seq : listed) own->add(seq.bytes, Key::ext(seq.key, seq.mods));
        table_ = std::move(own);
    }
}

void KeyDecoder::set_shift_state(std::function<int()> read) { shift_state_ = std::move(read); }

void KeyDecoder::feed(const unsigned char* data, std::size_t size) {
    pending_.append(reinterpret_cast<const char*>(data), size);
    decode(false);
}

int KeyDecoder::next() {
    if (codes_.empty()) return -1;
    int c = codes_.front();
    codes_.pop_front();
    return c;
}

void KeyDecoder::flush_pending() { decode(true); }

void KeyDecoder::decode(bool at_end) {
    Parser parser(*table_, utf8_, shift_state_, at_end);
    const auto* s = reinterpret_cast<const unsigned char*>(pending_.data());
    std::size_t n = pending_.size();
    std::size_t at = 0;
    while (at < n) {
        Step step = parser.parse(s + at, n - at);
        if (step.length == 0) break;
        at += step.length;

        emit(step.key, codes_);
    }
    // Only an unfinished sequence stays behind, so this costs little.
    pending_.erase(0, at);
}

}  // namespace console
