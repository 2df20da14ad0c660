#include "console_restore.h"

#include <atomic>

namespace win {
namespace {

std::atomic<UINT> user_code_page{0};  // 0: nothing to give back

std::atomic<bool> console_noted{false};
HANDLE noted_input = INVALID_HANDLE_VALUE;
DWORD noted_input_mode = 0;
HANDLE noted_buffer = INVALID_HANDLE_VALUE;

void restore_everything() {
    if (console_noted.exchange(false)) {
        SetConsoleActiveScreenBuffer(noted_buffer);
        SetConsoleMode(noted_input, noted_input_mode);
    }
    restore_output_code_page();
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    restore_everything();
    return EXCEPTION_CONTINUE_SEARCH;  // the system's own handling goes on
}

// Installed first, so called last: only where no later handler took the event, and the system
// then ends the process.
BOOL WINAPI on_ending_event(DWORD) {
    restore_everything();
    return FALSE;
}

}  // namespace

void use_utf8_output() {
    SetUnhandledExceptionFilter(on_crash);
    SetConsoleCtrlHandler(on_ending_event, TRUE);
    const UINT before = GetConsoleOutputCP();
    // No console (output to a file or pipe, no console at all): nothing to set or give back.
    if (before == 0 || before == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) user_code_page = before;
}

void restore_output_code_page() {
    if (UINT before = user_code_page.exchange(0)) SetConsoleOutputCP(before);
}

void note_console_to_restore(HANDLE input, DWORD input_mode, HANDLE user_buffer) {
    noted_input = input;
    noted_input_mode = input_mode;
    noted_buffer = user_buffer;
    console_noted = true;
}

void forget_console_to_restore() { console_noted = false; }

}  // namespace win
