// Where the system has no gettext (the Windows and web builds): every message in English.
#include "messages.h"

namespace messages {

void choose_language() {}

const char* translated(const char* english) { return english; }

}  // namespace messages
