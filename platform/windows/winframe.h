// The Windows console's picture as data: what the console is to show for the
// screen array, and which rectangles of it changed since the last frame.
//
// Pure: no handle, no clock of its own (times are nanoseconds the caller
// passes), so that it is tested on any system. The console's 16 colours are
// the PC's, in the same bit order (blue is bit 0), so an attribute byte is
// the console's own attribute, except for bit 7: the console takes it as a
// bright background, the PC as blink. Here bit 7 is cleared, and blinking
// characters are drawn in their background colour during the blink's off
// phase, as the colour adapter drew them.
#pragma once

#include <array>
#include <vector>

#include "core/pacing.h"
#include "core/video.h"

namespace zot::pc::winframe {

// The colour adapter blinks at 16 frames on, 16 frames off.
inline constexpr long long blink_phase_ns = 16 * pacing::frame_ns;

// A rectangle of cells, 0-based and inclusive, as the console's SMALL_RECT.
struct rect {
    int left, top, right, bottom;
    bool operator==(const rect&) const = default;
};

// What the console shows: per cell the code page 437 code and the console
// attribute, in the screen array's layout.
using frame = std::array<unsigned char, screen_bytes>;

// The console attribute of a PC attribute byte in the given blink phase.
int console_attr(int pc_attr, bool blink_on);

// Whether blinking characters are shown at time now (ns of any steady clock).
bool blink_on(long long now);
// The next time after now at which the blink's phase changes.
long long next_blink_change(long long now);

// True when some cell of the screen array has the blink bit.
bool any_blink(const unsigned char* screen);

// The frame for the screen array in the given blink phase.
void compose(const unsigned char* screen, bool blink_on, frame& out);

// The rectangles to write to bring the console from shown to next: one per
// run of consecutive changed rows, from the leftmost to the rightmost changed
// column in that run. Empty when nothing changed.
std::vector<rect> changed(const frame& shown, const frame& next);

}  // namespace zot::pc::winframe
