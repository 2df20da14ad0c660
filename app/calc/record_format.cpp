#include "record_format.h"

#include <cmath>

#include "app/calc/quoted.h"
#include "double_text.h"

namespace calc {

namespace {

// Quotes only where needed: 4,7 nF becomes "4,7 nF", while 4.7 nF goes out bare. An empty text
// looks the same as a field with no value.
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
        // Where char is signed, bytes from 0x80 up would otherwise be negative and pass for
        // control characters.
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
            // Only one byte is skipped, so reading resumes at the very next one.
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

void append_json(std::string& out, std::span<const std::string_view> names, std::span<const FieldValue> values) {
    out += '{';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += '"';
        out += names[i];
        out += "\":";
        const FieldValue& v = values[i];
        switch (v.kind) {
            case FieldValue::Kind::none: out += "null"; break;
            case FieldValue::Kind::text: append_json_string(out, v.text); break;
            case FieldValue::Kind::number: append_number(out, v.number); break;
            case FieldValue::Kind::codes: append_json_codes(out, v.text); break;
        }
    }
    out += "}\n";
}

void append_csv_header(std::string& out, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        out += names[i];
    }
    out += '\n';
}

void append_csv(std::string& out, std::span<const FieldValue> values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        const FieldValue& v = values[i];
        if (v.kind == FieldValue::Kind::text || v.kind == FieldValue::Kind::codes) {
            append_csv_field(out, v.text);
        } else if (v.kind == FieldValue::Kind::number && std::isfinite(v.number)) {
            append_number(out, v.number);
        }
    }
    out += '\n';
}

}  // namespace calc
