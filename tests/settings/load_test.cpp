/*
 * These tests write chosen bytes at the settings path, load them through settings::load_settings
 * and check which contents are accepted. The Load fixture inherits a program directory of its own
 * for each test, and its load() copies an accepted result into members that the tests compare
 * exactly. Files come either from image, as the program writes them, or from values, which gives
 * only the encoded numbers so that a test can cut, extend or alter them. Refused files are also
 * checked for being left unchanged.
 */
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "fixture.h"
#include "settings/value_bytes.h"
#include "settings/layout.h"
#include "settings/settings.h"
#include "support/literal.h"

namespace {

using settings::encode_extended;

// The encodings lie end to end, ten bytes each: fu starts at offset 0, fo at 10 and r at 20.
Bytes values(extended::Real fu, extended::Real fo, extended::Real r) {
    Bytes b;
    for (extended::Real v : {fu, fo, r}) {
        auto e = encode_extended(v);
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

class Load : public InProgramDir {
protected:
    // Whether the load gave values, and the values after it; they start as markers that no
    // file holds.
    bool load() {
        std::optional<settings::Values> v = settings::load_settings();
        // The members change only on success, so after a refused load they still hold what they
        // held before the call.
        if (v) {
            fu = v->fu;
            fo = v->fo;
            r = v->r;
        }
        return v.has_value();
    }
    bool untouched() const { return fu == -1.0_ext && fo == -2.0_ext && r == -3.0_ext; }

    extended::Real fu = -1.0_ext, fo = -2.0_ext, r = -3.0_ext;
};

TEST_F(Load, NoFileIsNotLoaded) {
    EXPECT_FALSE(load());
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(fs::exists(rem_path));
}

TEST_F(Load, ReadsTheThreeValues) {
    write_bytes(rem_path, image(1234.5_ext, 500000.0_ext, 1.0_ext / 3_ext * 30000_ext));
    EXPECT_TRUE(load());
    EXPECT_EQ(fu, 1234.5_ext);
    EXPECT_EQ(fo, 500000.0_ext);
    EXPECT_EQ(r, 1.0_ext / 3_ext * 30000_ext);
}

TEST_F(Load, ThirtyBytesAreEnoughAndMoreAreNotRead) {
    Bytes b = values(100.0_ext, 200.0_ext, 300.0_ext);
    write_bytes(rem_path, b);
    EXPECT_TRUE(load());
    EXPECT_EQ(fu, 100.0_ext);

    // The first 30 bytes stay and 0xFF fills the rest, so a load that took in anything beyond them
    // would not give these numbers.
    b.resize(4096, 0xFF);
    write_bytes(rem_path, b);
    // Without this reset the results of the first load would satisfy the checks below.
    fu = fo = r = 0_ext;
    EXPECT_TRUE(load());
    EXPECT_EQ(fu, 100.0_ext);
    EXPECT_EQ(fo, 200.0_ext);
    EXPECT_EQ(r, 300.0_ext);
}

// The limits for loading are wider: 9999999 and 1 are accepted here, while 10000000 and 0.5 are
// refused in the damaged cases below.
TEST_F(Load, ValuesOutsideTheKeyBoundsLoadAsTheyAre) {
    write_bytes(rem_path, image(600000.0_ext, 5.0_ext, 9999999.0_ext));
    EXPECT_TRUE(load());
    EXPECT_EQ(fu, 600000.0_ext);
    EXPECT_EQ(fo, 5.0_ext);
    EXPECT_EQ(r, 9999999.0_ext);
    write_bytes(rem_path, image(1.0_ext, 1.0_ext, 1.0_ext));
    EXPECT_TRUE(load());
}

TEST_F(Load, DamagedFilesAreNotLoadedAndStayAsTheyAre) {
    const extended::Real nan = extended::Real::quiet_nan();
    const extended::Real inf = extended::Real::infinity();
    Bytes unnormal = values(10000.0_ext, 8800.0_ext, 15000.0_ext);
    // Offset 17 is 10 + 7, the byte with the top of fo's significand; clearing its high bit leaves
    // the exponent nonzero, which is no valid number.
    unnormal[17] &= 0x7F;  // fo's integer bit
    Bytes tail_short = values(10000.0_ext, 8800.0_ext, 15000.0_ext);
    tail_short.pop_back();

    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"3 bytes", {0x00, 0x00, 0x00}},
        {"29 bytes", tail_short},
        {"30 zero bytes", Bytes(30, 0)},
        {"NaN", image(10000.0_ext, nan, 15000.0_ext)},
        {"infinity", image(10000.0_ext, 8800.0_ext, inf)},
        {"minus infinity", image(-inf, 8800.0_ext, 15000.0_ext)},
        {"zero", image(10000.0_ext, 8800.0_ext, 0.0_ext)},
        {"negative", image(-10000.0_ext, 8800.0_ext, 15000.0_ext)},
        {"too small to show", image(0.5_ext, 8800.0_ext, 15000.0_ext)},
        {"too large to show", image(10000.0_ext, 10000000.0_ext, 15000.0_ext)},
        {"huge", image(1e300_ext, 8800.0_ext, 15000.0_ext)},
        {"not an extended real", unnormal},
    };
    for (const auto& c : cases) {
        write_bytes(rem_path, c.bytes);
        // Taken after the test's own write, so that a later difference in time can only come from
        // the load.
        struct stat before;
        ASSERT_EQ(::stat(rem_path.c_str(), &before), 0);
        EXPECT_FALSE(load()) << c.what;
        EXPECT_TRUE(untouched()) << c.what;
        EXPECT_EQ(read_bytes(rem_path), c.bytes) << c.what;
        struct stat after;
        ASSERT_EQ(::stat(rem_path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.what;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.what;
    }
}

// Read-only means no write bit at all, for root as well, who could open it anyway.
TEST_F(Load, ReadOnlyFileIsNotLoaded) {
    for (fs::perms mode : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                           fs::perms::owner_read, fs::perms::none}) {
        write_bytes(rem_path, image(100.0_ext, 200.0_ext, 300.0_ext));
        fs::permissions(rem_path, mode);
        EXPECT_FALSE(load()) << static_cast<int>(mode);
        EXPECT_TRUE(untouched());
        // Removing needs write permission on the directory, not on the file; left in place, the
        // read-only file would stop a non-root user's next write.
        fs::remove(rem_path);
    }
}

TEST_F(Load, WhatIsNoFileIsNotLoaded) {
    fs::create_directory(rem_path);
    EXPECT_FALSE(load());
    fs::remove(rem_path);
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that did this
    // would hang here rather than fail.
    ASSERT_EQ(::mkfifo(rem_path.c_str(), 0666), 0);
    EXPECT_FALSE(load());
    EXPECT_TRUE(untouched());
}

}  // namespace
