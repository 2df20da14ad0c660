#include "app/calc/standard_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>

#include "filter/filter.h"

using calc::Series;
using calc::SetRequest;
using calc::StandardSet;
using calc::StandardValue;

namespace {

double farads(extended::Real nanofarads) { return nanofarads.to_double() * 1e-9; }

// The request for a design as the program makes it: the exact parts from the calculation.
SetRequest request_for(double fu, double fo, double r, Series capacitors, std::optional<Series> resistors) {
    using extended::Real;
    const filter::Results z = filter::compute(Real::from_double(fu), Real::from_double(fo), Real::from_double(r));
    SetRequest q;
    q.c1_farads = farads(z.C1);
    q.c2_farads = farads(z.C2);
    q.target = calc::band_edges(calc::band_filter_of_parts(r, q.c1_farads, q.c2_farads));
    q.capacitors = capacitors;
    q.r_asked = Real::from_double(r);
    q.resistors = resistors;
    return q;
}

// Every value of the series within [low, high], by walking the steps from far below.
std::vector<StandardValue> every_value(Series s, double low, double high) {
    std::vector<StandardValue> values;
    long step = calc::first_step_at_or_above(s, low) - 3;
    for (;; ++step) {
        const StandardValue v = calc::series_step(s, step);
        if (v.value() > high) break;
        if (v.value() >= low) values.push_back(v);
    }
    return values;
}

// Every set tried, the least error found and, among those less than equal_error above it, the
// one with R nearest the asked on a log scale, then the smaller R, the larger C2, the smaller C1.
StandardSet brute_force(const SetRequest& q) {
    const double r = q.r_asked.to_double();
    std::vector<std::optional<StandardValue>> rs;
    if (q.resistors) {
        for (const StandardValue& v : every_value(*q.resistors, r / 2, 2 * r)) rs.emplace_back(v);
    } else {
        rs.emplace_back(std::nullopt);
    }
    const auto c1s = every_value(q.capacitors, q.c1_farads / 10, q.c1_farads * 10);
    const auto c2s = every_value(q.capacitors, q.c2_farads / 10, q.c2_farads * 10);
    std::vector<StandardSet> sets;
    double least = INFINITY;
    for (const auto& standard_r : rs) {
        const double ohms = standard_r ? standard_r->value() : r;
        for (const StandardValue& c1 : c1s) {
            for (const StandardValue& c2 : c2s) {
                const double e = calc::edge_error(q.target, ohms, c1.value(), c2.value());
                if (e < least + calc::equal_error) sets.push_back({c1, c2, standard_r, ohms, e});
                least = std::min(least, e);
            }
        }
    }
    auto key = [r](const StandardSet& s) {
        return std::make_tuple(std::fabs(std::log(static_cast<long double>(s.r_ohms) / r)), s.r_ohms, -s.c2.value(),
                               s.c1.value());
    };
    const StandardSet* best = nullptr;
    for (const StandardSet& s : sets) {
        if (s.error < least + calc::equal_error && (!best || key(s) < key(*best))) best = &s;
    }
    return *best;
}

std::string describe(const StandardSet& s) {
    auto text = [](const StandardValue& v) { return std::to_string(v.digits) + "e" + std::to_string(v.exponent10); };
    return "C1 " + text(s.c1) + ", C2 " + text(s.c2) + ", R " + (s.r ? text(*s.r) : "kept") + ", error " +
           std::to_string(s.error);
}

}  // namespace

TEST(StandardSet, TheBandsOfTheExamples) {
    // Chosen together the parts keep the band; each capacitor rounded on its own does not.
    struct Case {
        double fu, fo, r;
        StandardSet want;
    };
    const Case cases[] = {
        {10000, 8800, 15000, {{47, -12}, {12, -9}, StandardValue{226, 2}, 0, 0}},
        {9900, 10100, 10000, {{27, -12}, {27, -8}, StandardValue{590, 1}, 0, 0}},
    };
    for (const Case& c : cases) {
        const StandardSet got = calc::choose_standard_set(request_for(c.fu, c.fo, c.r, Series::E12, Series::E96));
        EXPECT_EQ(got.c1, c.want.c1) << describe(got);
        EXPECT_EQ(got.c2, c.want.c2) << describe(got);
        EXPECT_EQ(got.r, c.want.r) << describe(got);
    }
}

TEST(StandardSet, NeverWorseThanTryingEverySet) {
    // Random designs within the key bounds in every series, R chosen from E96 or E24 or kept:
    // the search gives exactly the set that trying every one of them gives.
    std::mt19937_64 rng(20270102);
    std::uniform_real_distribution<double> log_f(std::log(10.0), std::log(500000.0)), log_r(std::log(10.0), std::log(1e6));
    struct Run {
        Series capacitors;
        std::optional<Series> resistors;
        int designs;
    };
    // Trying every set of E96 capacitors with E96 R is some 2 million edge errors a design.
    const Run runs[] = {
        {Series::E6, Series::E96, 200},
        {Series::E12, Series::E96, 150},
        {Series::E24, Series::E96, 60},
        {Series::E48, Series::E96, 20},
        {Series::E96, Series::E96, 8},
        {Series::E12, Series::E24, 150},
        {Series::E96, Series::E24, 20},
        {Series::E6, std::nullopt, 300},
        {Series::E12, std::nullopt, 300},
        {Series::E24, std::nullopt, 300},
        {Series::E48, std::nullopt, 150},
        {Series::E96, std::nullopt, 100},
    };
    for (const Run& run : runs) {
        const int designs = std::max(1, run.designs * BRUTE_FORCE_SHARE_PER_CENT / 100);
        for (int i = 0; i < designs; ++i) {
            const double fu = std::round(std::exp(log_f(rng))), fo = std::round(std::exp(log_f(rng)));
            const double r = std::round(std::exp(log_r(rng)));
            const SetRequest q = request_for(fu, fo, r, run.capacitors, run.resistors);
            const StandardSet fast = calc::choose_standard_set(q), every = brute_force(q);
            ASSERT_EQ(describe(fast), describe(every))
                << fu << " " << fo << " " << r << " " << calc::series_name(run.capacitors) << " R "
                << (run.resistors ? calc::series_name(*run.resistors) : "kept");
        }
    }
}
