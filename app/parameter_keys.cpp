// The parameter keys of the main screen: cursor keys and Page Up / Page Down, alone for steps
// of 1, with Alt for 10, with Ctrl for 100 (1000 for R).
#include "console/console.h"
#include "quorvel.h"

namespace app {

using namespace console;

namespace {

struct ParameterKey {
    int scan_code;  // the second code of the extended key
    long double Parameters::*value;
    float step;
    float bound;  // upper bound for a positive step, lower bound for a negative one
    int row;      // the value field's screen row, columns 58 to 69
    const char* format;
};

constexpr const char* khz = "%.3LfKhz";
constexpr const char* kohm = "%.3LfKohm";
constexpr auto fu = &Parameters::fu;
constexpr auto fo = &Parameters::fo;
constexpr auto r = &Parameters::r;

// In ascending code order, searched from the first.
constexpr ParameterKey keys[] = {
    {72, fu, +1.0f, 500000.0f, 7, khz},       // Up
    {73, r, +1.0f, 1000000.0f, 13, kohm},     // Page Up
    {75, fo, -1.0f, 10.0f, 10, khz},          // Left
    {77, fo, +1.0f, 500000.0f, 10, khz},      // Right
    {80, fu, -1.0f, 10.0f, 7, khz},           // Down
    {81, r, -1.0f, 10.0f, 13, kohm},          // Page Down
    {115, fo, -100.0f, 10.0f, 10, khz},       // Ctrl+Left
    {116, fo, +100.0f, 500000.0f, 10, khz},   // Ctrl+Right
    {118, r, -1000.0f, 10.0f, 13, kohm},      // Ctrl+Page Down
    {132, r, +1000.0f, 1000000.0f, 13, kohm}, // Ctrl+Page Up
    {141, fu, +100.0f, 500000.0f, 7, khz},    // Ctrl+Up
    {145, fu, -100.0f, 10.0f, 7, khz},        // Ctrl+Down
    {152, fu, +10.0f, 500000.0f, 7, khz},     // Alt+Up
    {153, r, +10.0f, 1000000.0f, 13, kohm},   // Alt+Page Up
    {155, fo, -10.0f, 10.0f, 10, khz},        // Alt+Left
    {157, fo, +10.0f, 500000.0f, 10, khz},    // Alt+Right
    {160, fu, -10.0f, 10.0f, 7, khz},         // Alt+Down
    {161, r, -10.0f, 10.0f, 13, kohm},        // Alt+Page Down
};

}  // namespace

void apply_key(int scan_code, Parameters& values) {
    for (const ParameterKey& k : keys) {
        if (k.scan_code != scan_code) continue;
        long double& v = values.*k.value;
        v = v + k.step;
        // Clamp only in the direction of the step: a value loaded from outside the range
        // still moves by its step toward the range.
        if (k.step > 0) {
            if (v >= k.bound) v = k.bound;
        } else {
            if (v <= k.bound) v = k.bound;
        }
        // Cleared in the colours the results panel left, black on light grey.
        window(58, k.row, 69, k.row);
        clrscr();
        cprintf(k.format, v / 1000.0f);
        return;
    }
}

}  // namespace app
