// A temporary directory per test, the current directory and PATH put back afterwards, and
// whole files.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace support {

// A fresh directory under the system's temporary one, removed with everything in it.
class TempDir {
public:
    // `prefix` starts the directory's name, to tell whose it is.
    explicit TempDir(const std::string& prefix = "quorvel-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// The current directory and PATH as a test wants them, restored when it ends.
class ScopedPlace {
public:
    ScopedPlace();
    ~ScopedPlace();
    ScopedPlace(const ScopedPlace&) = delete;
    ScopedPlace& operator=(const ScopedPlace&) = delete;

    void go(const std::filesystem::path& cwd);
    void go(const std::filesystem::path& cwd, const std::string& path_list);

private:
    std::filesystem::path cwd_;
    std::optional<std::string> path_;
};

// The program file "quorvel" alone in a directory of its own, "prog" in a fresh temporary one,
// made the current directory and the only one PATH names: the settings file of a test is
// `settings_file()`. Current directory and PATH come back when it ends.
class ProgramDir {
public:
    ProgramDir();
    const TempDir& temp() const { return tmp_; }
    const std::filesystem::path& path() const { return prog_; }
    std::filesystem::path settings_file() const { return prog_ / "quorvel.rem"; }

private:
    TempDir tmp_;
    std::filesystem::path prog_;
    ScopedPlace place_;
};

// An empty file.
void touch(const std::filesystem::path& p);
// An empty file that the search for the program counts: a regular file its owner may execute.
void place_program(const std::filesystem::path& p);
// A whole file as bytes (empty when it cannot be read), and a file made of `bytes`.
std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);

// The names of what a directory holds (not its subdirectories' contents).
std::set<std::string> names_in(const std::filesystem::path& dir);

}  // namespace support
