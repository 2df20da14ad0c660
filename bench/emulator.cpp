/*
 * Wraps one libvterm terminal: feed() hands it program output, and cell(), grid() and pen() read
 * back what that output led to, converted to the support types. In the other direction libvterm
 * calls the small functions below, which pass cursor visibility, unrecognised sequences and the
 * terminal's own output on to the object. They find it through the user pointer registered in the
 * constructor, so the object must keep its address for as long as the terminal lives.
 */
#include "emulator.h"

#include <vterm.h>

namespace bench {
namespace {

TerminalEmulator& self(void* user) { return *static_cast<TerminalEmulator*>(user); }

// The default tests come first because libvterm marks a default colour with a flag beside its
// type; such a colour would otherwise be taken for an indexed or RGB one.
int colour(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return support::default_colour;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return support::rgb_colour;  // no program here sends one
}

int set_property(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) self(user).set_cursor_visible(value->boolean);
    return 1;
}

// A missing argument leaves its place empty, so a sequence with only a second argument of 5 reads
// ";5". CSI_ARG strips the flag for sub-parameters, so these are joined with semicolons too.
std::string args_text(const long args[], int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ';';
        if (!CSI_ARG_IS_MISSING(args[i])) s += std::to_string(CSI_ARG(args[i]));
    }
    return s;
}

int unknown_csi(const char* leader, const long args[], int count, const char* intermed, char command,
                void* user) {
    // Window operations (ncurses' xterm entry saves and restores the title with them) change
    // nothing on the screen.
    if (!leader && !intermed && command == 't') return 1;
    // leader and intermed may be null, and a null pointer must not be added to a string.
    self(user).note_unknown(std::string("CSI ") + (leader ? leader : "") + args_text(args, count) +
                            (intermed ? intermed : "") + command);
    return 1;
}

int unknown_control(unsigned char control, void* user) {
    self(user).note_unknown("C0 " + std::to_string(control));
    return 1;
}

int unknown_osc(const char*, std::size_t, void*) { return 1; }  // titles: nothing on the screen
int unknown_dcs(const char* command, std::size_t length, void* user) {
    self(user).note_unknown("DCS " + std::string(command, length));
    return 1;
}

void collect_keyboard_output(const char* s, std::size_t len, void* user) { self(user).keyboard_output().append(s, len); }

// The slots go by position in libvterm's struct. Changes to cells are not followed here, since
// cell() and grid() ask for the contents when needed.
const VTermScreenCallbacks screen_callbacks = {
    nullptr,
    nullptr,
    nullptr,
    set_property,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

const VTermParserCallbacks fallbacks = {
    nullptr,
    unknown_control,
    nullptr,
    unknown_csi,
    unknown_osc,
    unknown_dcs,
    nullptr,
};

}  // namespace

// Defined here because the header only forward-declares VTerm.
void TerminalEmulator::Free::operator()(VTerm* vt) const { vterm_free(vt); }

TerminalEmulator::TerminalEmulator(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
    VTerm* vt = vt_.get();
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, collect_keyboard_output, this);
    VTermScreen* screen = vterm_obtain_screen(vt);
    // Without this libvterm ignores a program's switch to the alternate screen.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_callbacks(screen, &screen_callbacks, this);
    vterm_screen_set_unrecognised_fallbacks(screen, &fallbacks, this);
    // Comes after the callbacks are registered, so that properties set by the reset are reported
    // too; the 1 asks for a hard reset.
    vterm_screen_reset(screen, 1);
}

TerminalEmulator::~TerminalEmulator() = default;

void TerminalEmulator::note_unknown(const std::string& what) {
    ++unknown_count_;
    // Keeps the first eight texts, while the count goes on.
    if (unknown_.size() < 8) unknown_.push_back(what);
}

// The parser's state stays in the terminal, so a sequence may be split between two calls.
void TerminalEmulator::feed(const char* data, std::size_t size) { vterm_input_write(vt_.get(), data, size); }

support::Cell TerminalEmulator::cell(int col, int row) const {
    VTermScreenCell cell;
    // VTermPos is 0-based with the row first: column 80 of row 25 becomes {24, 79}.
    vterm_screen_get_cell(vterm_obtain_screen(vt_.get()), VTermPos{row - 1, col - 1}, &cell);
    support::Cell c;
    // A cell never written holds 0 and is given as a space, so it compares equal to a written one.
    // Only the first code point is taken, without combining marks.
    c.ch = support::utf8(cell.chars[0] ? cell.chars[0] : U' ');
    c.fg = colour(cell.fg);
    c.bg = colour(cell.bg);
    c.bold = cell.attrs.bold;
    c.blink = cell.attrs.blink;
    c.reverse = cell.attrs.reverse;
    c.reported = true;
    return c;
}

support::Grid TerminalEmulator::grid() const {
    support::Grid g(cols_, rows_);
    for (int row = 1; row <= rows_; ++row)
        for (int col = 1; col <= cols_; ++col) g.at(col, row) = cell(col, row);
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    g.cursor_row = pos.row + 1;
    g.cursor_col = pos.col + 1;
    g.cursor_visible = cursor_visible_;
    return g;
}

std::string TerminalEmulator::up_key() {
    // The same buffer collects the terminal's replies to queries; clearing it leaves just the
    // bytes of this key, which arrive through the callback during the next call.
    keyboard_output_.clear();
    vterm_keyboard_key(vt_.get(), VTERM_KEY_UP, VTERM_MOD_NONE);
    return keyboard_output_;
}

support::Attributes TerminalEmulator::pen() const {
    const VTermState* state = vterm_obtain_state(vt_.get());
    // One union serves all five queries, so each result is copied out before the next overwrites
    // it.
    VTermValue v;
    support::Attributes a;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
    a.fg = colour(v.color);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
    a.bg = colour(v.color);
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
    a.bold = v.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
    a.blink = v.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
    a.reverse = v.boolean;
    return a;
}

}  // namespace bench
