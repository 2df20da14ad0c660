#include "console_control.h"

#include <atomic>

namespace win {
namespace {

// The handler is a plain function in a thread of the system's: what it shares with the program
// lives here, for the one ConsoleControl there is.
HANDLE ending_event = nullptr;    // manual reset: set once, stays set
HANDLE finished_event = nullptr;  // manual reset
std::atomic<int> first_event{-1};

void note(DWORD event) {
    int none = -1;
    first_event.compare_exchange_strong(none, static_cast<int>(event));
    SetEvent(ending_event);
}

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            note(event);
            return TRUE;  // handled: the program goes on to its own end
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            note(event);
            // Returning lets the system end the process at once: first the save.
            WaitForSingleObject(finished_event, finish_wait_ms);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

ConsoleControl::ConsoleControl() {
    ending_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    finished_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    first_event = -1;
    SetConsoleCtrlHandler(on_control, TRUE);
}

ConsoleControl::~ConsoleControl() {
    finished();
    SetConsoleCtrlHandler(on_control, FALSE);
    // The handles stay: a handler still running in the system's thread may use them until the
    // process ends.
}

HANDLE ConsoleControl::ending() const { return ending_event; }
bool ConsoleControl::asked_to_end() const { return first_event.load() >= 0; }
int ConsoleControl::event() const { return first_event.load(); }
void ConsoleControl::ask_to_end(DWORD event) { note(event); }
void ConsoleControl::finished() { SetEvent(finished_event); }

}  // namespace win
