// For the page's tests: a program that polls kbhit and draws nothing while
// it does, as a program of one's own may. A key reaches it only because
// kbhit gives the page its turn now and then; otherwise the page would
// freeze and the key never come.
#include "zot/console.h"
#include "zot/zot.h"

int main() {
    zot::display(1, 1, zot::makeattr(zot::WHITE, zot::BLUE), "Polling for a key");
    while (!zot::pc::kbhit()) {
    }
    const int key = zot::getkey();
    char code[8];
    zot::display(2, 1, zot::makeattr(zot::YELLOW, zot::BLUE), "A key came:");
    zot::display(2, 13, zot::makeattr(zot::YELLOW, zot::BLUE), zot::pc::itoa(key, code, 10));
    zot::getkey();
    return 0;
}
