// Direct video output: the library's fast path. Each primitive asks for the
// adapter once per call, then stores cell by cell straight into the screen
// array, one retrace wait before every store on the colour adapter.
#include "platform/console.h"
#include "platform/video.h"
#include "zot/zot.h"

namespace zot {

namespace {

using platform::row_bytes;

// Byte offset of the character byte of cell (row, col).
constexpr long cell_offset(int row, int col) { return (row - 1L) * row_bytes + 2L * (col - 1); }

}  // namespace

void fill(int row, int col, int rows, int cols, int attr, char chr) {
    long pos = cell_offset(row, col);
    const bool mono = platform::monochrome();
    const auto ch = static_cast<unsigned char>(chr);
    const auto at = static_cast<unsigned char>(attr);
    const long skip = row_bytes - 2L * cols;
    for (int rows_left = rows; rows_left > 0; --rows_left) {
        for (int cells_left = cols; cells_left > 0; --cells_left) {
            if (!mono) platform::retrace_wait();
            platform::store_cell(pos, ch, at);
            pos += 2;
        }
        pos += skip;
    }
}

void attribute(int row, int col, int rows, int cols, int attr) {
    long pos = cell_offset(row, col) + 1;
    const bool mono = platform::monochrome();
    const auto at = static_cast<unsigned char>(attr);
    const long skip = row_bytes - 2L * cols;
    for (int rows_left = rows; rows_left > 0; --rows_left) {
        for (int cells_left = cols; cells_left > 0; --cells_left) {
            if (!mono) platform::retrace_wait();
            platform::store_attr(pos, at);
            pos += 2;
        }
        pos += skip;
    }
}

void display(int row, int col, int attr, const char* chr) {
    long pos = cell_offset(row, col);
    auto at = static_cast<unsigned char>(attr);
    const bool mono = platform::monochrome();
    const auto* p = reinterpret_cast<const unsigned char*>(chr);
    for (;;) {
        const unsigned char b = *p++;
        if (b == 0xFF) {
            // The byte after the escape is always an attribute, even 0.
            at = *p++;
            continue;
        }
        if (b == 0) break;
        if (!mono) platform::retrace_wait();
        platform::store_cell(pos, b, at);
        pos += 2;
    }
    // The cursor goes by byte length, escapes included; off-screen is ignored.
    const long len = static_cast<long>(platform::strlen(chr));
    const long cursor_col = col + len;
    if (cursor_col <= platform::screen_cols) platform::gotoxy(static_cast<int>(cursor_col), row);
}

void center(int row, int color, const char* s) {
    const int len = static_cast<int>(platform::strlen(s));
    display(row, 40 - len / 2, color, s);
}

}  // namespace zot
