// A Windows error code as the errno value the program's messages take (strerror).
#pragma once

#include <windows.h>

namespace win {

int errno_of(DWORD error);

}  // namespace win
