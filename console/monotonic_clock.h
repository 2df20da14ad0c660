// std::chrono::steady_clock, read in place: its now() lives in libstdc++, and calling it there
// brings pages of that library into memory that nothing else of the program touches. Inside
// console_terminal only.
#pragma once

#include <time.h>

#include <chrono>

namespace console {

struct MonotonicClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

}  // namespace console
