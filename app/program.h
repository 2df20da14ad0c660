// The program's main, the same on every platform, and what each platform brings to it: the
// platform's own main (terminal_main.cpp, windows/main.cpp) takes the arguments as UTF-8 and
// passes them on.
#pragma once

namespace app {

// Runs the program with its arguments in UTF-8; gives the exit status.
int program_main(int argc, char** argv);

// The platform's part.
namespace platform {

// Whether standard output is open: without it the first file opened (the picture of --plot)
// could take its place and receive the text too.
bool standard_output_open();

// The start screen, the main screen and the exit on the user's terminal or console, the
// values loaded and saved: the exit status (save_failed_status when the save failed).
int run_screens();

}  // namespace platform

}  // namespace app
