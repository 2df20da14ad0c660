// The exit allocates nothing on its way to the values' file: memory may have run out by then
// (the terminal's buffers grew with a resize), and the C library's malloc was seen to crash
// rather than fail there. Every allocation of this process is counted: malloc and its kin
// are replaced, as the C library allows, by ones that count and pass on to its own.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/quorvel.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/glyphs.h"
#include "console/screen.h"
#include "console/sign_off.h"
#include "settings/settings.h"
#include "settings/temporary.h"
#include "support/headless.h"
#include "support/temp_dir.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    if (counting) ++allocations;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    if (counting) ++allocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    *p = memalign(alignment, size);
    return *p ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}

namespace {

namespace fs = std::filesystem;

// Allocations made while `body` runs.
template <typename Body>
long allocations_in(Body body) {
    allocations = 0;
    counting = true;
    body();
    counting = false;
    return allocations;
}

struct ExitCase {
    const char* what;
    void (*set_up)(const fs::path& prog);
    bool saved;
};

void stale_temporary(const fs::path& dir) {
    const fs::path t = dir / (std::string(settings::temporary_prefix) + "AbC123");
    support::touch(t);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, t.c_str(), old, 0), 0);
}

const ExitCase exit_cases[] = {
    {"a first save beside the program", [](const fs::path&) {}, true},
    {"over an old file with an attribute, a stale temporary beside it",
     [](const fs::path& prog) {
         support::write_file(prog / "quorvel.rem", std::string(146, 'x'));
         ::setxattr((prog / "quorvel.rem").c_str(), "user.note", "kept", 4, 0);
         stale_temporary(prog);
     },
     true},
    {"the per-user file, its directories made",
     [](const fs::path& prog) { fs::permissions(prog, fs::perms::all); }, true},
    {"a failed save: the old file read-only",
     [](const fs::path& prog) {
         support::write_file(prog / "quorvel.rem", std::string(146, 'x'));
         fs::permissions(prog / "quorvel.rem", fs::perms::owner_read);
     },
     false},
    {"a failed save: no home for the per-user file",
     [](const fs::path& prog) {
         fs::permissions(prog, fs::perms::all);
         ::unsetenv("HOME");
     },
     false},
};

TEST(Exit, TheSaveAndTheLineAboutItAllocateNothing) {
    for (const ExitCase& c : exit_cases) {
        SCOPED_TRACE(c.what);
        const support::ProgramDir program;
        const support::TempDir& tmp = program.temp();
        const fs::path prog = program.path(), home = tmp / "home";
        fs::create_directory(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ASSERT_NO_FATAL_FAILURE(c.set_up(prog));

        // The start screen's load, which comes before every exit of the program: it learns
        // what the exit's save may not look up (whether the user's group is their own).
        settings::load_settings();
        // The program's own way out, on a presenter that records nothing.
        console::HeadlessPresenter presenter;
        presenter.record_screens = false;
        presenter.delays.reserve(4);
        console::attach(&presenter);
        const app::Parameters values = app::default_parameters;
        EXPECT_EQ(allocations_in([&] { app::exit_sequence(values); }), 0);
        console::attach(nullptr);
        EXPECT_EQ(presenter.delays.size(), c.saved ? 0u : 1u);
        // The line on standard error, where a save failed; a pipe stands in for it here.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int saved_stderr = ::dup(STDERR_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        bool reported = false;
        const long in_report = allocations_in([&] { reported = app::report_failed_save(); });
        ::dup2(saved_stderr, STDERR_FILENO);
        ::close(saved_stderr);
        ::close(fds[1]);
        char line[512] = {};
        const ssize_t n = ::read(fds[0], line, sizeof line - 1);
        ::close(fds[0]);
        EXPECT_EQ(in_report, 0);
        EXPECT_EQ(reported, !c.saved);
        EXPECT_EQ(n > 0, !c.saved) << line;
        fs::permissions(prog, fs::perms(0755));
    }
}

// After the save, the lines left in the shell: laid out and written into memory set aside
// beforehand, under an ASCII terminal's stand-ins as under UTF-8.
TEST(Exit, TheSignOffIsWrittenWithoutAllocating) {
    const support::ProgramDir program;
    console::HeadlessPresenter presenter;
    presenter.record_screens = false;
    console::attach(&presenter);
    app::exit_sequence(app::default_parameters);
    console::attach(nullptr);

    const console::GlyphTable ascii;
    const console::GlyphTable utf8 = console::GlyphTable::utf8();
    for (const console::GlyphTable* glyphs : {&ascii, &utf8}) {
        static char text[console::sign_off_capacity];
        std::size_t size = 0;
        EXPECT_EQ(allocations_in([&] { size = console::write_sign_off(console::screen(), *glyphs, text); }), 0);
        EXPECT_NE(std::string_view(text, size).find("Auf Wiedersehen!\n"), std::string_view::npos)
            << std::string_view(text, size);
    }
}

}  // namespace
