#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "fixture.h"
#include "settings/search.h"
#include "settings/settings.h"
#include "support/literal.h"
#include "users.h"
#include "support/settings_paths.h"

namespace {

using support::searchpath;
using support::settings_path;

// Directories below the test's temporary one: "cwd" is the current directory; PATH lists are
// written with these names and made absolute, except where a case means them relative.
struct SearchCase {
    const char* what;
    std::set<std::string> holding;  // directories that hold an entry "quorvel"
    std::string path_list;          // "@" stands for the temporary directory
    const char* found;              // directory expected, nullptr for none
};

const SearchCase search_cases[] = {
    {"the current directory only where PATH names it", {"cwd", "a"}, "@/a", "a"},
    {"the current directory alone holds it", {"cwd"}, "@/a:@/b", nullptr},
    {"the current directory as '.'", {"cwd", "b"}, "@/a:.:@/b", "cwd"},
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
        for (const std::string& d : c.holding) place_program(tmp / d / "quorvel");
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

// What the search takes for the program file, as a shell would: only what it could run. An
// entry that does not count is passed, and the program in the PATH directory found instead.
struct EntryCase {
    const char* what;
    void (*make)(const fs::path& entry, const fs::path& tmp);
    bool counts;
};

void chmod_to(const fs::path& p, mode_t mode) { ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p; }

const EntryCase entry_cases[] = {
    {"an executable file", [](const fs::path& e, const fs::path&) { place_program(e); }, true},
    {"a file only its owner may execute",
     [](const fs::path& e, const fs::path&) { touch(e); chmod_to(e, 0700); }, true},
    {"a file without execute permission",
     [](const fs::path& e, const fs::path&) { touch(e); chmod_to(e, 0644); }, false},
    {"a directory (a clone of the sources)",
     [](const fs::path& e, const fs::path&) { fs::create_directory(e); touch(e / "README.md"); }, false},
    {"a FIFO", [](const fs::path& e, const fs::path&) { ASSERT_EQ(::mkfifo(e.c_str(), 0755), 0); }, false},
    {"a link to an executable file",
     [](const fs::path& e, const fs::path& t) { place_program(t / "real"); fs::create_symlink(t / "real", e); }, true},
    {"a link to a directory",
     [](const fs::path& e, const fs::path& t) { fs::create_directory(t / "dir"); fs::create_symlink(t / "dir", e); }, false},
    {"a dangling link", [](const fs::path& e, const fs::path& t) { fs::create_symlink(t / "nowhere", e); }, false},
};

TEST(Search, OnlyAFileTheUserMayRunCounts) {
    for (const EntryCase& c : entry_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        fs::create_directory(tmp / "cwd");
        fs::create_directory(tmp / "bin");
        place_program(tmp / "bin" / "quorvel");
        ASSERT_NO_FATAL_FAILURE(c.make(tmp / "cwd" / "quorvel", tmp.path()));
        EXPECT_EQ(settings::is_program_file((tmp / "cwd" / "quorvel").c_str()), c.counts);
        EXPECT_EQ(searchpath("quorvel", tmp / "elsewhere", (tmp / "cwd").string() + ":" + (tmp / "bin").string()),
                  (c.counts ? tmp / "cwd" : tmp / "bin") / "quorvel");
    }
}

// Execute permission is the user's own: another user's file that only its owner may run, or a
// file without any execute bit (which root may not run either), does not count.
TEST(Search, ExecutePermissionIsJudgedForTheUser) {
    SKIP_UNLESS_ROOT();
    const struct {
        mode_t mode;
        uid_t user;
        bool counts;
    } cases[] = {
        {0744, victim, false},
        {0755, victim, true},
        {0711, victim, true},
        {0744, root, true},
        {0644, root, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << " as " << std::dec << c.user);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        const fs::path file = tmp / "quorvel";
        touch(file);
        chmod_to(file, c.mode);
        const std::string got = as_user(c.user, [&] { return settings::is_program_file(file.c_str()) ? "yes" : "no"; });
        EXPECT_EQ(got, c.counts ? "yes" : "no");
    }
}

// Only the user's or root's program file counts, reached through links of the user's or
// root's: another user's file planted where PATH looks first (its current directory, by an
// empty element, or a shared directory) is passed over, and the next one found.
struct OwnerCase {
    const char* what;
    uid_t file_owner;
    uid_t link_owner;  // 0 with `linked` false: no link
    bool linked;
    bool counts;
};

const OwnerCase owner_cases[] = {
    {"my own file", victim, 0, false, true},
    {"root's file", root, 0, false, true},
    {"another user's file", attacker, 0, false, false},
    {"my own link to root's file", root, victim, true, true},
    {"root's link to my file", victim, root, true, true},
    {"another user's link to root's file", root, attacker, true, false},
    {"my own link to another user's file", attacker, victim, true, false},
};

TEST(Search, OnlyTheUsersOrRootsProgramCounts) {
    SKIP_UNLESS_ROOT();
    for (const OwnerCase& c : owner_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        for (const char* d : {"cwd", "bin", "real"}) fs::create_directory(tmp / d);
        ASSERT_EQ(::chmod((tmp / "cwd").c_str(), 01777), 0);
        place_program(tmp / "bin" / "quorvel");
        const fs::path planted = tmp / "cwd" / "quorvel", file = c.linked ? tmp / "real" / "quorvel" : planted;
        place_program(file);
        ASSERT_EQ(::chown(file.c_str(), c.file_owner, c.file_owner), 0);
        if (c.linked) {
            fs::create_symlink(file, planted);
            ASSERT_EQ(::lchown(planted.c_str(), c.link_owner, c.link_owner), 0);
        }
        const std::string cwd = (tmp / "cwd").string(), bin = (tmp / "bin").string();
        const std::string got = as_user(victim, [&] {
            std::string out;
            for (const std::string& list : {":" + bin, cwd + ":" + bin}) {
                auto p = searchpath("quorvel", cwd, list);
                out += (p ? p->parent_path().filename().string() : "none") + " ";
            }
            return out;
        });
        EXPECT_EQ(got, c.counts ? "cwd cwd " : "bin bin ");
    }
}

TEST(Search, UsesTheProcessDirectoryAndPath) {
    TempDir tmp;
    ScopedPlace place;
    for (const char* d : {"cwd", "a", "b"}) fs::create_directory(tmp / d);
    place_program(tmp / "b" / "quorvel");
    place.go(tmp / "cwd", (tmp / "a").string() + ":" + (tmp / "b").string());
    EXPECT_EQ(settings_path(), tmp / "b" / "quorvel.rem");

    // One put in the current directory meanwhile moves nothing, unless PATH names it.
    place_program(tmp / "cwd" / "quorvel");
    EXPECT_EQ(settings_path(), tmp / "b" / "quorvel.rem");
    place.go(tmp / "cwd", ":" + (tmp / "b").string());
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
                        : support::per_user_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    EXPECT_EQ(settings_path(), want);
#else
    // Built with no way to ask for the executable (as on OpenBSD): the search alone decides,
    // it found nothing, and the per-user file stands in.
    EXPECT_EQ(settings_path(), support::per_user_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
#endif
}

TEST(Search, SettingsTravelWithTheProgramOnPath) {
    TempDir tmp;
    ScopedPlace place;
    for (const char* d : {"elsewhere", "bin1", "bin2"}) fs::create_directory(tmp / d);
    place_program(tmp / "bin1" / "quorvel");
    place_program(tmp / "bin2" / "quorvel");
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
    place_program(deep / "quorvel");
    place.go(tmp.path(), deep.string());
    EXPECT_EQ(settings_path(), deep / "quorvel.rem");
    EXPECT_TRUE(save(10.5_ext, 11.0_ext, 12.0_ext));
    std::optional<settings::Values> v = settings::load_settings();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fu, 10.5_ext);
}

}  // namespace
