// The terminal the benchmark watches: libvterm (the emulator behind Neovim's terminal) fed with
// what the program writes, so the benchmark can tell when a screen is complete and what the
// terminal shows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/grid.h"

struct VTerm;

namespace bench {

class TerminalEmulator {
public:
    TerminalEmulator(int rows, int cols);
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator&) = delete;
    TerminalEmulator& operator=(const TerminalEmulator&) = delete;

    void feed(const char* data, std::size_t size);

    // What the terminal shows: every cell, where the cursor is and whether it shows.
    support::Grid grid() const;
    // One cell of it, 1-based: cheaper when only a few are looked at.
    support::Cell cell(int col, int row) const;
    bool cursor_visible() const { return cursor_visible_; }
    // The bytes this terminal sends for the Up key in its present mode (ESC O A once the
    // program has switched the keypad to application mode).
    std::string up_key();
    // The colours and attributes the next character would get.
    support::Attributes pen() const;
    // Sequences the emulator does not know, as they came (at most a few kept).
    const std::vector<std::string>& unknown() const { return unknown_; }
    std::size_t unknown_count() const { return unknown_count_; }

    // For libvterm's callbacks.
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
