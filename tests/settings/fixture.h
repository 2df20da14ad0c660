// Shared by the settings tests: a temporary directory per test, the process's current
// directory and PATH pointed into it and put back (both from the test support), and files as
// plain bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

inline Bytes read_bytes(const fs::path& p) {
    const std::string b = support::read_file(p);
    return Bytes(b.begin(), b.end());
}

inline void write_bytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

using support::ScopedPlace;
using support::TempDir;
using support::place_program;
using support::touch;

// The program file "quorvel" in a directory of its own, which is the current one, and a PATH
// that holds nothing: the settings file is `rem_path`.
class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(prog);
        fs::create_directory(tmp / "empty");
        place_program(prog / "quorvel");
        place.go(prog, (tmp / "empty").string());
    }

    TempDir tmp;
    ScopedPlace place;
    fs::path prog = tmp / "prog";
    fs::path rem_path = prog / "quorvel.rem";
};

inline bool save(extended::Real fu, extended::Real fo, extended::Real r) {
    settings::SaveFailure failure;
    return settings::save_settings({fu, fo, r}, failure);
}
