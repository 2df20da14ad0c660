// One design as named fields for scripts, written as a JSON Lines object or a CSV row. The
// names and their order are the ones the manual pages list; a script may rely on them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

// The fields in the order they are written. Texts are the figures exactly as the text output
// shows them (units in the name where the unit is fixed, in the text where the text chooses
// it); numbers are the same figures as doubles in SI units (Hz, ohm, farad, per cent).
// clang-format off
enum class Field : std::size_t {
    line,                       // input line number, nothing for values given as arguments
    fu, fo, r,                  // the values as typed
    fu_hz, fo_hz, r_ohm,        // the values as read
    centre_khz, centre_hz,
    bandwidth_khz, bandwidth_hz,
    q, q_value,
    c1_nf, c1_pf, c1_farad,
    c2_nf, c2_pf, c2_farad,
    // what the exact parts do: the -3 dB edges, the gain at the centre, plain and in dB
    edge_lower, edge_lower_hz, edge_upper, edge_upper_hz, gain, gain_value, gain_db, gain_db_value,
    series,
    part_c1, part_c1_farad, part_c1_deviation, part_c1_deviation_pct,
    part_c2, part_c2_farad, part_c2_deviation, part_c2_deviation_pct,
    part_centre, part_centre_hz, part_centre_deviation, part_centre_deviation_pct,
    part_q, part_q_value, part_q_deviation, part_q_deviation_pct,
    part_edge_lower, part_edge_lower_hz, part_edge_upper, part_edge_upper_hz,
    part_gain, part_gain_value, part_gain_db, part_gain_db_value,
    part_r, part_r_ohm, part_r_deviation, part_r_deviation_pct, part_r_series,
    // what the amplifier must be and what the filter asks of the source, for both sets of parts
    gbw_needed_hz, part_gbw_needed_hz, input_impedance_ohm, part_input_impedance_ohm,
    swing_v, max_input_v, part_max_input_v,
    // what the standard set's tolerances do to its band
    c_tolerance_pct, r_tolerance_pct, within_pct,
    tol_edge_lower_min_hz, tol_edge_lower_max_hz, tol_edge_upper_min_hz, tol_edge_upper_max_hz,
    tol_edge_lower_p05_hz, tol_edge_lower_p50_hz, tol_edge_lower_p95_hz,
    tol_edge_upper_p05_hz, tol_edge_upper_p50_hz, tol_edge_upper_p95_hz,
    tol_yield_pct,
    warnings,                   // a list of codes
    count
};
// clang-format on

inline constexpr std::size_t field_count = static_cast<std::size_t>(Field::count);

// A field's value: a text, a number, a list of codes (a JSON array of strings; in CSV joined
// with ";"), or nothing (JSON null, an empty CSV field).
struct FieldValue {
    enum class Kind : unsigned char {
        none,
        text,
        number,
        codes
    };
    Kind kind = Kind::none;
    std::string text;
    double number = 0;
};

class Record {
public:
    void set(Field f, std::string_view text) {
        FieldValue& v = at(f);
        v.kind = FieldValue::Kind::text;
        v.text.assign(text.data(), text.size());
    }
    void set(Field f, double number) {
        FieldValue& v = at(f);
        v.kind = FieldValue::Kind::number;
        v.number = number;
    }
    // The codes, each without a ";", joined in `text`.
    template <typename Codes>
    void set_codes(Field f, const Codes& codes) {
        FieldValue& v = at(f);
        v.kind = FieldValue::Kind::codes;
        v.text.clear();
        for (std::string_view code : codes) {
            if (!v.text.empty()) v.text += ';';
            v.text.append(code.data(), code.size());
        }
    }
    void clear(Field f) { at(f).kind = FieldValue::Kind::none; }
    const FieldValue& operator[](std::size_t i) const { return values_[i]; }

private:
    FieldValue& at(Field f) { return values_[static_cast<std::size_t>(f)]; }
    std::array<FieldValue, field_count> values_;
};

// One JSON object on one line, its keys in field order, ended by a newline.
void append_json(std::string& out, const Record& record);

// The CSV header row and one row of a design (RFC 4180: a field with a comma, a quote or a
// line break is quoted, its quotes doubled; rows end in a line feed, as text lines do here;
// '.' is the decimal sign).
void append_csv_header(std::string& out);
void append_csv(std::string& out, const Record& record);

}  // namespace calc
