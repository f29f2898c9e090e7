// The library's drawing on wide coordinates. A caller may pass any int, and
// the library adds sizes, borders and shadows to it on the way to the
// screen; done in int that can overflow, which is undefined. So everything
// below the public calls counts in a type wide enough for any int plus the
// few steps taken from it, and only in-array offsets go on to the platform.
#pragma once

#include <climits>

namespace zot::wide {

using coord = long long;

static_assert(sizeof(coord) * CHAR_BIT >= 64, "room for an int times a row's bytes, and more");

// As the public calls of the same names, over wide coordinates. Stores that
// fall outside the screen array are dropped; a block's with their waits.
void fill(coord row, coord col, coord rows, coord cols, int attr, char chr);
void attribute(coord row, coord col, coord rows, coord cols, int attr);
void display(coord row, coord col, int attr, const char* s);
void drawbox(coord row, coord col, coord rows, coord cols, int color, int border, const char* s);

// The console's gotoxy, which ignores a position off the screen, for a
// position that may not even fit an int.
void gotoxy(coord col, coord row);

// The int nearest to v, for the int fields of a window record.
constexpr int nearest_int(coord v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v); }

}  // namespace zot::wide
