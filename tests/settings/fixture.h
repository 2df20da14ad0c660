// Shared by the settings tests: a temporary directory per test, the process's current
// directory and PATH pointed into it and put back, and files as plain bytes.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings.h"

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

inline Bytes read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void touch(const fs::path& p) { write_bytes(p, {}); }

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "quorvel-settings-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken the write bits away; the owner gets them back to clean up.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& p) const { return path_ / p; }

private:
    fs::path path_;
};

// Current directory and PATH as the test wants them, restored afterwards.
class ScopedPlace {
public:
    ScopedPlace() : cwd_(fs::current_path()) {
        if (const char* p = std::getenv("PATH")) path_ = p;
    }
    ~ScopedPlace() {
        std::error_code ec;
        fs::current_path(cwd_, ec);
        if (path_)
            ::setenv("PATH", path_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    void go(const fs::path& cwd, const std::string& path_list) {
        fs::current_path(cwd);
        ::setenv("PATH", path_list.c_str(), 1);
    }

private:
    fs::path cwd_;
    std::optional<std::string> path_;
};

// The program file "quorvel" in a directory of its own, which is the current one, and a PATH
// that holds nothing: the settings file is `rem_path`.
class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(prog);
        fs::create_directory(tmp / "empty");
        touch(prog / "quorvel");
        place.go(prog, (tmp / "empty").string());
    }

    TempDir tmp;
    ScopedPlace place;
    fs::path prog = tmp / "prog";
    fs::path rem_path = prog / "quorvel.rem";
};

inline bool save(long double fu, long double fo, long double r) {
    return settings::save_settings({fu, fo, r});
}
