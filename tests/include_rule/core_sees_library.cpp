// A source of the platform's core that reaches up into the library: it must
// not compile, since the core's build cannot see the library's headers.
#include "zot/zot.h"

void up() { zot::fill(1, 1, 1, 1, 7, ' '); }
