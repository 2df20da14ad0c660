// The key decoder: terminal bytes in, PC keyboard codes out.
#include "console/keys.h"
#include "console/terminfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <curses.h>
#include <term.h>

#include "support/escape.h"

using console::ExtKey;
using console::KeyDecoder;
using console::KeySequence;
using Codes = std::vector<int>;

namespace {

struct Case {
    std::string bytes;
    Codes codes;
};

void feed(KeyDecoder& d, const std::string& bytes) {
    d.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Codes take(KeyDecoder& d) {
    Codes out;
    for (int c; (c = d.next()) >= 0;) out.push_back(c);
    return out;
}

// Whole keys: each is decoded as soon as its last byte is in, with nothing left waiting.
// clang-format off
const Case whole_keys[] = {
    // xterm, normal cursor mode, and the 18 parameter keys with their modifier parameters
    {"\x1b[A", {0, 72}}, {"\x1b[B", {0, 80}}, {"\x1b[C", {0, 77}}, {"\x1b[D", {0, 75}},
    {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}},
    {"\x1b[1;5A", {0, 141}}, {"\x1b[1;5B", {0, 145}}, {"\x1b[1;5C", {0, 116}},
    {"\x1b[1;5D", {0, 115}}, {"\x1b[5;5~", {0, 132}}, {"\x1b[6;5~", {0, 118}},
    {"\x1b[1;3A", {0, 152}}, {"\x1b[1;3B", {0, 160}}, {"\x1b[1;3C", {0, 157}},
    {"\x1b[1;3D", {0, 155}}, {"\x1b[5;3~", {0, 153}}, {"\x1b[6;3~", {0, 161}},
    // Shift is the plain key; Alt ranks before Ctrl; Meta counts as Alt
    {"\x1b[1;2A", {0, 72}}, {"\x1b[1;6A", {0, 141}}, {"\x1b[1;7B", {0, 160}},
    {"\x1b[1;9C", {0, 157}}, {"\x1b[6;2~", {0, 81}},
    // xterm, application cursor mode; older terminals' modifiers after SS3
    {"\x1bOA", {0, 72}}, {"\x1bOB", {0, 80}}, {"\x1bOC", {0, 77}}, {"\x1bOD", {0, 75}},
    {"\x1bO5A", {0, 141}}, {"\x1bO3D", {0, 155}},
    // rxvt: Ctrl as lower-case SS3, Shift as lower-case CSI, '^' for Ctrl, ESC in front for Alt
    {"\x1bOa", {0, 141}}, {"\x1bOb", {0, 145}}, {"\x1bOc", {0, 116}}, {"\x1bOd", {0, 115}},
    {"\x1b[5^", {0, 132}}, {"\x1b[6^", {0, 118}}, {"\x1b[a", {0, 72}}, {"\x1b[d", {0, 75}},
    {"\x1b\x1b[A", {0, 152}}, {"\x1b\x1b[B", {0, 160}}, {"\x1b\x1b[C", {0, 157}},
    {"\x1b\x1b[D", {0, 155}}, {"\x1b\x1b[5~", {0, 153}}, {"\x1b\x1b[6~", {0, 161}},
    {"\x1b\x1bOa", {0, 152}}, {"\x1b\x1bOB", {0, 160}},
    // the Linux console
    {"\x1b[[A", {0, 59}}, {"\x1b[[B", {0, 60}}, {"\x1b[[C", {0, 61}}, {"\x1b[[D", {0, 62}},
    {"\x1b[[E", {0, 63}}, {"\x1b[1~", {0, 71}}, {"\x1b[4~", {0, 79}},
    // function keys
    {"\x1bOP", {0, 59}}, {"\x1bOQ", {0, 60}}, {"\x1bOR", {0, 61}}, {"\x1bOS", {0, 62}},
    {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}},
    {"\x1b[20~", {0, 67}}, {"\x1b[21~", {0, 68}}, {"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}},
    {"\x1b[11~", {0, 59}}, {"\x1b[1;2P", {0, 84}}, {"\x1b[1;5P", {0, 94}}, {"\x1b[1;3P", {0, 104}},
    {"\x1b[21;2~", {0, 93}}, {"\x1b[21;5~", {0, 103}}, {"\x1b[21;3~", {0, 113}},
    {"\x1b[34~", {0, 93}}, {"\x1b[23;5~", {0, 137}}, {"\x1b[24;3~", {0, 140}},
    // Home, End, Insert, Delete, Shift+Tab
    {"\x1b[H", {0, 71}}, {"\x1bOH", {0, 71}}, {"\x1b[F", {0, 79}}, {"\x1bOF", {0, 79}},
    {"\x1b[7~", {0, 71}}, {"\x1b[8~", {0, 79}}, {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}},
    {"\x1b[1;5H", {0, 119}}, {"\x1b[1;5F", {0, 117}}, {"\x1b[1;3H", {0, 151}},
    {"\x1b[1;3F", {0, 159}}, {"\x1b[2;3~", {0, 162}}, {"\x1b[3;3~", {0, 163}},
    {"\x1b[2;5~", {0, 146}}, {"\x1b[3;5~", {0, 147}}, {"\x1b[7^", {0, 119}},
    {"\x1b[2$", {0, 82}}, {"\x1b[Z", {0, 15}},
    // Alt as an ESC prefix
    {"\x1b" "d", {0, 32}}, {"\x1b" "D", {0, 32}}, {"\x1b]", {0, 27}}, {"\x1b\x7f", {0, 14}},
    {"\x1b\x08", {0, 14}}, {"\x1b\r", {0, 28}}, {"\x1b" "o", {0, 24}}, {"\x1b!", {0, 120}},
    {"\x1b\x04", {0, 32}}, {"\x1b ", {32}},
    // plain keys
    {"a", {'a'}}, {"Z", {'Z'}}, {"~", {'~'}}, {" ", {32}}, {"\r", {13}}, {"\n", {13}},
    {"\x7f", {8}}, {"\x08", {8}}, {"\t", {9}}, {"\x01", {1}}, {"\x03", {3}}, {"\x1a", {26}},
    {std::string(1, '\0'), {0, 3}},
    // letters typed as UTF-8 that code page 437 has; the others are swallowed
    {"\xc3\xa4", {132}}, {"\xc3\xb6", {148}}, {"\xc3\xbc", {129}}, {"\xc3\x9f", {225}},
    {"\xc3\x84", {142}}, {"\xc3\x96", {153}}, {"\xc3\x9c", {154}}, {"\xc3\xa9", {130}},
    {"\xe2\x82\xac", {}}, {"\xf0\x9f\x98\x80", {}}, {"\x1b\xc3\xa4", {}},
    // the numeric keypad in application mode
    {"\x1bOM", {13}}, {"\x1bOk", {'+'}}, {"\x1bOp", {'0'}}, {"\x1bOy", {'9'}},
    // several keys in one read
    {"a\x1b[Ab\x1b[1;5Bc\x1b" "d", {'a', 0, 72, 'b', 0, 145, 'c', 0, 32}},
};
// clang-format on

// Alt with each key of the PC keyboard that has an Alt code.
// clang-format off
const std::pair<char, int> alt_keys[] = {
    {'q', 16}, {'w', 17}, {'e', 18}, {'r', 19}, {'t', 20}, {'y', 21}, {'u', 22}, {'i', 23},
    {'o', 24}, {'p', 25}, {'a', 30}, {'s', 31}, {'d', 32}, {'f', 33}, {'g', 34}, {'h', 35},
    {'j', 36}, {'k', 37}, {'l', 38}, {'z', 44}, {'x', 45}, {'c', 46}, {'v', 47}, {'b', 48},
    {'n', 49}, {'m', 50}, {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124},
    {'6', 125}, {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
    {']', 27}, {';', 39}, {'\'', 40}, {'`', 41}, {'\\', 43}, {',', 51}, {'.', 52}, {'/', 53},
};
// clang-format on

// A terminfo entry loaded as newterm would, with no terminal needed.
class Terminfo {
public:
    explicit Terminfo(const char* name) {
        fd_ = open("/dev/null", O_RDWR);
        int err = 0;
        ok_ = setupterm(name, fd_, &err) == OK && err == 1;
    }
    ~Terminfo() {
        if (ok_) del_curterm(cur_term);
        if (fd_ >= 0) close(fd_);
    }
    Terminfo(const Terminfo&) = delete;
    Terminfo& operator=(const Terminfo&) = delete;
    bool ok() const { return ok_; }
    // The capability's string, empty where the entry lacks it.
    static std::string str(const char* cap) {
        const char* s = tigetstr(cap);
        return s == nullptr || s == reinterpret_cast<const char*>(-1) ? std::string() : s;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

class KeysUnderTerm : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        info_ = std::make_unique<Terminfo>(GetParam());
        ASSERT_TRUE(info_->ok()) << "no terminfo entry for " << GetParam();
        decoder_ = KeyDecoder(console::terminfo_key_sequences());
    }
    std::unique_ptr<Terminfo> info_;
    KeyDecoder decoder_;
};

TEST_P(KeysUnderTerm, EveryFamilyDecodesAtOnce) {
    for (const Case& c : whole_keys) {
        feed(decoder_, c.bytes);
        EXPECT_FALSE(decoder_.waiting()) << support::escaped(c.bytes);
        EXPECT_EQ(take(decoder_), c.codes) << support::escaped(c.bytes);
    }
}

TEST_P(KeysUnderTerm, BytesSplitAcrossReadsDecodeTheSame) {
    for (const Case& c : whole_keys) {
        for (char b : c.bytes) feed(decoder_, std::string(1, b));
        EXPECT_FALSE(decoder_.waiting()) << support::escaped(c.bytes);
        EXPECT_EQ(take(decoder_), c.codes) << support::escaped(c.bytes);
    }
}

TEST_P(KeysUnderTerm, AltWithEachKey) {
    for (auto [ch, scan] : alt_keys) {
        feed(decoder_, std::string("\x1b") + ch);
        EXPECT_EQ(take(decoder_), (Codes{0, scan})) << "Alt+" << ch;
    }
    // Alt+[ and Alt+O are the starts of CSI and SS3: only the wait tells them apart.
    for (auto [bytes, scan] : {std::pair{"\x1b[", 26}, std::pair{"\x1bO", 24}}) {
        feed(decoder_, bytes);
        EXPECT_TRUE(decoder_.waiting());
        decoder_.flush_pending();
        EXPECT_EQ(take(decoder_), (Codes{0, scan})) << support::escaped(bytes);
    }
}

// Every key sequence the entry lists, as read from it here.
TEST_P(KeysUnderTerm, SequencesTheEntryListsGiveTheirKeys) {
    // clang-format off
    const std::pair<const char*, int> caps[] = {
        {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"kpp", 73},  {"knp", 81},
        {"khome", 71}, {"kend", 79},  {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15}, {"kf1", 59},
        {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},  {"kf7", 65},
        {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134},
        {"kUP3", 152}, {"kUP5", 141}, {"kDN3", 160}, {"kDN5", 145}, {"kLFT3", 155},
        {"kLFT5", 115}, {"kRIT3", 157}, {"kRIT5", 116}, {"kPRV3", 153}, {"kPRV5", 132},
        {"kNXT3", 161}, {"kNXT5", 118}};
    // clang-format on
    int listed = 0;
    for (auto [cap, scan] : caps) {
        std::string s = Terminfo::str(cap);
        if (s.empty()) continue;
        ++listed;
        feed(decoder_, s);
        EXPECT_FALSE(decoder_.waiting()) << cap;
        EXPECT_EQ(take(decoder_), (Codes{0, scan})) << cap << " = " << support::escaped(s);
    }
    EXPECT_GE(listed, 20) << "the entry lists hardly any keys: is it the right one?";
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysUnderTerm,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen",
                                           "rxvt-unicode", "linux"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(KeysFromTerminfo, ReadsStandardAndExtendedNames) {
    Terminfo info("xterm-256color");
    ASSERT_TRUE(info.ok());
    auto seqs = console::terminfo_key_sequences();
    auto has = [&](const std::string& bytes, ExtKey key, unsigned char mods) {
        for (const KeySequence& s : seqs)
            if (s.bytes == bytes && s.key == key && s.mods == mods) return true;
        return false;
    };
    EXPECT_TRUE(has("\x1bOA", ExtKey::up, 0));
    EXPECT_TRUE(has("\x1b[1;5A", ExtKey::up, console::mod_ctrl));
    EXPECT_TRUE(has("\x1b[6;3~", ExtKey::page_down, console::mod_alt));
    EXPECT_TRUE(has("\x1b[24~", ExtKey::f12, 0));
}

TEST(KeysFromTerminfo, TheScreenEntryLacksWhatTmuxSends) {
    // So the xterm sequences that EveryFamilyDecodesAtOnce checks under TERM=screen come from
    // the decoder's own table.
    Terminfo info("screen");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(Terminfo::str("kUP5"), "");
    EXPECT_EQ(Terminfo::str("kNXT3"), "");
}

TEST(KeysFromTerminfo, TheEntryWinsOverTheBuiltInMeaning) {
    // The Linux console sends Shift+Tab as ESC Tab, which elsewhere is Alt+Tab. A table that
    // lists it so decides.
    KeyDecoder xterm;
    feed(xterm, "\x1b\t");
    EXPECT_EQ(take(xterm), (Codes{0, 165}));
    KeyDecoder listed({{"\x1b\t", ExtKey::shift_tab, 0}});
    feed(listed, "\x1b\t");
    EXPECT_EQ(take(listed), (Codes{0, 15}));

    // The installed linux entry, read as it is: ncurses 6.3 and later give ESC Tab, older
    // ones (Debian 11) ESC [ Z. Whichever it lists is Shift+Tab under it.
    Terminfo info("linux");
    ASSERT_TRUE(info.ok());
    const std::string shift_tab_bytes = Terminfo::str("kcbt");
    ASSERT_FALSE(shift_tab_bytes.empty()) << "the linux entry lists no Shift+Tab";
    KeyDecoder linux_console(console::terminfo_key_sequences());
    feed(linux_console, shift_tab_bytes);
    EXPECT_EQ(take(linux_console), (Codes{0, 15})) << support::escaped(shift_tab_bytes);
}

TEST(KeysFromTerminfo, ListedSequencesAreKnown) {
    KeyDecoder d({{"\x1b[Xq", ExtKey::up, console::mod_ctrl}, {"\x1b[A", ExtKey::down, 0}});
    feed(d, "\x1b[Xq\x1b[A\x1b[B");
    EXPECT_EQ(take(d), (Codes{0, 141, 0, 80, 0, 80}));
}

// A sequence begun and not ended: waiting, and after the wait taken as it stands.
TEST(KeyWait, PendingBytesAfterTheWait) {
    const struct {
        std::string bytes;
        Codes before, after;
    } cases[] = {
        {"\x1b", {}, {27}},
        {"x\x1b", {'x'}, {27}},
        // two ESCs together are what Alt+Esc sends; two typed ESCs come a wait apart
        {"\x1b\x1b", {}, {0, 1}},
        {"\x1b\x1b[", {}, {0, 26}},
        {"\x1b[1;5", {}, {}},
        {"\x1b[20", {}, {}},
        {"\x1b[M!", {}, {}},
        {"\x1bO5", {}, {}},
        {"\xc3", {}, {}},
        {"\x1b\xc3", {}, {}},
        {"\x1b[[", {}, {}},
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        feed(d, c.bytes);
        EXPECT_TRUE(d.waiting()) << support::escaped(c.bytes);
        EXPECT_EQ(take(d), c.before) << support::escaped(c.bytes);
        d.flush_pending();
        EXPECT_FALSE(d.waiting()) << support::escaped(c.bytes);
        EXPECT_EQ(take(d), c.after) << support::escaped(c.bytes);
    }
}

TEST(KeyWait, TheRestOfASequenceWithinTheWait) {
    const std::pair<std::vector<std::string>, Codes> cases[] = {
        {{"\x1b", "[A"}, {0, 72}},
        {{"\x1b", "\x1b", "[5~"}, {0, 153}},
        {{"\x1b[1;", "5A"}, {0, 141}},
        {{"\x1bO", "a"}, {0, 141}},
        {{"\xc3", "\xa4"}, {132}},
        {{"\x1b[20", "0~ab\x1b[2", "01~"}, {'a', 'b'}},
    };
    for (const auto& [reads, codes] : cases) {
        KeyDecoder d;
        for (const std::string& r : reads) feed(d, r);
        EXPECT_FALSE(d.waiting()) << support::escaped(reads[0]);
        EXPECT_EQ(take(d), codes) << support::escaped(reads[0]);
    }
}

TEST(KeyWait, ALoneEscIsNeverPartOfTheNextKey) {
    KeyDecoder d;
    feed(d, "\x1b");
    d.flush_pending();
    feed(d, "[A");
    EXPECT_EQ(take(d), (Codes{27, '[', 'A'}));
}

// Reports and sequences that are no key vanish whole; the key after them is intact.
TEST(UnknownSequences, AreSwallowedWhole) {
    // clang-format off
    const std::string unknown[] = {
        "\x1b[200~",       "\x1b[201~",       "\x1b[I",          "\x1b[O",
        "\x1b[M !!",       "\x1b[M\xff\xc3\x80", "\x1b[<0;12;5M", "\x1b[<0;12;5m",
        "\x1b[32;12;5M",   "\x1b[99~",        "\x1b[1;5X",       "\x1b[?1;2c",
        "\x1b[E",          "\x1b[12;40R",     "\x1bOz",          "\x1bO2E",
        "\x1b[[Z",         "\x1b[3;200~",     "\xff",            "\x80",
        "\xc3(",           "\xe2\x82",
    };
    // clang-format on
    for (const std::string& u : unknown) {
        KeyDecoder d;
        feed(d, "y" + u + "x");
        EXPECT_FALSE(d.waiting()) << support::escaped(u);
        Codes got = take(d);
        // "\xc3(" and "\xe2\x82x" lose only their broken character
        Codes want = u == "\xc3(" ? Codes{'y', '(', 'x'} : Codes{'y', 'x'};
        EXPECT_EQ(got, want) << support::escaped(u);
    }
}

TEST(UnknownSequences, BrokenSequenceKeepsTheKeyThatBrokeIt) {
    const Case cases[] = {
        {"\x1b[\x7f", {0, 26, 8}},
        {"\x1b[1;\x1b[A", {0, 72}},
        {"\x1bO\r", {0, 24, 13}},
    };
    for (const Case& c : cases) {
        KeyDecoder d;
        feed(d, c.bytes);
        EXPECT_EQ(take(d), c.codes) << support::escaped(c.bytes);
    }
}

TEST(PastedText, KeysBetweenThePasteMarkers) {
    KeyDecoder d;
    feed(d,
         "\x1b[200~Gr\xc3\xb6\xc3\x9f"
         "e\r\x1b[201~");
    EXPECT_EQ(take(d), (Codes{'G', 'r', 148, 225, 'e', 13}));
}

TEST(Latin1Input, BytesAboveAsciiAreLatin1) {
    KeyDecoder d({}, false);
    feed(d,
         "\xe4\xdf\xa4"
         "a");
    EXPECT_EQ(take(d), (Codes{132, 225, 'a'}));
}

// The Linux console: cursor and page keys without modifiers take the keyboard's shift state.
TEST(LinuxShiftState, ModifiersOfUnmodifiedSequences) {
    int state = 0;
    KeyDecoder d;
    d.set_shift_state([&] { return state; });
    // clang-format off
    const struct {
        int state;
        std::string bytes;
        Codes codes;
    } cases[] = {
        {0, "\x1b[A", {0, 72}},       {4, "\x1b[A", {0, 141}},     {8, "\x1b[A", {0, 152}},
        {2, "\x1b[B", {0, 160}},      {1, "\x1b[D", {0, 75}},      {4, "\x1b[5~", {0, 132}},
        {8, "\x1b[6~", {0, 161}},     {4, "\x1b[C", {0, 116}},     {12, "\x1b[D", {0, 155}},
        {64, "\x1b[B", {0, 145}},     {4, "\x1b[[A", {0, 94}},     {-1, "\x1b[A", {0, 72}},
        // the sequence's own modifiers stand; characters are not keys with a shift state
        {4, "\x1b[1;3A", {0, 152}},   {8, "\x1bOa", {0, 141}},     {4, "a", {'a'}},
        {4, "\x1b\x1b[A", {0, 152}},  {8, "\x1b" "d", {0, 32}},
    };
    // clang-format on
    for (const auto& c : cases) {
        state = c.state;
        feed(d, c.bytes);
        EXPECT_EQ(take(d), c.codes) << "state " << c.state << ", " << support::escaped(c.bytes);
    }
}

TEST(LinuxShiftState, NotAskedWhereNotSet) {
    KeyDecoder d;
    feed(d, "\x1b[A\x1b[5~");
    EXPECT_EQ(take(d), (Codes{0, 72, 0, 73}));
}

// A burst as a held or pasted key brings it: every key of one read decoded at once, none left
// for a later read to push out. How fast is a figure of bench/decode_keys.
TEST(Burst, ThousandsOfKeysInOneReadAllDecodedAtOnce) {
    std::string bytes;
    Codes want;
    for (int i = 0; i < 5000; ++i) {
        bytes += i % 2 ? "\x1b[1;5A" : "\x1bOb";
        want.insert(want.end(), {0, i % 2 ? 141 : 145});
    }
    KeyDecoder d;
    feed(d, bytes);
    EXPECT_FALSE(d.waiting());
    EXPECT_EQ(take(d), want);
}

}  // namespace
