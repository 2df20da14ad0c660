#include "standard_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/big_integer.h"

namespace calc {

using extended::Big;
using extended::Real;

namespace {

// The sign of x^power - digits × 10^exponent10, for a finite x > 0 and power 1 or 2. The
// doubles decide where they are far apart; beside equality, exact integers: x is its
// significand × 2^e, so both sides are integers once the powers of 2 and 5 are moved to the
// side where they multiply.
int compare_with_decimal(Real x, int power, std::uint64_t digits, int exponent10) {
    const double xd = x.to_double();
    const double left = power == 2 ? xd * xd : xd;
    const double right = times_power_of_ten(static_cast<long long>(digits), exponent10);
    if (std::fabs(left - right) > 1e-12 * std::max(left, right)) return left < right ? -1 : 1;
    const int biased = x.biased_exponent() == 0 ? 1 : x.biased_exponent();
    const int e = biased - Real::exponent_bias - 63;
    Big exact_left(x.significand()), exact_right(digits);
    if (power == 2) exact_left.multiply(Big(x.significand()));
    if (exponent10 >= 0) {
        exact_right.mul_pow5(exponent10);
    } else {
        exact_left.mul_pow5(-exponent10);
    }
    const int twos = power * e - exponent10;  // the left side's power of 2 over the right's
    if (twos >= 0) {
        exact_left.shift_left(twos);
    } else {
        exact_right.shift_left(-twos);
    }
    return compare(exact_left, exact_right);
}

// The sign of v - x.
int sign_against(const StandardValue& v, Real x) {
    return -compare_with_decimal(x, 1, static_cast<std::uint64_t>(v.digits), v.exponent10);
}

// Which of a and b lies nearer x on a logarithmic scale: negative for a, positive for b, 0
// when both are as near.
int nearer(const StandardValue& a, const StandardValue& b, Real x) {
    if (a == b) return 0;
    if (a.value() > b.value()) return -nearer(b, a, x);
    // a < b
    if (sign_against(b, x) <= 0) return 1;   // both at or below x: the larger
    if (sign_against(a, x) >= 0) return -1;  // both at or above x: the smaller
    // a < x < b: a is nearer when x / a < b / x, that is x² < a·b.
    const int c = compare_with_decimal(x, 2, static_cast<std::uint64_t>(a.digits) * static_cast<std::uint64_t>(b.digits),
                                       a.exponent10 + b.exponent10);
    return c;
}

// The bounds' own arithmetic rounds; they are widened by far more than that.
constexpr double bound_slack = 1e-12;
constexpr double window_widening = 1e-9;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The steps of a series whose values lie within [low, high].
struct StepRange {
    long first = 0, last = -1;
};

StepRange steps_within(Series s, double low, double high) {
    StepRange range{first_step_at_or_above(s, low), first_step_at_or_above(s, high)};
    if (series_step(s, range.last).value() > high) --range.last;
    return range;
}

// The search. Every set's edges obey 1/f1 - 1/f2 = 4π·R·C1, whatever C2 is: so an error bound
// on the edges bounds C1 for each R. For a given R and C1 both edges fall as C2 grows, each
// crossing its target once, so the error falls until C2 lies between the two crossings and
// rises beyond: the C2 worth trying are those between, and the nearest on either side.
class SetSearch {
public:
    explicit SetSearch(const SetRequest& request) : q_(request) {
        c1_steps_ = steps_within(q_.capacitors, q_.c1_farads / 10, q_.c1_farads * 10);
        c2_steps_ = steps_within(q_.capacitors, q_.c2_farads / 10, q_.c2_farads * 10);
        if (!q_.resistors) {
            r_ohms_[0] = q_.r_asked.to_double();
            r_count_ = 1;
            return;
        }
        // Half to twice R, decided exactly; nearest first, so that the bound tightens early.
        const double r = q_.r_asked.to_double();
        const Series s = *q_.resistors;
        for (long k = first_step_at_or_above(s, r / 2 * (1 - window_widening));; ++k) {
            const StandardValue v = series_step(s, k);
            if (v.value() > 2 * r * (1 + window_widening)) break;
            const bool from_half = compare_with_decimal(q_.r_asked, 1, 2 * static_cast<std::uint64_t>(v.digits), v.exponent10) <= 0;
            const bool to_twice = compare_with_decimal(q_.r_asked, 1, 5 * static_cast<std::uint64_t>(v.digits), v.exponent10 - 1) >= 0;
            if (from_half && to_twice && r_count_ < static_cast<int>(rs_.size())) rs_[static_cast<std::size_t>(r_count_++)] = v;
        }
        auto distance = [r](const StandardValue& v) { return std::max(v.value() / r, r / v.value()); };
        std::sort(rs_.begin(), rs_.begin() + r_count_,
                  [&](const StandardValue& a, const StandardValue& b) { return distance(a) < distance(b); });
        for (int i = 0; i < r_count_; ++i) r_ohms_[static_cast<std::size_t>(i)] = rs_[static_cast<std::size_t>(i)].value();
    }

    StandardSet choose() const {
        double best = infinity, second = infinity;
        StandardSet chosen;
        each_set(best, [&](const StandardSet& s) {
            if (s.error < best) {
                second = best;
                best = s.error;
                chosen = s;
            } else if (s.error < second) {
                second = s.error;
            }
        });
        if (!(second < best + equal_error)) return chosen;
        // Some equally good: all of them once more, for the one preferred.
        const double limit = best + equal_error;
        bool any = false;
        each_set(best, [&](const StandardSet& s) {
            if (s.error < limit && (!any || preferred(s, chosen, q_.r_asked))) {
                chosen = s;
                any = true;
            }
        });
        return chosen;
    }

private:
    // Calls visit for every set whose error may lie below bound + equal_error; bound may fall
    // meanwhile.
    template <typename Visit>
    void each_set(const double& bound, Visit&& visit) const {
        const Series s = q_.capacitors;
        const double difference = 1 / q_.target.lower - 1 / q_.target.upper;  // 4π·R·C1
        for (int i = 0; i < r_count_; ++i) {
            const double r = r_ohms_[static_cast<std::size_t>(i)];
            const std::optional<StandardValue> standard_r =
                q_.resistors ? std::optional<StandardValue>(rs_[static_cast<std::size_t>(i)]) : std::nullopt;
            // Outward from the C1 that would fit best, each way until the bound rules C1 out.
            const long middle = std::clamp(first_step_at_or_above(s, difference / (4 * calc_pi * r)),
                                           c1_steps_.first, c1_steps_.last + 1);
            for (long k = middle; k <= c1_steps_.last; ++k) {
                const StandardValue c1 = series_step(s, k);
                const double c1_value = c1.value();
                if (c1_value > c1_window(bound, r).last_value) break;
                each_c2(r, standard_r, c1, c1_value, visit);
            }
            for (long k = middle - 1; k >= c1_steps_.first; --k) {
                const StandardValue c1 = series_step(s, k);
                const double c1_value = c1.value();
                if (c1_value < c1_window(bound, r).first_value) break;
                each_c2(r, standard_r, c1, c1_value, visit);
            }
        }
    }

    struct Window {
        double first_value = 0, last_value = infinity;
    };

    // The C1 that can give an error below bound + equal_error with this R.
    Window c1_window(double bound, double r) const {
        const double e = bound + equal_error + bound_slack;
        if (!(e < 1)) return {};
        const double f1 = q_.target.lower, f2 = q_.target.upper;
        const double low = 1 / (f1 * (1 + e)) - 1 / (f2 * (1 - e));
        const double high = 1 / (f1 * (1 - e)) - 1 / (f2 * (1 + e));
        const double per_c1 = 4 * calc_pi * r;
        return {std::max(0.0, low / per_c1 * (1 - window_widening)), high / per_c1 * (1 + window_widening)};
    }

    template <typename Visit>
    void each_c2(double r, const std::optional<StandardValue>& standard_r, const StandardValue& c1, double c1_value,
                 Visit&& visit) const {
        const Series s = q_.capacitors;
        // The edges are K/(σ+1) and K/(σ-1), K = 1/(2π·R·C1), σ = √(1 + C2/C1): each meets
        // its target at one σ.
        const double k = 1 / (2 * calc_pi * r * c1_value);
        const double to_lower = k / q_.target.lower - 1, to_upper = k / q_.target.upper + 1;
        const double sigma_low = std::max(1.0, std::min(to_lower, to_upper));
        const double sigma_high = std::max(1.0, std::max(to_lower, to_upper));
        const double c2_low = c1_value * (sigma_low * sigma_low - 1) * (1 - window_widening);
        const double c2_high = c1_value * (sigma_high * sigma_high - 1) * (1 + window_widening);
        // One more on either side than the nearest ones: it costs little, and then no rounding
        // of the crossings can decide.
        const long from = std::max(c2_steps_.first, (c2_low > 0 ? first_step_at_or_above(s, c2_low) : c2_steps_.first) - 2);
        const long to = std::min(c2_steps_.last, (c2_high > 0 ? first_step_at_or_above(s, c2_high) : c2_steps_.first) + 1);
        for (long j = from; j <= to; ++j) {
            StandardSet set;
            set.c1 = c1;
            set.c2 = series_step(s, j);
            set.r = standard_r;
            set.r_ohms = r;
            set.error = edge_error(q_.target, r, c1_value, set.c2.value());
            visit(set);
        }
    }

    const SetRequest& q_;
    StepRange c1_steps_, c2_steps_;
    // Half to twice R spans 0.6 of a decade: 59 values of E96 at most.
    static constexpr std::size_t most_rs = most_values_per_decade * 2 / 3 + 2;
    std::array<StandardValue, most_rs> rs_{};
    std::array<double, most_rs> r_ohms_{};
    int r_count_ = 0;
};

}  // namespace

double edge_error(const BandEdges& target, double r_ohms, double c1_farads, double c2_farads) {
    const BandEdges e = band_edges(band_filter_of_parts(r_ohms, c1_farads, c2_farads));
    return std::max(std::fabs(e.lower / target.lower - 1), std::fabs(e.upper / target.upper - 1));
}

bool preferred(const StandardSet& a, const StandardSet& b, Real r_asked) {
    if (a.r && b.r && !(*a.r == *b.r)) {
        if (const int n = nearer(*a.r, *b.r, r_asked)) return n < 0;
        return a.r->value() < b.r->value();
    }
    if (!(a.c2 == b.c2)) return a.c2.value() > b.c2.value();
    return a.c1.value() < b.c1.value();
}

StandardSet choose_standard_set(const SetRequest& request) { return SetSearch(request).choose(); }

}  // namespace calc
