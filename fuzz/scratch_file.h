// A fuzz target's scratch file: made once, at initialisation, under TMPDIR (else /tmp), and
// removed when the fuzzer ends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The scratch file's path; empty until made.
inline std::string& scratch_file() {
    static std::string path;
    return path;
}

// Makes the scratch file, named after the target; a failure ends the fuzzer.
inline void make_scratch_file(const char* target) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/" + target + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::perror((std::string(target) + ": mkstemp").c_str());
        std::exit(1);
    }
    ::close(fd);
    scratch_file() = name;
    std::atexit([] { ::unlink(scratch_file().c_str()); });
}
