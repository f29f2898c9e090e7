// The text screen itself: one array of 2,000 cells, character byte then
// attribute byte, row-major, and the retrace wait that paces stores into it.
//
// The direct-video primitives of the library store here without any call into
// the console; the consoles only read the array to show it. The wait is inline
// and costs one counter step per store; only every so many stores does the
// linked console get control (to pace the picture and bring the terminal up to
// date), so the fast path stays a tight loop.
#pragma once

#include <climits>
#include <cstdint>

namespace zot::pc {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr int screen_cells = screen_rows * screen_cols;
inline constexpr int screen_bytes = 2 * screen_cells;
inline constexpr int row_bytes = 2 * screen_cols;

// The one screen array that stores, gettext, puttext and clrscr all share.
// Aligned to 64 bytes.
alignas(64) extern unsigned char video_ram[screen_bytes];

// True when the display is a monochrome adapter. Here it never is, but the
// library asks at the start of every call, as on the PC.
bool monochrome();

namespace detail {
// Stores made so far, one per retrace wait.
extern long retrace_count;
// When retrace_count reaches this, the console's retrace_slow() runs.
extern long retrace_due;
// What one store adds to retrace_count: 1 while the display's pace is kept,
// 0 when set_pace turned it off. Every console paces by retrace_count, so
// none of them needs code of its own to draw at once.
extern long retrace_step;
// Supplied by the linked console: paces the picture and presents frames.
void retrace_slow();
}  // namespace detail

// Returns when a store will not disturb the picture.
inline void retrace_wait() {
    if ((detail::retrace_count += detail::retrace_step) >= detail::retrace_due) detail::retrace_slow();
}

// True when n more stores can go by before the console is due. Then the
// caller may account for all n at once with retrace_pass(n) and store them in
// a plain loop: exactly as if it had waited before each, since none of those
// waits would have reached the console. Otherwise it waits store by store.
inline bool retrace_room(long n) { return detail::retrace_due - detail::retrace_count > n; }
inline void retrace_pass(long n) { detail::retrace_count += n * detail::retrace_step; }
// How many stores can go by before the one the console is due at: a run
// longer than that goes as a plain loop up to it, retrace_wait() and that
// store, and a plain loop after. With the pace off the console is never due.
inline long retrace_free() {
    if (detail::retrace_step == 0) return LONG_MAX;
    const long n = detail::retrace_due - detail::retrace_count - 1;
    return n > 0 ? n : 0;
}

// True when the bytes [off, off + n) lie inside the screen array.
inline bool in_array(long off, long n) { return off >= 0 && n >= 0 && off + n <= screen_bytes; }

// Stores a character and its attribute at byte offset off (the cell's
// character byte). A store outside the array is dropped: on the PC it landed
// harmlessly beyond the page, here it would corrupt memory.
inline void store_cell(long off, unsigned char ch, unsigned char attr) {
    if (static_cast<unsigned long>(off) < screen_bytes - 1UL) {
        video_ram[off] = ch;
        video_ram[off + 1] = attr;
    }
}

// Stores an attribute byte alone at byte offset off (the cell's attribute byte).
inline void store_attr(long off, unsigned char attr) {
    if (static_cast<unsigned long>(off) < static_cast<unsigned long>(screen_bytes)) video_ram[off] = attr;
}

}  // namespace zot::pc
