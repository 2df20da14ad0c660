// What the settings file adds to the extended real's own bytes (tests/extended has those): which
// encodings a load accepts, and which values the screen can show.

#include <gtest/gtest.h>

#include "settings/bounds.h"
#include "settings/value_bytes.h"
#include "settings/layout.h"
#include "support/literal.h"

namespace {

bool well_formed(const settings::ExtendedBytes& b) { return !settings::decode_extended(b).is_invalid_encoding(); }

TEST(Extended, RefusesEncodingsTheX87Refuses) {
    EXPECT_TRUE(well_formed({0, 0, 0, 0, 0, 0, 0x40, 0x9C, 0x0C, 0x40}));
    EXPECT_TRUE(well_formed({0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}));            // denormal
    EXPECT_TRUE(well_formed({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}));      // NaN
    EXPECT_FALSE(well_formed({0, 0, 0, 0, 0, 0, 0x40, 0x1C, 0x0C, 0x40}));  // unnormal
    EXPECT_FALSE(well_formed({0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x7F}));     // pseudo-NaN
}

TEST(Bounds, WhatTheScreenCanShow) {
    using settings::showable;
    for (extended::Real v : {1.0_ext, 5.0_ext, 10000.0_ext, 600000.0_ext, 9999999.0_ext}) EXPECT_TRUE(showable(v));
    for (extended::Real v : {0.0_ext, -0.0_ext, 0.999_ext, -10000.0_ext, 9999999.5_ext, 1e30_ext,
                             extended::Real::infinity(),
                             extended::Real::quiet_nan()})
        EXPECT_FALSE(showable(v)) << v.to_double();
}

// What every store loads from the bytes it kept: the three values of a whole image, or nothing
// for an image cut short, a value the x87 refuses or one the screen cannot show.
TEST(Image, LoadsOnlyWhatTheScreenCanShow) {
    const settings::FileImage whole = settings::file_image(300.0_ext, 3400.0_ext, 10000.0_ext);
    const std::optional<settings::Values> v = settings::values_from_image(whole.data(), whole.size());
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->fu == 300.0_ext && v->fo == 3400.0_ext && v->r == 10000.0_ext);
    EXPECT_TRUE(settings::values_from_image(whole.data(), settings::values_size));

    struct Damage {
        const char* what;
        std::size_t size;
        std::size_t byte;  // where `value` goes
        unsigned char value;
    };
    for (const Damage& d : {Damage{"cut short", settings::values_size - 1, 0, 0},
                            Damage{"R's integer bit cleared: an unnormal", settings::file_size, 27, 0x1C},
                            Damage{"upper cut-off 0", settings::file_size, 19, 0},
                            Damage{"R's sign set", settings::file_size, 29, 0xC0}}) {
        settings::FileImage damaged = whole;
        if (d.byte == 19) std::fill(damaged.begin() + 10, damaged.begin() + 20, 0);
        else damaged[d.byte] = d.value;
        EXPECT_FALSE(settings::values_from_image(damaged.data(), d.size)) << d.what;
    }
}

}  // namespace
