// The parameter keys of the main screen: cursor keys and Page Up / Page Down, alone for steps
// of 1, with Alt for 10, with Ctrl for 100 (1000 for R).
#include "console/console.h"
#include "console/scan_codes.h"
#include "app/calc/key_bounds.h"
#include "quorvel.h"
#include "screen_layout.h"

namespace app {

using namespace console;

namespace {

using extended::Real;

// Which of the three values a key changes.
using ValueMember = Real Parameters::*;

struct ParameterKey {
    int scan_code;  // the second code of the extended key
    ValueMember value;
    Real step;
    Real bound;  // upper bound for a positive step, lower bound for a negative one
    int row;     // the row of the value's field (value_field)
    const char* format;
};

// The steps and bounds are single-precision constants.
constexpr Real single(float f) { return Real::from_float(f); }

constexpr const char* khz = "%.3LfKhz";
constexpr const char* kohm = "%.3LfKohm";
constexpr auto fu = &Parameters::fu;
constexpr auto fo = &Parameters::fo;
constexpr auto r = &Parameters::r;

// In ascending scan-code order (72 to 161), searched from the first.
constexpr ParameterKey keys[] = {
    {kbUp, fu, single(+1.0f), single(highest_frequency), fu_row, khz},
    {kbPgUp, r, single(+1.0f), single(highest_resistance), r_row, kohm},
    {kbLeft, fo, single(-1.0f), single(lowest_value), fo_row, khz},
    {kbRight, fo, single(+1.0f), single(highest_frequency), fo_row, khz},
    {kbDown, fu, single(-1.0f), single(lowest_value), fu_row, khz},
    {kbPgDn, r, single(-1.0f), single(lowest_value), r_row, kohm},
    {kbCtrlLeft, fo, single(-100.0f), single(lowest_value), fo_row, khz},
    {kbCtrlRight, fo, single(+100.0f), single(highest_frequency), fo_row, khz},
    {kbCtrlPgDn, r, single(-1000.0f), single(lowest_value), r_row, kohm},
    {kbCtrlPgUp, r, single(+1000.0f), single(highest_resistance), r_row, kohm},
    {kbCtrlUp, fu, single(+100.0f), single(highest_frequency), fu_row, khz},
    {kbCtrlDown, fu, single(-100.0f), single(lowest_value), fu_row, khz},
    {kbAltUp, fu, single(+10.0f), single(highest_frequency), fu_row, khz},
    {kbAltPgUp, r, single(+10.0f), single(highest_resistance), r_row, kohm},
    {kbAltLeft, fo, single(-10.0f), single(lowest_value), fo_row, khz},
    {kbAltRight, fo, single(+10.0f), single(highest_frequency), fo_row, khz},
    {kbAltDown, fu, single(-10.0f), single(lowest_value), fu_row, khz},
    {kbAltPgDn, r, single(-10.0f), single(lowest_value), r_row, kohm},
};

}  // namespace

void apply_key(int scan_code, Parameters& values) {
    for (const ParameterKey& k : keys) {
        if (k.scan_code != scan_code) continue;
        Real& v = values.*k.value;
        v = v + k.step;
        // Clamp only in the direction of the step: a value loaded from outside the range
        // still moves by its step toward the range.
        if (k.step > Real{}) {
            if (v >= k.bound) v = k.bound;
        } else {
            if (v <= k.bound) v = k.bound;
        }
        // Cleared in the colours the results panel left, black on light grey.
        set_window(value_field(k.row));
        clrscr();
        cprintf(k.format, v / single(1000.0f));
        return;
    }
}

}  // namespace app
