// The settings file "quorvel.rem" beside the program: the three values from one run to the next.
// File work only; what the user is told about it is the program's business.
#pragma once

#include <optional>

#include "extended/extended.h"
#include "search.h"  // settings_name, the file's name, for whatever names it to the user

namespace settings {

// The values the file holds: lower and upper cut-off frequency (Hz) and R (ohms).
struct Values {
    extended::Real fu;
    extended::Real fo;
    extended::Real r;
};

// The values from the settings file; nothing when there is no file, when it cannot be opened
// for writing too, or when it is damaged. The file is never changed.
std::optional<Values> load_settings();

// Writes the settings file anew; false when that failed, the old file then as it was.
bool save_settings(const Values& values);

}  // namespace settings
