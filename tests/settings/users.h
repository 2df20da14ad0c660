// Settings tests as other users: root runs a body in a child process under a throwaway uid and
// gid (no passwd entry needed) and gets back what the body reports, as text.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/users.h"

// Users that no system account has; each is its own group.
using support::attacker;
using support::victim;
inline constexpr uid_t root = 0;

inline bool can_switch_users() { return ::geteuid() == 0; }

#define SKIP_UNLESS_ROOT() \
    if (!can_switch_users()) GTEST_SKIP() << "needs root to act as other users"

// Runs `body` in a child as `uid` (root: as it is), with `groups` as its supplementary groups,
// and gives back what it returned; "child failed" when it did not get that far.
inline std::string as_user(uid_t uid, const std::function<std::string()>& body,
                           std::vector<gid_t> groups = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 ||
                         ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
            _exit(1);
        std::string out = body();
        ssize_t n = ::write(fds[1], out.data(), out.size());
        _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "child failed";
}
