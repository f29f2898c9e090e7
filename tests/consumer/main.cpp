// A program of one's own, built against ZOT from outside its build: opens a
// window on the headless console and checks what the screen shows.
#include <cstdio>
#include <string>

#include <zot/headless.h>
#include <zot/zot.h>

namespace {

// Prints what went wrong and gives the failing status.
int fail(const char* what) {
    std::printf("consumer: %s\n", what);
    for (int row = 4; row <= 11; ++row) std::printf("%2d|%s|\n", row, zot::headless::row_text(row).c_str());
    return 1;
}

}  // namespace

int main() {
    using namespace zot;
    zot::headless::reset();
    constexpr int frame = makeattr(YELLOW, BLUE);
    if (!newwin(5, 10, 6, 30, frame, BORDER_DOUBLE, "[ App ]", SH_RIGHT)) return fail("newwin failed");
    wcenter(3, makeattr(WHITE, BLUE), "Hello");

    namespace hl = zot::headless;
    if (hl::cell_char(5, 10) != 0xC9 || hl::cell_attr(5, 10) != frame) return fail("no top-left corner at 5,10");
    if (hl::cell_char(10, 39) != 0xBC) return fail("no bottom-right corner at 10,39");
    if (hl::row_text(5).find("[ App ]") == std::string::npos) return fail("no title on row 5");
    if (hl::row_text(8).find("Hello") == std::string::npos) return fail("no text on row 8");
    if (hl::cell_attr(11, 20) != 8) return fail("no shadow under the box");
    rmwin();
    if (hl::cell_char(5, 10) != ' ' || hl::cell_attr(5, 10) != 7) return fail("the screen did not come back");

    std::printf("consumer: zot %d.%d drew and closed a window\n", version_major, version_minor);
    return 0;
}
