// What the current terminal's terminfo entry says (after newterm or setupterm). In
// console_terminal.
#pragma once

#include <vector>

#include "keys.h"

namespace console {

// The string capability `name`, or nullptr where the entry lacks it, cancels it or has no
// such string capability.
const char* terminfo_string(const char* name);

// The key sequences the entry lists.
std::vector<KeySequence> terminfo_key_sequences();

}  // namespace console
