// The presenter of the page: the screen model drawn as the page's 80x25 cells, keys taken from
// the page's keyboard events. Waiting for a key gives the browser back its event loop
// (Asyncify), so the program's key loop stays as it is.
#pragma once

#include "console/presenter.h"

namespace web {

class PagePresenter : public console::Presenter {
public:
    int read_key(console::Screen& screen) override;
    void pause(console::Screen& screen, unsigned milliseconds) override;

    // The program has signed off: shows its last screen, offers to start again and returns
    // when the user takes the offer.
    void signed_off(console::Screen& screen);

private:
    void show(console::Screen& screen);
};

}  // namespace web
