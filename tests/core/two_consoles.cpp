// A program that links two consoles, the headless one and the terminal's,
// and calls only the library and the headless console's own calls, as a test
// of its own might: it must not get as far as main.
#include "zot/headless.h"
#include "zot/zot.h"

int main() {
    zot::headless::press('a');
    return zot::getkey() == 'a' ? 0 : 1;
}
