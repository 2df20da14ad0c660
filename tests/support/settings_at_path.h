// The settings file's load and save at a path a test chose, its directories taken as they are
// (no judgement of who may change them).
#pragma once

#include <filesystem>

#include "extended/extended.h"
#include "settings/file.h"

namespace support {

inline bool load_from(const std::filesystem::path& path, extended::Real& fu, extended::Real& fo,
                      extended::Real& r) {
    return settings::load_at(path.c_str(), settings::Way{}, fu, fo, r);
}

inline bool save_to(const std::filesystem::path& path, extended::Real fu, extended::Real fo, extended::Real r) {
    return settings::save_at(path.c_str(), settings::Way{}, fu, fo, r) == 0;
}

}  // namespace support
