// quorvel's --calc under node (the file system node's own): the same answers as the native
// program's, for comparing the two byte for byte on the same input. Only --calc is answered.
#include <unistd.h>

#include "app/calc_mode.h"
#include "app/options.h"

int main(int argc, char** argv) {
    const app::CommandLine command_line = app::parse_command_line(argc, argv);
    if (command_line.request != app::Request::calc)
        return app::write_answer(command_line.request == app::Request::usage_error
                                     ? app::answer(command_line, QUORVEL_VERSION)
                                     : app::Answer{true, "quorvel: nur --calc\n", app::usage_status});
    calc::Output out(STDOUT_FILENO), err(STDERR_FILENO);
    return app::run_calc(command_line, STDIN_FILENO, out, err);
}
