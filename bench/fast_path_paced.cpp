// The fast-path benchmarks on a console that comes due every 262 stores, as
// the terminal console does once an emulated frame, and does nothing there
// but come due again: what is measured is the primitives' plain loops split
// at the due store, not the terminal's own work.
#include <cstring>

#include "fast_path_loops.h"
#include "pacing.h"
#include "video.h"

namespace bench {

void reset_console() {
    for (int i = 0; i < platform::screen_bytes; i += 2) {
        platform::video_ram[i] = ' ';
        platform::video_ram[i + 1] = 7;
    }
    platform::detail::retrace_count = 0;
    platform::detail::retrace_due = platform::pacing::lines_per_frame;
}

const char* console_suffix() { return ".terminal"; }

}  // namespace bench

namespace platform {

bool monochrome() { return false; }

void detail::retrace_slow() { detail::retrace_due = detail::retrace_count + pacing::lines_per_frame; }

}  // namespace platform
