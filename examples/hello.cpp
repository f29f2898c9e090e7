// hello: a framed window with a greeting, closed by any key.
//
// The smallest ZOT program: link zot::zot and a console (zot::terminal).
#include <zot/zot.h>

int main() {
    using namespace zot;
    constexpr int frame = makeattr(YELLOW, BLUE);
    constexpr int text = makeattr(WHITE, BLUE);

    // A 9 x 40 box with a double border, a title and a shadow on its right;
    // it zooms open over the blank screen, which it saves.
    newwin(8, 21, 9, 40, frame, BORDER_DOUBLE, "[ Hello ]", SH_RIGHT);
    wcenter(3, text, "Hello from ZOT!");
    wcenter(5, frame, "Press any key.");
    getkey();
    // Shrinks it shut and puts the screen back.
    rmwin();
    return 0;
}
