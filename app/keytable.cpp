#include "console/console.h"
#include "quorvel.h"

namespace app {

using namespace console;

namespace {

using extended::Real;

struct Key {
    unsigned char code;  // PC scan code, the second code of an extended key
    Real* param;
    Real step;
    Real bound;  // upper bound for a positive step, lower bound for a negative one
    int row;      // the value field's screen row, columns 58 to 69
    const char* format;
};

// The steps and bounds are single-precision constants.
constexpr Real single(float f) { return Real::from_float(f); }

constexpr const char* khz = "%.3LfKhz";
constexpr const char* kohm = "%.3LfKohm";

// In ascending code order, searched from the first.
const Key keys[] = {
    {72, &fu, single(+1.0f), single(500000.0f), 7, khz},      // Up
    {73, &r, single(+1.0f), single(1000000.0f), 13, kohm},    // Page Up
    {75, &fo, single(-1.0f), single(10.0f), 10, khz},         // Left
    {77, &fo, single(+1.0f), single(500000.0f), 10, khz},     // Right
    {80, &fu, single(-1.0f), single(10.0f), 7, khz},          // Down
    {81, &r, single(-1.0f), single(10.0f), 13, kohm},         // Page Down
    {115, &fo, single(-100.0f), single(10.0f), 10, khz},      // Ctrl+Left
    {116, &fo, single(+100.0f), single(500000.0f), 10, khz},  // Ctrl+Right
    {118, &r, single(-1000.0f), single(10.0f), 13, kohm},     // Ctrl+Page Down
    {132, &r, single(+1000.0f), single(1000000.0f), 13, kohm},// Ctrl+Page Up
    {141, &fu, single(+100.0f), single(500000.0f), 7, khz},   // Ctrl+Up
    {145, &fu, single(-100.0f), single(10.0f), 7, khz},       // Ctrl+Down
    {152, &fu, single(+10.0f), single(500000.0f), 7, khz},    // Alt+Up
    {153, &r, single(+10.0f), single(1000000.0f), 13, kohm},  // Alt+Page Up
    {155, &fo, single(-10.0f), single(10.0f), 10, khz},       // Alt+Left
    {157, &fo, single(+10.0f), single(500000.0f), 10, khz},   // Alt+Right
    {160, &fu, single(-10.0f), single(10.0f), 7, khz},        // Alt+Down
    {161, &r, single(-10.0f), single(10.0f), 13, kohm},       // Alt+Page Down
};

}  // namespace

void taste(unsigned char code) {
    for (const Key& k : keys) {
        if (k.code != code) continue;
        Real& v = *k.param;
        v = v + k.step;
        // Clamp only in the direction of the step: a value loaded from outside the range
        // still moves by its step toward the range.
        if (k.step > Real{}) {
            if (v >= k.bound) v = k.bound;
        } else {
            if (v <= k.bound) v = k.bound;
        }
        window(58, k.row, 69, k.row);
        clrscr();
        cprintf(k.format, v / single(1000.0f));
        return;
    }
}

}  // namespace app
