// What a save keeps of the file it replaces: the group where the saver may set it, the mode,
// and the extended attributes, POSIX ACLs among them; the owner only where root saves. Where
// the group cannot be kept, the group's bits go, so that the new file grants no one more.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sys/resource.h>

#include "fixture.h"
#include "settings/file.h"
#include "users.h"
#include "support/process.h"
#include "support/literal.h"
#include "support/settings_at_path.h"

namespace {

constexpr uid_t colleague = 61003;
constexpr gid_t team = 62000;  // a group that victim and colleague share

struct AclEntry {
    std::uint16_t tag, perm;
    std::uint32_t id;
};
constexpr std::uint32_t undefined = 0xFFFFFFFF;

// An ACL in the kernel's xattr form, the entries sorted by tag as the kernel wants them.
Bytes acl_bytes(std::initializer_list<AclEntry> entries) {
    Bytes b(4);
    const std::uint32_t version = 2;
    std::memcpy(b.data(), &version, 4);
    for (const AclEntry& e : entries) {
        unsigned char raw[8];
        std::memcpy(raw, &e.tag, 2);
        std::memcpy(raw + 2, &e.perm, 2);
        std::memcpy(raw + 4, &e.id, 4);
        b.insert(b.end(), raw, raw + 8);
    }
    return b;
}

// An access ACL: the owner, one named user, the owning group, the mask and the others.
Bytes access_acl(uid_t named_user) {
    return acl_bytes({
        {0x01, 6, undefined},   // user::rw-
        {0x02, 4, named_user},  // user:named:r--
        {0x04, 6, undefined},   // group::rw-
        {0x10, 6, undefined},   // mask::rw-
        {0x20, 6, undefined},   // other::rw-
    });
}

std::optional<Bytes> attribute(const fs::path& p, const char* name) {
    ssize_t n = ::getxattr(p.c_str(), name, nullptr, 0);
    if (n < 0) return std::nullopt;
    Bytes v(static_cast<std::size_t>(n));
    n = ::getxattr(p.c_str(), name, v.data(), v.size());
    if (n < 0) return std::nullopt;
    v.resize(static_cast<std::size_t>(n));
    return v;
}

struct KeepCase {
    const char* what;
    uid_t saver;
    std::vector<gid_t> saver_groups;
    uid_t owner_after;
    gid_t group_after;
    mode_t mode_after;
};

TEST(Keep, GroupModeAndAttributesOfTheOldFile) {
    SKIP_UNLESS_ROOT();
    const KeepCase cases[] = {
        {"a member of the file's group", victim, {team}, victim, team, 0666},
        {"not a member of the file's group", victim, {}, victim, victim, 0606},
        {"root", root, {}, colleague, team, 0666},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        // A directory the team shares; the file is the colleague's, writable for everyone, so
        // that whoever saves may replace it.
        const fs::path dir = tmp / "shared", file = dir / "quorvel.rem";
        fs::create_directory(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        ASSERT_TRUE(support::save_to(file, 1111.0_ext, 2222.0_ext, 3333.0_ext));
        ASSERT_EQ(::chown(file.c_str(), colleague, team), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        const std::string note = "kept";
        ASSERT_EQ(::setxattr(file.c_str(), "user.note", note.data(), note.size(), 0), 0)
            << "the file system holds no extended attributes";
        const Bytes acl = access_acl(attacker);
        bool acls = ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
        // The mode still reads 0666: the ACL's mask gives the group rw-.
        const std::optional<Bytes> acl_before = attribute(file, "system.posix_acl_access");
        struct stat before;
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        std::string got = as_user(
            c.saver,
            [&] { return support::save_to(file, 10.0_ext, 20.0_ext, 30.0_ext) ? "saved" : "failed"; },
            c.saver_groups);
        EXPECT_EQ(got, "saved");

        struct stat after;
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_uid, c.owner_after);
        EXPECT_EQ(after.st_gid, c.group_after);
        EXPECT_EQ(before.st_mode & 07777, 0666u);
        EXPECT_EQ(after.st_mode & 07777, c.mode_after);
#if !defined(QUORVEL_HAVE_LINUX_XATTR)
        // Built without the calls for extended attributes: the new file has none of them.
        EXPECT_EQ(attribute(file, "user.note"), std::nullopt);
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), std::nullopt);
        (void)acls;
        (void)acl_before;
#else
        EXPECT_EQ(attribute(file, "user.note"), Bytes(note.begin(), note.end()));
        if (acls && c.mode_after == 0666u) {
            EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl_before);
        } else if (acls) {
            // The named user's entry is kept, but the mask (the group's bits) lets nothing through.
            std::optional<Bytes> got = attribute(file, "system.posix_acl_access");
            ASSERT_TRUE(got);
            Bytes want = *acl_before;
            want[4 + 3 * 8 + 2] = 0;  // mask::---
            EXPECT_EQ(*got, want);
        }
#endif
    }
}

// A save under a low limit on open files: either it keeps everything the old file had (its
// mode, its attributes, its ACL) or it fails and the old file stays as it was; never a saved
// file that lost something. The limits run from one that leaves no descriptor free upwards.
TEST(Keep, UnderALowLimitOnOpenFilesAllIsKeptOrTheSaveFails) {
    TempDir tmp;
    const fs::path file = tmp / "quorvel.rem";
    const std::string note = "kept";
    int first_free = ::dup(0);
    ASSERT_GE(first_free, 0);
    ::close(first_free);
    std::set<std::string> outcomes;
    for (int limit = first_free; limit <= first_free + 8; ++limit) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        fs::remove(file);
        ASSERT_TRUE(support::save_to(file, 1111.0_ext, 2222.0_ext, 3333.0_ext));
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        if (::setxattr(file.c_str(), "user.note", note.data(), note.size(), 0) != 0)
            GTEST_SKIP() << "the file system holds no extended attributes";
        const Bytes acl = access_acl(attacker);
        const bool acls = ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
        const std::optional<Bytes> acl_before = attribute(file, "system.posix_acl_access");
        const Bytes old_bytes = read_bytes(file);
        struct stat before;
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        const int code = support::exit_code_in_child([&] {
            const struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) return 2;
            return support::save_to(file, 10.0_ext, 20.0_ext, 30.0_ext) ? 1 : 0;
        });
        ASSERT_TRUE(code == 0 || code == 1) << code;
        const bool saved = code == 1;
        outcomes.insert(saved ? "saved" : "failed");

        struct stat after;
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
#if defined(QUORVEL_HAVE_LINUX_XATTR)
        EXPECT_EQ(attribute(file, "user.note"), Bytes(note.begin(), note.end()));
        if (acls) {
            EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl_before);
        }
#else
        // Built without the calls for extended attributes: a new file has none of them.
        if (saved) {
            EXPECT_EQ(attribute(file, "user.note"), std::nullopt);
            EXPECT_EQ(attribute(file, "system.posix_acl_access"), std::nullopt);
        }
        (void)acls;
#endif
        if (saved) {
            EXPECT_NE(after.st_ino, before.st_ino);
        } else {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(read_bytes(file), old_bytes);
        }
        EXPECT_EQ(support::names_in(tmp.path()), std::set<std::string>{"quorvel.rem"})
            << "a temporary left behind";
    }
    EXPECT_EQ(outcomes, (std::set<std::string>{"failed", "saved"})) << "the limits did not reach both";
}

// Where the new file cannot have the old one's group, it does not give the group it has the
// old group's rights: in a setgid directory it gets the directory's group, and a saver who is
// no member of the old group cannot set that back.
TEST(Keep, AGroupThatCannotBeKeptGetsNoRights) {
    SKIP_UNLESS_ROOT();
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const fs::path dir = tmp / "project", file = dir / "quorvel.rem";
    fs::create_directory(dir);
    ASSERT_EQ(::chown(dir.c_str(), root, team), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 02777), 0);
    ASSERT_TRUE(support::save_to(file, 1111.0_ext, 2222.0_ext, 3333.0_ext));
    ASSERT_EQ(::chown(file.c_str(), victim, colleague), 0);  // a group the victim is not in
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);

    EXPECT_EQ(as_user(victim, [&] { return support::save_to(file, 10.0_ext, 20.0_ext, 30.0_ext) ? "saved" : "failed"; }),
              "saved");
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_gid, team);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
}

// A directory's default ACL gives a new file entries the old one never had; the old file's
// own state (here: no ACL at all, only its mode) is what the new one gets.
TEST(Keep, ADefaultAclOfTheDirectoryDoesNotWidenTheNewFile) {
    SKIP_UNLESS_ROOT();
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const fs::path dir = tmp / "shared", file = dir / "quorvel.rem";
    fs::create_directory(dir);
    ASSERT_TRUE(support::save_to(file, 1111.0_ext, 2222.0_ext, 3333.0_ext));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const Bytes inherit = acl_bytes({
        {0x01, 7, undefined},  // user::rwx
        {0x02, 6, attacker},   // user:attacker:rw-
        {0x04, 0, undefined},  // group::---
        {0x10, 6, undefined},  // mask::rw-
        {0x20, 0, undefined},  // other::---
    });
#if !defined(QUORVEL_HAVE_LINUX_XATTR)
    GTEST_SKIP() << "built without the calls for extended attributes";
#endif
    if (::setxattr(dir.c_str(), "system.posix_acl_default", inherit.data(), inherit.size(), 0) != 0)
        GTEST_SKIP() << "the file system holds no ACLs";
    ASSERT_FALSE(attribute(file, "system.posix_acl_access"));

    ASSERT_TRUE(support::save_to(file, 10.0_ext, 20.0_ext, 30.0_ext));
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_FALSE(attribute(file, "system.posix_acl_access")) << "the default ACL was inherited";
    EXPECT_EQ(as_user(attacker, [&] { return ::access(file.c_str(), R_OK) == 0 ? "reads" : "cannot"; }),
              "cannot");
}

}  // namespace
