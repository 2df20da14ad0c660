// A directory that belongs to a given user, as the tests of who may write where make them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

namespace support {

// A new directory `p` owned by `uid` (and by the group `gid`, or the user's own of the same
// number) with exactly `mode`; missing parents are made first, as the test's own user. It is
// made 0700 and only then handed over and opened up, so no one else can get in before.
inline void make_owned_dir(const std::filesystem::path& p, uid_t uid, mode_t mode,
                           gid_t gid = static_cast<gid_t>(-1)) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0) << p;
    ASSERT_EQ(::chown(p.c_str(), uid, gid == static_cast<gid_t>(-1) ? uid : gid), 0) << p;
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;  // after the chown, which may clear set-id bits
}

}  // namespace support
