// What the program changes of the console, noted so that every way out gives it back: the
// output code page (UTF-8 while the program runs, so that its UTF-8 text shows as written), and
// while the screens show, the input modes and the active screen buffer. A crash (an unhandled
// exception) and a control event that ends the program without its own handler give it back
// too.
#pragma once

#include <windows.h>

namespace win {

// Sets the console's output code page to UTF-8, noting the one it had; installs the crash and
// control-event handlers that give it back.
void use_utf8_output();
// The output code page as it was.
void restore_output_code_page();

// The user's input mode and screen buffer, for a way out the presenter never sees.
void note_console_to_restore(HANDLE input, DWORD input_mode, HANDLE user_buffer);
void forget_console_to_restore();

}  // namespace win
