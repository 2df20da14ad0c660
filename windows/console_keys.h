// A key of the Windows console as the codes the PC keyboard gave: a plain code, or 0 and a PC
// scan code for an extended key, the same codes the terminal's key decoder gives.
#pragma once

#include <windows.h>

namespace win {

struct KeyCodes {
    int count = 0;  // 0 (no key the PC knows), 1, or 2 (an extended key: 0, then its scan code)
    int codes[2] = {};
};

// The codes of one key-down event, taken from its virtual key and the modifier state for every
// key the program reads (the cursor and page keys, Space, ESC, Enter, the function keys):
// consoles differ in the character they report with those (wine gives a lone ESC with none).
// Other keys bring the character the keyboard layout typed, as code page 437; a key up, a
// modifier alone or a character outside code page 437 gives nothing.
KeyCodes key_codes(const KEY_EVENT_RECORD& key);

// Whether a key-down event is Ctrl+C or Ctrl+Break, which end the program as ESC does. A console
// turns them into control events (console_control.h) while it processes input; one that does
// not, or a key sent by another program, brings them as keys.
bool is_break_key(const KEY_EVENT_RECORD& key);

}  // namespace win
