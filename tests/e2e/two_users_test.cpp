// The settings file of the real program where more than one user is involved: another user's
// link in a directory everyone may write to, and a system-wide install that an ordinary user
// runs. Root acts as the users with setpriv; the users need no accounts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "quorvel_e2e.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t attacker = 61001, user = 61002, root = 0;

void make_dir(const fs::path& p, uid_t owner, mode_t mode) {
    ASSERT_TRUE(p.is_absolute() && fs::create_directories(p)) << p;
    ASSERT_EQ(::chown(p.c_str(), owner, owner), 0) << p;
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
}

// The program as `uid` (root: as it is).
std::vector<std::string> as(uid_t uid, const std::string& program) {
    if (uid == root) return {program};
    const std::string id = std::to_string(uid);
    return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", program};
}

class TwoUsers : public QuorvelTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
        QuorvelTest::SetUp();
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // the users must reach what lies below
    }

    // ESC on the start screen, and the failure message on the cleared screen.
    void leave_and_see_the_save_fail() {
        ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
        const ScreenPicture want = support::save_failed_screen();
        Grid g = tmux_.wait_for([&](const Grid& g) { return g.text(8) == support::text(want, 8); });
        ASSERT_EQ(g.text(8), support::text(want, 8)) << g.dump();
        for (int row = 1; row <= 25; ++row) {
            if (row == 8) continue;
            EXPECT_EQ(g.text(row), support::text(want, row)) << "row " << row << "\n" << g.dump();
        }
    }
};

struct Attack {
    uid_t runs_it;
    bool target_exists;
};

void PrintTo(const Attack& a, std::ostream* os) {
    *os << (a.runs_it == root ? "root" : "a user") << ", the target "
        << (a.target_exists ? "exists" : "is missing");
}

class LinkInSharedDirectory : public TwoUsers, public testing::WithParamInterface<Attack> {};

// Another user has put the program and a link "quorvel.rem" into a 1777 directory; whoever runs
// the program there and leaves sees the save fail, and the file the link points to stays as it
// was, or missing.
TEST_P(LinkInSharedDirectory, LeavesTheTargetAloneAndTheSaveFails) {
    const Attack& a = GetParam();
    const fs::path shared = dir_ / "tmp", home = dir_ / "home";
    ASSERT_NO_FATAL_FAILURE(make_dir(shared, root, 01777));
    ASSERT_NO_FATAL_FAILURE(make_dir(home, a.runs_it, 0755));
    fs::rename(dir_ / "quorvel", shared / "quorvel");
    ASSERT_EQ(::chown((shared / "quorvel").c_str(), attacker, attacker), 0);
    const fs::path target = home / (a.target_exists ? ".profile" : ".bash_login");
    const std::string profile = "PATH=$HOME/bin:$PATH\n";
    if (a.target_exists) {
        support::write_file(target, profile);
        ASSERT_EQ(::chown(target.c_str(), a.runs_it, a.runs_it), 0);
    }
    fs::create_symlink(target, shared / "quorvel.rem");
    ASSERT_EQ(::lchown((shared / "quorvel.rem").c_str(), attacker, attacker), 0);

    ASSERT_NO_FATAL_FAILURE(start_command(as(a.runs_it, "./quorvel"), shared, "/usr/bin:/bin",
                                  {"HOME=" + home.string()}));
    ASSERT_NO_FATAL_FAILURE(leave_and_see_the_save_fail());

    EXPECT_EQ(fs::read_symlink(shared / "quorvel.rem"), target);
    if (a.target_exists)
        EXPECT_EQ(support::read_file(target), profile);
    else
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(shared)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

INSTANTIATE_TEST_SUITE_P(Attacks, LinkInSharedDirectory,
                         testing::Values(Attack{user, true}, Attack{user, false}, Attack{root, true},
                                         Attack{root, false}),
                         [](const testing::TestParamInfo<Attack>& info) {
                             return std::string(info.param.runs_it == root ? "Root" : "User") +
                                    (info.param.target_exists ? "ExistingTarget" : "MissingTarget");
                         });

// A link the user made in their own directory is theirs to trust: followed, the target replaced.
TEST_F(TwoUsers, OwnLinkInOwnDirectoryIsFollowed) {
    const fs::path home = dir_ / "home";
    ASSERT_NO_FATAL_FAILURE(make_dir(home, user, 0755));
    ASSERT_NO_FATAL_FAILURE(make_dir(home / "keep", user, 0755));
    fs::rename(dir_ / "quorvel", home / "quorvel");
    fs::create_symlink("keep/values.rem", home / "quorvel.rem");
    ASSERT_EQ(::lchown((home / "quorvel.rem").c_str(), user, user), 0);

    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "./quorvel"), home, "/usr/bin:/bin"));
    ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
    ASSERT_TRUE(tmux_.wait_for_exit()) << tmux_.grid().dump();
    EXPECT_EQ(tmux_.grid().find("speichern"), 0) << tmux_.grid().dump();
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
        ASSERT_NO_FATAL_FAILURE(make_dir(bin, root, 0755));
        ASSERT_NO_FATAL_FAILURE(make_dir(home, user, 0755));
        fs::rename(dir_ / "quorvel", bin / "quorvel");
    }
    fs::path bin, home;
    std::string path() const { return bin.string() + ":/usr/bin:/bin"; }
};

// Installed in a directory of root's and started from PATH by an ordinary user: the values go
// to ~/.config/quorvel/quorvel.rem and come back from there at the next start.
TEST_F(SystemWideInstall, KeepsTheValuesInTheUsersOwnFile) {
    ASSERT_NO_FATAL_FAILURE(start_command(as(user, "quorvel"), home, path()));
    ASSERT_TRUE(tmux_.send_keys({"Space"})) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(expect_main_screen(default_figures));
    ASSERT_TRUE(tmux_.send_keys({"Up"})) << tmux_.last_error();
    ASSERT_NO_FATAL_FAILURE(expect_main_screen(up_once_figures));
    ASSERT_TRUE(tmux_.send_keys({"Escape"})) << tmux_.last_error();
    ASSERT_TRUE(tmux_.wait_for_exit()) << tmux_.grid().dump();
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
