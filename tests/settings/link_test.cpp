// Another user's symbolic link at the settings path must not make a save overwrite or create
// the file it points to: a link is followed only when it is the user's or root's, and in a
// directory everyone may write to only within the kernel's protected-symlinks rule, kept
// whatever the system's own setting.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <set>

#include "fixture.h"
#include "settings/file.h"
#include "settings/layout.h"
#include "users.h"
#include "support/literal.h"
#include "support/owned_dir.h"
#include "support/settings_at_path.h"

namespace {

const Bytes old_values = image(1111.0_ext, 2222.0_ext, 3333.0_ext);
const Bytes new_values = image(10.0_ext, 20.0_ext, 30.0_ext);

void own(const fs::path& p, uid_t uid) { ASSERT_EQ(::lchown(p.c_str(), uid, uid), 0) << p; }

using support::make_owned_dir;

using support::names_in;

// What the settings path gives a user: the load's result and the save's.
std::string load_and_save(const fs::path& path) {
    extended::Real fu, fo, r;
    bool loaded = support::load_from(path, fu, fo, r);
    bool saved = support::save_to(path, 10.0_ext, 20.0_ext, 30.0_ext);
    return std::string("load ") + (loaded ? "1" : "0") + " save " + (saved ? "1" : "0");
}

enum class LinkDir {
    sticky,  // like /tmp: 1777, root's
    open,    // 0777, root's, not sticky
    own,     // the saver's own directory, 0755
};

struct LinkCase {
    const char* what;
    uid_t saver;
    uid_t link_owner;
    LinkDir where;
    bool target_exists;
    bool followed;
};

const LinkCase link_cases[] = {
    {"another user's link in /tmp to a file of mine", victim, attacker, LinkDir::sticky, true, false},
    {"another user's link in /tmp to a missing file", victim, attacker, LinkDir::sticky, false, false},
    {"another user's link in /tmp to root's file", root, attacker, LinkDir::sticky, true, false},
    {"another user's link in /tmp to a missing file of root", root, attacker, LinkDir::sticky, false, false},
    {"my own link in /tmp", victim, victim, LinkDir::sticky, true, true},
    {"root's own link in /tmp", root, root, LinkDir::sticky, true, true},
    {"a link of the directory's owner in /tmp", victim, root, LinkDir::sticky, true, true},
    {"another user's link in a directory that is not sticky", victim, attacker, LinkDir::open, true, false},
    {"another user's link to root's file, not sticky", root, attacker, LinkDir::open, true, false},
    {"another user's link in my own directory", victim, attacker, LinkDir::own, true, false},
    {"root's link in a directory that is not sticky", victim, root, LinkDir::open, true, true},
    {"root's link in my own directory", victim, root, LinkDir::own, true, true},
    {"my own link in my own directory", victim, victim, LinkDir::own, true, true},
    {"my own link in my own directory to a missing file", victim, victim, LinkDir::own, false, true},
    {"root's own link in root's directory", root, root, LinkDir::own, false, true},
};

TEST(Links, FollowedOnlyWhenTheUsersOrRootsAndWhereTheKernelWouldFollowThem) {
    SKIP_UNLESS_ROOT();
    for (const LinkCase& c : link_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        // The saver's own directory holds the target; the link lies where the case puts it.
        const fs::path home = tmp / "home";
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, c.saver, 0755));
        fs::path link_dir = home;
        if (c.where != LinkDir::own) {
            link_dir = tmp / "shared";
            ASSERT_NO_FATAL_FAILURE(make_owned_dir(link_dir, root, c.where == LinkDir::sticky ? 01777 : 0777));
        }
        const fs::path target = home / (c.target_exists ? "profile" : "bash_login");
        if (c.target_exists) {
            write_bytes(target, old_values);
            ASSERT_NO_FATAL_FAILURE(own(target, c.saver));
        }
        const fs::path link = link_dir / "quorvel.rem";
        fs::create_symlink(target, link);
        ASSERT_NO_FATAL_FAILURE(own(link, c.link_owner));
        const std::set<std::string> before = names_in(link_dir), home_before = names_in(home);

        std::string got = as_user(c.saver, [&] { return load_and_save(link); });

        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), target);
        struct stat ls;
        ASSERT_EQ(::lstat(link.c_str(), &ls), 0);
        EXPECT_EQ(ls.st_uid, c.link_owner);
        if (c.followed) {
            EXPECT_EQ(got, c.target_exists ? "load 1 save 1" : "load 0 save 1");
            EXPECT_EQ(read_bytes(target), new_values);
        } else {
            EXPECT_EQ(got, "load 0 save 0");
            if (c.target_exists)
                EXPECT_EQ(read_bytes(target), old_values);
            else
                EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
            EXPECT_EQ(names_in(link_dir), before);
            EXPECT_EQ(names_in(home), home_before);
        }
    }
}

// A chain is checked link by link: my own link leads to another user's link in /tmp.
TEST(Links, EveryLinkOfAChainIsChecked) {
    SKIP_UNLESS_ROOT();
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const fs::path home = tmp / "home", shared = tmp / "shared";
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, victim, 0755));
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, root, 01777));
    write_bytes(home / "profile", old_values);
    ASSERT_NO_FATAL_FAILURE(own(home / "profile", victim));
    fs::create_symlink(home / "profile", shared / "planted");
    ASSERT_NO_FATAL_FAILURE(own(shared / "planted", attacker));
    fs::create_symlink(shared / "planted", home / "quorvel.rem");
    ASSERT_NO_FATAL_FAILURE(own(home / "quorvel.rem", victim));

    EXPECT_EQ(as_user(victim, [&] { return load_and_save(home / "quorvel.rem"); }), "load 0 save 0");
    EXPECT_EQ(as_user(root, [&] { return load_and_save(home / "quorvel.rem"); }), "load 0 save 0");
    EXPECT_EQ(read_bytes(home / "profile"), old_values);
    EXPECT_EQ(fs::read_symlink(shared / "planted"), home / "profile");
}

// My own link's target is walked link by link with the same rule, whatever the system's
// fs.protected_symlinks: a link inside the target's path, the attacker's, leads nowhere; root's
// and my own do. The target written absolute, and relative with "..".
struct TargetCase {
    const char* what;
    uid_t inner_owner;  // of the link inside the target's path, to my own directory
    bool sticky;        // the directory that holds that link: like /tmp, or 0777 and not sticky
    bool relative;
    bool followed;
};

const TargetCase target_cases[] = {
    {"another user's link in a directory everyone may write", attacker, false, false, false},
    {"another user's link there, the target relative", attacker, false, true, false},
    {"another user's link in /tmp", attacker, true, false, false},
    {"root's link in a directory everyone may write", root, false, false, true},
    {"root's link there, the target relative", root, false, true, true},
    {"my own link in /tmp", victim, true, false, true},
};

TEST(Links, ALinksTargetIsWalkedLinkByLink) {
    SKIP_UNLESS_ROOT();
    for (const TargetCase& c : target_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        const fs::path home = tmp / "home", shared = tmp / "shared", target = home / "target";
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, victim, 0755));
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(target, victim, 0755));
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, root, c.sticky ? 01777 : 0777));
        fs::create_symlink(target, shared / "qv");
        ASSERT_NO_FATAL_FAILURE(own(shared / "qv", c.inner_owner));
        const fs::path link = home / "quorvel.rem";
        fs::create_symlink(c.relative ? fs::path("../shared/qv/quorvel.rem") : shared / "qv" / "quorvel.rem", link);
        ASSERT_NO_FATAL_FAILURE(own(link, victim));

        std::string got = as_user(victim, [&] { return load_and_save(link); });
        EXPECT_EQ(got, c.followed ? "load 0 save 1" : "load 0 save 0");
        EXPECT_EQ(fs::exists(target / "quorvel.rem"), c.followed);
        EXPECT_EQ(names_in(shared), std::set<std::string>{"qv"});
    }
}

struct FileCase {
    const char* what;
    uid_t saver;
    uid_t file_owner;
    bool replaced;
};

const FileCase file_cases[] = {
    {"another user's file in /tmp, as a user", victim, attacker, false},
    {"another user's file in /tmp, as root", root, attacker, false},
    {"my own file in /tmp", victim, victim, true},
    {"root's own file in /tmp", root, root, true},
};

// A plain settings file that another user left in /tmp, writable for everyone: it is loaded
// (it gives values, nothing more) but never replaced.
TEST(Links, AnotherUsersFileInASharedDirectoryIsNotReplaced) {
    SKIP_UNLESS_ROOT();
    for (const FileCase& c : file_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        const fs::path shared = tmp / "shared", file = shared / "quorvel.rem";
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, root, 01777));
        write_bytes(file, old_values);
        ASSERT_NO_FATAL_FAILURE(own(file, c.file_owner));
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

        EXPECT_EQ(as_user(c.saver, [&] { return load_and_save(file); }),
                  c.replaced ? "load 1 save 1" : "load 1 save 0");
        EXPECT_EQ(read_bytes(file), c.replaced ? new_values : old_values);
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.file_owner);
        EXPECT_EQ(names_in(shared), std::set<std::string>{"quorvel.rem"});
    }
}

// The name is free when the save looks, and another user puts a link there while the save
// writes its temporary: the save must not replace what is now the other user's entry. Root
// saves again and again into /tmp while the attacker keeps making and removing the link; after
// each of the attacker's links it looks whether the link is still its own.
void pause_briefly(int spins) {
    // A fence the compiler may not remove, so that the loop stays a loop.
    for (int i = 0; i < spins; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
}

TEST(Links, ANameTakenWhileTheSaveRunsIsNotReplaced) {
    SKIP_UNLESS_ROOT();
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const fs::path shared = tmp / "shared", name = shared / "quorvel.rem", target = tmp / "profile";
    ASSERT_NO_FATAL_FAILURE(make_owned_dir(shared, root, 01777));
    write_bytes(target, old_values);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        if (::setresgid(attacker, attacker, attacker) != 0 || ::setresuid(attacker, attacker, attacker) != 0)
            _exit(1);
        for (;;) {
            // Absent a while, so that saves find the name free; present a while, so that some
            // of them meet the link at their rename.
            pause_briefly(20000);
            if (::symlink(target.c_str(), name.c_str()) != 0) continue;
            pause_briefly(2000);
            struct stat st;
            if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != attacker) {
                (void)!::write(report[1], "replaced", 8);
                _exit(0);
            }
            ::unlink(name.c_str());
        }
    }
    ::close(report[1]);
    int saved = 0, refused = 0;
    // At least 300 saves, and on until one found the name free: on a loaded machine the
    // attacker may sit descheduled with its link in place for many saves in a row.
    for (int i = 0; i < 100000 && (i < 300 || saved == 0); ++i) {
        if (support::save_to(name, 10.0_ext, 20.0_ext, 30.0_ext)) {
            ++saved;
            struct stat st;
            if (::lstat(name.c_str(), &st) == 0 && st.st_uid == root) ::unlink(name.c_str());
        } else {
            ++refused;
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    char buf[16];
    ssize_t n = ::read(report[0], buf, sizeof buf);
    ::close(report[0]);
    EXPECT_LE(n, 0) << "the attacker's link was replaced";
    EXPECT_EQ(read_bytes(target), old_values);
    EXPECT_GT(saved, 0) << refused << " refused";
    std::set<std::string> left = names_in(shared);
    left.erase("quorvel.rem");
    EXPECT_TRUE(left.empty()) << "a temporary left behind: " << *left.begin();
}

}  // namespace
