#include "settings.h"

namespace settings {

// Not written yet: the settings file is neither read nor written, so every start shows the
// defaults and nothing is kept at exit.
unsigned char rem(long double&, long double&, long double&) { return 0; }

// Not written yet: saving does nothing.
void rems(long double, long double, long double) {}

}  // namespace settings
