// For the page's tests: the bounded wait for a key, and the screen given
// back. Counts getkey_within's waits on row 1 until a key comes, shows the
// key on row 2, gives the screen back (end_console) and prints how many
// waits there were, then draws row 3, which takes the screen again, and
// waits for a key.
#include <cstdio>

#include "zot/console.h"
#include "zot/zot.h"

int main() {
    const int attr = zot::makeattr(zot::WHITE, zot::BLUE);
    char n[12];
    int waits = 0;
    int key = 0;
    while ((key = zot::getkey_within(100)) == 0) {
        ++waits;
        zot::display(1, 1, attr, "Waited");
        zot::display(1, 8, attr, zot::pc::itoa(waits, n, 10));
    }
    zot::display(2, 1, attr, "A key came:");
    zot::display(2, 13, attr, zot::pc::itoa(key, n, 10));
    zot::pc::end_console();
    std::printf("given back after %d waits\n", waits);
    zot::display(3, 1, attr, "Taken again");
    zot::getkey();
    return 0;
}
