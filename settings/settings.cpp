#include "settings.h"

#include "file.h"

namespace settings {

std::optional<Values> load_settings() {
    std::filesystem::path path = settings_path();
    Values v{};
    if (path.empty() || !load_from(path, v.fu, v.fo, v.r)) return std::nullopt;
    return v;
}

bool save_settings(const Values& values) {
    return save_to(settings_path(), values.fu, values.fo, values.r);
}

}  // namespace settings
