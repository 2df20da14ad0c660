// The settings file of the real program where more than one user is involved: a program
// directory or a configuration directory that another user can change, another user's link or
// file there, and a system-wide install that an ordinary user runs. Root acts as the users with
// setpriv; the users need no accounts.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "quorvel_e2e.h"
#include "support/owned_dir.h"
#include "support/users.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using support::attacker;
constexpr uid_t user = support::victim, root = 0;
using support::project;  // a group the user shares with the attacker
constexpr gid_t own_group = static_cast<gid_t>(-1);

using support::make_owned_dir;

// The program as `uid` (root: as it is), a member of the project group besides its own.
std::vector<std::string> as(uid_t uid, const std::string& program) {
    if (uid == root) return {program};
    std::vector<std::string> words = support::setpriv_as(uid, {project});
    words.push_back(program);
    return words;
}

using support::names_in;

class TwoUsers : public QuorvelTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
        QuorvelTest::SetUp();
        // None of these is about how long the failed save's message stands.
        ASSERT_NO_FATAL_FAILURE(use_brief_pause());
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // the users must reach what lies below
    }

    // ESC, the program ends, and no failure message was shown.
    void leave_and_see_the_save_succeed() {
        ASSERT_NO_FATAL_FAILURE(leave());
        EXPECT_EQ(tmux_.grid().find("speichern"), 0) << tmux_.grid().dump();
    }

    // ESC on the start screen, and the failure message on the cleared screen.
    void leave_and_see_the_save_fail() {
        ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
        const ScreenPicture want = support::save_failed_screen();
        Grid g = tmux_.wait_for([&](const Grid& g) { return g.text(8) == support::text(want, 8); });
        ASSERT_EQ(g.text(8), support::text(want, 8)) << g.dump();
        for (int row = 1; row <= 25; ++row) {
            if (row == 8) continue;
            EXPECT_EQ(g.text(row), support::text(want, row)) << "row " << row << "\n"
                                                             << g.dump();
        }
    }
};

struct Attack {
    const char* name;
    uid_t dir_owner;  // the directory that holds the program and the link
    mode_t dir_mode;
    gid_t dir_group;
    uid_t runs_it;
    enum Target {
        own_file,
        missing_file,
        roots_file
    } target;
};

void PrintTo(const Attack& a, std::ostream* os) { *os << a.name; }

class LinkBesideTheProgram : public TwoUsers, public testing::WithParamInterface<Attack> {};

// The attacker has put the program and a link "quorvel.rem" to a file of the victim's (or
// root's) into a directory that someone other than the victim and root can change. The victim
// runs the program there and leaves: the values go to the victim's own file, and the file the
// link points to stays as it was, or missing.
TEST_P(LinkBesideTheProgram, LeavesTheTargetAloneAndSavesInTheUsersOwnFile) {
    const Attack& a = GetParam();
    const fs::path shared = dir_ / "shared", home = dir_ / "home", etc = dir_ / "etc";
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, a.dir_owner, a.dir_mode, a.dir_group));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, a.runs_it, 0755));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(etc, root, 0755));
    fs::rename(dir_ / "quorvel", shared / "quorvel");
    ASSERT_EQ(::chown((shared / "quorvel").c_str(), attacker, attacker), 0);
    const fs::path target = a.target == Attack::roots_file ? etc / "shadow"
                            : a.target == Attack::own_file ? home / ".bashrc"
                                                           : home / ".bash_login";
    const std::string profile = "PATH=$HOME/bin:$PATH\n";
    if (a.target != Attack::missing_file) {
        support::write_file(target, profile);
        const uid_t owner = a.target == Attack::roots_file ? root : a.runs_it;
        ASSERT_EQ(::chown(target.c_str(), owner, owner), 0);
    }
    fs::create_symlink(target, shared / "quorvel.rem");
    ASSERT_EQ(::lchown((shared / "quorvel.rem").c_str(), attacker, attacker), 0);

    ASSERT_NO_FATAL_FAILURE(start_command(as(a.runs_it, "./quorvel"), shared, "/usr/bin:/bin",
                                          {"HOME=" + home.string()}));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_succeed());

    EXPECT_EQ(fs::file_size(home / ".config" / "quorvel" / "quorvel.rem"), 146u);
    EXPECT_EQ(fs::read_symlink(shared / "quorvel.rem"), target);
    if (a.target != Attack::missing_file)
        EXPECT_EQ(support::read_file(target), profile);
    else
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_EQ(names_in(shared), (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, LinkBesideTheProgram,
    testing::Values(Attack{"WorldWritable", attacker, 0777, own_group, user, Attack::own_file},
                    Attack{"WorldWritableMissingTarget", attacker, 0777, own_group, user, Attack::missing_file},
                    Attack{"StickyOfTheAttacker", attacker, 01777, own_group, user, Attack::own_file},
                    Attack{"StickyOfRoot", root, 01777, own_group, user, Attack::own_file},
                    Attack{"SharedGroup", root, 02775, project, user, Attack::own_file},
                    Attack{"RootsFileAsRoot", attacker, 0777, own_group, root, Attack::roots_file},
                    Attack{"RootsFileAsUser", attacker, 0777, own_group, user, Attack::roots_file},
                    Attack{"StickyOfRootAsRoot", root, 01777, own_group, root, Attack::missing_file}),
    [](const testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

// The attacker's 0666 "quorvel.rem" beside the program in /tmp: the victim neither loads the
// attacker's values nor fails to save; the attacker's file stays as it was.
TEST_F(TwoUsers, AnotherUsersFileInAStickyDirectoryIsNeitherLoadedNorReplaced) {
    const fs::path shared = dir_ / "tmp", home = dir_ / "home";
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, root, 01777));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, user, 0755));
    fs::rename(dir_ / "quorvel", shared / "quorvel");
    ASSERT_EQ(::chown((shared / "quorvel").c_str(), attacker, attacker), 0);
    // The attacker's values, saved by a run of the program elsewhere, with the lower cut-off
    // one higher than the default.
    const fs::path planted = shared / "quorvel.rem";
    {
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(dir_ / "attacker", root, 0755));
        fs::copy_file(shared / "quorvel", dir_ / "attacker" / "quorvel");
        ASSERT_NO_FATAL_FAILURE(start_command({"./quorvel"}, dir_ / "attacker"));
        ASSERT_NO_FATAL_FAILURE(raise_fu_and_leave());
        fs::copy_file(dir_ / "attacker" / "quorvel.rem", planted);
        ASSERT_EQ(::chown(planted.c_str(), attacker, attacker), 0);
        ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    }
    const std::string planted_bytes = support::read_file(planted);

    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "./quorvel"), shared, "/usr/bin:/bin",
                                          {"HOME=" + home.string()}));
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(expect_main_screen(default_figures));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_succeed());
    EXPECT_EQ(support::read_file(planted), planted_bytes);
    EXPECT_EQ(fs::file_size(home / ".config" / "quorvel" / "quorvel.rem"), 146u);
    EXPECT_EQ(names_in(shared), (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

// A link the user made in their own directory is theirs to trust: followed, the target replaced.
TEST_F(TwoUsers, OwnLinkInOwnDirectoryIsFollowed) {
    const fs::path home = dir_ / "home";
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, user, 0755));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home / "keep", user, 0755));
    fs::rename(dir_ / "quorvel", home / "quorvel");
    fs::create_symlink("keep/values.rem", home / "quorvel.rem");
    ASSERT_EQ(::lchown((home / "quorvel.rem").c_str(), user, user), 0);

    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "./quorvel"), home, home.string() + ":/usr/bin:/bin"));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_succeed());
    EXPECT_TRUE(fs::is_symlink(home / "quorvel.rem"));
    EXPECT_EQ(fs::file_size(home / "keep" / "values.rem"), 146u);
}

class SystemWideInstall : public TwoUsers {
protected:
    void SetUp() override {
        TwoUsers::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bin = dir_ / "usr" / "bin";
        home = dir_ / "home";
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(bin, root, 0755));
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, user, 0755));
        fs::rename(dir_ / "quorvel", bin / "quorvel");
    }
    fs::path bin, home;
    std::string path() const { return bin.string() + ":/usr/bin:/bin"; }
};

// Installed in a directory of root's and started from PATH by an ordinary user: the values go
// to ~/.config/quorvel/quorvel.rem and come back from there at the next start.
TEST_F(SystemWideInstall, KeepsTheValuesInTheUsersOwnFile) {
    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "quorvel"), home, path()));
    ASSERT_NO_FATAL_FAILURE(raise_fu_and_leave());
    EXPECT_EQ(tmux_.grid().find("speichern"), 0) << tmux_.grid().dump();

    const fs::path file = home / ".config" / "quorvel" / "quorvel.rem";
    ASSERT_EQ(fs::file_size(file), 146u);
    struct stat st;
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_FALSE(fs::exists(bin / "quorvel.rem"));

    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "quorvel"), home, path()));
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(expect_main_screen(up_once_figures));
}

struct ConfigTrap {
    const char* name;
    uid_t made_by;  // who made XDG_CONFIG_HOME/quorvel
    mode_t mode;
    bool link;  // with a link quorvel.rem to the user's .profile in it
};

void PrintTo(const ConfigTrap& t, std::ostream* os) { *os << t.name; }

class ConfigDirectoryOfAnother : public SystemWideInstall, public testing::WithParamInterface<ConfigTrap> {};

// XDG_CONFIG_HOME in a shared place, where another user made "quorvel" first (or the user's
// own one that everyone may write): the save fails with its message, standard error says where
// and why once the terminal is back, the status is 3, and the user's files stay as they were.
TEST_P(ConfigDirectoryOfAnother, TheSaveFailsAndSaysWhereAndWhy) {
    const ConfigTrap& t = GetParam();
    const fs::path shared = dir_ / "shared", trap = shared / "quorvel";
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, root, 01777));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(trap, t.made_by, t.mode));
    const std::string profile = "PATH=$HOME/bin:$PATH\n";
    support::write_file(home / ".profile", profile);
    ASSERT_EQ(::chown((home / ".profile").c_str(), user, user), 0);
    if (t.link) {
        fs::create_symlink(home / ".profile", trap / "quorvel.rem");
        ASSERT_EQ(::lchown((trap / "quorvel.rem").c_str(), t.made_by, t.made_by), 0);
    }
    std::vector<std::string> command = as(user, "sh");
    command.insert(command.end(), {"-c", "quorvel 2>err; echo $? >status"});
    ASSERT_NO_FATAL_FAILURE(start_command(command, home, path(), {"XDG_CONFIG_HOME=" + shared.string()}));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_fail());
    ASSERT_TRUE(tmux_.wait_for_exit(std::chrono::seconds(15))) << tmux_.grid().dump();

    EXPECT_EQ(support::read_file(home / "status"), "3\n");
    EXPECT_EQ(support::read_file(home / "err"), "quorvel: " + (trap / "quorvel.rem").string() + ": " +
                                                    std::strerror(EPERM) + ": the values were not saved\n");
    EXPECT_EQ(support::read_file(home / ".profile"), profile);
    EXPECT_EQ(names_in(trap), t.link ? std::set<std::string>{"quorvel.rem"} : std::set<std::string>{});
    EXPECT_FALSE(fs::exists(home / ".config"));
}

INSTANTIATE_TEST_SUITE_P(Traps, ConfigDirectoryOfAnother,
                         testing::Values(ConfigTrap{"AnotherUsersOpenOneWithALink", attacker, 0777, true},
                                         ConfigTrap{"AnotherUsersClosedOne", attacker, 0755, false},
                                         ConfigTrap{"MyOwnOneThatEveryoneMayWrite", user, 0777, false}),
                         [](const testing::TestParamInfo<ConfigTrap>& info) { return std::string(info.param.name); });

// Root runs the user's own install with the user's HOME (sudo -E, su without -): nothing of
// root's is made in that home; the save fails with its message and status 3.
TEST_F(SystemWideInstall, RootWithAUsersHomeMakesNothingThere) {
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home / "bin", user, 0755));
    fs::rename(bin / "quorvel", home / "bin" / "quorvel");
    std::vector<std::string> command = {"sh", "-c", "quorvel 2>../err; echo $? >../status"};
    ASSERT_NO_FATAL_FAILURE(start_command(command, home, (home / "bin").string() + ":/usr/bin:/bin",
                                          {"HOME=" + home.string()}));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_fail());
    ASSERT_TRUE(tmux_.wait_for_exit(std::chrono::seconds(15))) << tmux_.grid().dump();

    EXPECT_EQ(support::read_file(dir_ / "status"), "3\n");
    EXPECT_EQ(support::read_file(dir_ / "err"), "quorvel: " + (home / ".config/quorvel/quorvel.rem").string() +
                                                    ": " + std::strerror(EPERM) +
                                                    ": the values were not saved\n");
    EXPECT_EQ(names_in(home), std::set<std::string>{"bin"});
    EXPECT_EQ(names_in(home / "bin"), std::set<std::string>{"quorvel"});
}

class WithoutHome : public SystemWideInstall, public testing::WithParamInterface<const char*> {};

// No home to keep the values in: the save fails with its message, and nothing is written.
TEST_P(WithoutHome, TheSaveFailsWithItsMessage) {
    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "quorvel"), home, path(), {std::string("HOME=") + GetParam()}));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_fail());
    EXPECT_FALSE(fs::exists(bin / "quorvel.rem"));
    EXPECT_TRUE(fs::is_empty(home));
}

INSTANTIATE_TEST_SUITE_P(Homes, WithoutHome, testing::Values("", "relative/home", "/nonexistent/home"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0   ? "Empty"
                                                : info.index == 1 ? "Relative"
                                                                  : "Missing");
                         });

}  // namespace
}  // namespace e2e
