// The centred pop-up shared by the message window and the menu: sizing a
// text list, the box geometry, and opening it with a fallback when the heap
// has no room for a window.
#pragma once

#include "zot/console.h"
#include "zot/zot.h"

namespace zot::popup {

// A text list ends at its first empty string; the lines are those before it.
inline int count_lines(const char* const* s) {
    int n = 0;
    while (s[n][0] != '\0') ++n;
    return n;
}

// The widest of the n lines and the title, in bytes (escapes count two), as
// the box is sized by bytes, not by the cells they show.
inline int widest(const char* const* s, int n, const char* title) {
    int w = static_cast<int>(zot::pc::strlen(title));
    for (int j = 0; j < n; ++j) {
        const int len = static_cast<int>(zot::pc::strlen(s[j]));
        if (len > w) w = len;
    }
    return w;
}

// The row just above the first line: the n lines sit around row 12.
constexpr int first_row(int n) { return 12 - n / 2; }
// The column every line starts in: the widest line sits around column 40.
constexpr int text_col(int w) { return 40 - w / 2; }

// Opens the box for n lines of width w as a window. Without heap for one it
// draws the box in place instead, so the caller can still do its job; the
// screen beneath is then not saved and nothing must be popped. Returns 1 when
// a window was pushed.
inline int open(int n, int w, int attr, const char* title, int shadow) {
    const int row = first_row(n);
    const int col = text_col(w) - 2;
    if (newwin(row, col, n + 2, w + 4, attr, BORDER_SINGLE, title, shadow)) return 1;
    drawbox(row, col, n + 2, w + 4, attr, BORDER_SINGLE, title);
    return 0;
}

// Takes the pop-up away again, but only a window it pushed itself: popping
// otherwise would close a window of the caller's.
inline void close(int opened) {
    if (opened) rmwin();
}

}  // namespace zot::popup
