// Named fields for scripts, written as a JSON Lines object or a CSV row: the writers. What the
// fields of a design are is app/design_record.h's table.
#pragma once

#include <cstddef>
#include <string>
#include <span>
#include <string_view>

namespace calc {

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
    std::string text;  // the text, or the codes joined with ";"
    double number = 0;

    void set(std::string_view t) {
        kind = Kind::text;
        text.assign(t.data(), t.size());
    }
    void set(double x) {
        kind = Kind::number;
        number = x;
    }
    void clear() { kind = Kind::none; }
    // A list of codes, each added after; none is an empty list. A code holds no ";".
    void start_codes() {
        kind = Kind::codes;
        text.clear();
    }
    void add_code(std::string_view code) {
        if (!text.empty()) text += ';';
        text.append(code.data(), code.size());
    }
};

// One JSON object on one line, each name a key with its value, in order, ended by a newline.
void append_json(std::string& out, std::span<const std::string_view> names, std::span<const FieldValue> values);

// The CSV header row of these names and one row of values (RFC 4180: a field with a comma, a
// quote or a line break is quoted, its quotes doubled; rows end in a line feed, as text lines
// do here; '.' is the decimal sign).
void append_csv_header(std::string& out, std::span<const std::string_view> names);
void append_csv(std::string& out, std::span<const FieldValue> values);

}  // namespace calc
