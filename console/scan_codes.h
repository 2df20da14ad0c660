// PC scan codes: the second code of an extended key (0, then the scan code), named the way
// Turbo Vision names its key codes. Shift leaves the scan code of a cursor or page key as it is.
#pragma once

namespace console {

// clang-format off
enum ScanCode : unsigned char {
    kbAltEsc = 1,
    kbCtrlAt = 3,  // Ctrl+@, the NUL byte
    kbAltBack = 14,
    kbShiftTab = 15,
    kbAltQ = 16,  // Alt with the letters Q to ], A to `, \ to /: one row of keys each, in order
    kbAltEnter = 28,
    kbAltA = 30,
    kbAltD = 32,
    kbAltBackslash = 43,
    kbF1 = 59, kbF2 = 60, kbF3 = 61, kbF4 = 62, kbF5 = 63,
    kbF6 = 64, kbF7 = 65, kbF8 = 66, kbF9 = 67, kbF10 = 68,
    kbHome = 71,
    kbUp = 72,
    kbPgUp = 73,
    kbLeft = 75,
    kbRight = 77,
    kbEnd = 79,
    kbDown = 80,
    kbPgDn = 81,
    kbIns = 82,
    kbDel = 83,
    kbShiftF1 = 84, kbShiftF2 = 85, kbShiftF3 = 86, kbShiftF4 = 87, kbShiftF5 = 88,
    kbShiftF6 = 89, kbShiftF7 = 90, kbShiftF8 = 91, kbShiftF9 = 92, kbShiftF10 = 93,
    kbCtrlF1 = 94, kbCtrlF2 = 95, kbCtrlF3 = 96, kbCtrlF4 = 97, kbCtrlF5 = 98,
    kbCtrlF6 = 99, kbCtrlF7 = 100, kbCtrlF8 = 101, kbCtrlF9 = 102, kbCtrlF10 = 103,
    kbAltF1 = 104, kbAltF2 = 105, kbAltF3 = 106, kbAltF4 = 107, kbAltF5 = 108,
    kbAltF6 = 109, kbAltF7 = 110, kbAltF8 = 111, kbAltF9 = 112, kbAltF10 = 113,
    kbCtrlLeft = 115,
    kbCtrlRight = 116,
    kbCtrlEnd = 117,
    kbCtrlPgDn = 118,
    kbCtrlHome = 119,
    kbAlt1 = 120,  // Alt with the digit row 1 to =, in order
    kbCtrlPgUp = 132,
    kbF11 = 133, kbF12 = 134,
    kbShiftF11 = 135, kbShiftF12 = 136,
    kbCtrlF11 = 137, kbCtrlF12 = 138,
    kbAltF11 = 139, kbAltF12 = 140,
    kbCtrlUp = 141,
    kbCtrlDown = 145,
    kbCtrlIns = 146,
    kbCtrlDel = 147,
    kbAltHome = 151,
    kbAltUp = 152,
    kbAltPgUp = 153,
    kbAltLeft = 155,
    kbAltRight = 157,
    kbAltEnd = 159,
    kbAltDown = 160,
    kbAltPgDn = 161,
    kbAltIns = 162,
    kbAltDel = 163,
    kbAltTab = 165,
};
// clang-format on

}  // namespace console
