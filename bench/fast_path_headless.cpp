// The fast-path benchmarks on the headless console, whose retrace wait never
// reaches the console: the plain loops run unbroken.
#include "fast_path_loops.h"
#include "zot/headless.h"

namespace bench {

void reset_console() { zot::headless::reset(); }
const char* console_suffix() { return ""; }

}  // namespace bench
