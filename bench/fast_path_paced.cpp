// The fast-path benchmarks on a console that comes due every 262 stores, as
// the terminal console does once an emulated frame, and does nothing there
// but come due again: what is measured is the primitives' plain loops split
// at the due store, not the terminal's own work.
#include <cstring>

#include "fast_path_loops.h"
#include "core/pacing.h"
#include "core/video.h"

namespace bench {

void reset_console() {
    for (int i = 0; i < zot::pc::screen_bytes; i += 2) {
        zot::pc::video_ram[i] = ' ';
        zot::pc::video_ram[i + 1] = 7;
    }
    zot::pc::detail::retrace_count = 0;
    zot::pc::detail::retrace_due = zot::pc::pacing::lines_per_frame;
}

const char* console_suffix() { return ".terminal"; }

}  // namespace bench

namespace zot::pc {

bool monochrome() { return false; }

void detail::retrace_slow() { detail::retrace_due = detail::retrace_count + pacing::lines_per_frame; }

}  // namespace zot::pc
