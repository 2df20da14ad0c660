// The terminal presenter's state, shared by its three parts: the display (display.cpp), the
// input loop (input.cpp) and the life cycle (terminal.cpp). Inside console_terminal only.
#pragma once

#include <curses.h>
#include <termios.h>

#include <cstdint>

#include "keys.h"
#include "terminal.h"

namespace console {

struct TerminalPresenter::Impl {
    SCREEN* term = nullptr;
    termios saved_modes{};  // the terminal as the shell left it

    // Display.
    bool utf8 = false;
    bool colour = false;
    bool sixteen = false;
    short pair_of[16][8] = {};
    short next_pair = 1;
    Cell shown[Screen::rows][Screen::cols];
    bool full_redraw = true;
    bool too_small = false;
    int cursor_state = -1;

    // Input.
    KeyDecoder decoder;
    int signal_fd = -1;
    bool input_ended = false;    // no more keys will come
    bool terminal_gone = false;  // nobody is left to see the screen
    bool quit = false;           // asked to end: leave as ESC does
    int quit_signal = 0;         // the signal that asked

    Impl();
    ~Impl();

    // display.cpp
    void set_up_colours();
    void style(std::uint8_t attr, attr_t& attrs, short& pair);
    void put_cell(int row, int col, Cell c);
    void show(Screen& screen);
    void draw_notice();
    void resize();

    // input.cpp
    void handle_signals(Screen& screen);
};

}  // namespace console
