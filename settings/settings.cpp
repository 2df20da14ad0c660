#include "settings.h"

#include "file.h"

namespace settings {

namespace {

// The way to the place: its directories checked, the per-user ones made by a save.
// At exit no group is looked up; the load at the start screen has looked up any that counts.
Way way_to(const Place& place, bool saving) {
    return Way{true, place.checked_from, saving && place.per_user,
               saving ? Lookup::remembered_only : Lookup::allowed};
}

}  // namespace

std::optional<Values> load_settings() {
    Place place;
    find_place(place);
    Values v{};
    if (!load_at(place.path.c_str(), way_to(place, false), v.fu, v.fo, v.r)) return std::nullopt;
    return v;
}

bool save_settings(const Values& values, SaveFailure& failure) {
    // Static: a path buffer is large, and this is one fewer on the exit's stack.
    static Place place;
    find_place(place, Lookup::remembered_only);
    failure.path.assign(place.path.view());
    // save_at gives ENOENT for an empty path (no usable home).
    failure.error = save_at(place.path.c_str(), way_to(place, true), values.fu, values.fo, values.r);
    return failure.error == 0;
}

int replace_named_file(const char* path, const void* bytes, std::size_t size) {
    Way way;
    way.check = true;  // every step, for its links
    way.judge_directories = false;
    return replace_file_at(path, way, bytes, size);
}

}  // namespace settings
