#include "record_format.h"

#include <cmath>

#include "app/quoted.h"
#include "double_text.h"

namespace calc {

namespace {

// clang-format off
constexpr std::array<std::string_view, field_count> names = {
    "line",
    "fu", "fo", "r",
    "fu_hz", "fo_hz", "r_ohm",
    "centre_khz", "centre_hz",
    "bandwidth_khz", "bandwidth_hz",
    "q", "q_value",
    "c1_nf", "c1_pf", "c1_farad",
    "c2_nf", "c2_pf", "c2_farad",
    "edge_lower", "edge_lower_hz", "edge_upper", "edge_upper_hz",
    "gain", "gain_value", "gain_db", "gain_db_value",
    "series",
    "part_c1", "part_c1_farad", "part_c1_deviation", "part_c1_deviation_pct",
    "part_c2", "part_c2_farad", "part_c2_deviation", "part_c2_deviation_pct",
    "part_centre", "part_centre_hz", "part_centre_deviation", "part_centre_deviation_pct",
    "part_q", "part_q_value", "part_q_deviation", "part_q_deviation_pct",
    "part_edge_lower", "part_edge_lower_hz", "part_edge_upper", "part_edge_upper_hz",
    "part_gain", "part_gain_value", "part_gain_db", "part_gain_db_value",
    "part_r", "part_r_ohm", "part_r_deviation", "part_r_deviation_pct", "part_r_series",
    "gbw_needed_hz", "part_gbw_needed_hz", "input_impedance_ohm", "part_input_impedance_ohm",
    "swing_v", "max_input_v", "part_max_input_v",
    "c_tolerance_pct", "r_tolerance_pct", "within_pct",
    "tol_edge_lower_min_hz", "tol_edge_lower_max_hz", "tol_edge_upper_min_hz", "tol_edge_upper_max_hz",
    "tol_edge_lower_p05_hz", "tol_edge_lower_p50_hz", "tol_edge_lower_p95_hz",
    "tol_edge_upper_p05_hz", "tol_edge_upper_p50_hz", "tol_edge_upper_p95_hz",
    "tol_yield_pct",
    "warnings",
};
// clang-format on
static_assert(!names[field_count - 1].empty(), "a name for every field");

void append_csv_field(std::string& out, std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The shortest decimal text that reads back as the same double ("9400", "1.1467391304347826e-11");
// "null" for a value that is not finite, which JSON has no number for.
void append_number(std::string& out, double x) {
    if (!std::isfinite(x)) {
        out += "null";
        return;
    }
    // The ECMAScript form is JSON's: no "+" before a mantissa, an exponent only far out.
    out += shortest_text(x);
}

// s as a JSON string, quotes included: control characters, '"' and '\' escaped, bytes that are
// no UTF-8 replaced by U+FFFD so that the line stays valid JSON.
void append_json_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
        } else if (std::size_t n = app::quoting::utf8_sequence(s.substr(i))) {
            out.append(s.data() + i, n);
            i += n;
        } else {
            out += "\uFFFD";
            ++i;
        }
    }
    out += '"';
}

// Codes joined with ";" as a JSON array of strings: [] for none.
void append_json_codes(std::string& out, std::string_view joined) {
    out += '[';
    for (std::size_t start = 0; start < joined.size();) {
        std::size_t end = joined.find(';', start);
        if (end == std::string_view::npos) end = joined.size();
        if (start > 0) out += ',';
        append_json_string(out, joined.substr(start, end - start));
        start = end + 1;
    }
    out += ']';
}

}  // namespace

void append_json(std::string& out, const Record& record) {
    out += '{';
    for (std::size_t i = 0; i < field_count; ++i) {
        if (i) out += ',';
        out += '"';
        out += names[i];
        out += "\":";
        const FieldValue& v = record[i];
        switch (v.kind) {
            case FieldValue::Kind::none: out += "null"; break;
            case FieldValue::Kind::text: append_json_string(out, v.text); break;
            case FieldValue::Kind::number: append_number(out, v.number); break;
            case FieldValue::Kind::codes: append_json_codes(out, v.text); break;
        }
    }
    out += "}\n";
}

void append_csv_header(std::string& out) {
    for (std::size_t i = 0; i < field_count; ++i) {
        if (i) out += ',';
        out += names[i];
    }
    out += '\n';
}

void append_csv(std::string& out, const Record& record) {
    for (std::size_t i = 0; i < field_count; ++i) {
        if (i) out += ',';
        const FieldValue& v = record[i];
        if (v.kind == FieldValue::Kind::text || v.kind == FieldValue::Kind::codes) {
            append_csv_field(out, v.text);
        } else if (v.kind == FieldValue::Kind::number && std::isfinite(v.number)) {
            append_number(out, v.number);
        }
    }
    out += '\n';
}

}  // namespace calc
