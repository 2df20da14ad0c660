// The settings file "quorvel.rem" beside the program: the three values from one run to the next.
// File work only; what the user is told about it is the program's business.
#pragma once

#include <optional>

#include "extended/extended.h"
#include "path_text.h"
#include "search.h"  // settings_name, the file's name, for whatever names it to the user

namespace settings {

// The values the file holds: lower and upper cut-off frequency (Hz) and R (ohms).
struct Values {
    extended::Real fu;
    extended::Real fo;
    extended::Real r;
};

// The values from the settings file; nothing when there is no file, when it cannot be opened
// for writing too, when it is damaged, or when it lies where the save would refuse it. The
// file is never changed.
std::optional<Values> load_settings();

// Why a save failed: the path it tried (empty when there was none, for want of a usable home)
// and the reason as an errno value.
struct SaveFailure {
    PathText path;
    int error = 0;
};

// Writes the settings file anew; false when that failed, the old file then as it was and
// `failure` filled in. Allocates nothing: it runs in the exit sequence.
bool save_settings(const Values& values, SaveFailure& failure);

}  // namespace settings
