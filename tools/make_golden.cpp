// Writes the golden cases: inputs with the figures the x87 gives for them, so that any machine
// can check its own figures without the hardware. Run on x86-64 (or i386):
//
//   build/tools/make_golden > tests/golden/golden.txt
//   build/tools/make_golden --digests > tests/golden/digests.txt
//
// The second writes one digest per block of the million inputs of tests/golden/digest_inputs.h:
// "block N DIGEST", N from 0, DIGEST 16 hex digits of what the block's inputs show and save
// (after their key: the three values' 10 bytes, the five results' 10 bytes, the seven figures).
//
// Each case is one line of tab-separated fields:
//   fu fo r   the three values before the key, 20 hex digits each: their 10 file bytes
//   key       a scan code of the key table, or 0 for none
//   fu fo r   the values after the key, as the settings file saves them; "-" where the
//             key left the value as it was
//   3 fields  the value fields as shown (fu, fo, r)
//   7 figures the results panel: centre frequency, bandwidth, Q, C1 nF, C1 pF, C2 nF, C2 pF
// Everything is computed here in the hardware's long double, step for step as the program
// computes, and shares no code with the program.
#include "tests/support/x87.h"
#include "tests/golden/digest_inputs.h"

#ifndef QUORVEL_HAVE_X87
#error "the golden cases come from the x87: build this on x86-64 or i386"
#endif

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Values {
    long double fu, fo, r;
};

struct KeyAction {
    unsigned char code;
    int param;  // 0 fu, 1 fo, 2 r
    float step;
    float bound;
};

// clang-format off
const KeyAction keys[] = {
    {72, 0, +1.0f, 500000.0f},   {73, 2, +1.0f, 1000000.0f},    {75, 1, -1.0f, 10.0f},
    {77, 1, +1.0f, 500000.0f},   {80, 0, -1.0f, 10.0f},         {81, 2, -1.0f, 10.0f},
    {115, 1, -100.0f, 10.0f},    {116, 1, +100.0f, 500000.0f},  {118, 2, -1000.0f, 10.0f},
    {132, 2, +1000.0f, 1000000.0f}, {141, 0, +100.0f, 500000.0f}, {145, 0, -100.0f, 10.0f},
    {152, 0, +10.0f, 500000.0f}, {153, 2, +10.0f, 1000000.0f},  {155, 1, -10.0f, 10.0f},
    {157, 1, +10.0f, 500000.0f}, {160, 0, -10.0f, 10.0f},       {161, 2, -10.0f, 10.0f},
};
// clang-format on

long double& param(Values& v, int p) { return p == 0 ? v.fu : (p == 1 ? v.fo : v.r); }

// The key table's step and clamp, toward the bound only.
Values apply_key(Values v, unsigned char code) {
    for (const KeyAction& k : keys) {
        if (k.code != code) continue;
        long double& x = param(v, k.param);
        x = x + k.step;
        if (k.step > 0) {
            if (x >= k.bound) x = k.bound;
        } else {
            if (x <= k.bound) x = k.bound;
        }
    }
    return v;
}

std::string hex(long double x) {
    const auto b = x87::from_hardware(x).bytes();
    std::string s;
    char two[3];
    for (unsigned char c : b) {
        std::snprintf(two, sizeof two, "%02x", c);
        s += two;
    }
    return s;
}

void write_case(const Values& before, unsigned char code) {
    const Values after = apply_key(before, code);
    const auto figures = x87::panel_figures(after.fu, after.fo, after.r);
    auto changed = [](long double was, long double is) {
        return hex(was) == hex(is) ? std::string("-") : hex(is);
    };
    std::string line = hex(before.fu) + '\t' + hex(before.fo) + '\t' + hex(before.r) + '\t' +
                       std::to_string(code) + '\t' + changed(before.fu, after.fu) + '\t' +
                       changed(before.fo, after.fo) + '\t' + changed(before.r, after.r) + '\t' +
                       x87::fixed3(after.fu / 1000.0f) + "Khz\t" +
                       x87::fixed3(after.fo / 1000.0f) + "Khz\t" +
                       x87::fixed3(after.r / 1000.0f) + "Kohm";
    for (const auto& f : figures) line += '\t' + f;
    std::puts(line.c_str());
}

void add_value(digest::Digest& d, long double x) {
    const auto b = x87::from_hardware(x).bytes();
    d.add(b.data(), b.size());
}

void write_digests() {
    for (int k = 0; k < 18; ++k) {
        if (keys[k].code != digest::key_codes[k]) {
            std::fprintf(stderr, "make_golden: the key codes of digest_inputs.h differ from the key table\n");
            std::exit(1);
        }
    }
    for (int block = 0; block < digest::blocks; ++block) {
        digest::Digest d;
        for (int i = 0; i < digest::inputs_per_block; ++i) {
            const digest::Input in = digest::input(block, i);
            const Values v = apply_key({static_cast<long double>(in.fu), static_cast<long double>(in.fo),
                                        static_cast<long double>(in.r)},
                                       in.key);
            for (long double x : {v.fu, v.fo, v.r}) add_value(d, x);
            const x87::Results z = x87::compute(v.fu, v.fo, v.r);
            for (long double x : {z.B, z.F, z.Q, z.C1, z.C2}) add_value(d, x);
            for (const std::string& f : x87::panel_figures(v.fu, v.fo, v.r)) d.add(f);
        }
        std::printf("block %d %016" PRIx64 "\n", block, d.value());
    }
}

// How near to a tie the least decimal of any figure lies, in thousandths.
bool near_a_tie(const Values& v) {
    for (long double f : x87::panel_values(x87::compute(v.fu, v.fo, v.r))) {
        const long double scaled = std::fabs(f) * 1000.0f;
        const long double frac = scaled - std::floor(scaled);
        if (std::fabs(frac - 0.5L) < 1e-6L) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    x87::set_extended_precision();
    if (argc == 2 && std::strcmp(argv[1], "--digests") == 0) {
        write_digests();
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: make_golden [--digests]\n");
        return 2;
    }
    std::mt19937_64 rng(20261222);
    auto uniform = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    auto random_key = [&]() -> unsigned char {
        return uniform(0, 3) == 0 ? 0 : keys[uniform(0, 17)].code;
    };
    // A whole number a key can reach, as often small as large.
    auto reachable = [&](long top) -> long double {
        switch (uniform(0, 2)) {
            case 0: return static_cast<long double>(uniform(10, 200));
            case 1: return static_cast<long double>(uniform(10, top));
            default: return std::floor(std::exp(std::uniform_real_distribution<double>(std::log(10.0), std::log(double(top)))(rng)));
        }
    };
    // Any value a settings file can bring that the screen shows: 1 to 9999999, fractions too.
    // clang-format off
    auto loaded = [&]() -> long double {
        const int e = static_cast<int>(uniform(0, 23));
        const auto m = static_cast<long double>(rng() | (std::uint64_t{1} << 63));
        long double x = std::ldexp(m, e - 63);
        return x < 1.0L ? 1.0L : x > 9999999.0L ? 9999999.0L : x;
    };
    // clang-format on

    // The cases the tests name, each with no key and with every key.
    const Values named[] = {
        {10000, 8800, 15000},
        {8800, 10000, 15000},
        {1000, 2000, 1500},
        {2000, 1000, 1500},
        {10, 11, 15000},
        {500000, 500000, 1000000},
        {10, 30, 10},
        {10, 10, 10},
        {1000, 1000.5L, 1500},
        {10, 1010.9L, 1500},
        {19, 20, 15000},
        {20, 19, 15000},
        {23, 24, 15000},
        {24, 23, 15000},
        {1234.5L, 5678.25L, 2200},
        // the showable bounds and just inside the key bounds, loaded from a file
        {1, 1, 1},
        {9999999, 9999999, 9999999},
        {1, 9999999, 1},
        {9999999, 1, 9999999},
        {9.5L, 10.5L, 9.5L},
        {499999.5L, 500000.5L, 999999.5L},
        {499999, 500001, 1000001},
        {11, 499999, 11},
        {5.25L, 600000, 2000000},
    };
    for (const Values& v : named) {
        write_case(v, 0);
        for (const KeyAction& k : keys) write_case(v, k.code);
    }

    // The small frequencies, every pair: where the centre frequency's half hertz meets the
    // third decimal of the kilohertz.
    for (int f1 = 10; f1 <= 40; ++f1)
        for (int f2 = 10; f2 <= 40; ++f2)
            if ((f1 + f2) % 2 == 1) write_case({static_cast<long double>(f1), static_cast<long double>(f2), 15000}, 0);

    // Ties and near-ties anywhere among the reachable values.
    for (int found = 0; found < 600;) {
        Values v{reachable(500000), reachable(500000), reachable(1000000)};
        if (!near_a_tie(v)) continue;
        write_case(v, random_key());
        ++found;
    }
    for (int i = 0; i < 1200; ++i)
        write_case({reachable(500000), reachable(500000), reachable(1000000)}, random_key());
    for (int i = 0; i < 600; ++i) write_case({loaded(), loaded(), loaded()}, random_key());
    return 0;
}
