#include "console_presenter.h"

#include <algorithm>
#include <stdexcept>

#include "console/glyphs.h"
#include "console/sign_off.h"
#include "console_cells.h"
#include "console_keys.h"
#include "console_restore.h"

namespace win {
namespace {

using console::Screen;

constexpr int esc_code = 27;
// The console tells of a new buffer size, not of every new window size: the window is looked
// at this often as well while the program waits.
constexpr DWORD size_check_ms = 200;
constexpr int events_at_once = 64;
constexpr DWORD cursor_height_pct = 25;

// The modes the program reads keys in: Ctrl+C as a control event, size changes as events, and
// keys as keys: no line editing, no echo, no mouse, no escape sequences.
DWORD program_input_mode(DWORD user_mode) {
    constexpr DWORD kept = ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
    return ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | (user_mode & kept);
}

}  // namespace

ConsolePresenter::ConsolePresenter(ConsoleControl& control) : control_(control) {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    user_buffer_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD output_mode = 0;
    if (!GetConsoleMode(input_, &user_input_mode_) || !GetConsoleMode(user_buffer_, &output_mode))
        throw std::runtime_error("standard input and output must be a console.");
    buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE) throw std::runtime_error("the console gives no screen buffer");
    // From here on every way out gives the console back, a crash included.
    note_console_to_restore(input_, user_input_mode_, user_buffer_);
    SetConsoleMode(input_, program_input_mode(user_input_mode_));
    SetConsoleActiveScreenBuffer(buffer_);
    check_size();
}

ConsolePresenter::~ConsolePresenter() { give_back(); }

void ConsolePresenter::give_back() {
    if (given_back_) return;
    given_back_ = true;
    SetConsoleActiveScreenBuffer(user_buffer_);
    SetConsoleMode(input_, user_input_mode_);
    CloseHandle(buffer_);
    buffer_ = INVALID_HANDLE_VALUE;
    forget_console_to_restore();
}

void ConsolePresenter::finish(const Screen& screen) {
    // Blank before the user's buffer returns: a console that does not draw that buffer anew
    // (wine's on a Unix terminal) would otherwise keep the last picture around the sign-off.
    clear_buffer();
    // And the cursor at the top: wine's console leaves the Unix terminal's cursor where the
    // program's was, and writes the user's buffer on from there.
    SetConsoleCursorPosition(buffer_, COORD{0, 0});
    give_back();
    // Keys typed while the program was finishing belong to it, not to the shell.
    FlushConsoleInputBuffer(input_);
    // In memory set aside beforehand: the save before may have found none left.
    static const console::GlyphTable glyphs = console::GlyphTable::utf8();
    static char text[console::sign_off_capacity];
    static wchar_t wide[console::sign_off_capacity];
    const std::size_t size = console::write_sign_off(screen, glyphs, text);
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(size), wide,
                                      static_cast<int>(console::sign_off_capacity));
    DWORD written = 0;
    if (n > 0) WriteConsoleW(user_buffer_, wide, static_cast<DWORD>(n), &written, nullptr);
}

void ConsolePresenter::check_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer_, &info)) return;
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    const bool scrolled = info.srWindow.Left != 0 || info.srWindow.Top != 0;
    const bool larger = info.dwSize.X != width || info.dwSize.Y != height;
    if (width == width_ && height == height_ && !scrolled && !larger) return;
    // The buffer as large as the window, so that nothing scrolls: the window to the buffer's
    // corner first, as a buffer may not be made smaller than the window over it.
    if (scrolled) {
        SMALL_RECT at_corner{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
        SetConsoleWindowInfo(buffer_, TRUE, &at_corner);
    }
    if (larger) SetConsoleScreenBufferSize(buffer_, COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)});
    width_ = width;
    height_ = height;
    too_small_ = width < Screen::cols || height < Screen::rows;
    full_redraw_ = true;
    cursor_state_ = -1;
    if (too_small_) draw_notice();
}

void ConsolePresenter::clear_buffer() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(buffer_, 0x07, cells, COORD{0, 0}, &done);
}

void ConsolePresenter::draw_notice() {
    clear_buffer();
    DWORD done = 0;
    const wchar_t* lines[] = {L"Quorvel braucht mindestens 80×25 Zeichen.", L"Bitte das Fenster vergrößern."};
    for (SHORT row = 0; row < 2; ++row)
        WriteConsoleOutputCharacterW(buffer_, lines[row], static_cast<DWORD>(wcslen(lines[row])), COORD{0, row},
                                     &done);
    CONSOLE_CURSOR_INFO hidden{cursor_height_pct, FALSE};
    SetConsoleCursorInfo(buffer_, &hidden);
}

void ConsolePresenter::show(Screen& screen) {
    std::uint32_t dirty = screen.take_dirty_rows();
    for (int beeps = screen.take_beeps(); beeps > 0; --beeps) {
        DWORD written = 0;
        WriteConsoleW(buffer_, L"\a", 1, &written, nullptr);
    }
    if (too_small_) return;
    if (full_redraw_) dirty = (1u << Screen::rows) - 1;
    static CHAR_INFO cells[Screen::rows][Screen::cols];
    int first = Screen::rows, last = -1;
    for (int row = 0; row < Screen::rows; ++row) {
        if (!(dirty & (1u << row))) continue;
        for (int col = 0; col < Screen::cols; ++col) {
            const console::Cell& c = screen.at(col + 1, row + 1);
            if (!full_redraw_ && shown_[row][col] == c) continue;
            shown_[row][col] = c;
            first = std::min(first, row);
            last = std::max(last, row);
        }
    }
    full_redraw_ = false;
    if (last >= 0) {
        // The rows from the first changed to the last, in one write.
        for (int row = first; row <= last; ++row)
            for (int col = 0; col < Screen::cols; ++col) cells[row][col] = console_cell(shown_[row][col]);
        SMALL_RECT region{0, static_cast<SHORT>(first), Screen::cols - 1, static_cast<SHORT>(last)};
        WriteConsoleOutputW(buffer_, &cells[0][0], COORD{Screen::cols, Screen::rows},
                            COORD{0, static_cast<SHORT>(first)}, &region);
    }
    const int visible = screen.cursor_visible() ? 1 : 0;
    if (visible != cursor_state_) {
        CONSOLE_CURSOR_INFO cursor{cursor_height_pct, visible ? TRUE : FALSE};
        SetConsoleCursorInfo(buffer_, &cursor);
        cursor_state_ = visible;
        cursor_col_ = cursor_row_ = 0;
    }
    if (visible && (screen.cursor_col() != cursor_col_ || screen.cursor_row() != cursor_row_)) {
        cursor_col_ = screen.cursor_col();
        cursor_row_ = screen.cursor_row();
        SetConsoleCursorPosition(buffer_, COORD{static_cast<SHORT>(cursor_col_ - 1), static_cast<SHORT>(cursor_row_ - 1)});
    }
}

void ConsolePresenter::take_input(bool wait, DWORD wait_ms) {
    if (input_ended_) return;
    if (wait) {
        const HANDLE handles[2] = {input_, control_.ending()};
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, wait_ms);
        if (woke == WAIT_FAILED) input_ended_ = true;
        if (woke != WAIT_OBJECT_0) return;
    }
    DWORD available = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &available)) {
        input_ended_ = true;
        return;
    }
    while (available > 0) {
        INPUT_RECORD events[events_at_once];
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, events, std::min<DWORD>(available, events_at_once), &got) || got == 0) {
            input_ended_ = true;
            return;
        }
        available -= std::min(available, got);
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& e = events[i];
            if (e.EventType == WINDOW_BUFFER_SIZE_EVENT) check_size();
            if (e.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& key = e.Event.KeyEvent;
            if (is_break_key(key)) {
                control_.ask_to_end(key.wVirtualKeyCode == VK_CANCEL ? CTRL_BREAK_EVENT : CTRL_C_EVENT);
                continue;
            }
            const KeyCodes k = key_codes(key);
            for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat)
                for (int c = 0; c < k.count; ++c) codes_.push_back(k.codes[c]);
        }
    }
}

int ConsolePresenter::read_key(Screen& screen) {
    for (;;) {
        if (!codes_.empty()) {
            const int code = codes_.front();
            codes_.pop_front();
            return code;
        }
        if (control_.asked_to_end() || input_ended_) return esc_code;
        // Keys already queued are taken before anything is drawn: a burst of them shows its
        // end only.
        take_input(false, 0);
        if (!codes_.empty()) continue;
        check_size();
        show(screen);
        take_input(true, size_check_ms);
    }
}

void ConsolePresenter::pause(Screen& screen, unsigned milliseconds) {
    const ULONGLONG until = GetTickCount64() + milliseconds;
    for (;;) {
        check_size();
        show(screen);
        const ULONGLONG now = GetTickCount64();
        if (control_.asked_to_end() || now >= until) return;
        const DWORD left = static_cast<DWORD>(until - now);
        WaitForSingleObject(control_.ending(), std::min(left, size_check_ms));
    }
}

}  // namespace win
