// Shared by the settings tests: a temporary directory per test, the process's current
// directory and PATH pointed into it and put back (both from the test support), and files as
// plain bytes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/layout.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

inline Bytes read_bytes(const fs::path& p) {
    const std::string b = support::read_file(p);
    return Bytes(b.begin(), b.end());
}

inline void write_bytes(const fs::path& p, const Bytes& b) {
    support::write_file(p, std::string(b.begin(), b.end()));
}

// The whole settings file the program writes for these values, to lay down before a load or a
// save.
inline Bytes image(extended::Real fu, extended::Real fo, extended::Real r) {
    const settings::FileImage f = settings::file_image(fu, fo, r);
    return Bytes(f.begin(), f.end());
}

using support::place_program;
using support::ScopedPlace;
using support::TempDir;
using support::touch;

// support::ProgramDir for a test: the settings file is `rem_path`.
class InProgramDir : public ::testing::Test {
protected:
    support::ProgramDir program;
    const TempDir& tmp = program.temp();
    fs::path prog = program.path();
    fs::path rem_path = program.settings_file();
};

inline bool save(extended::Real fu, extended::Real fo, extended::Real r) {
    settings::SaveFailure failure;
    return settings::save_settings({fu, fo, r}, failure);
}
