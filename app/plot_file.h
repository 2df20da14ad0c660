// The file --plot FILE writes the picture to.
#pragma once

#include <string>

namespace app {

// Writes `svg` to the file at `path` as the settings file is saved: the old file whole until
// the new one takes its place, no link of another user followed, no FIFO or device written to,
// a hard link left with the old bytes (settings::replace_named_file). The reason for the user
// when it failed, else nothing.
std::string write_plot_file(const std::string& path, const std::string& svg);

}  // namespace app
