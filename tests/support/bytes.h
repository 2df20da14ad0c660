// Bytes and text as the tests write them down: bytes as spaced hex ("0C 40"), the settings file
// spelled out byte for byte, and text split into lines.
#pragma once

#include <string>
#include <vector>

namespace support {

// "00 0C 40": each byte as two upper-case hex digits, one space between.
std::string spaced_hex(const std::string& bytes);

// The bytes of spaced hex; spaces anywhere are passed over.
std::string from_spaced_hex(const std::string& text);

// The 146 bytes of a settings file as the tests expect them: the three values (30 bytes, given
// as spaced hex) and the note for a reader after them. Written out here rather than taken from
// the program, so that a slip in the program's own image shows.
std::string settings_file(const std::string& values_hex);

// The lines of `text`, without their '\n'; a last line without one counts too.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace support
