// Which directories may hold the settings file: owned by the user or root, writable by no one
// else, by its group only where that is the user's own private group (as OpenSSH judges).
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fixture.h"
#include "support/process.h"
#include "settings/search.h"
#include "settings/trust.h"
#include "support/literal.h"
#include "users.h"
#include "support/settings_paths.h"

namespace {

using settings::group_is_users_own;
using settings::others_cannot_change;

struct DirCase {
    uid_t owner;
    mode_t mode;
    bool own_group;  // the directory's group is the user's private one
    bool trusted;
};

TEST(Trust, OnlyTheUserAndRootCanChangeTheDirectory) {
    const DirCase cases[] = {
        {victim, 0755, false, true},
        {victim, 0700, false, true},
        {root, 0755, false, true},
        {root, 0555, false, true},
        {attacker, 0755, false, false},
        {attacker, 0700, true, false},
        {victim, 0757, false, false},
        {root, 0777, false, false},
        {root, 01777, false, false},
        {attacker, 01777, false, false},
        {victim, 01777, true, false},
        {victim, 0775, false, false},
        {root, 02775, false, false},
        {victim, 0775, true, true},
        {victim, 02775, true, true},
        {root, 0775, true, true},
        {victim, 0777, true, false},
        {victim, 01775, false, false},
    };
    for (const DirCase& c : cases) {
        struct stat st = {};
        st.st_uid = c.owner;
        st.st_mode = S_IFDIR | c.mode;
        EXPECT_EQ(others_cannot_change(st, victim, c.own_group), c.trusted)
            << "owner " << c.owner << " mode " << std::oct << c.mode << " own group " << c.own_group;
    }
}

// The account database of each case, put in place of /etc/passwd and /etc/group in a mount
// namespace of a child of its own, so that the lookups are the C library's real ones.
struct GroupCase {
    const char* what;
    const char* passwd;
    const char* group;
    gid_t gid;
    bool own;
};

const char* const alice_and_bob =
    "alice:x:61002:61002::/home/alice:/bin/sh\nbob:x:61001:61001::/home/bob:/bin/sh\n";

const GroupCase group_cases[] = {
    {"the user's group of no members", alice_and_bob, "alice:x:61002:\nbob:x:61001:\n", 61002, true},
    {"the user's group, the user listed", alice_and_bob, "alice:x:61002:alice\nbob:x:61001:\n", 61002, true},
    {"the user's group, another member listed", alice_and_bob, "alice:x:61002:bob\nbob:x:61001:\n", 61002, false},
    {"another account's primary group too",
     "alice:x:61002:61002::/home/alice:/bin/sh\nbob:x:61001:61002::/home/bob:/bin/sh\n",
     "alice:x:61002:\n", 61002, false},
    {"a project group of both", alice_and_bob, "alice:x:61002:\nbob:x:61001:\nproj:x:62000:alice,bob\n", 62000, false},
    {"a project group of the user alone, not the primary", alice_and_bob,
     "alice:x:61002:\nbob:x:61001:\nproj:x:62000:alice\n", 62000, false},
    {"a group without an entry", alice_and_bob, "bob:x:61001:\n", 61002, false},
};

// Runs `body` as root in a child whose /etc/passwd and /etc/group are the given texts; "no
// namespace" where mounts are not allowed (a container without the capability).
std::string with_accounts(const TempDir& tmp, const char* passwd, const char* group,
                          const std::function<std::string()>& body) {
    support::write_file(tmp / "passwd", passwd);
    support::write_file(tmp / "group", group);
    return as_user(root, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "no namespace";
        for (const char* f : {"passwd", "group"}) {
            const std::string from = (tmp / f).string(), to = std::string("/etc/") + f;
            if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) return "no namespace";
        }
        return body();
    });
}

TEST(Trust, AGroupIsTheUsersOwnOnlyWithoutAnyOtherMember) {
    SKIP_UNLESS_ROOT();
    for (const GroupCase& c : group_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        std::string got = with_accounts(tmp, c.passwd, c.group, [&] {
            return std::string(group_is_users_own(c.gid, 61002) ? "own" : "shared");
        });
        if (got == "no namespace") GTEST_SKIP() << "mount namespaces are not allowed here";
        EXPECT_EQ(got, c.own ? "own" : "shared");
    }
}

// A umask of 002 and a private group: ~/.local/bin is 0775 with the user's own group, and the
// values still lie beside the program there; with a group of two, or where the directory's
// group is one the user shares (the user's own group private all the same: the directory's
// group is judged, not the user's), in the per-user file. A save judges so whether a load came
// before it or not.
TEST(Trust, AGroupWritableDirectoryOfTheUsersPrivateGroupHoldsTheFile) {
    SKIP_UNLESS_ROOT();
    const struct {
        const char* what;
        gid_t dir_group;
        const char* group;
        bool beside;
    } cases[] = {
        {"the user's private group", 61002, "alice:x:61002:\n", true},
        {"a group of two", 61002, "alice:x:61002:bob\n", false},
        {"a group the user shares, the user's own private", 62000, "alice:x:61002:\nproj:x:62000:alice,bob\n", false},
    };
    for (const auto& c : cases)
        for (bool load_first : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (load_first ? ", a load first" : ", no load first"));
            TempDir tmp;
            ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
            const fs::path bin = tmp / "bin";
            fs::create_directory(bin);
            place_program(bin / "quorvel");
            ASSERT_EQ(::chown(bin.c_str(), 61002, c.dir_group), 0);
            ASSERT_EQ(::chmod(bin.c_str(), 0775), 0);
            const std::string home = (tmp / "home").string();
            std::string got = with_accounts(tmp, alice_and_bob, c.group, [&] {
                if (::chdir(bin.c_str()) != 0 || ::setresgid(61002, 61002, 61002) != 0 ||
                    ::setresuid(61002, 61002, 61002) != 0)
                    return std::string("no switch");
                ::setenv("PATH", bin.c_str(), 1);
                ::setenv("HOME", home.c_str(), 1);
                ::unsetenv("XDG_CONFIG_HOME");
                if (load_first) settings::load_settings();
                settings::SaveFailure failure;
                const bool saved = settings::save_settings({10.0_ext, 20.0_ext, 30.0_ext}, failure);
                return support::settings_path().string() + (saved ? " saved in " : " failed in ") +
                       failure.path.c_str();
            });
            if (got == "no namespace") GTEST_SKIP() << "mount namespaces are not allowed here";
            const std::string want = c.beside ? (bin / "quorvel.rem").string() : home + "/.config/quorvel/quorvel.rem";
            EXPECT_EQ(got, want + (c.beside ? " saved in " : " failed in ") + want);
        }
}

// The rule reads the access ACL: write granted to another user or group counts as the mode's
// write for others, also where the mode shows only the group's bits (the ACL's mask), and in a
// directory of the user's private group. Judged for the program's directory and for the
// per-user one, ~/.config/quorvel.
struct AclCase {
    const char* what;
    const char* entries;  // for setfacl -m; nullptr: no ACL
    bool trusted;
};

const AclCase acl_cases[] = {
    {"no ACL", nullptr, true},
    {"another user may write", "u:61001:rwx", false},
    {"another group may write", "g:61001:rwx", false},
    {"another user may only read", "u:61001:r-x", true},
    {"another user's write taken by the mask", "u:61001:rwx,m::r-x", true},
    {"root may write", "u:0:rwx", true},
    {"the user named", "u:61002:rwx", true},
    {"the owning group's write beside a named reader", "u:61001:r-x,g::rwx,m::rwx", true},
};

bool setfacl_runs() { return support::program_on_path("setfacl").has_value(); }

TEST(Trust, AnAclThatLetsOthersWriteCountsAsTheirs) {
    SKIP_UNLESS_ROOT();
#if !defined(QUORVEL_HAVE_LINUX_XATTR)
    GTEST_SKIP() << "built without the calls for extended attributes: ACLs are not read (a limit of this build)";
#endif
    if (!setfacl_runs()) GTEST_SKIP() << "setfacl is not installed (the package acl)";
    for (const AclCase& c : acl_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        const fs::path bin = tmp / "bin", sys = tmp / "sys", home = tmp / "home",
                       config = home / ".config" / "quorvel";
        for (const fs::path& d : {bin, sys, home, home / ".config", config}) fs::create_directory(d);
        place_program(bin / "quorvel");
        place_program(sys / "quorvel");
        for (const fs::path& d : {bin, home, home / ".config", config}) {
            ASSERT_EQ(::chown(d.c_str(), 61002, 61002), 0);
            ASSERT_EQ(::chmod(d.c_str(), d == bin || d == config ? 0775 : 0700), 0);
        }
        if (c.entries)
            for (const fs::path& d : {bin, config}) {
                auto r = support::run_process({"setfacl", "-m", c.entries, d.string()}, {});
                ASSERT_EQ(r.exit_code(), 0) << r.err;
            }
        std::string got = with_accounts(tmp, alice_and_bob, "alice:x:61002:\nbob:x:61001:\n", [&] {
            if (::setresgid(61002, 61002, 61002) != 0 || ::setresuid(61002, 61002, 61002) != 0)
                return std::string("no switch");
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CONFIG_HOME");
            ::setenv("PATH", bin.c_str(), 1);
            const bool beside = support::settings_path() == bin / "quorvel.rem";
            ::setenv("PATH", sys.c_str(), 1);  // root's: the per-user file
            settings::SaveFailure failure;
            const bool saved = settings::save_settings({10.0_ext, 20.0_ext, 30.0_ext}, failure);
            return std::string(beside ? "beside" : "elsewhere") + (saved ? " saved" : " refused");
        });
        if (got == "no namespace") GTEST_SKIP() << "mount namespaces are not allowed here";
        EXPECT_EQ(got, c.trusted ? "beside saved" : "elsewhere refused");
        EXPECT_EQ(fs::exists(config / "quorvel.rem"), c.trusted);
    }
}

}  // namespace
