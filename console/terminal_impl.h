// The terminal presenter's state, shared by its three parts: the display (display.cpp), the
// input loop (input.cpp) and the life cycle (terminal.cpp). Inside console_terminal only.
#pragma once

#include <curses.h>
#include <termios.h>

#include <chrono>
#include <cstdint>

#include "glyphs.h"
#include "keys.h"
#include "monotonic_clock.h"
#include "output.h"
#include "terminal.h"

namespace console {

struct TerminalPresenter::Impl {
    SCREEN* term = nullptr;
    TerminalOutput out;
    termios shell_modes{};    // the terminal as the shell left it
    termios program_modes{};  // as ncurses set it up for the program

    // Display.
    GlyphTable glyphs;  // what the locale's character set can show
    bool colour = false;
    bool sixteen = false;
    short pair_of[16][8] = {};
    short next_pair = 1;
    Cell shown[Screen::rows][Screen::cols];
    bool full_redraw = true;
    bool too_small = false;
    int cursor_state = -1;
    bool frame_owed = false;  // a frame waits for the terminal to take the last one

    // Input.
    KeyDecoder decoder;
    int signal_fd = -1;
    bool input_ended = false;                    // no more keys will come
    bool terminal_gone = false;                  // nobody is left to see the screen
    bool quit = false;                           // asked to end: leave as ESC does
    int quit_signal = 0;                         // the signal that asked
    MonotonicClock::time_point escape_deadline;  // for a sequence begun

    Impl();
    ~Impl();

    // display.cpp
    void set_up_colours();
    void style(std::uint8_t attr, attr_t& attrs, short& pair);
    void put_cell(int row, int col, ShownCell c);
    void put_row(int row, const Screen& screen);  // laid out anew where a stand-in is wider
    void show(Screen& screen);
    void draw_notice();
    void resize();
    void send_output();

    // input.cpp
    void handle_signals(Screen& screen);
    void take_signal(int signo, bool& redraw);
    bool input_or_signal_ready() const;
    // One round of waiting, for keys (with `keys`), signals and the terminal taking output,
    // until `deadline` at the latest (none: as long as it takes).
    void wait(Screen& screen, bool keys, const MonotonicClock::time_point* deadline);
    void read_input();

    // terminal.cpp
    void enter_program_modes();
    void leave_program_modes();
    void end_output();
};

}  // namespace console
