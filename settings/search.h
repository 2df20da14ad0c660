// Where the settings file lies: beside the program file that a search for "quorvel" finds in
// the current directory and then along PATH, as a shell would have found it; for a user who
// may not write there, in the user's own configuration directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace settings {

inline constexpr std::string_view program_name = "quorvel";
inline constexpr std::string_view settings_name = "quorvel.rem";

// The first entry called `name` (of any kind) in `cwd`, then in each element of `path_list`
// from left to right. Elements are separated by colons; an empty one, at either end too, is
// the current directory, and a relative one lies below it. An empty `cwd` (the current
// directory is gone) leaves out the candidates that need it.
std::optional<std::filesystem::path> searchpath(std::string_view name,
                                                const std::filesystem::path& cwd,
                                                std::string_view path_list);

// "quorvel.rem" in the directory where the search finds the program file; when it finds none
// (the program was started by a path from elsewhere), beside `exe`, the running executable.
// Empty when neither is known.
std::filesystem::path settings_path(const std::filesystem::path& cwd, std::string_view path_list,
                                    const std::filesystem::path& exe);

// Where a user keeps the values who may not write the program's directory:
// `config_home`/quorvel/quorvel.rem (XDG_CONFIG_HOME), or `home`/.config/quorvel/quorvel.rem
// when `config_home` is missing or not absolute. Empty when `home` is not absolute either.
std::filesystem::path per_user_path(const char* config_home, const char* home);

// The same for this process: its current directory, its PATH and its executable as the system
// reports it (/proc/self/exe on Linux). Where the real user may not write in the directory
// found (a system-wide install), the per-user file of XDG_CONFIG_HOME and HOME instead, empty
// without a usable home.
std::filesystem::path settings_path();

}  // namespace settings
