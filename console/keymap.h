// The key decoder's knowledge: which byte sequences are which keys, and which PC codes the keys
// give. Inside console/ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys.h"

namespace console {

// A decoded key, before it becomes PC codes.
struct Key {
    enum Kind : unsigned char { none, character, extended };
    Kind kind = none;
    unsigned char value = 0;  // the code page 437 character, or the ExtKey
    unsigned char mods = 0;

    static Key chr(unsigned char c, unsigned char mods = 0) { return {character, c, mods}; }
    static Key ext(ExtKey k, unsigned char mods = 0) {
        return {extended, static_cast<unsigned char>(k), mods};
    }
};

// Byte sequences and their keys, searched for the longest one that input begins with.
class SequenceTable {
public:
    // A later entry for the same bytes replaces the earlier one.
    void add(std::string_view bytes, Key key);

    struct Match {
        std::size_t length = 0;  // of the longest entry the input begins with; 0 for none
        Key key;
        bool more = false;  // all the input is the start of a longer entry
    };
    Match longest(const unsigned char* s, std::size_t n) const;

private:
    struct Entry {
        std::string bytes;
        Key key;
    };
    std::vector<Entry> entries_;  // sorted by bytes, each bytes once
};

// The xterm, rxvt and Linux console sequences, whatever TERM says.
const std::shared_ptr<const SequenceTable>& builtin_sequences();

// The scan code of an extended key with modifiers (Alt before Ctrl before Shift, as the PC
// BIOS ranks them), -1 where the PC keyboard has none.
int scan_code(ExtKey key, unsigned mods);

// The scan code the PC keyboard gives for Alt with the key that types the ASCII byte c,
// -1 where it gives none.
int alt_scan_code(unsigned char c);

}  // namespace console
