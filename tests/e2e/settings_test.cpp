// The settings file in use: a value changed, the program left and started again, the value
// back; started through PATH, the file lies beside the program that PATH leads to.
#include <cstdint>
#include <string>

#include "quorvel_e2e.h"
#include "support/bytes.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The first `count` bytes of the file as spaced hex.
std::string hex(const fs::path& file, std::size_t count) {
    return support::spaced_hex(support::read_file(file).substr(0, count));
}

std::uintmax_t size_of(const fs::path& file) {
    std::error_code ec;
    std::uintmax_t n = fs::file_size(file, ec);
    return ec ? 0 : n;
}

// The first 30 bytes: fu, fo and r as 10-byte little-endian x87 extended reals.
const std::string defaults_hex =
    "00 00 00 00 00 00 40 9C 0C 40 "  // 10000
    "00 00 00 00 00 00 80 89 0C 40 "  // 8800
    "00 00 00 00 00 00 60 EA 0C 40";  // 15000
const std::string up_once_hex =
    "00 00 00 00 00 00 44 9C 0C 40 "  // 10001
    "00 00 00 00 00 00 80 89 0C 40 "
    "00 00 00 00 00 00 60 EA 0C 40";

class SettingsFile : public QuorvelTest {
protected:
    void expect_raised_fu() {
        ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
        ASSERT_NO_FATAL_FAILURE(expect_main_screen(up_once_figures));
    }
};

TEST_F(SettingsFile, EscOnTheStartScreenWritesTheDefaults) {
    ASSERT_NO_FATAL_FAILURE(start_command({"./quorvel"}, dir_));
    ASSERT_NO_FATAL_FAILURE(leave());
    EXPECT_EQ(size_of(dir_ / "quorvel.rem"), 146u);
    EXPECT_EQ(hex(dir_ / "quorvel.rem", 30), defaults_hex);
}

TEST_F(SettingsFile, ChangedValueComesBackAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(start_command({"./quorvel"}, dir_));
    ASSERT_NO_FATAL_FAILURE(raise_fu_and_leave());
    EXPECT_EQ(size_of(dir_ / "quorvel.rem"), 146u);
    EXPECT_EQ(hex(dir_ / "quorvel.rem", 30), up_once_hex);

    ASSERT_NO_FATAL_FAILURE(start_command({"./quorvel"}, dir_));
    ASSERT_NO_FATAL_FAILURE(expect_raised_fu());
}

TEST_F(SettingsFile, EveryPassOfTheStartScreenLoadsTheFileAnew) {
    // A file with the lower cut-off raised, made by the program itself and put aside.
    ASSERT_NO_FATAL_FAILURE(start_command({"./quorvel"}, dir_));
    ASSERT_NO_FATAL_FAILURE(raise_fu_and_leave());
    fs::rename(dir_ / "quorvel.rem", dir_ / "aside.rem");

    // The first pass finds no file; the file comes back before the second.
    ASSERT_NO_FATAL_FAILURE(start_command({"./quorvel"}, dir_));
    fs::rename(dir_ / "aside.rem", dir_ / "quorvel.rem");
    ASSERT_TRUE(tmux_.send_keys({"x"})) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(expect_raised_fu());
}

// How the program on PATH got there: a copy, or a link to one kept elsewhere (then the running
// executable lies elsewhere, and only the search leads to the PATH directory).
enum class OnPath {
    copy,
    link
};

void PrintTo(OnPath o, std::ostream* os) { *os << (o == OnPath::copy ? "a copy on PATH" : "a link on PATH"); }

class SettingsThroughPath : public SettingsFile, public testing::WithParamInterface<OnPath> {};

TEST_P(SettingsThroughPath, SettingsLieBesideTheProgramThatPathLeadsTo) {
    const fs::path bin = dir_ / "bin", work = dir_ / "work", none = dir_ / "none", lib = dir_ / "lib";
    for (const fs::path& d : {bin, work, none, lib}) ASSERT_TRUE(fs::create_directory(d)) << d;
    if (GetParam() == OnPath::copy) {
        fs::rename(dir_ / "quorvel", bin / "quorvel");
    } else {
        fs::rename(dir_ / "quorvel", lib / "quorvel");
        fs::create_symlink(lib / "quorvel", bin / "quorvel");
    }
    // A PATH directory without the program comes first; the system's for what the program may
    // run itself.
    const std::string path = none.string() + ":" + bin.string() + ":/usr/bin:/bin";

    ASSERT_NO_FATAL_FAILURE(start_command({"quorvel"}, work, path));
    ASSERT_NO_FATAL_FAILURE(raise_fu_and_leave());
    EXPECT_EQ(size_of(bin / "quorvel.rem"), 146u);
    EXPECT_EQ(hex(bin / "quorvel.rem", 30), up_once_hex);
    for (const fs::path& d : {work, none, lib, dir_})
        EXPECT_FALSE(fs::exists(d / "quorvel.rem")) << "a settings file in " << d;

    ASSERT_NO_FATAL_FAILURE(start_command({"quorvel"}, work, path));
    ASSERT_NO_FATAL_FAILURE(expect_raised_fu());
}

INSTANTIATE_TEST_SUITE_P(Programs, SettingsThroughPath, testing::Values(OnPath::copy, OnPath::link),
                         [](const testing::TestParamInfo<OnPath>& info) {
                             return std::string(info.param == OnPath::copy ? "Copy" : "Link");
                         });

// Started from the directory that holds the clone of the sources (a directory "quorvel"), or
// beside a "quorvel" that cannot be run: the search passes it as a shell would, and the values
// lie beside the program on PATH.
class NotAProgram : public SettingsFile, public testing::WithParamInterface<bool> {};

TEST_P(NotAProgram, InTheCurrentDirectoryDoesNotMoveTheSettingsFile) {
    const fs::path bin = dir_ / "bin", work = dir_ / "work";
    for (const fs::path& d : {bin, work}) ASSERT_TRUE(fs::create_directory(d)) << d;
    fs::rename(dir_ / "quorvel", bin / "quorvel");
    if (GetParam()) {
        ASSERT_TRUE(fs::create_directories(work / "quorvel" / "settings"));
        support::write_file(work / "quorvel" / "README.md", "# Quorvel\n");
    } else {
        support::write_file(work / "quorvel", "not a program\n");
    }
    const std::string path = bin.string() + ":/usr/bin:/bin";

    ASSERT_NO_FATAL_FAILURE(start_command({"quorvel"}, work, path));
    ASSERT_NO_FATAL_FAILURE(raise_fu_and_leave());
    EXPECT_EQ(hex(bin / "quorvel.rem", 30), up_once_hex);
    EXPECT_FALSE(fs::exists(work / "quorvel.rem"));
    EXPECT_FALSE(fs::exists(work / "quorvel" / "quorvel.rem"));

    ASSERT_NO_FATAL_FAILURE(start_command({"quorvel"}, work, path));
    ASSERT_NO_FATAL_FAILURE(expect_raised_fu());
}

INSTANTIATE_TEST_SUITE_P(Entries, NotAProgram, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ACloneOfTheSources" : "AFileThatCannotRun");
                         });

}  // namespace
}  // namespace e2e
