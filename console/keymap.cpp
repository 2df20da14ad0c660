#include "keymap.h"

#include <algorithm>
#include <array>
#include <string>

#include "scan_codes.h"

namespace console {

void SequenceTable::add(std::string_view bytes, Key key) {
    if (bytes.size() > longest_entry) return;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), bytes,
                               [](const Entry& e, std::string_view b) { return e.bytes() < b; });
    if (at != entries_.end() && at->bytes() == bytes) {
        at->key = key;
        return;
    }
    Entry e{};
    bytes.copy(e.text, bytes.size());
    e.size = static_cast<unsigned char>(bytes.size());
    e.key = key;
    entries_.insert(at, e);
}

SequenceTable::Match SequenceTable::longest(const unsigned char* s, std::size_t n) const {
    // The entries that begin with the input read so far form one run of the sorted table;
    // each further byte narrows it.
    Match m;
    auto lo = entries_.begin(), hi = entries_.end();
    std::size_t i = 0;
    for (; i < n && lo != hi; ++i) {
        if (lo->size == i) ++lo;  // the entry just matched; the rest are longer
        auto byte = [i](const Entry& e) { return static_cast<unsigned char>(e.text[i]); };
        lo = std::partition_point(lo, hi, [&](const Entry& e) { return byte(e) < s[i]; });
        hi = std::partition_point(lo, hi, [&](const Entry& e) { return byte(e) <= s[i]; });
        if (lo != hi && lo->size == i + 1) {
            m.length = i + 1;
            m.key = lo->key;
        }
    }
    m.more = i == n && lo != hi && (hi - lo > 1 || lo->size > n);
    return m;
}

namespace {

// xterm's modifier parameter: 1 + the sum of Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt).
unsigned char mods_of_param(int m) {
    int bits = m - 1;
    return static_cast<unsigned char>((bits & 7) | ((bits & 8) ? mod_alt : 0));
}

}  // namespace

// Room for `more` entries beyond the built-in ones, taken at once: the table never grows
// through a trail of smaller copies.
SequenceTable builtin_sequences_with_room(std::size_t more) {
    constexpr std::size_t builtin_room = 1024;  // some 900 are built in
    SequenceTable t;
    t.reserve_more(builtin_room + more);
    const std::string esc = "\x1b";
    auto add = [&](const std::string& tail, Key key) { t.add(esc + tail, key); };

    // Cursor keys, Home, End and F1-F4 end in a letter: CSI in normal mode, SS3 in application
    // mode; xterm puts the modifiers in "1;m", older terminals after the SS3.
    // clang-format off
    struct Letter { char c; ExtKey key; };
    constexpr Letter letters[] = {
        {'A', ExtKey::up},   {'B', ExtKey::down}, {'C', ExtKey::right}, {'D', ExtKey::left},
        {'H', ExtKey::home}, {'F', ExtKey::end},  {'P', ExtKey::f1},    {'Q', ExtKey::f2},
        {'R', ExtKey::f3},   {'S', ExtKey::f4}};
    // clang-format on
    for (auto [c, key] : letters) {
        bool fkey = c >= 'P';
        if (!fkey) add(std::string("[") + c, Key::ext(key));
        add(std::string("O") + c, Key::ext(key));
        for (int m = 2; m <= 16; ++m) {
            add("[1;" + std::to_string(m) + c, Key::ext(key, mods_of_param(m)));
            add("O" + std::to_string(m) + c, Key::ext(key, mods_of_param(m)));
        }
    }

    // The VT220 keys, "CSI n ~": xterm adds ";m", rxvt ends Ctrl in '^', Shift in '$' and both
    // in '@'. rxvt and the Linux console send Shift+F3..F10 as F13..F20.
    // clang-format off
    struct Tilde { int n; ExtKey key; unsigned char mods; };
    constexpr Tilde tildes[] = {
        {1, ExtKey::home, 0},  {2, ExtKey::ins, 0},   {3, ExtKey::del, 0},
        {4, ExtKey::end, 0},   {5, ExtKey::page_up, 0}, {6, ExtKey::page_down, 0},
        {7, ExtKey::home, 0},  {8, ExtKey::end, 0},   {11, ExtKey::f1, 0},
        {12, ExtKey::f2, 0},   {13, ExtKey::f3, 0},   {14, ExtKey::f4, 0},
        {15, ExtKey::f5, 0},   {17, ExtKey::f6, 0},   {18, ExtKey::f7, 0},
        {19, ExtKey::f8, 0},   {20, ExtKey::f9, 0},   {21, ExtKey::f10, 0},
        {23, ExtKey::f11, 0},  {24, ExtKey::f12, 0},  {25, ExtKey::f3, mod_shift},
        {26, ExtKey::f4, mod_shift}, {28, ExtKey::f5, mod_shift}, {29, ExtKey::f6, mod_shift},
        {31, ExtKey::f7, mod_shift}, {32, ExtKey::f8, mod_shift}, {33, ExtKey::f9, mod_shift},
        {34, ExtKey::f10, mod_shift}};
    // clang-format on
    for (auto [n, key, mods] : tildes) {
        std::string num = "[" + std::to_string(n);
        add(num + "~", Key::ext(key, mods));
        for (int m = 2; m <= 16; ++m)
            add(num + ";" + std::to_string(m) + "~",
                Key::ext(key, static_cast<unsigned char>(mods | mods_of_param(m))));
        add(num + "^", Key::ext(key, static_cast<unsigned char>(mods | mod_ctrl)));
        add(num + "$", Key::ext(key, static_cast<unsigned char>(mods | mod_shift)));
        add(num + "@", Key::ext(key, static_cast<unsigned char>(mods | mod_ctrl | mod_shift)));
    }

    // rxvt: Shift with the cursor keys as lower-case CSI finals, Ctrl as lower-case SS3 ones.
    constexpr Letter rxvt[] = {
        {'a', ExtKey::up}, {'b', ExtKey::down}, {'c', ExtKey::right}, {'d', ExtKey::left}};
    for (auto [c, key] : rxvt) {
        add(std::string("[") + c, Key::ext(key, mod_shift));
        add(std::string("O") + c, Key::ext(key, mod_ctrl));
    }

    add("[Z", Key::ext(ExtKey::shift_tab));

    // The Linux console's F1-F5.
    constexpr ExtKey linux_f[] = {ExtKey::f1, ExtKey::f2, ExtKey::f3, ExtKey::f4, ExtKey::f5};
    for (int i = 0; i < 5; ++i)
        add(std::string("[[") + static_cast<char>('A' + i), Key::ext(linux_f[i]));

    // The numeric keypad in application mode sends SS3 with what it types.
    add("OM", Key::chr('\r'));
    add("OX", Key::chr('='));
    const std::string keypad = "*+,-./0123456789";
    for (std::size_t i = 0; i < keypad.size(); ++i)
        add(std::string("O") + static_cast<char>('j' + i),
            Key::chr(static_cast<unsigned char>(keypad[i])));
    return t;
}

namespace {

// Scan codes of the extended keys: alone, with Shift, with Ctrl, with Alt; one row for each key,
// in the enum's order (checked below), so that scan_code can index it.
struct Codes {
    ExtKey key;
    unsigned char plain, shift, ctrl, alt;
};
constexpr Codes ext_codes[] = {
    {ExtKey::up, kbUp, kbUp, kbCtrlUp, kbAltUp},
    {ExtKey::down, kbDown, kbDown, kbCtrlDown, kbAltDown},
    {ExtKey::left, kbLeft, kbLeft, kbCtrlLeft, kbAltLeft},
    {ExtKey::right, kbRight, kbRight, kbCtrlRight, kbAltRight},
    {ExtKey::page_up, kbPgUp, kbPgUp, kbCtrlPgUp, kbAltPgUp},
    {ExtKey::page_down, kbPgDn, kbPgDn, kbCtrlPgDn, kbAltPgDn},
    {ExtKey::home, kbHome, kbHome, kbCtrlHome, kbAltHome},
    {ExtKey::end, kbEnd, kbEnd, kbCtrlEnd, kbAltEnd},
    {ExtKey::ins, kbIns, kbIns, kbCtrlIns, kbAltIns},
    {ExtKey::del, kbDel, kbDel, kbCtrlDel, kbAltDel},
    {ExtKey::f1, kbF1, kbShiftF1, kbCtrlF1, kbAltF1},
    {ExtKey::f2, kbF2, kbShiftF2, kbCtrlF2, kbAltF2},
    {ExtKey::f3, kbF3, kbShiftF3, kbCtrlF3, kbAltF3},
    {ExtKey::f4, kbF4, kbShiftF4, kbCtrlF4, kbAltF4},
    {ExtKey::f5, kbF5, kbShiftF5, kbCtrlF5, kbAltF5},
    {ExtKey::f6, kbF6, kbShiftF6, kbCtrlF6, kbAltF6},
    {ExtKey::f7, kbF7, kbShiftF7, kbCtrlF7, kbAltF7},
    {ExtKey::f8, kbF8, kbShiftF8, kbCtrlF8, kbAltF8},
    {ExtKey::f9, kbF9, kbShiftF9, kbCtrlF9, kbAltF9},
    {ExtKey::f10, kbF10, kbShiftF10, kbCtrlF10, kbAltF10},
    {ExtKey::f11, kbF11, kbShiftF11, kbCtrlF11, kbAltF11},
    {ExtKey::f12, kbF12, kbShiftF12, kbCtrlF12, kbAltF12},
    {ExtKey::shift_tab, kbShiftTab, kbShiftTab, kbShiftTab, kbShiftTab},  // the PC has only the one
};
constexpr bool one_row_per_key_in_order() {
    for (std::size_t i = 0; i < std::size(ext_codes); ++i)
        if (static_cast<std::size_t>(ext_codes[i].key) != i) return false;
    return std::size(ext_codes) == static_cast<std::size_t>(ExtKey::shift_tab) + 1;
}
static_assert(one_row_per_key_in_order(), "ext_codes must hold each extended key once, in the enum's order");

// Alt with an ASCII byte: the scan code of the key that types it (US layout, Shift ignored);
// 0 for none.
constexpr std::array<unsigned char, 128> alt_codes = [] {
    std::array<unsigned char, 128> t{};
    auto row = [&](const char* keys, const char* shifted, int first) {
        for (int i = 0; keys[i]; ++i) {
            t[static_cast<unsigned char>(keys[i])] = static_cast<unsigned char>(first + i);
            t[static_cast<unsigned char>(shifted[i])] = static_cast<unsigned char>(first + i);
        }
    };
    row("qwertyuiop[]", "QWERTYUIOP{}", kbAltQ);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", kbAltA);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", kbAltBackslash);
    row("1234567890-=", "!@#$%^&*()_+", kbAlt1);
    // Ctrl+Alt+letter counts as Alt+letter.
    for (int c = 1; c <= 26; ++c) t[c] = t['a' + c - 1];
    t[8] = t[127] = kbAltBack;
    t['\r'] = t['\n'] = kbAltEnter;
    t[27] = kbAltEsc;
    t['\t'] = kbAltTab;
    return t;
}();
static_assert(alt_codes['d'] == kbAltD);

}  // namespace

const std::shared_ptr<const SequenceTable>& builtin_sequences() {
    static const std::shared_ptr<const SequenceTable> table =
        std::make_shared<const SequenceTable>(builtin_sequences_with_room(0));
    return table;
}

int scan_code(ExtKey key, unsigned mods) {
    const Codes& c = ext_codes[static_cast<std::size_t>(key)];
    if (mods & mod_alt) return c.alt;
    if (mods & mod_ctrl) return c.ctrl;
    if (mods & mod_shift) return c.shift;
    return c.plain;
}

int alt_scan_code(unsigned char c) { return c < 128 && alt_codes[c] ? alt_codes[c] : -1; }

}  // namespace console
