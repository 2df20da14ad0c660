#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "settings/bounds.h"
#include "settings/extended.h"
#include "support/literal.h"

using settings::decode_extended;
using settings::encode_extended;
using settings::ExtendedBytes;

namespace {

bool same_bits(extended::Real a, extended::Real b) { return encode_extended(a) == encode_extended(b); }

struct Known {
    extended::Real value;
    ExtendedBytes bytes;
};

// Worked out by hand from sign, biased exponent and significand with its integer bit.
const Known known[] = {
    {10000_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x9C, 0x0C, 0x40}},
    {8800_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x89, 0x0C, 0x40}},
    {15000_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0xEA, 0x0C, 0x40}},
    {1.0_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F}},
    {-2.0_ext, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0xC0}},
    {1.0_ext / 3_ext, {0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F}},
    {0.0_ext, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {extended::Real::infinity(),
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x7F}},
    {extended::Real::smallest_denormal(), {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(Extended, EncodesTheFileLayout) {
    for (const Known& k : known) {
        EXPECT_EQ(encode_extended(k.value), k.bytes) << k.value.to_double();
        EXPECT_TRUE(same_bits(decode_extended(k.bytes), k.value)) << k.value.to_double();
    }
}

TEST(Extended, BytesComeBackAsTheyWent) {
    // Including what arithmetic would not keep: a NaN payload, the sign of zero, denormals.
    const ExtendedBytes cases[] = {
        {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0xC0, 0xFF, 0xFF},  // quiet NaN, payload
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},  // -0
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00},  // largest denormal
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x40},  // unnormal
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88, 0x09, 0x4A},
    };
    for (const ExtendedBytes& b : cases) EXPECT_EQ(encode_extended(decode_extended(b)), b);
    for (extended::Real v : {10.5_ext, 1.0_ext / 3_ext, 499999.5_ext, -1e-4000_ext, 1e4000_ext})
        EXPECT_TRUE(same_bits(decode_extended(encode_extended(v)), v));
}

TEST(Extended, RefusesEncodingsTheX87Refuses) {
    EXPECT_TRUE(settings::well_formed({0, 0, 0, 0, 0, 0, 0x40, 0x9C, 0x0C, 0x40}));
    EXPECT_TRUE(settings::well_formed({0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}));      // denormal
    EXPECT_TRUE(settings::well_formed({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}));  // NaN
    EXPECT_FALSE(settings::well_formed({0, 0, 0, 0, 0, 0, 0x40, 0x1C, 0x0C, 0x40}));  // unnormal
    EXPECT_FALSE(settings::well_formed({0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x7F}));  // pseudo-NaN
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
