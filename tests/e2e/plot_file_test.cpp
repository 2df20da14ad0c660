// quorvel --calc … --plot FILE: the picture reaches its file as the settings file does, through
// a temporary renamed into place. No link of another user is followed, no FIFO or device is
// written to, a hard link keeps the old bytes, and a full disk leaves the old file whole.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <functional>
#include <set>

#include "quorvel_e2e.h"
#include "support/owned_dir.h"
#include "support/users.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using support::ProcessOptions;
using support::ProcessResult;
using support::read_file;
using support::write_file;

bool is_svg(const std::string& bytes) {
    return bytes.rfind("<?xml", 0) == 0 && bytes.find("</svg>") != std::string::npos;
}

class PlotFile : public QuorvelTest {
protected:
    // The program drawing one design into `file`, run in `cwd` by whoever `run_through` makes it.
    ProcessResult plot(const std::string& file, const fs::path& cwd,
                       const std::vector<std::string>& run_through = {}) {
        std::vector<std::string> argv = run_through;
        for (const char* word : {"-c", "8.8k", "10k", "15k", "--plot"}) {
            if (argv.size() == run_through.size()) argv.push_back((dir_ / "quorvel").string());
            argv.push_back(word);
        }
        argv.push_back(file);
        ProcessOptions o;
        o.cwd = cwd.string();
        o.env = support::environment_without({"TERM"});
        o.timeout = std::chrono::milliseconds(5000);  // a FIFO would hold it for ever
        return run_process(argv, o);
    }

    static std::string refused(const std::string& file, const std::string& reason) {
        return "quorvel: \"" + file + "\": " + reason + "\n";
    }
};

TEST_F(PlotFile, EachKindOfTargetAsTheRulesSay) {
    const fs::path d = dir_;
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string file;    // as typed, in d
        std::string reason;  // why it was refused; empty: written
        std::function<void()> check;
    };
    const std::string old = "the old file\n";
    // The picture as standard output gets it: what a file written must hold, exactly.
    const ProcessResult shown = plot("-", d);
    ASSERT_TRUE(is_svg(shown.out));
    const Case cases[] = {
        {"a new file", [] {}, "new.svg", "", [&] { EXPECT_EQ(read_file(d / "new.svg"), shown.out); }},
        {"an old file larger than the picture: nothing of it left at the end",
         [&] { write_file(d / "old.svg", std::string(4 * shown.out.size(), 'x')); }, "old.svg", "",
         [&] { EXPECT_EQ(read_file(d / "old.svg"), shown.out); }},
        {"a hard link: the other name keeps the old bytes",
         [&] {
             write_file(d / "a.svg", old);
             fs::create_hard_link(d / "a.svg", d / "b.svg");
         },
         "a.svg", "",
         [&] {
             EXPECT_TRUE(is_svg(read_file(d / "a.svg")));
             EXPECT_EQ(read_file(d / "b.svg"), old);
         }},
        {"the user's own link: its target replaced, the link kept",
         [&] {
             write_file(d / "target.svg", old);
             fs::create_symlink("target.svg", d / "link.svg");
         },
         "link.svg", "",
         [&] {
             EXPECT_TRUE(is_svg(read_file(d / "target.svg")));
             EXPECT_TRUE(fs::is_symlink(d / "link.svg"));
         }},
        {"down and up again", [&] { fs::create_directory(d / "sub"); }, "sub/../up.svg", "",
         [&] { EXPECT_TRUE(is_svg(read_file(d / "up.svg"))); }},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", d / "null.svg"); }, "null.svg",
         "not a regular file", [] {}},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((d / "fifo.svg").c_str(), 0600), 0); }, "fifo.svg",
         "not a regular file", [&] { EXPECT_EQ(fs::status(d / "fifo.svg").type(), fs::file_type::fifo); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const ProcessResult r = plot(c.file, d);
        ASSERT_FALSE(r.timed_out) << "held by the file";
        EXPECT_EQ(r.exit_code(), c.reason.empty() ? 0 : 1);
        EXPECT_EQ(r.err, c.reason.empty() ? "" : refused(c.file, c.reason));
        c.check();
        for (const fs::directory_entry& e : fs::directory_iterator(d))
            EXPECT_NE(e.path().filename().string().rfind(".quorvel", 0), 0u) << e.path() << " left behind";
    }
}

TEST_F(PlotFile, NoLinkOfAnotherUserIsFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    // As in /tmp: a sticky directory everyone may write, where the attacker has put links to
    // the victim's files and directories; the victim draws a picture into it.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path shared = dir_ / "shared", home = dir_ / "home";
    ASSERT_NO_FATAL_FAILURE(support::make_owned_dir(shared, 0, 01777));
    ASSERT_NO_FATAL_FAILURE(support::make_owned_dir(home, support::victim, 0700));
    ASSERT_NO_FATAL_FAILURE(support::make_owned_dir(home / "docs", support::victim, 0700));
    write_file(home / "precious.txt", "precious\n");
    ASSERT_EQ(chown((home / "precious.txt").c_str(), support::victim, support::victim), 0);
    struct Case {
        const char* what;
        const char* link;  // in shared, the attacker's
        std::string target;
        std::string file;  // as the victim types it, in shared
        fs::path untouched;
        fs::path own_link = {};  // the victim's, to `own_target`
        std::string own_target = {};
    } cases[] = {
        {"as the picture itself", "x.svg", (home / "precious.txt").string(), "x.svg", home / "precious.txt"},
        {"as a directory on the way", "plots", (home / "docs").string(), "plots/y.svg", home / "docs/y.svg"},
        {"in the target of the victim's own link", "qv", (home / "docs").string(), "mine.svg", home / "docs/z.svg",
         shared / "mine.svg", "qv/z.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.target, shared / c.link);
        ASSERT_EQ(lchown((shared / c.link).c_str(), support::attacker, support::attacker), 0);
        if (!c.own_link.empty()) {
            fs::create_symlink(c.own_target, c.own_link);
            ASSERT_EQ(lchown(c.own_link.c_str(), support::victim, support::victim), 0);
        }
        const std::string before = read_file(c.untouched);
        const ProcessResult r = plot(c.file, shared, support::setpriv_as(support::victim));
        EXPECT_EQ(r.exit_code(), 1) << r.err;
        EXPECT_EQ(r.err, refused(c.file, std::strerror(EPERM)));
        EXPECT_EQ(read_file(c.untouched), before);
        EXPECT_EQ(fs::exists(c.untouched), !before.empty());
    }
}

TEST_F(PlotFile, AFullDiskLeavesTheOldFileWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    // A mount of this process's own, gone with it.
    ASSERT_EQ(unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    const fs::path small = dir_ / "small";
    fs::create_directory(small);
    ASSERT_EQ(mount("quorvel-test", small.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    const std::string old(20000, 'o');
    write_file(small / "band.svg", old);
    ASSERT_EQ(read_file(small / "band.svg"), old);
    // The rest of the space taken, to the last byte.
    {
        FILE* filler = std::fopen((small / "filler").c_str(), "w");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fputc('f', filler) != EOF) {
        }
        std::fclose(filler);
    }
    const ProcessResult r = plot("band.svg", small);
    EXPECT_EQ(r.exit_code(), 1);
    EXPECT_EQ(r.err, refused("band.svg", std::strerror(ENOSPC)));
    EXPECT_EQ(read_file(small / "band.svg"), old);
    EXPECT_EQ(support::names_in(small), (std::set<std::string>{"band.svg", "filler"}));
    umount2(small.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace e2e
