// The temporary file of a save: a name no one can guess, and what a killed save left behind
// cleared away by the next one, and nothing else.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "fixture.h"
#include "settings/file.h"
#include "settings/layout.h"
#include "settings/temporary.h"
#include "users.h"
#include "support/literal.h"
#include "support/settings_at_path.h"

namespace {

using settings::is_temporary_name;

using support::names_in;

// Sets an entry's modification time `seconds` into the past, the link itself for a link.
void age(const fs::path& p, int seconds) {
    struct timespec t[2];
    ::clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= seconds;
    t[1] = t[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST(Temporary, NamesThatAreOurs) {
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {".quorvel.rem.AbC123", true},
        {".quorvel.rem.000000", true},
        {".quorvel.rem.zzzzzz", true},
        {".quorvel.rem.AbC12", false},
        {".quorvel.rem.AbC1234", false},
        {".quorvel.rem.AbC-12", false},
        {".quorvel.rem.AbC.12", false},
        {"quorvel.rem.AbC123", false},
        {".quorvel.rem.", false},
        {"quorvel.rem", false},
        {".profile.AbC123", false},
        {".quorvel.rem.4711.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_temporary_name(c.name), c.ours) << c.name;
}

TEST(Temporary, EveryNameIsFreshAndMadeExclusively) {
    TempDir tmp;
    int dir = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        settings::PathText name;
        int fd = settings::create_temporary(dir, 0600, name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(is_temporary_name(name.view())) << name.c_str();
        names.insert(name.c_str());
    }
    EXPECT_EQ(names.size(), 200u);
    EXPECT_EQ(names_in(tmp.path()), names);
    ::close(dir);
}

struct LeftCase {
    const char* name;
    enum Kind {
        file,
        directory,
        link
    } kind;
    uid_t owner;
    int age_seconds;
    bool removed;
};

// What a save finds in its directory and whether it clears it away.
TEST(Temporary, TheNextSaveRemovesOnlyStaleTemporariesOfOurs) {
    const uid_t me = ::geteuid();
    const LeftCase cases[] = {
        {".quorvel.rem.Stale1", LeftCase::file, me, 120, true},
        {".quorvel.rem.Stale2", LeftCase::file, me, 61 + 5, true},
        {".quorvel.rem.Fresh1", LeftCase::file, me, 30, false},  // another save at work
        {".quorvel.rem.Theirs", LeftCase::file, attacker, 120, false},
        {".quorvel.rem.Adirec", LeftCase::directory, me, 120, false},
        {".quorvel.rem.Alink1", LeftCase::link, me, 120, false},
        {".quorvel.rem.abc", LeftCase::file, me, 120, false},
        {".other.rem.Stale1", LeftCase::file, me, 120, false},
    };
    TempDir tmp;
    const fs::path dir = tmp.path();
    write_bytes(dir / "elsewhere", {1, 2, 3});
    std::set<std::string> kept = {"quorvel.rem", "elsewhere"};
    for (const LeftCase& c : cases) {
        if (c.owner != me && !can_switch_users()) continue;
        const fs::path p = dir / c.name;
        if (c.kind == LeftCase::file) write_bytes(p, {1, 2, 3});
        if (c.kind == LeftCase::directory) fs::create_directory(p);
        if (c.kind == LeftCase::link) fs::create_symlink("elsewhere", p);
        ASSERT_EQ(::lchown(p.c_str(), c.owner, static_cast<gid_t>(-1)), 0) << p;
        ASSERT_NO_FATAL_FAILURE(age(p, c.age_seconds));
        if (!c.removed) kept.insert(c.name);
    }
    ASSERT_TRUE(support::save_to(dir / "quorvel.rem", 10.0_ext, 20.0_ext, 30.0_ext));
    EXPECT_EQ(names_in(dir), kept);
    EXPECT_EQ(read_bytes(dir / "elsewhere"), (Bytes{1, 2, 3}));
}

// Saves killed at random moments: the settings file is always one whole save, the old or the
// new, never a mix or a part; the temporaries they leave go with the next save once stale.
TEST(Temporary, KilledSavesLeaveTheFileWhole) {
    TempDir tmp;
    const fs::path rem = tmp / "quorvel.rem";
    const Bytes a = image(1111.0_ext, 2222.0_ext, 3333.0_ext), b = image(10.0_ext, 20.0_ext, 30.0_ext);
    ASSERT_TRUE(support::save_to(rem, 1111.0_ext, 2222.0_ext, 3333.0_ext));

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay_us(0, 3000);
    int kills_inside_a_save = 0;
    std::size_t names_before = 1;
    for (int i = 0; i < 250; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Saves without end, the two sets of values in turn, until the kill.
            for (bool first = true;; first = !first)
                first ? support::save_to(rem, 10.0_ext, 20.0_ext, 30.0_ext)
                      : support::save_to(rem, 1111.0_ext, 2222.0_ext, 3333.0_ext);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        Bytes now = read_bytes(rem);
        ASSERT_TRUE(now == a || now == b) << "after kill " << i << ": " << now.size() << " bytes";
        // The saves that follow take what is left for another save at work: it is fresh.
        std::set<std::string> names = names_in(tmp.path());
        for (const std::string& name : names)
            ASSERT_TRUE(name == "quorvel.rem" || is_temporary_name(name)) << name;
        if (names.size() > names_before) ++kills_inside_a_save;
        names_before = names.size();
    }
    EXPECT_GT(kills_inside_a_save, 0) << "no kill came while a temporary existed";

    for (const std::string& name : names_in(tmp.path())) {
        if (name != "quorvel.rem") {
            ASSERT_NO_FATAL_FAILURE(age(tmp / name, 120));
        }
    }
    ASSERT_TRUE(support::save_to(rem, 10.0_ext, 20.0_ext, 30.0_ext));
    EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"quorvel.rem"});
    EXPECT_EQ(read_bytes(rem), b);
}

}  // namespace
