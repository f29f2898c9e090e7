// A program whose own names are those many programs have: its headers, from
// a library it links after ZOT, are named as headers inside ZOT (mouse.h,
// video.h, render.h), it has a namespace platform of its own with a time()
// in it, and it says using namespace zot. It builds, links and runs only if
// ZOT's internal headers stay inside ZOT's build and ZOT's public names are
// all under zot, with the PC's run-time services out of the way of the C
// library's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <zot/headless.h>
#include <zot/zot.h>

#include "mouse.h"
#include "render.h"
#include "video.h"

namespace platform {
long time(long* t) {
    if (t) *t = 42;
    return 42;
}
}  // namespace platform

using namespace zot;

int main() {
    headless::reset();
    fill(1, 1, 1, 5, 7, 'x');
    if (headless::cell_char(1, 5) != 'x') {
        std::printf("shadow: ZOT drew nothing\n");
        return 1;
    }
    // The C library's, unqualified, beside using namespace zot.
    if (strlen("four") != 4 || time(nullptr) <= 0 || platform::time(nullptr) != 42) {
        std::printf("shadow: the program's own names were not its own\n");
        return 1;
    }
    std::printf("shadow: %s, %s and %s beside ZOT\n", own_mouse(), own_video(), own_render());
    if (std::getenv("ZOT_SHADOW_EXIT")) exit(0);  // the C library's exit
    return 0;
}
