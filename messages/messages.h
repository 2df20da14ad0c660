// The language of what the program says on standard error and in --help: English, as the code
// writes it, or the user's where a catalogue has it (po/, German). The screens, the --calc
// rows, the picture and the SPICE deck say what they say in their own words, not through here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace messages {

// Takes the language from the locale (LC_MESSAGES, or LC_ALL and LANG as the C library reads
// them) and finds the catalogues. Once, at the start, before the first message is looked up;
// without it every message is the English one.
void choose_language();

// `english` in the chosen language, or itself where the catalogue has no translation. The text
// stays where it is for the rest of the run: a pointer to it may be kept.
const char* translated(const char* english);

// `pattern` with each "%s" in it replaced by the next of `parts`, in order; a "%s" beyond the
// parts stays as it is. What fills a message's blanks: a name typed, a list, a number.
std::string filled(std::string_view pattern, std::initializer_list<std::string_view> parts);

// The system's text for an error number, the same under every locale (the C library's English
// one), looked up without allocating.
const char* system_reason(int error);

}  // namespace messages
