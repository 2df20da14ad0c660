// The terminal the benchmark watches: libvterm (the emulator behind Neovim's terminal) fed with
// what the program writes, so the benchmark can tell when a screen is complete and what the
// terminal shows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct VTerm;

namespace bench {

struct VtCell {
    char32_t ch = ' ';
    int fg = -1;  // -1: the terminal's default colour
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const VtCell&) const = default;
};

class Vt {
public:
    Vt(int rows, int cols);
    ~Vt();
    Vt(const Vt&) = delete;
    Vt& operator=(const Vt&) = delete;

    void feed(const char* data, std::size_t size);

    VtCell at(int row, int col) const;  // 0-based
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    // The bytes this terminal sends for the Up key in its present mode (ESC O A once the
    // program has switched the keypad to application mode).
    std::string up_key();
    // The colours and attributes the next character would get.
    VtCell pen() const;
    // Sequences the emulator does not know, as they came (at most a few kept).
    const std::vector<std::string>& unknown() const { return unknown_; }
    std::size_t unknown_count() const { return unknown_count_; }

    void note_unknown(const std::string& what);
    void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
    std::string& keyboard_output() { return keyboard_output_; }

private:
    struct Free {
        void operator()(VTerm* vt) const;
    };
    std::unique_ptr<VTerm, Free> vt_;
    int rows_, cols_;
    bool cursor_visible_ = true;
    std::string keyboard_output_;
    std::vector<std::string> unknown_;
    std::size_t unknown_count_ = 0;
};

}  // namespace bench
