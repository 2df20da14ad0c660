// The settings of the page: the settings file's image, kept in the browser's localStorage under
// the file's name (base64, as localStorage holds text). A damaged image is ignored as a damaged
// file is, and stays until the next save replaces it.
#include <emscripten.h>

#include <cerrno>
#include <cstddef>
#include <optional>

#include "settings/layout.h"
#include "settings/settings.h"

// clang-format off
// The image's bytes into `out` (up to `capacity`); their number, or -1 when there is none or it
// is no base64 (or localStorage cannot be read at all, as under some privacy settings).
EM_JS(int, read_stored_image, (const char* name, int name_size, unsigned char* out, int capacity), {
    let text;
    try {
        text = localStorage.getItem(UTF8ToString(name, name_size));
    } catch (e) {
        return -1;
    }
    if (text === null) return -1;
    let bytes;
    try {
        bytes = atob(text);
    } catch (e) {
        return -1;
    }
    const n = Math.min(bytes.length, capacity);
    for (let i = 0; i < n; ++i) HEAPU8[out + i] = bytes.charCodeAt(i);
    return n;
});
// 0, or the reason the store refused it as an errno value: ENOSPC for a full store, EACCES for
// one that may not be used.
EM_JS(int, write_stored_image, (const char* name, int name_size, const unsigned char* bytes, int size, int no_space,
                              int denied), {
    let text = "";
    for (let i = 0; i < size; ++i) text += String.fromCharCode(HEAPU8[bytes + i]);
    try {
        localStorage.setItem(UTF8ToString(name, name_size), btoa(text));
        return 0;
    } catch (e) {
        return e && e.name === "QuotaExceededError" ? no_space : denied;
    }
});
// clang-format on

namespace settings {

std::optional<Values> load_settings() {
    // Room for a larger image than ours: one that is too long is judged as a long file is.
    static unsigned char bytes[4 * file_size];
    const int n = read_stored_image(settings_name.data(), static_cast<int>(settings_name.size()), bytes, static_cast<int>(sizeof bytes));
    if (n < 0) return std::nullopt;
    return values_from_image(bytes, static_cast<std::size_t>(n));
}

bool save_settings(const Values& values, SaveFailure& failure, Lookup) {
    const FileImage image = file_image(values);
    const int error = write_stored_image(settings_name.data(), static_cast<int>(settings_name.size()), image.data(), static_cast<int>(image.size()), ENOSPC, EACCES);
    if (error == 0) return true;
    failure.path.assign("localStorage: ");
    failure.path.append(settings_name);
    failure.error = error;
    return false;
}

// A page writes no files: its downloads are the browser's.
int replace_named_file(const char*, const void*, std::size_t) { return ENOSYS; }

}  // namespace settings
