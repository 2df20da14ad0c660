/*
 * Turns the three values into the fixed byte image that a save writes and turns such bytes back
 * into values; both directions rely on the same order, fu, fo, r, packed without gaps from byte 0.
 */
#include "layout.h"

#include <algorithm>
#include <string_view>

#include "bounds.h"

namespace settings {

namespace {

// The note after the values, for whoever opens the file: its lines and what ends each.
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view what_the_file_holds = " In dieser Datei sind Ihre Einstellwerte zwischengespeichert.";
constexpr std::string_view which_follow = " Es sind folgende:";
constexpr std::string_view which_values = " Frequenzen und Widerstand!";

// The copies in file_image check no bounds, so this sum must match the array: 30 + 5 * 2 + 61 + 18
// + 27 = 146. A changed text or line end stops the build here.
static_assert(values_size + 5 * line_end.size() + what_the_file_holds.size() + which_follow.size() +
                  which_values.size() ==
              file_size);

}  // namespace

FileImage file_image(extended::Real fu, extended::Real fo, extended::Real r) {
    FileImage f{};
    auto out = f.begin();
    for (extended::Real v : {fu, fo, r}) {
        ExtendedBytes b = encode_extended(v);
        out = std::copy(b.begin(), b.end(), out);
    }
    for (std::string_view piece :
         {line_end, line_end, what_the_file_holds, line_end, which_follow, line_end, which_values, line_end})
        out = std::copy(piece.begin(), piece.end(), out);
    return f;
}

std::optional<Values> values_from_image(const unsigned char* bytes, std::size_t size) {
    if (size < values_size) return std::nullopt;
    extended::Real v[3];
    for (int i = 0; i < 3; ++i) {
        ExtendedBytes b;
        // Value i starts at byte 10 * i, so r (i = 2) takes bytes 20 to 29, the last ones the size
        // check vouches for.
        for (std::size_t k = 0; k < b.size(); ++k) b[k] = bytes[10 * i + k];
        v[i] = decode_extended(b);
        // One bad value rejects all three, so a caller never gets a partial set.
        if (v[i].is_invalid_encoding() || !showable(v[i])) return std::nullopt;
    }
    return Values{v[0], v[1], v[2]};
}

}  // namespace settings
