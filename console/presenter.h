// What shows the screen model to the user and brings the keys: a real terminal, or a script
// in the tests. The console calls it only when the program is about to wait.
#pragma once

#include "screen.h"

namespace console {

class Presenter {
public:
    virtual ~Presenter() = default;
    // Show the screen as it stands, then wait for one key code (0-255). An extended key is
    // returned as 0 and then its scan code on the next call.
    virtual int read_key(Screen& screen) = 0;
    // Show the screen as it stands, then let the time pass without reading keys.
    virtual void pause(Screen& screen, unsigned milliseconds) = 0;
};

// The screen model the console routines draw on, and the presenter they wait through.
Screen& screen();
void attach(Presenter* presenter);

}  // namespace console
