// A save flushes the new file to disk before it puts it in the old one's place: a crash after
// the rename must find the new bytes under the name, never an empty or partial file. Nothing
// short of cutting the power shows that order, so this program's own fsync, renameat,
// renameat2 and linkat stand in front of the C library's (an executable's symbols come first):
// each notes the file it acts on, then makes the real call.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "settings/file.h"
#include "support/literal.h"
#include "support/temp_dir.h"

namespace {

struct Call {
    enum Kind {
        flush,        // fsync of a regular file
        put_in_place  // a rename or link of a file to its name
    } kind;
    ino_t inode;
    off_t size;
};
std::vector<Call> calls;
bool recording = false;

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void note(Call::Kind kind, const struct stat& st) {
    if (recording && S_ISREG(st.st_mode)) calls.push_back({kind, st.st_ino, st.st_size});
}

void note_entry(int dir, const char* name) {
    struct stat st;
    if (recording && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) note(Call::put_in_place, st);
}

}  // namespace

extern "C" int fsync(int fd) {
    struct stat st;
    if (recording && ::fstat(fd, &st) == 0) note(Call::flush, st);
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    note_entry(from_dir, from);
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return next(from_dir, from, to_dir, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) noexcept {
    note_entry(from_dir, from);
    static const auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(from_dir, from, to_dir, to, flags);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) noexcept {
    note_entry(from_dir, from);
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(from_dir, from, to_dir, to, flags);
}

namespace {

TEST(Durable, TheNewFileIsFlushedWholeBeforeItTakesItsName) {
    for (bool old_file : {false, true}) {
        SCOPED_TRACE(old_file ? "over an old file" : "a new file");
        support::TempDir tmp;
        const std::filesystem::path file = tmp / "quorvel.rem";
        if (old_file) {
            ASSERT_EQ(settings::save_at(file.c_str(), {}, 1.0_ext, 2.0_ext, 3.0_ext), 0);
        }
        calls.clear();
        recording = true;
        const int error = settings::save_at(file.c_str(), {}, 10.0_ext, 20.0_ext, 30.0_ext);
        recording = false;
        ASSERT_EQ(error, 0);
        struct stat now;
        ASSERT_EQ(::stat(file.c_str(), &now), 0);
        // The first call that gives the new file its name, and whether it was flushed with all
        // its bytes before that.
        bool flushed = false, placed = false;
        for (const Call& c : calls) {
            if (c.inode != now.st_ino) continue;
            if (c.kind == Call::flush && c.size == now.st_size) flushed = true;
            if (c.kind == Call::put_in_place) {
                placed = true;
                break;
            }
        }
        EXPECT_TRUE(placed) << "no rename or link of the new file seen";
        EXPECT_TRUE(flushed) << "not flushed whole before it took the name";
    }
}

}  // namespace
