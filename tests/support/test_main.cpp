// The main of every test program: the tests run with a home of their own, a fresh private
// directory, so that nothing they do (a save that finds no other place, a tool that keeps a
// cache) reaches the home or the settings of the user who runs them. Removed at the end.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "quorvel-home-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("quorvel tests: no home of their own");
        return 1;
    }
    const fs::path home = fs::canonical(tmpl);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    // The messages in English, the language of the code, whatever the caller's locale: a test
    // that wants another language says so in the environment it gives the program.
    ::setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(name);
    // The other places below the home follow it.
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) ::unsetenv(name);
    const int status = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
