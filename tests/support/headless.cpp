/*
 * Plays scripted keys to the program and records its screens and pauses.
 */
#include "headless.h"

namespace console {

HeadlessPresenter::HeadlessPresenter(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}

int HeadlessPresenter::read_key(Screen& screen) {
    if (record_screens) key_reads.push_back(screen);
    if (keys_.empty()) return 27;
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

void HeadlessPresenter::pause(Screen& screen, unsigned milliseconds) {
    if (record_screens) pauses.push_back(screen);
    // The length is recorded even when record_screens is off, so delays can be longer than pauses.
    delays.push_back(milliseconds);
}

}  // namespace console
