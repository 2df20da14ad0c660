// A path in a buffer of fixed size. The save runs in the exit sequence, where nothing may
// allocate: memory may be short by then, and the values must still reach their file.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace settings {

#ifdef PATH_MAX
inline constexpr std::size_t path_capacity = PATH_MAX;
#else
inline constexpr std::size_t path_capacity = 4096;
#endif

struct PathText {
    char text[path_capacity] = "";
    std::size_t size = 0;

    std::string_view view() const { return {text, size}; }
    const char* c_str() const { return text; }
    bool empty() const { return size == 0; }
    void clear() { resize(0); }
    void resize(std::size_t n) {
        size = n;
        text[n] = '\0';
    }
    // False, and the text as it was, when it would not fit.
    bool assign(std::string_view s) {
        if (s.size() >= path_capacity) return false;
        std::memmove(text, s.data(), s.size());  // s may lie in text itself
        resize(s.size());
        return true;
    }
    bool append(std::string_view more) {
        if (size + more.size() >= path_capacity) return false;
        std::memcpy(text + size, more.data(), more.size());
        resize(size + more.size());
        return true;
    }
    // `part` after a slash, unless the text is empty or ends in one already.
    bool join(std::string_view part) {
        const bool slash = size > 0 && text[size - 1] != '/';
        if (size + slash + part.size() >= path_capacity) return false;
        if (slash) text[size++] = '/';
        std::memcpy(text + size, part.data(), part.size());
        resize(size + part.size());
        return true;
    }
    // Where the last component starts.
    std::size_t last_start() const {
        std::size_t slash = view().rfind('/');
        return slash == std::string_view::npos ? 0 : slash + 1;
    }
    std::string_view last() const { return view().substr(last_start()); }
};

}  // namespace settings
