// A user who may not write in the program's directory (a system-wide install), or whose
// program directory others can change, keeps the values in a file of their own below
// XDG_CONFIG_HOME or ~/.config; one whose directory is theirs alone keeps them beside the
// program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "fixture.h"
#include "settings/file.h"
#include "settings/layout.h"
#include "settings/path_text.h"
#include "settings/search.h"
#include "users.h"
#include "support/literal.h"
#include "support/owned_dir.h"
#include "support/settings_paths.h"

namespace {

using support::per_user_path;

struct PathCase {
    const char* config_home;  // nullptr: unset
    const char* home;
    const char* want;  // "" for none
};

TEST(PerUser, PathFromTheEnvironment) {
    const PathCase cases[] = {
        {nullptr, "/home/u", "/home/u/.config/quorvel/quorvel.rem"},
        {"/srv/cfg", "/home/u", "/srv/cfg/quorvel/quorvel.rem"},
        {"/srv/cfg", nullptr, "/srv/cfg/quorvel/quorvel.rem"},
        {"cfg", "/home/u", "/home/u/.config/quorvel/quorvel.rem"},  // not absolute: not used
        {"", "/home/u", "/home/u/.config/quorvel/quorvel.rem"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"cfg", "home/u", ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(per_user_path(c.config_home, c.home), fs::path(c.want))
            << (c.config_home ? c.config_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

// A home or config directory too long for the whole path gives no path, at whichever step the
// room runs out: never the home itself, nor a file named like one of the directories on the way.
TEST(PerUser, NoPathWhereThereIsNoRoomForIt) {
    for (std::size_t length = settings::path_capacity - 12; length < settings::path_capacity + 2; ++length) {
        const std::string dir = "/" + std::string(length - 1, 'h');
        EXPECT_EQ(per_user_path(nullptr, dir.c_str()), fs::path()) << "HOME of " << length;
        EXPECT_EQ(per_user_path(dir.c_str(), "/home/u"), fs::path()) << "XDG_CONFIG_HOME of " << length;
    }
}

// The environment a child sets up for itself: HOME and XDG_CONFIG_HOME as the case wants, the
// program found on PATH.
void enter(const fs::path& prog, const char* home, const char* config_home) {
    if (::chdir(prog.c_str()) != 0) _exit(1);
    ::setenv("PATH", prog.c_str(), 1);
    for (auto [name, value] : {std::pair{"HOME", home}, {"XDG_CONFIG_HOME", config_home}}) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
}

using support::make_owned_dir;

class PerUserPlace : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_ROOT();
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, victim, 0755));
    }
    // "@" for the test's directory, so that cases read the same every run.
    std::string shown(const fs::path& p) const {
        std::string s = p.string(), root = tmp.path().string();
        return s.rfind(root, 0) == 0 ? "@" + s.substr(root.size()) : s;
    }
    std::string expand_at(const std::string& s) const {
        return !s.empty() && s[0] == '@' ? tmp.path().string() + s.substr(1) : s;
    }
    void program_in(uid_t owner, mode_t mode, gid_t group = static_cast<gid_t>(-1)) {
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(prog, owner, mode, group));
        place_program(prog / "quorvel");
    }

    TempDir tmp;
    fs::path prog = tmp / "bin", home = tmp / "home";
};

constexpr gid_t project = 62000;  // a group of several users, no one's own

struct PlaceCase {
    const char* what;
    uid_t user;
    uid_t dir_owner;
    mode_t dir_mode;
    gid_t dir_group;   // -1: the owner's
    bool file_beside;  // a settings file there that everyone may read and write
    const char* home;  // "@" for the test's directory
    const char* config_home;
    const char* want;
};

TEST_F(PerUserPlace, TheProgramsDirectoryWhereTheUserMayWriteThere) {
    constexpr gid_t own = static_cast<gid_t>(-1);
    const PlaceCase cases[] = {
        {"root's directory", victim, root, 0755, own, false, "@/home", nullptr,
         "@/home/.config/quorvel/quorvel.rem"},
        {"root's directory, a file there that I may write", victim, root, 0755, own, true, "@/home",
         nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"root's directory, XDG_CONFIG_HOME", victim, root, 0755, own, false, "@/home", "@/cfg",
         "@/cfg/quorvel/quorvel.rem"},
        {"root's directory, no home", victim, root, 0755, own, true, nullptr, nullptr, ""},
        {"my own directory", victim, victim, 0755, own, false, "@/home", nullptr, "@/bin/quorvel.rem"},
        {"my own private directory", victim, victim, 0700, own, false, "@/home", nullptr,
         "@/bin/quorvel.rem"},
        {"my own directory, no home", victim, victim, 0755, own, false, nullptr, nullptr,
         "@/bin/quorvel.rem"},
        {"root in root's directory", root, root, 0755, own, false, "@/home", nullptr,
         "@/bin/quorvel.rem"},
        // Directories that someone else can change: the per-user file instead.
        {"root's directory that everyone may write", victim, root, 0777, own, false, "@/home",
         nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"my own directory that everyone may write", victim, victim, 0777, own, false, "@/home",
         nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"a sticky directory everyone may write, root's", victim, root, 01777, own, true, "@/home",
         nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"a sticky directory everyone may write, the attacker's", victim, attacker, 01777, own, true,
         "@/home", nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"root's directory, writable for a shared group", victim, root, 02775, project, false,
         "@/home", nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"my own directory, writable for a shared group", victim, victim, 0775, project, false,
         "@/home", nullptr, "@/home/.config/quorvel/quorvel.rem"},
        {"another user's directory that everyone may write", victim, attacker, 0777, own, false, "@/home", nullptr,
         "@/home/.config/quorvel/quorvel.rem"},
        {"root in a directory everyone may write", root, root, 0777, own, false, "@/home", nullptr,
         "@/home/.config/quorvel/quorvel.rem"},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(prog);
        ASSERT_NO_FATAL_FAILURE(program_in(c.dir_owner, c.dir_mode, c.dir_group));
        if (c.file_beside) {
            write_bytes(prog / "quorvel.rem", image(1111.0_ext, 2222.0_ext, 3333.0_ext));
            fs::permissions(prog / "quorvel.rem", fs::perms::all);
        }
        auto expand = [&](const char* s) {
            return s ? std::optional<std::string>(expand_at(s)) : std::nullopt;
        };
        std::optional<std::string> h = expand(c.home), x = expand(c.config_home);
        const auto look = [&] {
            enter(prog, h ? h->c_str() : nullptr, x ? x->c_str() : nullptr);
            return shown(support::settings_path());
        };
        std::string got = as_user(c.user, look, {project});
        EXPECT_EQ(got, c.want);
    }
}

// The values of a user of a system-wide install: the file beside the program, readable and
// even writable for them, is neither loaded nor touched; the first save makes the private
// directories, the next start loads what it wrote.
TEST_F(PerUserPlace, SystemWideInstallKeepsTheValuesInTheUsersOwnFile) {
    ASSERT_NO_FATAL_FAILURE(program_in(root, 0755));
    const Bytes beside = image(1111.0_ext, 2222.0_ext, 3333.0_ext);
    write_bytes(prog / "quorvel.rem", beside);
    fs::permissions(prog / "quorvel.rem", fs::perms::all);
    const std::string home_s = home.string();

    std::string got = as_user(victim, [&] {
        enter(prog, home_s.c_str(), nullptr);
        ::umask(022);
        std::string out = settings::load_settings() ? "loaded" : "none";
        out += save(10.0_ext, 20.0_ext, 30.0_ext) ? " saved" : " failed";
        std::optional<settings::Values> v = settings::load_settings();
        return out + (v && v->fu == 10.0_ext && v->fo == 20.0_ext && v->r == 30.0_ext ? " back" : " lost");
    });
    EXPECT_EQ(got, "none saved back");
    EXPECT_EQ(read_bytes(prog / "quorvel.rem"), beside);
    EXPECT_EQ(read_bytes(home / ".config" / "quorvel" / "quorvel.rem"), image(10.0_ext, 20.0_ext, 30.0_ext));
    for (const fs::path& d : {home / ".config", home / ".config" / "quorvel"}) {
        struct stat st;
        ASSERT_EQ(::stat(d.c_str(), &st), 0) << d;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << d;
        EXPECT_EQ(st.st_uid, victim) << d;
    }
    EXPECT_EQ(support::names_in(prog), (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

// A configuration directory that is there already is used as it is.
TEST_F(PerUserPlace, AnExistingConfigurationDirectoryKeepsItsMode) {
    ASSERT_NO_FATAL_FAILURE(program_in(root, 0755));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home / ".config", victim, 0755));
    const std::string home_s = home.string();
    std::string got = as_user(victim, [&] {
        enter(prog, home_s.c_str(), nullptr);
        return save(10.0_ext, 20.0_ext, 30.0_ext) ? "saved" : "failed";
    });
    EXPECT_EQ(got, "saved");
    EXPECT_EQ(fs::status(home / ".config").permissions(), static_cast<fs::perms>(0755));
    EXPECT_EQ(fs::status(home / ".config" / "quorvel").permissions(), fs::perms::owner_all);
}

// Without a home to keep them in, the values are neither loaded nor saved, and nothing is made.
TEST_F(PerUserPlace, WithoutAUsableHomeNothingIsLoadedOrSaved) {
    ASSERT_NO_FATAL_FAILURE(program_in(root, 0755));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(tmp / "roots", root, 0755));
    touch(tmp / "plain");
    const struct {
        const char* what;
        const char* home;
        const char* config_home;
    } cases[] = {
        {"no HOME", nullptr, nullptr},
        {"an empty HOME", "", nullptr},
        {"a relative HOME", "home", nullptr},
        {"a HOME that is a file", "@/plain", nullptr},
        {"a missing HOME where I may not make it", "@/roots/me", nullptr},
        {"root's directory as HOME", "@/roots", nullptr},
        {"XDG_CONFIG_HOME in root's directory", "@/home", "@/roots/cfg"},
    };
    auto all_names = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(tmp.path())) names.insert(e.path().string());
        return names;
    };
    const std::set<std::string> before = all_names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string h = c.home ? expand_at(c.home) : "", x = c.config_home ? expand_at(c.config_home) : "";
        std::string got = as_user(victim, [&] {
            enter(prog, c.home ? h.c_str() : nullptr, c.config_home ? x.c_str() : nullptr);
            bool loaded = settings::load_settings().has_value();
            bool saved = save(10.0_ext, 20.0_ext, 30.0_ext);
            return std::string(loaded ? "loaded" : "none") + (saved ? " saved" : " failed");
        });
        EXPECT_EQ(got, "none failed");
        EXPECT_EQ(all_names(), before);
    }
}

}  // namespace

namespace {

// The per-user file's directories below the home are held to the same rule as the program's:
// one that someone else can change is refused, and the save fails as without a home. The
// trap's files stay as they were.
struct TrapCase {
    const char* what;
    const char* config_home;  // "@" for the test's directory; nullptr: ~/.config
    void (*set_up)(const fs::path& tmp, const fs::path& home);
    bool saved;
};

void own_link(const fs::path& target, const fs::path& link, uid_t uid) {
    fs::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), uid, uid), 0) << link;
}

const TrapCase trap_cases[] = {
    {"quorvel/ made by another user", nullptr,
     [](const fs::path&, const fs::path& h) {
         make_owned_dir(h / ".config", victim, 0755);
         make_owned_dir(h / ".config" / "quorvel", attacker, 0755);
     },
     false},
    {"my own quorvel/ that everyone may write", nullptr,
     [](const fs::path&, const fs::path& h) {
         make_owned_dir(h / ".config" / "quorvel", victim, 0777);
     },
     false},
    {"~/.config that everyone may write", nullptr,
     [](const fs::path&, const fs::path& h) { make_owned_dir(h / ".config", victim, 0777); },
     false},
    {"~/.config another user's link", nullptr,
     [](const fs::path& t, const fs::path& h) {
         make_owned_dir(t / "elsewhere", attacker, 0755);
         own_link(t / "elsewhere", h / ".config", attacker);
     },
     false},
    {"XDG_CONFIG_HOME shared, quorvel/ made by another user with a link in it", "@/shared",
     [](const fs::path& t, const fs::path& h) {
         make_owned_dir(t / "shared", root, 01777);
         make_owned_dir(t / "shared" / "quorvel", attacker, 0777);
         own_link(h / "profile", t / "shared" / "quorvel" / "quorvel.rem", attacker);
     },
     false},
    {"XDG_CONFIG_HOME below the home, a level everyone may write", "@/home/open/cfg",
     [](const fs::path&, const fs::path& h) { make_owned_dir(h / "open", victim, 0777); }, false},
    // The base itself: the home, or an XDG_CONFIG_HOME outside it, judged like the levels
    // below, and the user's own.
    {"XDG_CONFIG_HOME a sticky directory everyone may write, quorvel/ not there yet", "@/shared",
     [](const fs::path& t, const fs::path&) { make_owned_dir(t / "shared", root, 01777); }, false},
    {"a home everyone may write", nullptr,
     [](const fs::path&, const fs::path& h) { ASSERT_EQ(::chmod(h.c_str(), 0777), 0); }, false},
    {"a home that is another user's link to my own directory", nullptr,
     [](const fs::path& t, const fs::path& h) {
         fs::rename(h, t / "real-home");
         own_link(t / "real-home", h, attacker);
     },
     false},
    {"XDG_CONFIG_HOME root's directory outside the home", "@/roots",
     [](const fs::path& t, const fs::path&) { make_owned_dir(t / "roots", root, 0755); }, false},
    // Not below the home, though its name begins with the home's.
    {"XDG_CONFIG_HOME root's directory beside the home, the home's name and more", "@/home2",
     [](const fs::path& t, const fs::path&) {
         make_owned_dir(t / "home2", root, 0755);
         make_owned_dir(t / "home2" / "quorvel", victim, 0700);
     },
     false},
    // What still works: directories the user makes or keeps private, links of the user's own.
    {"XDG_CONFIG_HOME my own directory outside the home", "@/mine",
     [](const fs::path& t, const fs::path&) { make_owned_dir(t / "mine", victim, 0700); }, true},
    {"a home that is my own link to my own directory", nullptr,
     [](const fs::path& t, const fs::path& h) {
         fs::rename(h, t / "real-home");
         own_link(t / "real-home", h, victim);
     },
     true},
    {"~/.config my own link to my own directory", nullptr,
     [](const fs::path& t, const fs::path& h) {
         make_owned_dir(t / "dotfiles", victim, 0700);
         own_link(t / "dotfiles", h / ".config", victim);
     },
     true},
    {"~/.config that only I may write", nullptr,
     [](const fs::path&, const fs::path& h) { make_owned_dir(h / ".config", victim, 0755); },
     true},
};

TEST_F(PerUserPlace, DirectoriesSomeoneElseCanChangeAreRefused) {
    ASSERT_NO_FATAL_FAILURE(program_in(root, 0755));
    for (const TrapCase& c : trap_cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& p : {home, tmp / "shared", tmp / "elsewhere", tmp / "dotfiles", tmp / "real-home",
                                  tmp / "roots", tmp / "mine", tmp / "home2"})
            fs::remove_all(p);
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, victim, 0755));
        const Bytes profile = {'P', 'A', 'T', 'H', '\n'};
        write_bytes(home / "profile", profile);
        ASSERT_EQ(::chown((home / "profile").c_str(), victim, victim), 0);
        ASSERT_NO_FATAL_FAILURE(c.set_up(tmp.path(), home));
        const std::string home_s = home.string();
        const std::string x = c.config_home ? expand_at(c.config_home) : "";
        std::string got = as_user(victim, [&] {
            enter(prog, home_s.c_str(), c.config_home ? x.c_str() : nullptr);
            settings::SaveFailure failure;
            bool saved = settings::save_settings({10.0_ext, 20.0_ext, 30.0_ext}, failure);
            bool loaded = settings::load_settings().has_value();
            return std::string(saved ? "saved" : "failed") + (loaded ? " loaded" : " none") + " " +
                   (saved ? "" : std::strerror(failure.error)) + " " + shown(failure.path.c_str());
        });
        const std::string file = shown(support::per_user_path(c.config_home ? x.c_str() : nullptr, home_s.c_str()));
        EXPECT_EQ(got, c.saved ? "saved loaded  " + file
                               : "failed none " + std::string(std::strerror(EPERM)) + " " + file);
        EXPECT_EQ(read_bytes(home / "profile"), profile);
        for (const auto& e : fs::recursive_directory_iterator(tmp.path())) {
            if (e.path().filename() == "quorvel.rem" && !fs::is_symlink(e.symlink_status())) {
                EXPECT_TRUE(c.saved) << "written: " << e.path();
            }
        }
    }
}

}  // namespace

namespace {

// Root started with another user's HOME (sudo -E, su without -) makes nothing in that home: no
// directory or file of root's that the user could not remove. The save fails, and the load
// does not look there either.
TEST_F(PerUserPlace, NothingIsMadeInAHomeThatIsNotTheUsers) {
    ASSERT_NO_FATAL_FAILURE(program_in(victim, 0755));  // not root's: the per-user file
    const struct {
        const char* what;
        const char* config_home;  // "@" for the test's directory; nullptr: ~/.config
        bool config_there;        // ~/.config made by the user first
    } cases[] = {
        {"~/.config not there yet", nullptr, false},
        {"the user's ~/.config", nullptr, true},
        {"XDG_CONFIG_HOME below that home", "@/home/.config", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home);
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, victim, 0755));
        if (c.config_there) {
            ASSERT_NO_FATAL_FAILURE(make_owned_dir(home / ".config", victim, 0755));
        }
        const std::string home_s = home.string(), x = c.config_home ? expand_at(c.config_home) : "";
        std::string got = as_user(root, [&] {
            enter(prog, home_s.c_str(), c.config_home ? x.c_str() : nullptr);
            settings::SaveFailure failure;
            const bool saved = settings::save_settings({10.0_ext, 20.0_ext, 30.0_ext}, failure);
            return std::string(saved ? "saved" : std::strerror(failure.error)) + " " + shown(failure.path.c_str());
        });
        EXPECT_EQ(got, std::string(std::strerror(EPERM)) + " @/home/.config/quorvel/quorvel.rem");
        for (const auto& e : fs::recursive_directory_iterator(home)) {
            struct stat st;
            ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, victim) << "made: " << e.path();
        }
    }
}

}  // namespace
