// A program whose own headers, from a library it links after ZOT, have the
// names of headers inside ZOT (mouse.h, video.h, render.h): it builds only
// if ZOT's internal headers stay inside ZOT's build.
#include <cstdio>

#include <zot/headless.h>
#include <zot/zot.h>

#include "mouse.h"
#include "render.h"
#include "video.h"

int main() {
    zot::headless::reset();
    zot::fill(1, 1, 1, 5, 7, 'x');
    if (zot::headless::cell_char(1, 5) != 'x') {
        std::printf("shadow: ZOT drew nothing\n");
        return 1;
    }
    std::printf("shadow: %s, %s and %s beside ZOT\n", own_mouse(), own_video(), own_render());
    return 0;
}
