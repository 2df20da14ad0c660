#include "calc_mode.h"

#include <optional>

#include "app/calc/spice_deck.h"
#include "app/calc/standard_parts.h"
#include "app/calc/value_argument.h"
#include "console/cp437.h"
#include "console/presenter.h"
#include "filter/filter.h"
#include "quorvel.h"
#include "quoted.h"

namespace app {

namespace {

constexpr int first_row = 18, last_row = 23;
constexpr const char* esc_hint = "Mit (ESC) Programm beenden!";

extended::Real value_of(const calc::ExtendedParts& p) {
    return extended::Real::from_parts(p.negative, p.biased_exponent, p.significand);
}

std::string usage_error(const std::string& message) {
    return "quorvel: " + message + " (siehe quorvel --help)\n";
}

}  // namespace

std::vector<std::string> results_panel_rows(extended::Real fu, extended::Real fo, extended::Real r) {
    draw_results(Parameters{fu, fo, r});
    const console::Screen& screen = console::screen();
    std::vector<std::string> rows;
    for (int row = first_row; row <= last_row; ++row) {
        std::string bytes;
        for (int col = 1; col <= console::Screen::cols; ++col) bytes += static_cast<char>(screen.at(col, row).ch);
        // The hint is for the screen, where ESC leaves; here there is nothing to leave.
        if (auto hint = bytes.find(esc_hint); hint != std::string::npos) bytes.erase(hint);
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        std::string text;
        for (unsigned char b : bytes) console::append_utf8(text, b);
        rows.push_back(text);
    }
    return rows;
}

Answer calc_output(const std::vector<std::string>& operands, const std::string& series, bool spice) {
    if (operands.size() != 3) {
        return {true, usage_error("--calc braucht genau drei Werte: FU FO R"), usage_status};
    }
    std::optional<calc::Series> s = calc::series_named(series.empty() ? "E12" : series);
    if (!s) {
        return {true, usage_error("--series " + quoted(series) + ": erlaubt sind E6, E12, E24, E48, E96"), usage_status};
    }
    const char* names[] = {"FU", "FO", "R"};
    const calc::Quantity quantities[] = {calc::Quantity::frequency, calc::Quantity::frequency,
                                         calc::Quantity::resistance};
    extended::Real values[3];
    for (int i = 0; i < 3; ++i) {
        std::string message;
        std::optional<calc::ExtendedParts> v = calc::parse_argument(names[i], operands[i], quantities[i], message);
        if (!v) return {true, message + "\n", usage_status};
        values[i] = value_of(*v);
    }
    const extended::Real fu = values[0], fo = values[1], r = values[2];

    const filter::Results z = filter::compute(fu, fo, r);
    const double c1 = z.C1.to_double() * 1e-9, c2 = z.C2.to_double() * 1e-9;
    const calc::StandardParts parts =
        calc::standard_parts(z.F.to_double(), z.Q.to_double(), c1, c2, r.to_double(), *s);
    if (spice) {
        return {false, calc::spice_deck({fu.to_double(), fo.to_double(), r.to_double(), c1, c2, parts, *s}), 0};
    }

    std::string text;
    for (const std::string& row : results_panel_rows(fu, fo, r)) text += row + "\n";
    // What the exact parts do, from the parts themselves, as for the standard ones below.
    for (const std::string& row : calc::band_rows(calc::band_filter_of_parts(r.to_double(), c1, c2)))
        text += row + "\n";
    text += "\n";
    for (const std::string& row : calc::standard_parts_rows(parts, *s)) text += row + "\n";
    return {false, text, 0};
}

}  // namespace app
