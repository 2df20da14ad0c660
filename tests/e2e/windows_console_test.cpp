// The Windows program (a cross-built quorvel.exe) under wine in tmux, held against the native
// program: the same screens, the same keys, the same saved bytes. Every test shares the one wine
// prefix that WINEPREFIX names (its AppData is where the values go), one test at a time.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quorvel_e2e.h"
#include "support/bytes.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Wine paints what its console holds on the Unix terminal in 16 colours.
const Profile& terminal = xterm_256color;

// Starting wine takes far longer than starting the program, and its console answers more
// slowly than a terminal; guards against a hang, no measure of speed.
constexpr std::chrono::seconds wine_start{60};
constexpr std::chrono::seconds wine_answer{30};

// Wine's status for a program that Ctrl+C ended, STATUS_CONTROL_C_EXIT, as a Unix exit status:
// its lowest byte.
constexpr int control_c_status = 0xC000013A & 0xFF;

const std::vector<std::string> parameter_keys = {
    "Up", "Down", "Left", "Right", "PPage", "NPage", "M-Up", "M-Down", "M-Left",
    "M-Right", "M-PPage", "M-NPage", "C-Up", "C-Down", "C-Left", "C-Right", "C-PPage", "C-NPage"};

std::string rows_of(const Grid& g) {
    std::string text;
    for (int row = 1; row <= g.rows(); ++row) text += g.text(row) + "\n";
    return text;
}

class WindowsConsole : public QuorvelTest {
protected:
    void SetUp() override {
        QuorvelTest::SetUp();
        const char* prefix = std::getenv("WINEPREFIX");
        ASSERT_TRUE(prefix && *prefix) << "WINEPREFIX must name the wine prefix of the run";
        prefix_ = prefix;
        const passwd* pw = getpwuid(geteuid());
        ASSERT_NE(pw, nullptr);
        appdata_file_ = prefix_ / "drive_c" / "users" / pw->pw_name / "AppData" / "Roaming" / "quorvel" / "quorvel.rem";
        std::error_code ec;
        fs::remove_all(appdata_file_.parent_path(), ec);
        fs::copy_file(QUORVEL_WINDOWS_EXE, exe_dir_ / "quorvel.exe");
    }
    void TearDown() override {
        windows_.kill();
        std::error_code ec;
        fs::remove_all(appdata_file_.parent_path(), ec);
        QuorvelTest::TearDown();
    }

    // quorvel.exe under wine in its own pane; `cols` x `rows`.
    void start_windows(int cols = 80, int rows = 25) {
        Tmux::Options o;
        o.cwd = exe_dir_.string();
        o.term = terminal.term;
        o.cols = cols;
        o.rows = rows;
        o.env = {"WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all"};
        ASSERT_TRUE(windows_.start({"wine", "quorvel.exe"}, o)) << windows_.last_error();
    }
    void wait_for_windows_start_screen() {
        Grid g = windows_.wait_for(start_screen_is_up, wine_start);
        ASSERT_TRUE(start_screen_is_up(g)) << "no start screen under wine:\n"
                                           << g.dump();
    }
    // The status wine's program ended with, once it has.
    int windows_status() {
        EXPECT_TRUE(windows_.wait_for_exit(std::chrono::seconds(20))) << "quorvel.exe did not end:\n"
                                                                      << windows_.grid().dump();
        return std::atoi(windows_.format("#{pane_dead_status}").c_str());
    }
    // Others may write the exe's directory (wine's DACL gives Everyone write for a Unix
    // directory of mode 0777), so that the values go to AppData.
    void let_others_write_the_exe_directory() { fs::permissions(exe_dir_, fs::perms::all); }

    support::TempDir exe_tmp_{"quorvel-e2e-windows"};
    const fs::path exe_dir_ = exe_tmp_.path();
    fs::path prefix_;
    fs::path appdata_file_;
    Tmux windows_;
};

TEST_F(WindowsConsole, StartAndMainScreenAreTheNativeModel) {
    ASSERT_NO_FATAL_FAILURE(start_windows());
    Grid g = windows_.wait_for([](const Grid& g) { return bool(shows(g, terminal, start_screen())); }, wine_start);
    ASSERT_TRUE(shows(g, terminal, start_screen()));
    ASSERT_TRUE(windows_.send_keys({"Space"})) << windows_.last_error();
    g = windows_.wait_for([](const Grid& g) { return bool(shows(g, terminal, main_screen(default_figures))); },
                          wine_answer);
    EXPECT_TRUE(shows(g, terminal, main_screen(default_figures)));
}

// Each parameter key in turn, on both programs: after each the screens read the same, and the
// files saved at ESC hold the same bytes.
TEST_F(WindowsConsole, EveryKeyAsTheNativeProgramAndEscSavesTheSameBytesIntoAppData) {
    let_others_write_the_exe_directory();
    ASSERT_NO_FATAL_FAILURE(start_windows());
    ASSERT_NO_FATAL_FAILURE(start_program(terminal));
    ASSERT_NO_FATAL_FAILURE(wait_for_start_screen());
    ASSERT_NO_FATAL_FAILURE(wait_for_windows_start_screen());
    std::vector<std::string> keys = {"Space"};
    keys.insert(keys.end(), parameter_keys.begin(), parameter_keys.end());
    std::string before = rows_of(tmux_.grid());
    for (const std::string& key : keys) {
        ASSERT_TRUE(tmux_.send_keys({key})) << tmux_.last_error();
        ASSERT_TRUE(windows_.send_keys({key})) << windows_.last_error();
        // Every one of these keys changes the picture: the native one, once it has changed
        // and stands still, is what wine's must show.
        std::string native;
        tmux_.wait_for([&](const Grid& g) {
            const std::string now = rows_of(g);
            const bool settled = now != before && now == native;
            native = now;
            return settled;
        });
        ASSERT_NE(native, before) << "the native program did not take " << key;
        const Grid w = windows_.wait_for([&](const Grid& g) { return rows_of(g) == native; }, wine_answer);
        ASSERT_EQ(rows_of(w), native) << "after " << key;
        before = native;
    }
    ASSERT_NO_FATAL_FAILURE(leave());
    ASSERT_TRUE(windows_.send_keys({"Escape"})) << windows_.last_error();
    EXPECT_EQ(windows_status(), 0);
    EXPECT_FALSE(fs::exists(exe_dir_ / "quorvel.rem")) << "saved beside the exe in a directory others may write";
    const std::string saved = support::read_file(appdata_file_);
    EXPECT_EQ(saved.size(), 146u);
    EXPECT_EQ(support::spaced_hex(saved), support::spaced_hex(support::read_file(dir_ / "quorvel.rem")));
}

TEST_F(WindowsConsole, EscSavesBesideTheExeWhereOnlyTheUserMayWrite) {
    fs::permissions(exe_dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    ASSERT_NO_FATAL_FAILURE(start_windows());
    ASSERT_NO_FATAL_FAILURE(wait_for_windows_start_screen());
    ASSERT_TRUE(windows_.send_keys({"Escape"})) << windows_.last_error();
    EXPECT_EQ(windows_status(), 0);
    EXPECT_EQ(support::read_file(exe_dir_ / "quorvel.rem").size(), 146u);
    EXPECT_FALSE(fs::exists(appdata_file_));
}

TEST_F(WindowsConsole, CtrlCSavesAndEndsAsWindowsEndsAProgramByIt) {
    let_others_write_the_exe_directory();
    ASSERT_NO_FATAL_FAILURE(start_windows());
    ASSERT_NO_FATAL_FAILURE(wait_for_windows_start_screen());
    ASSERT_TRUE(windows_.send_keys({"Space"})) << windows_.last_error();
    Grid g = windows_.wait_for([](const Grid& g) { return bool(shows_figures(g, default_figures)); }, wine_answer);
    ASSERT_TRUE(shows_figures(g, default_figures));
    ASSERT_TRUE(windows_.send_keys({"Up"})) << windows_.last_error();
    g = windows_.wait_for([](const Grid& g) { return bool(shows_figures(g, up_once_figures)); }, wine_answer);
    ASSERT_TRUE(shows_figures(g, up_once_figures));
    ASSERT_TRUE(windows_.send_keys({"C-c"})) << windows_.last_error();
    EXPECT_EQ(windows_status(), control_c_status);
    // The sign-off on a blank screen: nothing of the program's picture is left around it (tmux
    // may have scrolled its first line away for the note of the ended pane).
    g = windows_.grid();
    const std::string shown = rows_of(g);
    EXPECT_NE(shown.find("            Auf Wiedersehen!\n"), std::string::npos) << g.dump();
    for (const char* picture : {"****", "Ergebnisse", "Grenzfrequenz"})
        EXPECT_EQ(shown.find(picture), std::string::npos) << picture << "\n"
                                                          << g.dump();
    // 10001, 8800, 15000.
    EXPECT_EQ(support::spaced_hex(support::read_file(appdata_file_)).substr(0, 89),
              "00 00 00 00 00 00 44 9C 0C 40 00 00 00 00 00 00 80 89 0C 40 00 00 00 00 00 00 60 EA 0C 40");
}

// AppData's quorvel a file: no directory to save in. The message for five seconds, the line on
// standard error, and status 3.
TEST_F(WindowsConsole, AFailedSaveShowsTheMessageAndEndsWithStatusThree) {
    let_others_write_the_exe_directory();
    fs::create_directories(appdata_file_.parent_path().parent_path());
    support::write_file(appdata_file_.parent_path(), "no directory");
    ASSERT_NO_FATAL_FAILURE(start_windows());
    ASSERT_NO_FATAL_FAILURE(wait_for_windows_start_screen());
    ASSERT_TRUE(windows_.send_keys({"Escape"})) << windows_.last_error();
    const Grid g = windows_.wait_for(
        [](const Grid& g) { return g.text(8).find("speichern!") != std::string::npos; }, wine_answer);
    EXPECT_EQ(g.text(8), " Datei \"quorvel.rem\" läßt sich nicht speichern!") << g.dump();
    EXPECT_EQ(windows_status(), 3);
    // The line on standard error, as long as it is, wrapped at the pane's edge; its path with
    // every backslash escaped, as every message spells a path.
    const Grid end = windows_.grid();
    std::string joined;
    for (int row = 1; row <= end.rows(); ++row) joined += end.text(row);
    EXPECT_NE(joined.find("quorvel: C:\\\\users\\\\"), std::string::npos) << end.dump();
    EXPECT_NE(joined.find("quorvel.rem: Not a directory: the values were not saved"), std::string::npos)
        << end.dump();
}

// The console as the shell left it, whichever way the program ends: a program of the Windows
// build's tests starts it in the pane's console and looks afterwards.
TEST_F(WindowsConsole, TheConsoleIsGivenBackWhicheverWayTheProgramEnds) {
    let_others_write_the_exe_directory();
    for (const std::vector<std::string>& way_out : {std::vector<std::string>{"Escape"},
                                                    std::vector<std::string>{"Space", "Up", "C-c"}}) {
        windows_.kill();
        Tmux::Options o;
        o.cwd = exe_dir_.string();
        o.term = terminal.term;
        o.env = {"WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all"};
        ASSERT_TRUE(windows_.start({"wine", QUORVEL_CONSOLE_GIVEN_BACK, "quorvel.exe"}, o)) << windows_.last_error();
        ASSERT_NO_FATAL_FAILURE(wait_for_windows_start_screen());
        for (const std::string& key : way_out) {
            ASSERT_TRUE(windows_.send_keys({key})) << windows_.last_error();
            if (key == "Space")
                windows_.wait_for([](const Grid& g) { return bool(shows_figures(g, default_figures)); }, wine_answer);
        }
        EXPECT_EQ(windows_status(), 0) << way_out.back() << "\n"
                                       << windows_.grid().dump();
        const std::string shown = rows_of(windows_.grid());
        for (const char* line : {"input mode: as it was", "output code page: as it was"})
            EXPECT_NE(shown.find(line), std::string::npos) << way_out.back() << ": " << line << "\n"
                                                           << shown;
    }
}

TEST_F(WindowsConsole, ASmallConsoleGetsTheNotice) {
    ASSERT_NO_FATAL_FAILURE(start_windows(60, 20));
    const Grid g = windows_.wait_for([](const Grid& g) { return g.text(1).find("80×25") != std::string::npos; },
                                     wine_start);
    EXPECT_EQ(g.text(1), "Quorvel braucht mindestens 80×25 Zeichen.") << g.dump();
    EXPECT_EQ(g.text(2), "Bitte das Fenster vergrößern.") << g.dump();
    ASSERT_TRUE(windows_.send_keys({"Escape"})) << windows_.last_error();
    EXPECT_EQ(windows_status(), 0);
}

// The arguments reach the program as UTF-8, its output the pipe as the native program's bytes.
TEST_F(WindowsConsole, CalcTakesUnicodeArgumentsAndWritesTheNativeBytes) {
    support::ProcessOptions o;
    // Wine makes the Windows command line from the Unix one in the locale's character set.
    o.env = {"WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all", "PATH=/usr/bin:/bin", "HOME=" + exe_dir_.string(),
             "LANG=C.UTF-8"};
    o.timeout = std::chrono::seconds(60);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--calc", "300", "3400", "15kΩ"},
          std::vector<std::string>{"--calc", "300", "3400", "4,7kΩ", "--format", "json"},
          std::vector<std::string>{"--calc", "300", "3400", "15kQ"}}) {
        std::vector<std::string> windows = {"wine", (exe_dir_ / "quorvel.exe").string()};
        std::vector<std::string> native = {(dir_ / "quorvel").string()};
        windows.insert(windows.end(), args.begin(), args.end());
        native.insert(native.end(), args.begin(), args.end());
        const support::ProcessResult w = support::run_process(windows, o);
        const support::ProcessResult n = support::run_process(native, o);
        EXPECT_EQ(w.out, n.out) << args[3];
        EXPECT_EQ(w.err, n.err) << args[3];
        EXPECT_EQ(WEXITSTATUS(w.status), WEXITSTATUS(n.status)) << args[3];
    }
}

}  // namespace
}  // namespace e2e
