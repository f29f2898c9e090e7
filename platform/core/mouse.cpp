// The mouse event the program was last handed, and the split of a queued
// code into getch's two halves, which every console shares.
#include "core/core_state.h"
#include "core/mouse.h"
#include "zot/console.h"

namespace zot::pc {

namespace {
int last_event = 0;  // 0: none yet
}  // namespace

int mouse_kind() { return last_event ? mouse::kind_of(last_event) : -1; }
int mouse_row() { return mouse::row_of(last_event); }
int mouse_col() { return mouse::col_of(last_event); }
int mouse_button() { return mouse::button_of(last_event); }

namespace detail {

int first_half(int code, int& second) {
    if (mouse::is_event(code)) {
        last_event = code;
        second = mouse_scan;
        return 0;
    }
    second = code >= 256 ? code - 256 : -1;
    return code >= 256 ? 0 : code;
}

void reset_mouse() { last_event = 0; }

}  // namespace detail

}  // namespace zot::pc
