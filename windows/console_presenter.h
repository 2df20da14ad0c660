// The presenter for the Windows console: shows the screen model in a screen buffer of its own
// and reads the keyboard as console input events, by virtual key.
#pragma once

#include <windows.h>

#include <deque>

#include "console/presenter.h"
#include "console_control.h"

namespace win {

class ConsolePresenter : public console::Presenter {
public:
    // Takes over the console of standard input and output; throws std::runtime_error with a
    // message for the user when either is no console. `control` tells of Ctrl+C and the rest.
    explicit ConsolePresenter(ConsoleControl& control);
    // Gives the console back where finish() has not.
    ~ConsolePresenter() override;
    ConsolePresenter(const ConsolePresenter&) = delete;
    ConsolePresenter& operator=(const ConsolePresenter&) = delete;

    int read_key(console::Screen& screen) override;
    void pause(console::Screen& screen, unsigned milliseconds) override;

    // Gives the user's screen buffer and input modes back and writes the last lines the
    // program printed (its sign-off) there, where the shell goes on.
    void finish(const console::Screen& screen);

private:
    void show(console::Screen& screen);
    void take_input(bool wait, DWORD wait_ms);
    void check_size();
    void clear_buffer();
    void draw_notice();
    void give_back();

    ConsoleControl& control_;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE user_buffer_ = INVALID_HANDLE_VALUE;  // the buffer the console showed before
    HANDLE buffer_ = INVALID_HANDLE_VALUE;       // the program's own
    DWORD user_input_mode_ = 0;
    bool given_back_ = false;

    std::deque<int> codes_;  // keys read, not yet taken
    bool input_ended_ = false;
    console::Cell shown_[console::Screen::rows][console::Screen::cols];
    bool full_redraw_ = true;
    bool too_small_ = false;
    int width_ = 0, height_ = 0;
    int cursor_state_ = -1;  // -1: not yet set
    int cursor_col_ = 0, cursor_row_ = 0;
};

}  // namespace win
