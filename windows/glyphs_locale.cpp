// The glyphs on the Windows console: it takes UTF-16 (console_presenter.cpp), which has every
// code page 437 glyph, whatever the locale of the C library says.
#include "console/glyphs.h"

namespace console {

GlyphTable GlyphTable::for_current_locale() { return utf8(); }

}  // namespace console
