// What a save keeps of the file it replaces: the group where the saver may set it, the mode,
// and the extended attributes, POSIX ACLs among them; the owner only where root saves.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "fixture.h"
#include "settings/file.h"
#include "users.h"
#include "tests/extended/literal.h"

namespace {

constexpr uid_t colleague = 61003;
constexpr gid_t team = 62000;  // a group that victim and colleague share

// An access ACL in the kernel's xattr form: the owner, one named user, the owning group, the
// mask and the others, sorted by tag as the kernel wants them.
Bytes access_acl(uid_t named_user) {
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t undefined = 0xFFFFFFFF;
    const Entry entries[] = {
        {0x01, 6, undefined},   // user::rw-
        {0x02, 4, named_user},  // user:named:r--
        {0x04, 6, undefined},   // group::rw-
        {0x10, 6, undefined},   // mask::rw-
        {0x20, 6, undefined},   // other::rw-
    };
    Bytes b(4);
    const std::uint32_t version = 2;
    std::memcpy(b.data(), &version, 4);
    for (const Entry& e : entries) {
        unsigned char raw[8];
        std::memcpy(raw, &e.tag, 2);
        std::memcpy(raw + 2, &e.perm, 2);
        std::memcpy(raw + 4, &e.id, 4);
        b.insert(b.end(), raw, raw + 8);
    }
    return b;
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
};

TEST(Keep, GroupModeAndAttributesOfTheOldFile) {
    SKIP_UNLESS_ROOT();
    const KeepCase cases[] = {
        {"a member of the file's group", victim, {team}, victim, team},
        {"not a member of the file's group", victim, {}, victim, victim},
        {"root", root, {}, colleague, team},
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
        ASSERT_TRUE(settings::save_to(file, 1111.0_ext, 2222.0_ext, 3333.0_ext));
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
            [&] { return settings::save_to(file, 10.0_ext, 20.0_ext, 30.0_ext) ? "saved" : "failed"; },
            c.saver_groups);
        EXPECT_EQ(got, "saved");

        struct stat after;
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_uid, c.owner_after);
        EXPECT_EQ(after.st_gid, c.group_after);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
#if defined(QUORVEL_HAVE_LINUX_XATTR)
        EXPECT_EQ(attribute(file, "user.note"), Bytes(note.begin(), note.end()));
        if (acls) {
            EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl_before);
        }
#else
        // Built without the calls for extended attributes: the new file has none of them.
        EXPECT_EQ(attribute(file, "user.note"), std::nullopt);
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), std::nullopt);
        (void)acls;
#endif
    }
}

}  // namespace
