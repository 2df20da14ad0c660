// Where the settings file would be, as paths a test can compare: the place's steps of
// settings/search.h from their fixed buffers.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/search.h"

namespace support {

inline std::optional<std::filesystem::path> searchpath(std::string_view name, const std::filesystem::path& cwd,
                                                       std::string_view path_list) {
    settings::PathText found;
    if (!settings::find_program(name, cwd.native(), path_list, found)) return std::nullopt;
    return std::filesystem::path(found.c_str());
}

inline std::filesystem::path settings_path(const std::filesystem::path& cwd, std::string_view path_list,
                                           const std::filesystem::path& exe) {
    settings::PathText path;
    settings::beside_program(cwd.native(), path_list, exe.native(), path);
    return std::filesystem::path(path.c_str());
}

inline std::filesystem::path per_user_path(const char* config_home, const char* home) {
    settings::Place place;
    settings::per_user_place(config_home, home, place);
    return std::filesystem::path(place.path.c_str());
}

// The place this process would use (find_place).
inline std::filesystem::path settings_path() {
    settings::Place place;
    settings::find_place(place);
    return std::filesystem::path(place.path.c_str());
}

}  // namespace support
