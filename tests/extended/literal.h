// Moved to tests/support/literal.h; kept only for the files that still name this path.
#pragma once
#include "tests/support/literal.h"
