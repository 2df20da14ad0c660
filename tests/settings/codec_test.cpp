// What the settings file adds to the extended real's own bytes (tests/extended has those): which
// encodings a load accepts, and which values the screen can show.

#include <gtest/gtest.h>

#include "settings/bounds.h"
#include "settings/extended.h"
#include "support/literal.h"

namespace {

TEST(Extended, RefusesEncodingsTheX87Refuses) {
    EXPECT_TRUE(settings::well_formed({0, 0, 0, 0, 0, 0, 0x40, 0x9C, 0x0C, 0x40}));
    EXPECT_TRUE(settings::well_formed({0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}));            // denormal
    EXPECT_TRUE(settings::well_formed({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}));      // NaN
    EXPECT_FALSE(settings::well_formed({0, 0, 0, 0, 0, 0, 0x40, 0x1C, 0x0C, 0x40}));  // unnormal
    EXPECT_FALSE(settings::well_formed({0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x7F}));     // pseudo-NaN
}

TEST(Bounds, WhatTheScreenCanShow) {
    using settings::showable;
    for (extended::Real v : {1.0_ext, 5.0_ext, 10000.0_ext, 600000.0_ext, 9999999.0_ext}) EXPECT_TRUE(showable(v));
    for (extended::Real v : {0.0_ext, -0.0_ext, 0.999_ext, -10000.0_ext, 9999999.5_ext, 1e30_ext,
                             extended::Real::infinity(),
                             extended::Real::quiet_nan()})
        EXPECT_FALSE(showable(v)) << v.to_double();
}

}  // namespace
