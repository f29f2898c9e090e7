// A console's side of the mouse: an event as one int in the queue the
// console keeps its keys in, so that clicks and keys come to the program in
// the order they came, bounded and dropped as keys are.
//
// A console only hands in "this kind of event at cell (row, col) with button
// b" (console.h's kinds and buttons, the cell 1-based as the library counts
// it): event() packs it above every key code (1..511), or gives 0 for a cell
// off the 80x25 screen, which the console then drops. At the front of the
// queue, detail::first_half (core_state.h) turns it into getch's two halves.
#pragma once

#include "zot/console.h"
#include "core/video.h"

namespace zot::pc::mouse {

// Every event code is at least this; every key code is below it.
inline constexpr int first_code = 1 << 20;

// Where the parts lie in a code: column in bits 0-6, row 7-11, button
// 12-13, kind 16-17.
inline constexpr int row_shift = 7;
inline constexpr int button_shift = 12;
inline constexpr int kind_shift = 16;

// The event as a queue code; 0 for a cell off the screen or a kind or
// button console.h does not name.
constexpr int event(int kind, int row, int col, int button) {
    if (row < 1 || row > screen_rows || col < 1 || col > screen_cols) return 0;
    if (kind < mouse_press || kind > mouse_wheel_down || button < mouse_no_button || button > mouse_right) return 0;
    return first_code | kind << kind_shift | button << button_shift | row << row_shift | col;
}

constexpr bool is_event(int code) { return code >= first_code; }
constexpr int kind_of(int code) { return code >> kind_shift & 3; }
constexpr int button_of(int code) { return code >> button_shift & 3; }
constexpr int row_of(int code) { return code >> row_shift & 31; }
constexpr int col_of(int code) { return code & 127; }

}  // namespace zot::pc::mouse
