// quorvel: the NF band filter calculator.
#include <cerrno>
#include <cstdio>
#include <string>

#include "calc_mode.h"
#include "messages/messages.h"
#include "options.h"
#include "program.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "unknown"
#endif

namespace app {

int program_main(int argc, char** argv) {
    // Must precede parsing, since parse_command_line already builds its error texts through
    // translated().
    messages::choose_language();
    CommandLine command_line = parse_command_line(argc, argv);
    if (command_line.request == Request::calc) {
        if (!platform::standard_output_open()) {
            // No write has failed yet to set errno, so EBADF is passed as the reason to print.
            const std::string message = output_failure(EBADF);
            std::fputs(message.c_str(), stderr);
            return 1;
        }
        calc::Output out(1), err(2);
        return run_calc(command_line, 0, out, err);
    }
    // Help, version and usage errors end here: a usage error returns usage_status, a failed write
    // to standard output 1.
    if (command_line.request != Request::screens) return write_answer(answer(command_line, QUORVEL_VERSION));
    return platform::run_screens();
}

}  // namespace app
