// Ctrl+C, Ctrl+Break, closing the console window, logoff and shutdown: Windows tells a console
// program of each in a thread of its own (SetConsoleCtrlHandler). Each asks the program to end
// as ESC does, so that the values are saved; for the last three the system ends the process
// once the handler returns, so the handler waits until the program has finished.
#pragma once

#include <windows.h>

namespace win {

class ConsoleControl {
public:
    // Installs the handler; an event the program takes part in from here on.
    ConsoleControl();
    ~ConsoleControl();
    ConsoleControl(const ConsoleControl&) = delete;
    ConsoleControl& operator=(const ConsoleControl&) = delete;

    // Signalled once the program has been asked to end; a handle to wait on beside the input.
    HANDLE ending() const;
    bool asked_to_end() const;
    // The control event that asked (CTRL_C_EVENT …), or -1 for none; ask_to_end() for a
    // Ctrl+C or Ctrl+Break that came as a key.
    int event() const;
    void ask_to_end(DWORD event);

    // The values are saved and the console is given back: a handler that holds the process
    // for the system's end lets it go now.
    void finished();
};

// The longest a handler holds the process for the program to finish: Windows ends a console
// program five seconds after its window was closed, and sooner at logoff and shutdown.
inline constexpr DWORD finish_wait_ms = 4500;

// The status of a program that Ctrl+C or Ctrl+Break ended, as Windows gives it to one ended by
// them without a handler (STATUS_CONTROL_C_EXIT).
inline constexpr int control_c_exit_status = static_cast<int>(0xC000013AU);

}  // namespace win
