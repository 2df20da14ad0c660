// The whole program on the headless presenter with N Up keys on the main screen, for counting
// instructions under callgrind: runs with two values of N differ only by the work per key.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/quorvel.h"
#include "support/headless.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_headless KEYS\n", stderr);
        return 2;
    }
    long n = std::strtol(argv[1], nullptr, 10);
    std::vector<int> keys{' '};
    for (long i = 0; i < n; ++i) {
        keys.push_back(0);
        keys.push_back(72);  // Up
    }
    keys.push_back(27);
    console::HeadlessPresenter presenter(std::move(keys));
    presenter.record_screens = false;
    console::attach(&presenter);
    const app::Parameters end = app::run();
    console::attach(nullptr);
    // The lower cut-off went up by one hertz per key: say so, so a run that lost keys shows.
    std::printf("%.0f\n", end.fu.to_double());
    return 0;
}
