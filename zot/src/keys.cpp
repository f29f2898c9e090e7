// Key reading and the line editor.
#include "platform/console.h"
#include "zot/zot.h"

namespace zot {

// The console hands an extended key over as 0 and then its scan code; fold
// the two into one code above 255 so that callers compare a single int.
int getkey() {
    const int ch = platform::getch();
    if (ch != 0) return ch;
    return 256 + platform::getch();
}

}  // namespace zot
