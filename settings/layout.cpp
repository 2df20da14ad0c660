/*
 * Builds the file image in memory: the encoded values, then the note in CRLF lines.
 */
#include "layout.h"

#include <algorithm>
#include <string_view>

namespace settings {

namespace {

constexpr std::string_view textd = "\r\n";
constexpr std::string_view text = " In dieser Datei sind Ihre Einstellwerte zwischengespeichert.";
constexpr std::string_view text3 = " Es sind folgende:";
constexpr std::string_view text1 = " Frequenzen und Widerstand!";

// 30 + 10 + 61 + 18 + 27 = 146. The 5 must match the line ends listed in file_image, whose copies
// check no bounds.
static_assert(values_size + 5 * textd.size() + text.size() + text3.size() + text1.size() ==
              file_size);

}  // namespace

FileImage file_image(extended::Real fu, extended::Real fo, extended::Real r) {
    FileImage f{};
    auto out = f.begin();
    for (extended::Real v : {fu, fo, r}) {
        ExtendedBytes b = encode_extended(v);
        out = std::copy(b.begin(), b.end(), out);
    }
    // The doubled line end sets the note off from the binary values.
    for (std::string_view piece : {textd, textd, text, textd, text3, textd, text1, textd})
        out = std::copy(piece.begin(), piece.end(), out);
    return f;
}

}  // namespace settings
