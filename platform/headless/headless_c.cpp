// The headless console's C calls (zot/headless_c.h), each handing over
// to its namesake in zot/headless.h.
#include "zot/headless_c.h"

#include <string>

#include "zot/headless.h"

namespace hl = zot::headless;

static_assert(ZOT_HEADLESS_MOST_STEPS == hl::most_steps, "one bound on wheel steps, in C and C++");

extern "C" {

void zot_headless_reset(void) { hl::reset(); }
void zot_headless_press(int key) { hl::press(key); }
void zot_headless_type(const char* s) { hl::type(s); }
void zot_headless_click(int row, int col, int button) { hl::click(row, col, button); }
int zot_headless_wheel(int row, int col, int steps) { return hl::wheel(row, col, steps); }
int zot_headless_keys_left(void) { return hl::keys_left(); }
int zot_headless_cell_char(int row, int col) { return hl::cell_char(row, col); }
int zot_headless_cell_attr(int row, int col) { return hl::cell_attr(row, col); }

// Whole characters only: a cut never leaves half of one. A row off the
// screen is refused, out left empty.
int zot_headless_row_text(int row, char* out, int size) {
    if (size >= 1 && out) out[0] = '\0';
    if (hl::cell_char(row, 1) < 0) return -1;
    if (size < 1 || !out) return 0;
    const std::string text = hl::row_text(row);
    std::size_t n = text.size() < static_cast<std::size_t>(size) ? text.size() : static_cast<std::size_t>(size) - 1;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.copy(out, n);
    out[n] = '\0';
    return static_cast<int>(n);
}

int zot_headless_cursor_row(void) { return hl::cursor_row(); }
int zot_headless_cursor_col(void) { return hl::cursor_col(); }
void zot_headless_refuse_start(const char* why) { hl::refuse_start(why); }
int zot_headless_console_taken(void) { return hl::console_taken(); }
void zot_headless_when_out_of_keys(int key) { hl::when_out_of_keys(key); }
int zot_headless_keys_ran_out(void) { return hl::keys_ran_out(); }

}  // extern "C"
