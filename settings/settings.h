// The settings file "quorvel.rem" beside the program: the three values from one run to the next.
#pragma once

#include "extended/extended.h"

namespace settings {

// Reads the three values; 1 when the settings file was loaded, 0 when not (values untouched).
unsigned char rem(extended::Real& fu, extended::Real& fo, extended::Real& r);

// Writes the three values; a save that fails shows its message on screen for five seconds.
void rems(extended::Real fu, extended::Real fo, extended::Real r);

}  // namespace settings
