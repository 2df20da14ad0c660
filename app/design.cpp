/*
 * Works out one design from the three values: the exact capacitors, converted to farads, feed both
 * the exact band filter and the choice of standard parts.
 */
#include "design.h"

namespace app {

Design design_of(const Parameters& v, const calc::PartsChoice& choice) {
    const filter::Results z = filter::compute(v.fu, v.fo, v.r);
    calc::ExactDesign exact;
    exact.c1_farads = farads(z.C1);
    exact.c2_farads = farads(z.C2);
    exact.f_hz = z.F.to_double();
    exact.q = z.Q.to_double();
    exact.r = v.r;
    return {z, calc::band_filter_of_parts(v.r.to_double(), exact.c1_farads, exact.c2_farads),
            calc::standard_parts(exact, choice)};
}

}  // namespace app
