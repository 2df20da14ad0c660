/*
 * Converts raw bytes to spaced hex and back, and builds the expected settings file from such hex
 * and a fixed note.
 */
#include "support/bytes.h"

#include <cstdio>
#include <sstream>

namespace support {

std::string spaced_hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // Two digits, the space and the closing null fill these four bytes exactly.
        char b[4];
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    // Each byte left a space behind it; empty input left none.
    if (!out.empty()) out.pop_back();
    return out;
}

std::string from_spaced_hex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // stoi throws where it finds no hex digit to read.
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

std::string settings_file(const std::string& values_hex) {
    return from_spaced_hex(values_hex) +
           "\r\n\r\n In dieser Datei sind Ihre Einstellwerte zwischengespeichert.\r\n Es sind "
           "folgende:\r\n Frequenzen und Widerstand!\r\n";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace support
