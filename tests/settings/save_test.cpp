#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "fixture.h"
#include "settings/value_bytes.h"
#include "support/emulation.h"
#include "settings/file.h"
#include "settings/settings.h"
#include "support/bytes.h"
#include "support/process.h"
#include "support/literal.h"
#include "support/settings_at_path.h"

namespace {

// The values the settings file gives now, or nothing.
std::optional<settings::Values> loaded() { return settings::load_settings(); }

Bytes default_file() {
    const std::string b = support::settings_file(
        "00 00 00 00 00 00 40 9C 0C 40"
        " 00 00 00 00 00 00 80 89 0C 40"
        " 00 00 00 00 00 00 60 EA 0C 40");
    return Bytes(b.begin(), b.end());
}

using support::names_in;

fs::perms mode_of(const fs::path& p) { return fs::status(p).permissions(); }

constexpr int child_ok = 0, child_saved = 1;

class Save : public InProgramDir {
protected:
    void write_old() { ASSERT_TRUE(support::save_to(rem_path, 1111.0_ext, 2222.0_ext, 3333.0_ext)); }
};

TEST_F(Save, FirstSaveWritesTheDefaultsInTheFileLayout) {
    EXPECT_TRUE(save(10000_ext, 8800_ext, 15000_ext));
    Bytes want = default_file();
    ASSERT_EQ(want.size(), 146u);
    EXPECT_EQ(read_bytes(rem_path), want);
    EXPECT_EQ(names_in(prog), (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

TEST_F(Save, ValuesTravelBitForBit) {
    // Values the screen shows rounded. 1/3 itself lies below what a load takes (bounds.h), so
    // it is followed into the file only, and its repeating significand comes back in 1 1/3.
    for (extended::Real v : {10.5_ext, 1.0_ext / 3_ext, 499999.5_ext, 1.0_ext + 1.0_ext / 3_ext, 10000.0_ext / 3_ext}) {
        const extended::Real fu0 = v, fo0 = v * 3_ext, r0 = v + 0.0001_ext;
        EXPECT_TRUE(save(fu0, fo0, r0));
        Bytes file = read_bytes(rem_path);
        ASSERT_EQ(file.size(), 146u);
        for (int i = 0; i < 3; ++i) {
            auto want = settings::encode_extended(i == 0 ? fu0 : (i == 1 ? fo0 : r0));
            EXPECT_TRUE(std::equal(want.begin(), want.end(), file.begin() + 10 * i))
                << v.to_double() << " value " << i;
        }
        if (v < 1_ext) continue;
        auto back = loaded();
        ASSERT_TRUE(back) << v.to_double();
        EXPECT_EQ(settings::encode_extended(back->fu), settings::encode_extended(fu0));
        EXPECT_EQ(settings::encode_extended(back->fo), settings::encode_extended(fo0));
        EXPECT_EQ(settings::encode_extended(back->r), settings::encode_extended(r0));
    }
}

TEST_F(Save, LongerFileLoadsAndComesBackAs146Bytes) {
    Bytes longer = default_file();
    auto v = settings::encode_extended(4321.0_ext);
    std::copy(v.begin(), v.end(), longer.begin());
    longer.resize(5000, 'x');
    write_bytes(rem_path, longer);
    auto v0 = loaded();
    ASSERT_TRUE(v0);
    EXPECT_EQ(v0->fu, 4321.0_ext);
    EXPECT_TRUE(save(v0->fu, v0->fo, v0->r));
    Bytes back = read_bytes(rem_path);
    ASSERT_EQ(back.size(), 146u);
    longer.resize(146);
    EXPECT_EQ(back, longer);
}

TEST_F(Save, KeepsPermissionBitsAndLinks) {
    write_old();
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write |
                           fs::perms::group_read | fs::perms::group_write;
    fs::permissions(rem_path, mode);
    EXPECT_TRUE(save(10.0_ext, 20.0_ext, 30.0_ext));
    EXPECT_EQ(mode_of(rem_path), mode);

    // The link stays a link; its target, relative and in another directory, is replaced.
    fs::create_directory(tmp / "data");
    fs::remove(rem_path);
    fs::create_symlink("../data/real.rem", rem_path);
    EXPECT_TRUE(save(40.0_ext, 50.0_ext, 60.0_ext));
    EXPECT_TRUE(fs::is_symlink(rem_path));
    EXPECT_EQ(fs::read_symlink(rem_path), "../data/real.rem");
    EXPECT_EQ(fs::file_size(tmp / "data" / "real.rem"), 146u);
    auto v = loaded();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fu, 40.0_ext);

    EXPECT_TRUE(save(70.0_ext, 80.0_ext, 90.0_ext));
    EXPECT_TRUE(fs::is_symlink(rem_path));
    v = loaded();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fu, 70.0_ext);
    EXPECT_EQ(names_in(tmp / "data"), std::set<std::string>{"real.rem"});
}

TEST_F(Save, NewFileTakesTheUmask) {
    mode_t old = ::umask(027);
    EXPECT_TRUE(save(10.0_ext, 20.0_ext, 30.0_ext));
    ::umask(old);
    EXPECT_EQ(mode_of(rem_path), fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read);
}

// Also as root, who could write it: no write bit means read-only, as the old attribute did.
TEST_F(Save, ReadOnlyFileFailsAndKeepsItsContent) {
    write_old();
    Bytes old = read_bytes(rem_path);
    fs::permissions(rem_path, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(save(10.0_ext, 20.0_ext, 30.0_ext));
    EXPECT_EQ(read_bytes(rem_path), old);
    EXPECT_EQ(names_in(prog), (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

TEST_F(Save, WhatCannotBeCreatedFails) {
    // A link into a directory that does not exist, and one below a plain file.
    fs::create_symlink(tmp / "missing" / "quorvel.rem", rem_path);
    EXPECT_FALSE(save(10.0_ext, 20.0_ext, 30.0_ext));
    EXPECT_FALSE(fs::exists(tmp / "missing"));

    EXPECT_FALSE(support::save_to(prog / "quorvel" / "quorvel.rem", 1.0_ext, 2.0_ext, 3.0_ext));
    EXPECT_FALSE(support::save_to(tmp / "missing" / "quorvel.rem", 1.0_ext, 2.0_ext, 3.0_ext));
    fs::remove(rem_path);
    fs::create_directory(rem_path);
    EXPECT_FALSE(support::save_to(rem_path, 1.0_ext, 2.0_ext, 3.0_ext));
    fs::remove(rem_path);
    fs::create_symlink("quorvel.rem", rem_path);  // a loop
    EXPECT_FALSE(support::save_to(rem_path, 1.0_ext, 2.0_ext, 3.0_ext));
}

TEST_F(Save, ShortWriteFailsAndKeepsTheOldFile) {
    write_old();
    Bytes old = read_bytes(rem_path);
    int rc = support::exit_code_in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {100, 100};
        ::setrlimit(RLIMIT_FSIZE, &small);
        return save(10.0_ext, 20.0_ext, 30.0_ext) ? child_saved : child_ok;
    });
    EXPECT_EQ(rc, child_ok);
    EXPECT_EQ(read_bytes(rem_path), old);
    EXPECT_EQ(names_in(prog), (std::set<std::string>{"quorvel", "quorvel.rem"}));
}

}  // namespace

namespace {

using support::address_sanitizer;

void* volatile kept_blocks = nullptr;

bool one_more_byte() {
    void* volatile p = std::malloc(1);
    return p != nullptr;
}

// Takes every byte the heap can still give under a limit on the address space a little above
// what the process uses now; true when not even one more byte comes.
bool exhaust_memory() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return false;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (8u << 20);
    const struct rlimit rl = {limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) return false;
    // Each block is kept in a chain that a volatile pointer holds, so that no compiler may
    // leave the allocations out.
    for (std::size_t size = 1u << 20; size >= sizeof(void*); size /= 2)
        while (void** block = static_cast<void**>(std::malloc(size))) {
            *block = kept_blocks;
            kept_blocks = block;
        }
    return !one_more_byte();
}

// The exit's save when memory has run out (the terminal's buffers grew with a resize): it
// needs no memory of its own, beside the program and in a per-user directory it has to make.
TEST_F(Save, SucceedsWhenNoMemoryIsLeft) {
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer cannot run under a limit on the address space";
    // The limit would bind the emulator, whose address space is not the program's.
    if (support::under_user_mode_emulation()) GTEST_SKIP() << "under user-mode emulation";
    for (bool per_user : {false, true}) {
        SCOPED_TRACE(per_user ? "the per-user file" : "beside the program");
        const fs::path home = tmp / "home", file = per_user ? home / ".config/quorvel/quorvel.rem" : rem_path;
        fs::remove_all(home);
        fs::remove(rem_path);
        fs::create_directory(home);
        // Everyone may write the program's directory: the values go to the per-user file.
        fs::permissions(prog, per_user ? fs::perms::all : fs::perms(0755));
        int code = support::exit_code_in_child([&] {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CONFIG_HOME");
            // What the start screen's load learns, before memory runs out; then the exit's
            // save, which looks nothing up.
            settings::learn_users_group(::geteuid());
            if (!exhaust_memory()) return 3;
            settings::SaveFailure failure;
            const bool saved = settings::save_settings({10.5_ext, 20.5_ext, 30.5_ext}, failure,
                                                       settings::Lookup::remembered_only);
            return one_more_byte() ? 4 : (saved ? child_saved : child_ok);
        });
        EXPECT_EQ(code, child_saved) << "3: no limit, 4: memory came back, 0: the save failed";
        EXPECT_EQ(read_bytes(file), image(10.5_ext, 20.5_ext, 30.5_ext));
    }
    fs::permissions(prog, fs::perms(0755));
}

}  // namespace
