// The main of every test program on Windows: the tests run with a home of their own, a fresh
// directory, as APPDATA, LOCALAPPDATA, USERPROFILE, HOME and XDG_CONFIG_HOME, so that nothing
// they do (a save that finds no other place) reaches the settings of the user who runs them.
// Removed at the end.
#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A directory of the test's own, made where no one else's can stand (CreateDirectoryW fails
// on a name taken).
fs::path own_home() {
    for (int tries = 0; tries < 100; ++tries) {
        unsigned long long random = 0;
        BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random), sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        const fs::path home = fs::temp_directory_path() / ("quorvel-home-" + std::to_string(random));
        if (CreateDirectoryW(home.c_str(), nullptr)) return home;
    }
    return {};
}

void set(const wchar_t* name, const fs::path& value) {
    SetEnvironmentVariableW(name, value.c_str());
    // The C library keeps its own copy, which getenv reads.
    _wputenv_s(name, value.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const fs::path home = own_home();
    if (home.empty()) {
        std::fputs("quorvel tests: no home of their own\n", stderr);
        return 1;
    }
    set(L"HOME", home);
    set(L"USERPROFILE", home);
    set(L"XDG_CONFIG_HOME", home / ".config");
    set(L"APPDATA", home / "AppData" / "Roaming");
    set(L"LOCALAPPDATA", home / "AppData" / "Local");
    fs::create_directories(home / "AppData" / "Roaming");
    const int status = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
