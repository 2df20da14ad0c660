#include "messages.h"

#include <cstring>

namespace messages {

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> parts) {
    std::string text;
    const std::string_view* part = parts.begin();
    for (;;) {
        const std::size_t at = pattern.find("%s");
        if (at == pattern.npos || part == parts.end()) break;
        text.append(pattern.substr(0, at)).append(*part++);
        pattern.remove_prefix(at + 2);
    }
    return text.append(pattern);
}

// glibc's strerror asks the message catalogues and allocates doing so (seen with glibc 2.41, in
// the C locale too), and under a German locale answers in German; its table of texts answers
// from memory it has, in one language.
const char* system_reason(int error) {
#if defined(QUORVEL_HAVE_STRERRORDESC_NP)
    if (const char* text = strerrordesc_np(error)) return text;
#endif
    return std::strerror(error);
}

}  // namespace messages
