#include "settings.h"

#include <unistd.h>

#include "file.h"
#include "search.h"

namespace settings {

namespace {

// The way to the place: its directories judged, the per-user ones made by a save below a
// home that must be the user's own.
Way way_to(const Place& place, bool saving, Lookup lookup) {
    return Way{true, place.judged_from, saving && place.per_user, place.per_user, lookup};
}

}  // namespace

std::optional<Values> load_settings() {
    // Whatever this load meets, the exit's save will know the user's group as it did.
    learn_users_group(::geteuid());
    Place place;
    find_place(place);
    Values v{};
    if (!load_at(place.path.c_str(), way_to(place, false, Lookup::allowed), v.fu, v.fo, v.r))
        return std::nullopt;
    return v;
}

bool save_settings(const Values& values, SaveFailure& failure, Lookup lookup) {
    if (lookup == Lookup::allowed) learn_users_group(::geteuid());
    // Static: a path buffer is large, and this is one fewer on the exit's stack.
    static Place place;
    find_place(place, lookup);
    failure.path.assign(place.path.view());
    failure.too_long = place.too_long;
    // save_at gives ENOENT for an empty path (no usable home).
    failure.error = save_at(place.path.c_str(), way_to(place, true, lookup), values.fu, values.fo, values.r);
    return failure.error == 0;
}

int replace_named_file(const char* path, const void* bytes, std::size_t size) {
    Way way;  // every step still held to the link rule
    way.judge_directories = false;
    return replace_file_at(path, way, bytes, size);
}

}  // namespace settings
