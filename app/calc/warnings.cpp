/*
 * Judges a design's figures against fixed limits and looks up each warning's code, group and
 * German text in one table. warnings_of turns facts into enumerators; the other functions turn an
 * enumerator back into its row by plain indexing. That relies on the table standing in the
 * enumeration's order, which is checked at compile time. A new warning therefore needs an
 * enumerator, a row at the same place and a condition in warnings_of.
 */
#include "warnings.h"

#include <cstddef>
#include <iterator>

#include "standard_parts.h"

namespace calc {

namespace {

// Farads and hertz. The comparisons are strict, so a value equal to a limit draws no warning.
constexpr double smallest_capacitor = 10e-12;  // board strays are a few pF
constexpr double largest_capacitor = 10e-6;    // beyond, no film capacitor of sensible size
constexpr double largest_gbw = 100e6;          // beyond, few amplifiers and a hard layout

// The compiler checks only the place of `warning`; code, flag and text must be matched to it by
// hand. Scripts read `code`, so changing one breaks them.
struct Entry {
    Warning warning;
    std::string_view code;
    bool standard_set;
    const char* text;
};

// clang-format off
constexpr Entry entries[] = {
    {Warning::c1_below_10pf, "c1_below_10pf", false,
     "C1 unter 10 pF: Streukapazitäten der Platine verschieben das Band; ein kleineres R wählen"},
    {Warning::c1_above_10uf, "c1_above_10uf", false,
     "C1 über 10 µF: kaum als Folienkondensator zu haben; ein größeres R wählen"},
    {Warning::c2_below_10pf, "c2_below_10pf", false,
     "C2 unter 10 pF: Streukapazitäten der Platine verschieben das Band; ein kleineres R wählen"},
    {Warning::c2_above_10uf, "c2_above_10uf", false,
     "C2 über 10 µF: kaum als Folienkondensator zu haben; ein größeres R wählen"},
    {Warning::bandwidth_forced_1hz, "bandwidth_forced_1hz", false,
     "die Grenzen liegen weniger als 1 Hz auseinander, gerechnet ist mit 1 Hz; weiter auseinanderlegen"},
    {Warning::centre_gain_below_1, "centre_gain_below_1", false,
     "Güte unter 0,707: das Filter dämpft auch in der Mitte; ein schmaleres Band oder eine Verstärkerstufe dahinter"},
    {Warning::gbw_above_100mhz, "gbw_above_100mhz", false,
     "der Verstärker braucht über 100 MHz Verstärkungs-Bandbreite-Produkt; ein breiteres Band wählen"},
    {Warning::gbw_unreachable, "gbw_unreachable", false,
     "kein Verstärker mit Leerlaufverstärkung 1e5 hält die Grenzen auf 1 %; ein breiteres Band wählen"},
    {Warning::part_c1_below_10pf, "part_c1_below_10pf", true,
     "C1 unter 10 pF: Streukapazitäten der Platine verschieben das Band; ein kleineres R wählen"},
    {Warning::part_c1_above_10uf, "part_c1_above_10uf", true,
     "C1 über 10 µF: kaum als Folienkondensator zu haben; ein größeres R wählen"},
    {Warning::part_c2_below_10pf, "part_c2_below_10pf", true,
     "C2 unter 10 pF: Streukapazitäten der Platine verschieben das Band; ein kleineres R wählen"},
    {Warning::part_c2_above_10uf, "part_c2_above_10uf", true,
     "C2 über 10 µF: kaum als Folienkondensator zu haben; ein größeres R wählen"},
    {Warning::part_gbw_above_100mhz, "part_gbw_above_100mhz", true,
     "der Verstärker braucht über 100 MHz Verstärkungs-Bandbreite-Produkt; ein breiteres Band wählen"},
    {Warning::part_gbw_unreachable, "part_gbw_unreachable", true,
     "kein Verstärker mit Leerlaufverstärkung 1e5 hält die Grenzen auf 1 %; ein breiteres Band wählen"},
};
// clang-format on

constexpr bool in_order() {
    // Row i must carry the enumerator of value i: c2_below_10pf is 2 and stands third.
    for (std::size_t i = 0; i < std::size(entries); ++i)
        if (static_cast<std::size_t>(entries[i].warning) != i) return false;
    return true;
}
// The order alone would also hold for a table that stops early, so the size is compared with the
// last enumerator plus one, 13 + 1 = 14. An enumerator added at the end has to replace
// part_gbw_unreachable here.
static_assert(in_order() && std::size(entries) == static_cast<std::size_t>(Warning::part_gbw_unreachable) + 1,
              "one entry a warning, in the enumeration's order");

// There is no range check: w must be a declared enumerator.
const Entry& entry(Warning w) { return entries[static_cast<std::size_t>(w)]; }

}  // namespace

std::vector<Warning> warnings_of(const WarningFacts& f) {
    std::vector<Warning> out;
    // The order of the calls below is the order of the result, so it has to follow the
    // enumeration.
    auto when = [&out](bool condition, Warning w) {
        if (condition) out.push_back(w);
    };
    when(f.c1_farads < smallest_capacitor, Warning::c1_below_10pf);
    when(f.c1_farads > largest_capacitor, Warning::c1_above_10uf);
    when(f.c2_farads < smallest_capacitor, Warning::c2_below_10pf);
    when(f.c2_farads > largest_capacitor, Warning::c2_above_10uf);
    when(f.bandwidth_forced, Warning::bandwidth_forced_1hz);
    // The gain is 2Q², which reaches 1 at Q ≈ 0.707, the figure in the German text; Q = 0.6 gives
    // 0.72 and warns.
    when(f.centre_gain < 1, Warning::centre_gain_below_1);
    // The value is read only if there is one. Without it the next line warns instead, so at most
    // one of the two appears.
    when(f.gbw_hz && *f.gbw_hz > largest_gbw, Warning::gbw_above_100mhz);
    when(!f.gbw_hz, Warning::gbw_unreachable);
    // The standard set is judged apart from the exact parts: an exact C1 of 9.9 pF beside a
    // standard 11 pF draws c1_below_10pf alone.
    when(f.part_c1_farads < smallest_capacitor, Warning::part_c1_below_10pf);
    when(f.part_c1_farads > largest_capacitor, Warning::part_c1_above_10uf);
    when(f.part_c2_farads < smallest_capacitor, Warning::part_c2_below_10pf);
    when(f.part_c2_farads > largest_capacitor, Warning::part_c2_above_10uf);
    when(f.part_gbw_hz && *f.part_gbw_hz > largest_gbw, Warning::part_gbw_above_100mhz);
    when(!f.part_gbw_hz, Warning::part_gbw_unreachable);
    return out;
}

// The view points into a string literal, so it stays valid for the whole run.
std::string_view warning_code(Warning w) { return entry(w).code; }

bool about_standard_set(Warning w) { return entry(w).standard_set; }

std::string warning_row(Warning w) { return labelled_row("Warnung", entry(w).text); }

}  // namespace calc
