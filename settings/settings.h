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
// `failure` filled in. The exit's save passes Lookup::remembered_only and then allocates
// nothing: whether the user's group is their own is what the load learnt (trust.h), since a
// lookup in the account database allocates. Any other save looks it up where need be, so that
// it judges as a load would.
bool save_settings(const Values& values, SaveFailure& failure, Lookup lookup = Lookup::allowed);

}  // namespace settings
