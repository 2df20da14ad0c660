// Where the settings file lies: beside the program file that a search for "quorvel" finds in
// the current directory and then along PATH, as a shell would have found it.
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

// The same for this process: its current directory, its PATH and its executable as the system
// reports it (/proc/self/exe on Linux).
std::filesystem::path settings_path();

}  // namespace settings
