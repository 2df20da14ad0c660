// A presenter without a terminal: keys come from a script, pauses are recorded and take no
// time, and the screen is captured each time the program waits. The whole program runs on it
// in a test.
#pragma once

#include <deque>
#include <vector>

#include "console/presenter.h"

namespace console {

class HeadlessPresenter : public Presenter {
public:
    // When the script runs out, ESC (27) is given, which leads the program out.
    explicit HeadlessPresenter(std::vector<int> keys = {});

    int read_key(Screen& screen) override;
    void pause(Screen& screen, unsigned milliseconds) override;

    // The screen as it stood at each key read, and at each pause.
    std::vector<Screen> key_reads;
    std::vector<Screen> pauses;
    std::vector<unsigned> delays;
    bool record_screens = true;

private:
    std::deque<int> keys_;
};

}  // namespace console
