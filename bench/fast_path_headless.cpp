// The fast-path benchmarks on the headless console, whose retrace wait never
// reaches the console: the plain loops run unbroken.
#include "fast_path_loops.h"
#include "platform/headless.h"

namespace bench {

void reset_console() { platform::headless::reset(); }
const char* console_suffix() { return ""; }

}  // namespace bench
