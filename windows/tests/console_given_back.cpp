// Runs quorvel.exe in this console and says whether the console came back as it was: the
// input mode and the output code page. (The screen buffer cannot be looked at so: whatever the
// program did, its own buffer goes with its last handle, at its end at the latest.) Started by tests/e2e/windows_console_test.cpp in a tmux pane under wine, which sends
// the keys; prints one line per check and ends with 0 when all held.
//
//     console_given_back QUORVEL.EXE [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Neither Ctrl+C nor Ctrl+Break ends this process: they are for the program it runs.
BOOL WINAPI keep_going(DWORD) { return TRUE; }

// A mode and a code page the program does not use, so that what it sets cannot pass for them.
constexpr DWORD user_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT;
constexpr UINT user_code_page = 850;

bool check(const char* what, bool held) {
    std::printf("%s: %s\n", what, held ? "as it was" : "NOT given back");
    return held;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    SetConsoleCtrlHandler(keep_going, TRUE);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!SetConsoleMode(input, user_mode) || !SetConsoleOutputCP(user_code_page)) return 2;

    std::wstring command;
    for (int i = 1; i < argc; ++i) command += std::wstring(i > 1 ? L" \"" : L"\"") + argv[i] + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 2;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    bool all = check("input mode", mode == user_mode);
    all = check("output code page", GetConsoleOutputCP() == user_code_page) && all;
    std::printf("status %lu\n", status);
    return all ? 0 : 1;
}
