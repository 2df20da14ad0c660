// The whole program on the headless presenter: start screen, main screen, exit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/quorvel.h"
#include "settings/path_text.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/headless.h"
#include "support/screen_model.h"

using support::model_shows;
using support::ProgramDir;

namespace {

class Flow : public ::testing::Test {
protected:
    void run(std::vector<int> keys) {
        console::screen() = console::Screen{};
        presenter = console::HeadlessPresenter(std::move(keys));
        console::attach(&presenter);
        app::run();
        console::attach(nullptr);
    }
    const console::Screen& final_screen() { return console::screen(); }

    ProgramDir dir;
    console::HeadlessPresenter presenter;
};

void expect_start_screen(const console::Screen& s) {
    EXPECT_TRUE(model_shows(s, support::start_screen()));
    EXPECT_FALSE(s.cursor_visible());
}

void expect_main_screen(const console::Screen& s, const support::Figures& figures) {
    EXPECT_TRUE(model_shows(s, support::main_screen(figures)));
}

// The sign-off from `first_row` on and the blank row after it over what stood before (`before`,
// the rest of the screen), the cursor below that.
void expect_sign_off(const console::Screen& s, int first_row, const support::ScreenPicture& before) {
    EXPECT_TRUE(model_shows(s, support::overlaid(before, support::sign_off(first_row))));
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), first_row + 3);
    EXPECT_EQ(s.cursor_col(), 1);
}

}  // namespace

TEST_F(Flow, StartMainAndExit) {
    run({' ', 27});
    ASSERT_EQ(presenter.key_reads.size(), 2u);
    expect_start_screen(presenter.key_reads[0]);
    expect_main_screen(presenter.key_reads[1], support::default_figures);

    expect_sign_off(final_screen(), 9, support::sign_off_screen());
    EXPECT_TRUE(presenter.delays.empty());
}

TEST_F(Flow, EscOnTheStartScreenSkipsTheMainScreen) {
    run({27});
    ASSERT_EQ(presenter.key_reads.size(), 1u);
    expect_sign_off(final_screen(), 9, support::sign_off_screen());
}

TEST_F(Flow, OtherKeysRedrawTheSameStartScreen) {
    // Ctrl+C, a letter, Enter, then an extended key's 0 and an unknown scan code.
    run({3, 'x', 13, 0, 59, 27});
    ASSERT_EQ(presenter.key_reads.size(), 6u);
    for (const auto& s : presenter.key_reads) expect_start_screen(s);
}

TEST_F(Flow, ExtendedKeysOnTheStartScreenArriveAsTwoCodes) {
    run({0, 32, 27});  // Alt+D: the 0 redraws, the 32 opens the main screen
    ASSERT_EQ(presenter.key_reads.size(), 3u);
    expect_start_screen(presenter.key_reads[1]);
    expect_main_screen(presenter.key_reads[2], support::default_figures);

    run({0, 27});  // Alt+]: the scan code 27 leaves
    ASSERT_EQ(presenter.key_reads.size(), 2u);
    expect_sign_off(final_screen(), 9, support::sign_off_screen());
}

TEST_F(Flow, EveryKeyOnTheMainScreenRedrawsThePanel) {
    // Ctrl+C, a letter, an extended key the table lacks, and Up.
    run({' ', 3, 'q', 0, 71, 0, 72, 27});
    ASSERT_EQ(presenter.key_reads.size(), 8u);
    for (std::size_t i = 1; i < 7; ++i) {
        expect_main_screen(presenter.key_reads[i], support::default_figures);
    }
    // Up: the lower cut-off is one hertz higher, and the panel follows.
    expect_main_screen(presenter.key_reads[7], support::up_once_figures);
}

TEST_F(Flow, AFailedSaveShowsItsMessageForFiveSecondsAndSignsOffBelowIt) {
    const std::string rem = dir.settings_file().string();
    // A read-only file (no write bit, so also for root), and a directory in the file's place.
    for (bool read_only_file : {true, false}) {
        if (read_only_file) {
            std::ofstream(rem) << "old";
            ASSERT_EQ(::chmod(rem.c_str(), 0444), 0);
        } else {
            std::filesystem::create_directory(rem);
        }
        run({27});
        EXPECT_EQ(presenter.delays, std::vector<unsigned>{5000});
        ASSERT_EQ(presenter.pauses.size(), 1u);
        EXPECT_TRUE(model_shows(presenter.pauses[0], support::save_failed_screen()));
        // The message stays in row 8 above the sign-off.
        expect_sign_off(final_screen(), 16, support::save_failed_screen());
        std::filesystem::remove(rem);
    }
}

// With no place for the values (the program's directory one that others may change, and no
// usable per-user file), the line on standard error says why there is none.
TEST_F(Flow, AFailedSaveWithoutAPlaceSaysWhyThereIsNone) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const std::string no_home = "no place for the values (HOME is missing or not an absolute path)";
    // With /.config/quorvel/quorvel.rem longer than a path may be.
    const std::string longest = "/" + std::string(settings::path_capacity - 20, 'h');
    const struct {
        const char* what;
        const char* home;  // nullptr: unset
        const char* config_home;
        std::string reason;
    } cases[] = {
        {"no HOME", nullptr, nullptr, no_home},
        {"a relative HOME", "home", nullptr, no_home},
        {"a HOME too long for the file's path", longest.c_str(), nullptr,
         "no place for the values (the path under HOME would be too long)"},
        {"an XDG_CONFIG_HOME too long for it", "/home", longest.c_str(),
         "no place for the values (the path under XDG_CONFIG_HOME would be too long)"},
    };
    const std::string home = std::getenv("HOME"), config_home = std::getenv("XDG_CONFIG_HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [name, value] : {std::pair{"HOME", c.home}, {"XDG_CONFIG_HOME", c.config_home}}) {
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
        run({27});
        // The line, into a file standing in for standard error.
        support::TempDir tmp;
        const std::string err = (tmp / "err").string();
        const int file = ::open(err.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), saved = ::dup(STDERR_FILENO);
        ASSERT_GE(file, 0);
        ::dup2(file, STDERR_FILENO);
        const bool reported = app::report_failed_save();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(file);
        EXPECT_TRUE(reported);
        EXPECT_EQ(support::read_file(tmp / "err"), "quorvel: " + c.reason + ": the values were not saved\n");
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
}
