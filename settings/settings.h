// The settings file "quorvel.rem": the three values from one run to the next. What every
// platform's store gives the program (the POSIX file beside the program or in the user's
// configuration directory, the Windows file, the browser's storage); the bytes are the same
// everywhere (layout.h). File work only; what the user is told about it is the program's
// business.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "extended/extended.h"
#include "path_text.h"

namespace settings {

// The file's name, for whatever names it to the user.
inline constexpr std::string_view settings_name = "quorvel.rem";

// Whether a group may be looked up in the account database. The exit's save may not: the C
// library's lookups allocate, and fail badly when memory has run out. There only what an
// earlier load or save learnt counts (trust.h); a user never learnt has no group of their own.
// A store without groups takes no notice.
enum class Lookup {
    allowed,
    remembered_only
};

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
// and the reason as an errno value; with no path, the variable whose path would not have fit
// ("HOME" or "XDG_CONFIG_HOME"), if that was why.
struct SaveFailure {
    PathText path;
    int error = 0;
    const char* too_long = nullptr;
};

// Writes the settings file anew; false when that failed, the old file then as it was and
// `failure` filled in. The exit's save passes Lookup::remembered_only and then allocates
// nothing: whether the user's group is their own is what the load learnt (trust.h), since a
// lookup in the account database allocates. Any other save looks it up where need be, so that
// it judges as a load would.
bool save_settings(const Values& values, SaveFailure& failure, Lookup lookup = Lookup::allowed);

// Writes `bytes` to a file the user named (a picture) as the settings file is saved (file.h):
// a temporary beside it, renamed into its place, so that the old file stays whole until then
// and a hard link to it keeps the old bytes; a link on the way followed only where it is the
// user's or root's; anything but a regular file refused (EINVAL), a FIFO or a device among
// them. The directories may be anyone's, and ".." is taken as the kernel takes it. 0, or the
// reason as an errno value.
int replace_named_file(const char* path, const void* bytes, std::size_t size);

}  // namespace settings
