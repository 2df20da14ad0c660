// The glyphs for the character set of the C library's locale, on POSIX.
#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "glyphs.h"

namespace console {

GlyphTable GlyphTable::for_current_locale() {
#if defined(__STDC_ISO_10646__)
    // wchar_t holds Unicode here, in every locale: the C library's own conversion knows the
    // locale's character set.
    return GlyphTable([](char32_t u) -> std::optional<std::string> {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(u), &state);
        if (n == static_cast<std::size_t>(-1) || n == 0) return std::nullopt;
        return std::string(bytes, n);
    });
#else
    // Without that promise only UTF-8 is known for sure.
    const char* set = nl_langinfo(CODESET);
    if (std::strcmp(set, "UTF-8") != 0 && std::strcmp(set, "utf8") != 0) return GlyphTable();
    return utf8();
#endif
}

}  // namespace console
