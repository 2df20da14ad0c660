// Terminal descriptions of a test's own, compiled with tic into a directory for TERMINFO: a
// terminal as hostile as a description can make it, without touching the system's.
#pragma once

#include <string>

#include "temp_dir.h"

namespace support {

class PrivateTerminfo {
public:
    // `source` is terminfo source text; its entries may build on the system's
    // (use=xterm-256color). Throws when tic refuses it.
    explicit PrivateTerminfo(const std::string& source);

    // The directory, for TERMINFO.
    std::string dir() const { return tmp_.path().string(); }
    // Where the compiled entry `name` lies.
    std::string entry(const std::string& name) const;

private:
    TempDir tmp_{"quorvel-terminfo"};
};

}  // namespace support
