// Users that no system account has, for the tests that act as other users: root becomes them
// without a passwd entry. Each is its own group.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

inline constexpr uid_t attacker = 61001;
inline constexpr uid_t victim = 61002;
// A group that several of them share, no one's own.
inline constexpr gid_t project = 62000;

// The words that start a command as `uid` with its own group and `groups` as its
// supplementary groups (none at all when empty): the command follows them.
inline std::vector<std::string> setpriv_as(uid_t uid, const std::vector<gid_t>& groups = {}) {
    const std::string id = std::to_string(uid);
    std::vector<std::string> words = {"setpriv", "--reuid=" + id, "--regid=" + id};
    if (groups.empty()) {
        words.push_back("--clear-groups");
    } else {
        std::string list;
        for (gid_t g : groups) list += (list.empty() ? "" : ",") + std::to_string(g);
        words.push_back("--groups=" + list);
    }
    return words;
}

}  // namespace support
