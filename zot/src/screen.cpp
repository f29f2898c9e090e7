// Direct video output: the library's fast path. Each primitive asks for the
// adapter once per call, then stores cell by cell straight into the screen
// array, one retrace wait before every store on the colour adapter.
//
// The waits are counted, and the console acts only at the store it is due
// at; so where a whole row (or a whole string) lies in the array and the
// console is not due within it, its waits are counted at once and the cells
// go in a plain loop. The console sees exactly the same stores either way.
#include <cstring>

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

// The cell is copied as its two bytes at once, which lets the compiler store
// many cells per instruction.
void fill_cells_plain(unsigned char* p, long cells, unsigned char ch, unsigned char at) {
    const unsigned char cell[2] = {ch, at};
    for (long i = 0; i < cells; ++i) std::memcpy(p + 2 * i, cell, 2);
}

void attr_cells_waiting(long pos, int cols, bool mono, unsigned char at) {
    for (int cells_left = cols; cells_left > 0; --cells_left) {
        if (!mono) platform::retrace_wait();
        platform::store_attr(pos, at);
        pos += 2;
    }
}

void attr_cells_plain(unsigned char* p, long cells, unsigned char at) {
    for (long i = 0; i < cells; ++i) p[2 * i] = at;
}

// Stores n characters of s from p on, all in one attribute.
void text_cells_plain(unsigned char* p, const unsigned char* s, long n, unsigned char at) {
    for (long i = 0; i < n; ++i) {
        p[2 * i] = s[i];
        p[2 * i + 1] = at;
    }
}

// Stores the string's characters up to its byte length len from p on, a
// stretch between two colour escapes at a time; leaves s and at where it
// stopped and returns the cells stored. s stops short of len's end only when
// an escape's attribute is the byte 0 that ended the length: the string's
// characters go on after it, and the caller takes them one by one.
long display_plain(unsigned char* p, const unsigned char*& s, unsigned char& at, long len) {
    const unsigned char* const end = s + len;
    long stored = 0;
    while (s < end) {
        // The C library's search looks at many bytes at a time.
        const void* hit = std::memchr(s, 0xFF, static_cast<std::size_t>(end - s));
        const unsigned char* stop = hit ? static_cast<const unsigned char*>(hit) : end;
        text_cells_plain(p + 2 * stored, s, stop - s, at);
        stored += stop - s;
        s = stop;
        if (s < end) {
            at = s[1];  // the byte after the escape is always an attribute, even 0
            s += 2;
        }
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
    // Whole rows lie end to end in the array: one run for the lot.
    if (cols == platform::screen_cols && rows > 0 && claim_run(pos, long(rows) * cols, mono)) {
        fill_cells_plain(platform::video_ram + pos, long(rows) * cols, ch, at);
        return;
    }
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
    if (cols == platform::screen_cols && rows > 0 && claim_run(pos, long(rows) * cols, mono)) {
        attr_cells_plain(platform::video_ram + pos + 1, long(rows) * cols, at);
        return;
    }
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
