// The digests of the million inputs of digest_inputs.h (written by tools/make_golden on the x87):
// every machine recomputes them with the program's own key table, calculation, three-decimal
// conversion and settings bytes. A single figure or bit off anywhere changes its block's digest.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/quorvel.h"
#include "extended/extended.h"
#include "filter/filter.h"
#include "settings/layout.h"
#include "tests/golden/digest_inputs.h"

namespace {

std::vector<std::uint64_t> read_digests() {
    std::ifstream in(QUORVEL_DIGEST_FILE);
    if (!in) throw std::runtime_error("cannot read " QUORVEL_DIGEST_FILE);
    std::vector<std::uint64_t> digests;
    std::string line;
    while (std::getline(in, line)) {
        int block = -1;
        std::uint64_t value = 0;
        if (std::sscanf(line.c_str(), "block %d %" SCNx64, &block, &value) != 2 ||
            block != static_cast<int>(digests.size())) {
            throw std::runtime_error("digest line " + std::to_string(digests.size() + 1) + ": " + line);
        }
        digests.push_back(value);
    }
    return digests;
}

std::uint64_t block_digest(int block) {
    using extended::Real;
    digest::Digest d;
    for (int i = 0; i < digest::inputs_per_block; ++i) {
        const digest::Input in = digest::input(block, i);
        app::Parameters v{Real::from_int(in.fu), Real::from_int(in.fo), Real::from_int(in.r)};
        if (in.key != 0) app::apply_key(in.key, v);
        // The saved values: the first 30 bytes of the settings file.
        const auto image = settings::file_image(v.fu, v.fo, v.r);
        d.add(image.data(), 30);
        const filter::Results z = filter::compute(v.fu, v.fo, v.r);
        for (const Real& x : {z.B, z.F, z.Q, z.C1, z.C2}) {
            const auto b = x.bytes();
            d.add(b.data(), b.size());
        }
        // The seven figures as the results panel formats them.
        const app::PanelFigures shown = app::panel_figures(z);
        for (const Real& x : {shown.centre_khz, shown.bandwidth_khz, shown.q, shown.c1_nf, shown.c1_pf,
                              shown.c2_nf, shown.c2_pf})
            d.add(extended::fixed3(x));
    }
    return d.value();
}

}  // namespace

TEST(GoldenDigests, AMillionReachableInputsShowAndSaveWhatTheX87Gave) {
    const std::vector<std::uint64_t> want = read_digests();
    ASSERT_EQ(want.size(), static_cast<std::size_t>(digest::blocks));
    for (int block = 0; block < digest::blocks; ++block) {
        const std::uint64_t got = block_digest(block);
        char text[80];
        std::snprintf(text, sizeof text, "%016" PRIx64 " instead of %016" PRIx64, got, want[block]);
        EXPECT_EQ(got, want[block]) << "block " << block << " (inputs " << block * digest::inputs_per_block
                                    << " to " << (block + 1) * digest::inputs_per_block - 1 << "): " << text;
    }
}

// The inputs are what they claim: within the key bounds, every key and none among them, and the
// blocks unlike each other.
TEST(GoldenDigests, TheInputsSpanTheKeyRange) {
    int keys_seen[256] = {};
    std::int32_t least[3] = {1 << 30, 1 << 30, 1 << 30}, most[3] = {0, 0, 0};
    int small = 0, high = 0;
    for (int block = 0; block < digest::blocks; ++block) {
        for (int i = 0; i < digest::inputs_per_block; i += 7) {
            const digest::Input in = digest::input(block, i);
            const std::int32_t v[3] = {in.fu, in.fo, in.r};
            for (int k = 0; k < 3; ++k) {
                least[k] = std::min(least[k], v[k]);
                most[k] = std::max(most[k], v[k]);
            }
            small += in.fu < 200;
            high += in.fu > 250000;
            ++keys_seen[in.key];
        }
    }
    EXPECT_EQ(least[0], 10);
    EXPECT_EQ(least[1], 10);
    EXPECT_EQ(least[2], 10);
    EXPECT_EQ(most[0], 500000);
    EXPECT_EQ(most[1], 500000);
    EXPECT_EQ(most[2], 1000000);
    EXPECT_GT(small, 1000);
    EXPECT_GT(high, 1000);
    EXPECT_GT(keys_seen[0], 1000);
    for (unsigned char code : digest::key_codes) EXPECT_GT(keys_seen[code], 1000) << int(code);
    EXPECT_NE(digest::input(0, 5).fu, digest::input(1, 5).fu);
}
