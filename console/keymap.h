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
    enum Kind : unsigned char {
        none,
        character,
        extended
    };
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
    // A later entry for the same bytes replaces the earlier one. Bytes longer than
    // longest_entry are left out: no terminal sends so much for one key.
    void add(std::string_view bytes, Key key);
    // Room for `more` entries beyond those there are, taken at once.
    void reserve_more(std::size_t more) { entries_.reserve(entries_.size() + more); }

    static constexpr std::size_t longest_entry = 15;

    struct Match {
        std::size_t length = 0;  // of the longest entry the input begins with; 0 for none
        Key key;
        bool more = false;  // all the input is the start of a longer entry
    };
    Match longest(const unsigned char* s, std::size_t n) const;

private:
    // A thousand of them, kept small: the bytes in place rather than in strings of their own.
    struct Entry {
        char text[longest_entry];
        unsigned char size;
        Key key;
        std::string_view bytes() const { return {text, size}; }
    };
    std::vector<Entry> entries_;  // sorted by bytes, each bytes once
};

// The xterm, rxvt and Linux console sequences, whatever TERM says: shared, and a table of
// one's own to add to (with room for `more` entries).
const std::shared_ptr<const SequenceTable>& builtin_sequences();
SequenceTable builtin_sequences_with_room(std::size_t more);

// The scan code of an extended key with modifiers (Alt before Ctrl before Shift, as the PC
// BIOS ranks them), -1 where the PC keyboard has none.
int scan_code(ExtKey key, unsigned mods);

// The scan code the PC keyboard gives for Alt with the key that types the ASCII byte c,
// -1 where it gives none.
int alt_scan_code(unsigned char c);

}  // namespace console
