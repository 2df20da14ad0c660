// The nearest standard value at the boundary between two neighbours of a series: the one whose
// distance in log10 is smaller, and where both distances come out the same, the smaller value.
#include "app/calc/standard_parts.h"

#include <gtest/gtest.h>

#include <cmath>

using calc::Series;

TEST(StandardParts, AtTheBoundaryTheSmallerNeighbourTakesATie) {
    for (Series s : {Series::E6, Series::E12, Series::E24, Series::E48, Series::E96}) {
        SCOPED_TRACE(calc::series_name(s));
        const auto values = calc::series_values(s);
        // Within the table's own decade (10 to 100, or 100 to 1000) a value's log10 is that of
        // its digits, so the distances below are the ones nearest_standard weighs.
        int ties = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool last = i + 1 == values.size();
            const double a = values[i], b = last ? values[0] * 10.0 : values[i + 1];
            const double la = std::log10(a), lb = std::log10(b);
            // The doubles around the geometric mean, the boundary on a logarithmic scale.
            double x = std::sqrt(a * b);
            for (int k = 0; k < 100; ++k) x = std::nextafter(x, 0.0);
            for (int k = 0; k < 200; ++k, x = std::nextafter(x, b)) {
                const double lx = std::log10(x);
                const double to_a = lx - la, to_b = lb - lx;
                ties += to_a == to_b;
                const double want = to_a <= to_b ? a : b;
                EXPECT_EQ(calc::nearest_standard(x, s).value(), want)
                    << "at " << x << " between " << a << " and " << b;
            }
        }
        // Not a case the search above may miss altogether.
        EXPECT_GT(ties, 0);
    }
}
