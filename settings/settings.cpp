#include "settings.h"

#include "console/console.h"
#include "console/cp437.h"
#include "file.h"
#include "search.h"

namespace settings {

unsigned char rem(extended::Real& fu, extended::Real& fo, extended::Real& r) {
    std::filesystem::path g = settings_path();
    if (g.empty()) return 0;
    return load_from(g, fu, fo, r) ? 1 : 0;
}

void rems(extended::Real fu, extended::Real fo, extended::Real r) {
    if (save_to(settings_path(), fu, fo, r)) return;
    console::clrscr();
    console::cprintf("\r\n\r\n\r\n\r\n\r\n\r\n\r\n Datei \"quorvel.rem\" läßt sich nicht speichern!"_cp);
    console::delay(5000);
}

}  // namespace settings
