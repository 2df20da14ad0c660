// Under a German locale every message and the help are the German ones, byte for byte as the
// program has always written them; under any other locale English (the other tests). The
// catalogue is the one the build compiled, found in locale/ beside the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/terminfo.h"

namespace {

namespace fs = std::filesystem;
using support::ProcessOptions;
using support::PtyOptions;
using support::PtyProgram;

// The program's own directory: a copy of it and of the catalogues the build left beside it.
class GermanMessages : public testing::Test {
protected:
    static void SetUpTestSuite() {
        locales_ = new support::TempDir("quorvel-locale");
        for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
            const fs::path made = *locales_ / (std::string("de_DE.") + charset);
            const support::ProcessResult r =
                support::run_process({"localedef", "-i", "de_DE", "-f", charset, made.string()}, {});
            ASSERT_EQ(r.exit_code(), 0) << "localedef (package locales): " << r.err;
        }
    }
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }

    void SetUp() override {
#if !defined(QUORVEL_HAVE_PROC_SELF_EXE)
        GTEST_SKIP() << "this build does not ask the system for its running executable: it finds the catalogues "
                        "only where they are installed";
#endif
        fs::copy_file(QUORVEL_BINARY, dir_ / "quorvel");
        fs::copy(fs::path(QUORVEL_BINARY).parent_path() / "locale", dir_ / "locale", fs::copy_options::recursive);
    }

    std::vector<std::string> german(const std::string& charset = "UTF-8") const {
        return {"LANG=de_DE." + charset, "LOCPATH=" + locales_->path().string(), "PATH=/usr/bin:/bin"};
    }

    static support::TempDir* locales_;
    support::TempDir dir_{"quorvel-messages"};
};

support::TempDir* GermanMessages::locales_ = nullptr;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the program wrote last on its terminal, after whatever it did to the terminal before.
testing::AssertionResult ends_with(const std::string& out, const std::string& line) {
    if (out.size() >= line.size() && out.compare(out.size() - line.size(), line.size(), line) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the output " << testing::PrintToString(out) << " does not end with "
                                       << testing::PrintToString(line);
}

// Without a terminal: the help, a usage error, value errors, batch line errors, and no terminal.
TEST_F(GermanMessages, WithoutTheScreens) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input, out, err;
        int status;
        const char* charset = "UTF-8";
    } cases[] = {
        {"the help", {"--help"}, "", read_file(fs::path(QUORVEL_SOURCE_DIR) / "tests/e2e/german_help.txt"), "", 0},
        {"a usage error",
         {"-c", "300", "3.4k", "10k", "--series", "E7"},
         "",
         "",
         "quorvel: --series \"E7\": erlaubt sind E6, E12, E24, E48, E96 (siehe quorvel --help)\n",
         2},
        {"a value error",
         {"-c", "300", "-3.4k", "10k"},
         "",
         "",
         "quorvel: FO \"-3.4k\": negative Werte sind nicht erlaubt (10 bis 500000 Hz)\n",
         2},
        // The messages are UTF-8 under every locale, as they always were.
        {"a value error under Latin-1",
         {"-c", "300", "3.4k", "1.2.3"},
         "",
         "",
         "quorvel: R \"1.2.3\": keine g\u00FCltige Zahl\n",
         2,
         "ISO-8859-1"},
        {"batch line errors",
         {"-c", "-"},
         "1 2\n300 3.4k 10 k\n",
         "",
         "quorvel: Zeile 1: braucht genau drei Werte: FU FO R (gefunden: 2)\n"
         "quorvel: Zeile 2: braucht genau drei Werte: FU FO R (gefunden: 4)\n",
         2},
        {"no terminal", {}, "", "", "quorvel: Standardeingabe und -ausgabe m\u00FCssen ein Terminal sein.\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path input = dir_ / "input";
        { std::ofstream(input, std::ios::binary) << c.input; }
        ProcessOptions o;
        o.env = german(c.charset);
        o.stdin_fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(o.stdin_fd, 0);
        std::vector<std::string> argv{(dir_ / "quorvel").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const support::ProcessResult r = support::run_process(argv, o);
        ::close(o.stdin_fd);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exit_code(), c.status);
    }
}

// C and C.UTF-8 mean the language of the code, though gettext would follow LANGUAGE under the
// latter.
TEST_F(GermanMessages, NotUnderTheCLocales) {
    for (const char* locale : {"LANG=C.UTF-8", "LC_ALL=C", "LANG=POSIX"}) {
        SCOPED_TRACE(locale);
        ProcessOptions o;
        o.env = {locale, "LANGUAGE=de", "LOCPATH=" + locales_->path().string(), "PATH=/usr/bin:/bin"};
        const support::ProcessResult r = support::run_process({(dir_ / "quorvel").string(), "-x"}, o);
        EXPECT_EQ(r.err, "quorvel: unknown option \"-x\" (see quorvel --help)\n");
    }
}

// On a terminal: the terminal errors, each before the screens start (the last after the terminal
// library has tried the terminal).
TEST_F(GermanMessages, TheTerminalErrors) {
    const support::PrivateTerminfo terminfo("quorvel-no-cup|no cursor addressing,\n\tcup@, use=xterm-256color,\n");
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {"an unknown terminal",
         {"TERMINFO=" + terminfo.dir(), "TERM=vt-nowhere"},
         "quorvel: Terminaltyp \"vt-nowhere\" unbekannt (TERM pr\u00FCfen)\r\n"},
        {"no terminal type", {"TERM="}, "quorvel: TERM ist leer oder nicht gesetzt: kein Terminaltyp bekannt\r\n"},
        {"no cursor addressing",
         {"TERMINFO=" + terminfo.dir(), "TERM=quorvel-no-cup"},
         "quorvel: das Terminal kann den Cursor nicht setzen (TERM pr\u00FCfen)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o;
        o.env = german();
        o.env.insert(o.env.end(), c.env.begin(), c.env.end());
        PtyProgram p((dir_ / "quorvel").string(), dir_.path().string(), o);
        ASSERT_TRUE(p.wait_exit(5000));
        EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 1) << p.status;
        EXPECT_TRUE(ends_with(p.take_output(), c.message));
    }
}

// The failed save's line, whose words were looked up before the exit. A program directory
// everyone may change, and no usable home: there is no place for the values. The program whose
// failed save's message stands a second, not five.
TEST_F(GermanMessages, TheFailedSave) {
    fs::copy_file(QUORVEL_BRIEF_PAUSE_BINARY, dir_ / "quorvel", fs::copy_options::overwrite_existing);
    fs::permissions(dir_.path(), fs::perms::all);
    // With /.config/quorvel/quorvel.rem longer than a path may be.
    const std::string longest = "/" + std::string(PATH_MAX - 20, 'h');
    const struct {
        const char* what;
        std::string home, line;
    } cases[] = {
        {"no home", "",
         "quorvel: kein Ort f\u00FCr die Werte (HOME fehlt oder ist kein absoluter Pfad): die Werte wurden nicht "
         "gespeichert\r\n"},
        {"a home too long", longest,
         "quorvel: kein Ort f\u00FCr die Werte (unter HOME w\u00E4re der Pfad zu lang): die Werte wurden nicht "
         "gespeichert\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyOptions o;
        o.env = german();
        o.env.insert(o.env.end(), {"HOME=" + c.home, "XDG_CONFIG_HOME="});
        PtyProgram p((dir_ / "quorvel").string(), dir_.path().string(), o);
        ASSERT_TRUE(p.wait_for("-Weiter im Programm")) << p.take_output();
        p.send(" ");
        ASSERT_TRUE(p.wait_for("ver\u00E4ndern!")) << p.take_output();
        p.send("\x1b");
        ASSERT_TRUE(p.wait_exit(10000));
        EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 3) << p.status;
        EXPECT_TRUE(ends_with(p.take_output(), c.line));
    }
}

}  // namespace
