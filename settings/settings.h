// The settings file "quorvel.rem" beside the program: the three values from one run to the next.
#pragma once

namespace settings {

// Reads the three values; 1 when the settings file was loaded, 0 when not (values untouched).
unsigned char rem(long double& fu, long double& fo, long double& r);

// Writes the three values; a save that fails shows its message on screen for five seconds.
void rems(long double fu, long double fo, long double r);

}  // namespace settings
