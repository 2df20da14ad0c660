#include "screen_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testing_screen {

std::string row_text(const console::Screen& s, int row, int from, int to) {
    std::string t;
    for (int col = from; col <= to; ++col) t += static_cast<char>(s.at(col, row).ch);
    return t;
}

void expect_row(const console::Screen& s, int row, const std::vector<Run>& runs, std::uint8_t rest) {
    int col = 1;
    for (const Run& run : runs) {
        for (unsigned char ch : run.text) {
            ASSERT_LE(col, 80) << "row " << row << " longer than the screen";
            const console::Cell& c = s.at(col, row);
            EXPECT_EQ(c.ch, ch) << "row " << row << " col " << col << ": " << row_text(s, row);
            EXPECT_EQ(int(c.attr), int(run.attr)) << "row " << row << " col " << col;
            ++col;
        }
    }
    for (; col <= 80; ++col) {
        EXPECT_EQ(s.at(col, row).ch, ' ') << "row " << row << " col " << col << ": " << row_text(s, row);
        EXPECT_EQ(int(s.at(col, row).attr), int(rest)) << "row " << row << " col " << col;
    }
}

ProgramDir::ProgramDir() {
    char tmpl[] = "/tmp/quorvel-test-XXXXXX";
    path = mkdtemp(tmpl);
    std::ofstream(path + "/quorvel").put('\n');
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(path);
}

ProgramDir::~ProgramDir() {
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(path);
}

}  // namespace testing_screen
