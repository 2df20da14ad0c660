/*
 * Writes the source beside the compiled entries, in one temporary directory that goes with the
 * object.
 */
#include "terminfo.h"

#include <stdexcept>

#include "process.h"

namespace support {

PrivateTerminfo::PrivateTerminfo(const std::string& source) {
    const std::string file = (tmp_.path() / "entries.src").string();
    write_file(file, source);
    ProcessOptions o;
    ProcessResult r = run_process({"tic", "-x", "-o", dir(), file}, o);
    // A tic killed at the timeout gives -1 and so throws too.
    if (r.exit_code() != 0) throw std::runtime_error("tic: " + r.err);
}

std::string PrivateTerminfo::entry(const std::string& name) const {
    return dir() + "/" + name.substr(0, 1) + "/" + name;
}

}  // namespace support
