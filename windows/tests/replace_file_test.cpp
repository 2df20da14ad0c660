// The save's file steps: with a failure at each step in turn the old file stays whole under
// its name and no new file is left behind; and the system's own steps on a real directory.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "windows/file_steps.h"

namespace {

namespace fs = std::filesystem;

// Files as names and contents, with one step made to fail with the error the system gives at
// that step; ReplaceFileW's failures leave the files as its documentation says they are left.
class FailingSteps : public win::FileSteps {
public:
    // The step at which the error is injected. With none every step goes through, but the model
    // still refuses missing or taken names on its own.
    enum Step { create,
                write_bytes,
                flush_file,
                close_file,
                replace_old,
                move_into_place,
                none };

    FailingSteps(Step failing, DWORD error) : failing_(failing), error_(error) {}

    std::map<std::wstring, std::string> files;
    // Goes up in create_new and down in close, so 0 after a save means each handle opened was
    // closed, on the failing paths too.
    int handles_open = 0;

    // An injected failure returns before the map, the count or the caller's handle is touched, so
    // there is nothing to close or remove after it.
    DWORD create_new(const std::wstring& path, HANDLE& file) override {
        if (failing_ == create) return error_;
        if (files.count(path)) return ERROR_FILE_EXISTS;
        // Makes an empty entry at once, so a file created but never written still shows up when a
        // test compares the map.
        files[path];
        open_ = path;
        // The running count serves as a non-null handle, 1 for the first file. It is no system
        // handle: write, flush and close ignore its value, and write finds its file through open_,
        // so the model handles one open file at a time.
        file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(++handles_open));
        return 0;
    }
    DWORD write(HANDLE, const void* bytes, DWORD size) override {
        if (failing_ == write_bytes) {
            // For the 22 bytes of new_bytes, 11 are kept: "the new val". The failed step thus
            // leaves a partial file that the caller has to remove.
            files[open_].append(static_cast<const char*>(bytes), size / 2);  // a part reached the file
            return error_;
        }
        files[open_].append(static_cast<const char*>(bytes), size);
        return 0;
    }
    DWORD flush(HANDLE) override { return failing_ == flush_file ? error_ : 0; }
    DWORD close(HANDLE) override {
        // The count drops even when close reports an error: the handle counts as gone, and closing
        // it again would take the count to -1.
        --handles_open;
        return failing_ == close_file ? error_ : 0;
    }
    // Both files must exist, which is checked before the injected error. An entry already under
    // the backup name is overwritten.
    DWORD replace(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup) override {
        if (!files.count(target) || !files.count(replacement)) return ERROR_FILE_NOT_FOUND;
        // With ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 the target's name is empty afterwards and the
        // old bytes stand under the backup name, so the caller must move them back. With any other
        // error both files keep their names.
        if (failing_ == replace_old) {
            // Moved as far as the backup, the new file not into place.
            if (error_ == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) rename(target, backup);
            return error_;
        }
        // The old file has to move first; the second rename would otherwise overwrite its bytes.
        // The backup remains after success, and removing it is left to the caller.
        rename(target, backup);
        rename(replacement, target);
        return 0;
    }
    DWORD move_new(const std::wstring& from, const std::wstring& to) override {
        // A source path containing ".old" is let through, so the injected error hits the move of a
        // new file and not the return of a backup.
        if (failing_ == move_into_place && from.find(L".old") == std::wstring::npos) return error_;
        if (!files.count(from)) return ERROR_FILE_NOT_FOUND;
        // A taken name is refused, not overwritten, so a move cannot destroy a file that is
        // already there.
        if (files.count(to)) return ERROR_ALREADY_EXISTS;
        rename(from, to);
        return 0;
    }
    DWORD remove(const std::wstring& path) override { return files.erase(path) ? 0 : ERROR_FILE_NOT_FOUND; }
    bool exists(const std::wstring& path) override { return files.count(path) != 0; }

private:
    // The two names must differ, or the erase would drop the entry just assigned. A missing source
    // would leave an empty file under the new name, so callers check for it first.
    void rename(const std::wstring& from, const std::wstring& to) {
        files[to] = files[from];
        files.erase(from);
    }
    Step failing_;
    DWORD error_;
    std::wstring open_;
};

const std::wstring directory = L"C:\\values";
// Must equal, character for character, the path replace_file builds from the directory and the
// name, since it is the key looked up in the map.
const std::wstring target = directory + L"\\quorvel.rem";
const std::string old_bytes = "the old values";
const std::string new_bytes = "the new values, longer";

struct FailureCase {
    const char* name;
    FailingSteps::Step step;
    DWORD error;
    bool old_file;  // there was one before
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase; without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// A row works only if the save reaches its step: the replace_old rows have an old file and the
// move_into_place row has none. A step not reached would give 0 instead of the expected error.
const FailureCase failure_cases[] = {
    {"CreateNew", FailingSteps::create, ERROR_ACCESS_DENIED, true},
    {"Write", FailingSteps::write_bytes, ERROR_DISK_FULL, true},
    {"Flush", FailingSteps::flush_file, ERROR_WRITE_FAULT, true},
    {"Close", FailingSteps::close_file, ERROR_WRITE_FAULT, true},
    {"ReplaceRemovingTheOld", FailingSteps::replace_old, ERROR_UNABLE_TO_REMOVE_REPLACED, true},
    {"ReplaceMovingTheNew", FailingSteps::replace_old, ERROR_UNABLE_TO_MOVE_REPLACEMENT, true},
    {"ReplaceMovingTheNewAfterTheOld", FailingSteps::replace_old, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true},
    {"ReplaceDenied", FailingSteps::replace_old, ERROR_ACCESS_DENIED, true},
    {"CreateNewWithoutOldFile", FailingSteps::create, ERROR_ACCESS_DENIED, false},
    {"WriteWithoutOldFile", FailingSteps::write_bytes, ERROR_DISK_FULL, false},
    {"MoveIntoPlaceWithoutOldFile", FailingSteps::move_into_place, ERROR_ACCESS_DENIED, false},
};

class FailedReplace : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedReplace, LeavesTheOldFileWholeAndNoNewOne) {
    const FailureCase& c = GetParam();
    FailingSteps steps(c.step, c.error);
    if (c.old_file) steps.files[target] = old_bytes;
    const DWORD e = win::replace_file(steps, directory, L"quorvel.rem", new_bytes.data(),
                                      static_cast<DWORD>(new_bytes.size()));
    // The error of the failed step must come back, not the result of the cleanup after it.
    EXPECT_EQ(e, c.error);
    std::map<std::wstring, std::string> expected;
    if (c.old_file) expected[target] = old_bytes;
    // The whole map is compared, so a leftover temporary or backup file fails the test whatever
    // its name.
    EXPECT_EQ(steps.files, expected);
    EXPECT_EQ(steps.handles_open, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedReplace, testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replace, PutsTheNewBytesInPlaceAndLeavesNothingElse) {
    for (bool old_file : {true, false}) {
        FailingSteps steps(FailingSteps::none, 0);
        if (old_file) steps.files[target] = old_bytes;
        EXPECT_EQ(win::replace_file(steps, directory, L"quorvel.rem", new_bytes.data(),
                                    static_cast<DWORD>(new_bytes.size())),
                  0u);
        // The extra parentheses keep the macro from splitting its argument at the comma between
        // the template arguments.
        EXPECT_EQ(steps.files, (std::map<std::wstring, std::string>{{target, new_bytes}})) << old_file;
    }
}

// The system's own steps, in a real directory.
class SystemReplace : public testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the directories of different tests apart; whatever an interrupted
        // run left there is removed before the directory is made.
        dir_ = fs::temp_directory_path() / ("quorvel-replace-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        fs::remove_all(dir_, ec);
    }
    static std::string read(const fs::path& p) {
        // Binary mode keeps line ends untranslated, so the bytes compare exactly. A file that
        // cannot be opened reads as an empty string.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
        return n;
    }
    fs::path dir_;
};

TEST_F(SystemReplace, ReplacesAnOldFileAndMakesAMissingOne) {
    const fs::path file = dir_ / "quorvel.rem";
    // The directory is kept between the passes: the first finds no file and makes one, the second
    // replaces it.
    for (const std::string& bytes : {std::string("first"), std::string("second, longer")}) {
        ASSERT_EQ(win::replace_file(win::system_steps(), dir_.wstring(), L"quorvel.rem", bytes.data(),
                                    static_cast<DWORD>(bytes.size())),
                  0u);
        EXPECT_EQ(read(file), bytes);
        EXPECT_EQ(names(), std::vector<std::string>{"quorvel.rem"});
    }
}

TEST_F(SystemReplace, ANameTakenMeanwhileStays) {
    // Between the look and the move, someone puts a file where there was none.
    class Intruder : public win::FileSteps {
    public:
        explicit Intruder(const fs::path& dir) : dir_(dir) {}
        DWORD create_new(const std::wstring& p, HANDLE& f) override { return win::system_steps().create_new(p, f); }
        DWORD write(HANDLE f, const void* b, DWORD n) override { return win::system_steps().write(f, b, n); }
        DWORD flush(HANDLE f) override { return win::system_steps().flush(f); }
        DWORD close(HANDLE f) override { return win::system_steps().close(f); }
        DWORD replace(const std::wstring& t, const std::wstring& r, const std::wstring& b) override {
            return win::system_steps().replace(t, r, b);
        }
        DWORD move_new(const std::wstring& from, const std::wstring& to) override {
            // The temporary stream is destroyed at the end of this statement, which writes and
            // closes the file before the real move starts and finds the name taken.
            std::ofstream(dir_ / "quorvel.rem", std::ios::binary) << "theirs";
            return win::system_steps().move_new(from, to);
        }
        DWORD remove(const std::wstring& p) override { return win::system_steps().remove(p); }
        bool exists(const std::wstring& p) override { return win::system_steps().exists(p); }

    private:
        fs::path dir_;
    } intruder(dir_);
    const std::string bytes = "mine";
    EXPECT_NE(win::replace_file(intruder, dir_.wstring(), L"quorvel.rem", bytes.data(), 4), 0u);
    EXPECT_EQ(read(dir_ / "quorvel.rem"), "theirs");
    // The save's own new file must be gone too, although its move failed.
    EXPECT_EQ(names(), std::vector<std::string>{"quorvel.rem"});
}

}  // namespace
