#include "settings.h"

#include <cerrno>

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
    if (place.path.empty() || !load_at(place.path.c_str(), way_to(place, false), v.fu, v.fo, v.r))
        return std::nullopt;
    return v;
}

bool save_settings(const Values& values, SaveFailure& failure) {
    // Static: a path buffer is large, and the stack at exit need not have room to grow.
    static Place place;
    find_place(place, Lookup::remembered_only);
    failure.path.assign(place.path.view());
    failure.error = place.path.empty() ? ENOENT
                                       : save_at(place.path.c_str(), way_to(place, true), values.fu,
                                                 values.fo, values.r);
    return failure.error == 0;
}

}  // namespace settings
