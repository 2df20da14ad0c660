#include <set>
#include <string>

#include "fixture.h"
#include "settings/search.h"
#include "settings/settings.h"
#include "tests/extended/literal.h"

namespace {

using settings::searchpath;
using settings::settings_path;

// Directories below the test's temporary one: "cwd" is the current directory; PATH lists are
// written with these names and made absolute, except where a case means them relative.
struct SearchCase {
    const char* what;
    std::set<std::string> holding;  // directories that hold an entry "quorvel"
    std::string path_list;          // "@" stands for the temporary directory
    const char* found;              // directory expected, nullptr for none
};

const SearchCase search_cases[] = {
    {"current directory before PATH", {"cwd", "a"}, "@/a", "cwd"},
    {"first PATH directory next", {"a", "b"}, "@/a:@/b", "a"},
    {"directories without it are passed", {"b"}, "@/missing:@/a:@/b", "b"},
    {"an empty element at the start", {"b"}, ":@/b", "b"},
    {"an empty element between", {"b"}, "@/a::@/b", "b"},
    {"an empty element at the end", {"cwd"}, "@/a:", "cwd"},
    {"a relative element lies below the current directory", {"cwd/sub"}, "sub", "cwd/sub"},
    {"not found", {"c"}, "@/a:@/b", nullptr},
    {"no PATH at all", {"a"}, "", nullptr},
};

std::string expand(const std::string& s, const fs::path& root) {
    std::string out;
    for (char c : s) out += c == '@' ? root.string() : std::string(1, c);
    return out;
}

TEST(Search, FindsTheFirstProgramFile) {
    for (const SearchCase& c : search_cases) {
        TempDir tmp;
        for (const char* d : {"cwd", "cwd/sub", "a", "b", "c"}) fs::create_directory(tmp / d);
        for (const std::string& d : c.holding) touch(tmp / d / "quorvel");
        std::string list = expand(c.path_list, tmp.path());

        auto p = searchpath("quorvel", tmp / "cwd", list);
        if (c.found) {
            ASSERT_TRUE(p) << c.what;
            EXPECT_EQ(*p, tmp / c.found / "quorvel") << c.what;
            EXPECT_EQ(settings_path(tmp / "cwd", list, "/opt/q/quorvel"),
                      tmp / c.found / "quorvel.rem")
                << c.what;
        } else {
            EXPECT_FALSE(p) << c.what;
            EXPECT_EQ(settings_path(tmp / "cwd", list, "/opt/q/quorvel"), "/opt/q/quorvel.rem")
                << c.what;
        }
    }
}

TEST(Search, AnyEntryOfThatNameCounts) {
    TempDir tmp;
    fs::create_directories(tmp / "a" / "quorvel");
    fs::create_directory(tmp / "b");
    fs::create_symlink(tmp / "nowhere", tmp / "b" / "quorvel");
    EXPECT_EQ(searchpath("quorvel", tmp / "c", (tmp / "a").string()), tmp / "a" / "quorvel");
    EXPECT_EQ(searchpath("quorvel", tmp / "c", (tmp / "b").string()), tmp / "b" / "quorvel");
}

TEST(Search, UsesTheProcessDirectoryAndPath) {
    TempDir tmp;
    ScopedPlace place;
    for (const char* d : {"cwd", "a", "b"}) fs::create_directory(tmp / d);
    touch(tmp / "b" / "quorvel");
    place.go(tmp / "cwd", (tmp / "a").string() + ":" + (tmp / "b").string());
    EXPECT_EQ(settings_path(), tmp / "b" / "quorvel.rem");

    touch(tmp / "cwd" / "quorvel");
    EXPECT_EQ(settings_path(), tmp / "cwd" / "quorvel.rem");
}

TEST(Search, NotFoundMeansBesideTheRunningExecutable) {
    TempDir tmp;
    ScopedPlace place;
    place.go(tmp.path(), tmp.path().string());
#if defined(QUORVEL_HAVE_PROC_SELF_EXE)
    fs::path exe = fs::read_symlink("/proc/self/exe");
    // Run by a user who may not write beside the test program, the per-user file stands in.
    fs::path want = ::access(exe.parent_path().c_str(), W_OK) == 0
                        ? exe.parent_path() / "quorvel.rem"
                        : settings::per_user_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    EXPECT_EQ(settings_path(), want);
#else
    // Built with no way to ask for the executable (as on OpenBSD): the search alone decides,
    // and it found nothing.
    EXPECT_EQ(settings_path(), fs::path());
#endif
}

TEST(Search, SettingsTravelWithTheProgramOnPath) {
    TempDir tmp;
    ScopedPlace place;
    for (const char* d : {"elsewhere", "bin1", "bin2"}) fs::create_directory(tmp / d);
    touch(tmp / "bin1" / "quorvel");
    touch(tmp / "bin2" / "quorvel");
    place.go(tmp / "elsewhere", (tmp / "bin1").string() + ":" + (tmp / "bin2").string());
    EXPECT_TRUE(save(12345_ext, 23456_ext, 34567_ext));
    std::optional<settings::Values> v = settings::load_settings();
    ASSERT_TRUE(v);
    EXPECT_EQ(fs::file_size(tmp / "bin1" / "quorvel.rem"), 146u);
    EXPECT_FALSE(fs::exists(tmp / "bin2" / "quorvel.rem"));
    EXPECT_FALSE(fs::exists(tmp / "elsewhere" / "quorvel.rem"));
    EXPECT_EQ(v->fu, 12345.0_ext);
    EXPECT_EQ(v->fo, 23456.0_ext);
    EXPECT_EQ(v->r, 34567.0_ext);
}

TEST(Search, PathsOfAnyLength) {
    TempDir tmp;
    ScopedPlace place;
    fs::path deep = tmp.path();
    for (int i = 0; i < 12; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 700u);
    touch(deep / "quorvel");
    place.go(tmp.path(), deep.string());
    EXPECT_EQ(settings_path(), deep / "quorvel.rem");
    EXPECT_TRUE(save(10.5_ext, 11.0_ext, 12.0_ext));
    std::optional<settings::Values> v = settings::load_settings();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fu, 10.5_ext);
}

}  // namespace
