// The screen array and the console services that work on it directly:
// cursor, rectangle save and restore, clear.
#include <cstring>

#include "core/core_state.h"
#include "zot/console.h"
#include "core/video.h"

namespace zot::pc {

// On a cache line of its own start, so that the fast path's aligned blocks
// fall on the same cells in every program.
alignas(64) unsigned char video_ram[screen_bytes];

namespace detail {

long retrace_count = 0;
// 0 hands the very first store to the console, which sets itself up there.
long retrace_due = 0;
long retrace_step = 1;
int cursor_x = 1;
int cursor_y = 1;
int clear_attr = 7;

void reset_screen() {
    for (int i = 0; i < screen_bytes; i += 2) {
        video_ram[i] = ' ';
        video_ram[i + 1] = 7;
    }
    cursor_x = 1;
    cursor_y = 1;
    clear_attr = 7;
}

namespace {
// A program starts on a blank grey screen, as DOS leaves it after cls.
const bool screen_ready = (reset_screen(), true);
}  // namespace

}  // namespace detail

void gotoxy(int col, int row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return;
    detail::cursor_x = col;
    detail::cursor_y = row;
}

int wherex() { return detail::cursor_x; }
int wherey() { return detail::cursor_y; }

namespace {
// A rectangle is usable only when it lies wholly on the screen, corners in order.
bool on_screen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= screen_cols && bottom <= screen_rows && left <= right &&
           top <= bottom;
}
}  // namespace

int gettext(int left, int top, int right, int bottom, void* buf) {
    if (!on_screen(left, top, right, bottom)) return 0;
    auto* out = static_cast<unsigned char*>(buf);
    const std::size_t width = 2 * static_cast<std::size_t>(right - left + 1);
    for (int row = top; row <= bottom; ++row) {
        std::memcpy(out, video_ram + (row - 1) * row_bytes + 2 * (left - 1), width);
        out += width;
    }
    return 1;
}

int puttext(int left, int top, int right, int bottom, const void* buf) {
    if (!on_screen(left, top, right, bottom)) return 0;
    const auto* in = static_cast<const unsigned char*>(buf);
    const std::size_t width = 2 * static_cast<std::size_t>(right - left + 1);
    for (int row = top; row <= bottom; ++row) {
        std::memcpy(video_ram + (row - 1) * row_bytes + 2 * (left - 1), in, width);
        in += width;
    }
    return 1;
}

void set_pace(int on) { detail::retrace_step = on ? 1 : 0; }

void textattr(int attr) { detail::clear_attr = attr & 0xFF; }

void clrscr() {
    const auto attr = static_cast<unsigned char>(detail::clear_attr);
    for (int i = 0; i < screen_bytes; i += 2) {
        video_ram[i] = ' ';
        video_ram[i + 1] = attr;
    }
    gotoxy(1, 1);
}

}  // namespace zot::pc
