// Bytes as a reader can take them in a message: ESC as \e, other controls and bytes from 0x7F
// up as \xHH, the rest as they stand.
#pragma once

#include <string>

namespace support {

std::string escaped(const std::string& bytes);

}  // namespace support
