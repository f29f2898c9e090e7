// Direct video output: the library's fast path. Each primitive asks for the
// adapter once per call, then stores cell by cell straight into the screen
// array, one retrace wait before every store on the colour adapter.
//
// The waits are counted, and the console acts only at the store it is due
// at; so where a whole row (or a whole string) lies in the array and the
// console is not due within it, its waits are counted at once and the cells
// go in a plain loop. The console sees exactly the same stores either way.
#include "platform/console.h"
#include "platform/video.h"
#include "zot/zot.h"

namespace zot {

namespace {

using platform::row_bytes;

// Byte offset of the character byte of cell (row, col).
constexpr long cell_offset(int row, int col) { return (row - 1L) * row_bytes + 2L * (col - 1); }

// Claims n stores from pos on for a plain loop: they lie in the array and no
// wait among them would reach the console (on the monochrome adapter there
// are no waits at all). Counts the waits when it says yes.
bool claim_run(long pos, long n, bool mono) {
    if (!platform::in_array(pos, 2 * n)) return false;
    if (mono) return true;
    if (!platform::retrace_room(n)) return false;
    platform::retrace_pass(n);
    return true;
}

// A wait before each store, and each store checked against the array's ends.
void fill_cells_waiting(long pos, int cols, bool mono, unsigned char ch, unsigned char at) {
    for (int cells_left = cols; cells_left > 0; --cells_left) {
        if (!mono) platform::retrace_wait();
        platform::store_cell(pos, ch, at);
        pos += 2;
    }
}

void fill_cells_plain(unsigned char* p, int cols, unsigned char ch, unsigned char at) {
    for (int i = 0; i < cols; ++i) {
        p[2 * i] = ch;
        p[2 * i + 1] = at;
    }
}

void attr_cells_waiting(long pos, int cols, bool mono, unsigned char at) {
    for (int cells_left = cols; cells_left > 0; --cells_left) {
        if (!mono) platform::retrace_wait();
        platform::store_attr(pos, at);
        pos += 2;
    }
}

void attr_cells_plain(unsigned char* p, int cols, unsigned char at) {
    for (int i = 0; i < cols; ++i) p[2 * i] = at;
}

// Stores the string's characters from p on, following its colour escapes,
// until the string ends or limit cells are stored; leaves s and at where it
// stopped and returns the cells stored. The limit matters only for a string
// whose escape is followed by the byte 0: its byte length ends there, but
// its characters go on.
long display_plain(unsigned char* p, const unsigned char*& s, unsigned char& at, long limit) {
    long stored = 0;
    for (;;) {
        const unsigned char b = *s;
        if (b == 0xFF) {
            at = s[1];  // the byte after the escape is always an attribute, even 0
            s += 2;
            continue;
        }
        if (b == 0 || stored == limit) break;
        p[2 * stored] = b;
        p[2 * stored + 1] = at;
        ++stored;
        ++s;
    }
    return stored;
}

// A wait before each store, and each store checked against the array's ends.
void display_waiting(long pos, const unsigned char* s, unsigned char at, bool mono) {
    for (;;) {
        const unsigned char b = *s++;
        if (b == 0xFF) {
            at = *s++;
            continue;
        }
        if (b == 0) break;
        if (!mono) platform::retrace_wait();
        platform::store_cell(pos, b, at);
        pos += 2;
    }
}

}  // namespace

void fill(int row, int col, int rows, int cols, int attr, char chr) {
    long pos = cell_offset(row, col);
    const bool mono = platform::monochrome();
    const auto ch = static_cast<unsigned char>(chr);
    const auto at = static_cast<unsigned char>(attr);
    if (cols <= 0) return;
    for (int rows_left = rows; rows_left > 0; --rows_left, pos += row_bytes) {
        if (claim_run(pos, cols, mono)) fill_cells_plain(platform::video_ram + pos, cols, ch, at);
        else fill_cells_waiting(pos, cols, mono, ch, at);
    }
}

void attribute(int row, int col, int rows, int cols, int attr) {
    long pos = cell_offset(row, col);
    const bool mono = platform::monochrome();
    const auto at = static_cast<unsigned char>(attr);
    if (cols <= 0) return;
    for (int rows_left = rows; rows_left > 0; --rows_left, pos += row_bytes) {
        if (claim_run(pos, cols, mono)) attr_cells_plain(platform::video_ram + pos + 1, cols, at);
        else attr_cells_waiting(pos + 1, cols, mono, at);
    }
}

void display(int row, int col, int attr, const char* chr) {
    long pos = cell_offset(row, col);
    auto at = static_cast<unsigned char>(attr);
    const bool mono = platform::monochrome();
    const auto* s = reinterpret_cast<const unsigned char*>(chr);
    // The byte length bounds the cells stored (escapes store none) and places the cursor.
    const long len = static_cast<long>(platform::strlen(chr));
    if (platform::in_array(pos, 2 * len) && (mono || platform::retrace_room(len))) {
        const long stored = display_plain(platform::video_ram + pos, s, at, len);
        if (!mono) platform::retrace_pass(stored);
        pos += 2 * stored;
    }
    display_waiting(pos, s, at, mono);  // whatever the plain loop left, if anything
    // Off-screen cursor positions (beyond column 80) are ignored by gotoxy.
    const long cursor_col = col + len;
    if (cursor_col <= platform::screen_cols) platform::gotoxy(static_cast<int>(cursor_col), row);
}

void center(int row, int color, const char* s) {
    const int len = static_cast<int>(platform::strlen(s));
    display(row, 40 - len / 2, color, s);
}

}  // namespace zot
