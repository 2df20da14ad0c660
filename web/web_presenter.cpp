#include "web_presenter.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

// The page's side (page.js): quorvelPage.show takes the cells as code page 437 byte and
// attribute byte pairs, row by row, with the rows that changed; quorvelPage.takeKey gives the
// next queued key code or -1, quorvelPage.nextKey waits for one.
// clang-format off
EM_JS(void, show_cells, (const std::uint8_t* cells, int size, std::uint32_t changed_rows, int cursor_col,
                         int cursor_row, int cursor_visible), {
    quorvelPage.show(HEAPU8.subarray(cells, cells + size), changed_rows >>> 0, cursor_col, cursor_row,
                     cursor_visible !== 0);
});
EM_JS(int, take_key, (), { return quorvelPage.takeKey(); });
EM_ASYNC_JS(int, wait_for_key, (), { return await quorvelPage.nextKey(); });
EM_ASYNC_JS(void, wait_for_restart, (), { await quorvelPage.offerRestart(); });
// clang-format on

namespace web {
namespace {

constexpr int cell_count = console::Screen::cols * console::Screen::rows;

}  // namespace

void PagePresenter::show(console::Screen& screen) {
    static std::array<std::uint8_t, 2 * cell_count> cells;
    const std::uint32_t changed = screen.take_dirty_rows();
    std::size_t i = 0;
    for (int row = 1; row <= console::Screen::rows; ++row) {
        for (int col = 1; col <= console::Screen::cols; ++col) {
            const console::Cell& c = screen.at(col, row);
            cells[i++] = c.ch;
            cells[i++] = c.attr;
        }
    }
    show_cells(cells.data(), static_cast<int>(cells.size()), changed, screen.cursor_col(), screen.cursor_row(),
               screen.cursor_visible());
}

int PagePresenter::read_key(console::Screen& screen) {
    show(screen);
    // A key already queued is taken at once; only an empty queue waits for the browser.
    const int queued = take_key();
    return queued >= 0 ? queued : wait_for_key();
}

void PagePresenter::pause(console::Screen& screen, unsigned milliseconds) {
    show(screen);
    emscripten_sleep(milliseconds);
}

void PagePresenter::signed_off(console::Screen& screen) {
    show(screen);
    wait_for_restart();
}

}  // namespace web
