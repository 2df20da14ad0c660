// The range the parameter keys keep the values in: a step that would pass a bound stops at it.
// The cut-off frequencies in Hz, R in ohms; single-precision constants, as the key arithmetic
// takes them. Whatever else states the range (a check of typed values, a help text) takes it
// from here.
#pragma once

#include <cstdio>
#include <string>

#include "messages/messages.h"

namespace app {

inline constexpr float lowest_value = 10.0f;  // of all three
inline constexpr float highest_frequency = 500000.0f;
inline constexpr float highest_resistance = 1000000.0f;

// A bound as texts write it: the whole number, digits only (each bound is a whole number, which
// a float holds exactly).
inline std::string bound_text(float bound) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.0f", static_cast<double>(bound));
    return digits;
}

// The range from the lowest value to `highest` as texts write it: "10 to 500000 Hz", `unit`
// with its leading space.
inline std::string range_text(float highest, const char* unit) {
    return messages::filled(messages::translated("%s to %s"), {bound_text(lowest_value), bound_text(highest)}) + unit;
}

}  // namespace app
