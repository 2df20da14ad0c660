// The Linux virtual console's keyboard shift state. In console_terminal.
#pragma once

namespace console {

// The shift state of fd (VtShiftBit bits), or -1 where fd is no Linux virtual console or the
// system has no way to ask (everything but Linux): then the decoder sees the cursor and page
// keys of such a console without their modifiers.
int vt_shift_state(int fd);

}  // namespace console
