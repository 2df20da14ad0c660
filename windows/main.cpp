// quorvel.exe: the program on Windows. The arguments come as UTF-16 and go on as UTF-8, so
// that "15kΩ" reads as on Linux; the standard streams are binary, so that --calc writes the
// same bytes as there (no CR before each LF, no end at a Ctrl+Z read), and the console shows
// UTF-8 while the program runs.
#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "console_restore.h"
#include "wide_text.h"

int wmain(int argc, wchar_t** argv) {
    for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
    win::use_utf8_output();
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(win::narrow(argv[i]));
    std::vector<char*> utf8;
    for (std::string& a : arguments) utf8.push_back(a.data());
    utf8.push_back(nullptr);
    const int status = app::program_main(argc, utf8.data());
    win::restore_output_code_page();
    return status;
}
