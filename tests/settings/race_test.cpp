// Another user who may write a level above the checked ones swaps, again and again, a
// directory on the settings path with a link of their own to a directory of the victim's
// (RENAME_EXCHANGE, so that the name is never missing). Whatever the moment, the save must
// neither follow that link nor go on in the directory it leads to: it saves where it should
// or fails. A bounded race: so many saves or so many seconds, whichever comes first.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>

#include "fixture.h"
#include "support/literal.h"
#include "support/owned_dir.h"
#include "users.h"

namespace {

using support::make_owned_dir;
using support::names_in;

constexpr int max_saves = 3000;
constexpr auto time_limit = std::chrono::seconds(4);

// The attacker's loop, in a child of its own that ends with the test (or after a minute).
pid_t start_swapping(const fs::path& a, const fs::path& b) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        if (::setresgid(attacker, attacker, attacker) != 0 || ::setresuid(attacker, attacker, attacker) != 0)
            _exit(1);
        for (;;) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
    return pid;
}

struct RaceCase {
    const char* what;
    bool per_user;  // the home is swapped; else the program's directory
};

const RaceCase race_cases[] = {
    {"the program's directory, in a directory others may write", false},
    {"the home, in a directory others may write", true},
};

TEST(Race, ASwappedLevelNeverSendsTheSaveElsewhere) {
    SKIP_UNLESS_ROOT();
    for (const RaceCase& c : race_cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
        // The victim's own directory elsewhere, which the attacker's link leads to.
        const fs::path open = tmp / "open", target = tmp / "victim" / "target";
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(tmp / "victim", victim, 0755));
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(target, victim, 0755));
        touch(target / "precious");
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(open, root, 0777));
        // The swapped level: the program's directory (root's program in the victim's
        // directory) or the victim's home, below the open one.
        const fs::path level = open / (c.per_user ? "home" : "bin"), bait = open / "bait";
        ASSERT_NO_FATAL_FAILURE(make_owned_dir(level, victim, 0755));
        const fs::path home = c.per_user ? level : tmp / "victim" / "home";
        if (!c.per_user) {
            ASSERT_NO_FATAL_FAILURE(make_owned_dir(home, victim, 0700));
            place_program(level / "quorvel");
        }
        fs::create_symlink(target, bait);
        ASSERT_EQ(::lchown(bait.c_str(), attacker, attacker), 0);

        const pid_t swapper = start_swapping(level, bait);
        ASSERT_GT(swapper, 0);
        const std::string got = as_user(victim, [&] {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CONFIG_HOME");
            ::setenv("PATH", c.per_user ? "/nonexistent" : level.c_str(), 1);
            if (::chdir("/") != 0) return std::string("no chdir");
            const auto end = std::chrono::steady_clock::now() + time_limit;
            int saves = 0;
            for (; saves < max_saves && std::chrono::steady_clock::now() < end; ++saves) {
                settings::SaveFailure failure;
                settings::save_settings({10.0_ext, 20.0_ext, 30.0_ext}, failure);
                if (names_in(target) != std::set<std::string>{"precious"})
                    return "led into the target after " + std::to_string(saves + 1) + " saves";
            }
            return std::string(saves > 0 ? "held" : "no save");
        });
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
        EXPECT_EQ(got, "held");
        EXPECT_EQ(names_in(target), std::set<std::string>{"precious"});
    }
}

}  // namespace
