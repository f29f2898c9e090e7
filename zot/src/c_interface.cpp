// The C interface (zot/zot_c.h): each call hands its arguments to its
// namesake in zot.h or zot/console.h, and nothing else.
#include "zot/zot_c.h"

#include <cstdarg>
#include <cstddef>

#include "zot/console.h"
#include "zot/zot.h"

// The C window record is the C++ one, read through another name.
static_assert(sizeof(zot_window) == sizeof(zot::zotwin));
// zot_cw casts a pointer to the C++ record itself, so C reads the library's own memory. A change
// that moves one of these members must stop the build here, or C would read the wrong fields.
static_assert(offsetof(zot_window, topr) == offsetof(zot::zotwin, topr));
static_assert(offsetof(zot_window, bor) == offsetof(zot::zotwin, bor));
static_assert(offsetof(zot_window, scrbuff) == offsetof(zot::zotwin, scrbuff));
static_assert(offsetof(zot_window, prev) == offsetof(zot::zotwin, prev));

// The constants are zot.h's own, written a second time for C.
static_assert(ZOT_KEY_UP == zot::KEY_UP && ZOT_KEY_DEL == zot::KEY_DEL && ZOT_KEY_SHIFT_TAB == zot::KEY_SHIFT_TAB);
static_assert(ZOT_GL_TEXT == zot::GL_TEXT && ZOT_MENU_MAX_ITEMS == zot::menu_max_items);
static_assert(ZOT_CONSOLE_TTY == zot::pc::CONSOLE_TTY && ZOT_SH_RIGHT == zot::SH_RIGHT);
static_assert(ZOT_WHITE == zot::WHITE && ZOT_BORDER_DOUBLE_TOP == zot::BORDER_DOUBLE_TOP);
static_assert(ZOT_KEY_MOUSE_PRESS == zot::KEY_MOUSE_PRESS && ZOT_KEY_MOUSE_RELEASE == zot::KEY_MOUSE_RELEASE);
static_assert(ZOT_KEY_WHEEL_UP == zot::KEY_WHEEL_UP && ZOT_KEY_WHEEL_DOWN == zot::KEY_WHEEL_DOWN);
static_assert(ZOT_MOUSE_LEFT == zot::MOUSE_LEFT && ZOT_MOUSE_MIDDLE == zot::MOUSE_MIDDLE && ZOT_MOUSE_RIGHT == zot::MOUSE_RIGHT);
// zot_ismouse in the header is a second copy of this range test, so both ends are pinned: 515 is a
// mouse code, while 516 and 511 are not.
static_assert(zot::ismouse(zot::KEY_WHEEL_DOWN) && !zot::ismouse(zot::KEY_WHEEL_DOWN + 1) && !zot::ismouse(zot::KEY_MOUSE_PRESS - 1));

extern "C" {

void zot_fill(int row, int col, int rows, int cols, int attr, char chr) { zot::fill(row, col, rows, cols, attr, chr); }
void zot_attribute(int row, int col, int rows, int cols, int attr) { zot::attribute(row, col, rows, cols, attr); }
void zot_display(int row, int col, int attr, const char* chr) { zot::display(row, col, attr, chr); }
void zot_center(int row, int color, const char* s) { zot::center(row, color, s); }

void zot_drawbox(int row, int col, int rows, int cols, int color, int border, const char* s) {
    // A border value other than double or double-top draws single lines, and edge lines are cut at
    // 80 characters.
    zot::drawbox(row, col, rows, cols, color, border, s);
}
void zot_zoombox(int row, int col, int rows, int cols, int color, int border, const char* s) {
    zot::zoombox(row, col, rows, cols, color, border, s);
}

// A call rather than the variable, so that C needs no C++ name.
const zot_window* zot_cw(void) { return reinterpret_cast<const zot_window*>(zot::cw); }
int zot_newwin(int row, int col, int rows, int cols, int color, int border, const char* s, int shadow) {
    return zot::newwin(row, col, rows, cols, color, border, s, shadow);
}
void zot_rmwin(void) { zot::rmwin(); }
void zot_killwins(void) { zot::killwins(); }
void zot_wcenter(int row, int color, const char* s) { zot::wcenter(row, color, s); }
void zot_wheading(int color, const char* s) { zot::wheading(color, s); }
void zot_wdisp(int row, int col, int attr, const char* chr) { zot::wdisp(row, col, attr, chr); }

int zot_getkey(void) { return zot::getkey(); }
int zot_getkey_within(unsigned milliseconds) { return zot::getkey_within(milliseconds); }
// s needs room for l + 1 bytes, with l capped at 80, because the editor writes NULs through s[l].
// The result is the key that ended the edit, and s keeps the edits even after ESC.
int zot_getline(int r, int c, int l, int ec, int xc, char* s, int t) { return zot::getline(r, c, l, ec, xc, s, t); }

void zot_mouseon(void) { zot::mouseon(); }
void zot_mouseoff(void) { zot::mouseoff(); }
int zot_mouserow(void) { return zot::mouserow(); }
int zot_mousecol(void) { return zot::mousecol(); }
int zot_mousebutton(void) { return zot::mousebutton(); }
// Wheel steps and button releases are read and dropped; the wait goes on until a key or a mouse
// press.
int zot_anykey(void) { return zot::anykey(); }

// The list ends at the first empty string, as mcat's does.
char* zot_mcat(char* s1, ...) {
    va_list strings;
    va_start(strings, s1);
    // Reading stops only at "", so a call without it would run past its arguments.
    for (const char* s = va_arg(strings, const char*); s[0] != '\0'; s = va_arg(strings, const char*)) {
        // A va_list cannot be passed on as an array, so each string travels as its own list of
        // one. mcat_list appends at the end of s1, which keeps the order: "ab" with "cd" and "ef"
        // becomes "abcd", then "abcdef".
        const char* one[] = {s, ""};
        zot::mcat_list(s1, one);
    }
    va_end(strings);
    return s1;
}
char* zot_mcat_list(char* s1, const char* const* strings) { return zot::mcat_list(s1, strings); }

// The strings joined as mcatn would join them all at once: each appended
// whole within the bound, then the one pass that mends a cut escape.
char* zot_mcatn(char* s1, int size, ...) {
    // This must come before the subtraction: a size of 0 would wrap room round to a huge bound. s1
    // is left untouched.
    if (size <= 0) return s1;
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t n = 0;
    while (n < room && s1[n] != '\0') ++n;
    va_list strings;
    va_start(strings, size);
    // A full buffer stops the copying, not the walk to "". With size 6 and s1 "abc", room is 5:
    // "de" takes n from 3 to 5, and a following "fg" adds nothing.
    for (const char* s = va_arg(strings, const char*); s[0] != '\0'; s = va_arg(strings, const char*))
        for (; *s != '\0' && n < room; ++s) s1[n++] = *s;
    va_end(strings);
    // n never passes room, so this NUL lands inside the buffer even when s1 came in without one.
    s1[n] = '\0';
    // An empty list appends nothing and leaves only the trimming of a last escape. Trimming after
    // each string instead would lose an escape passed on its own, with its attribute byte first in
    // the next string.
    const char* none[] = {""};
    return zot::mcatn_list(s1, size, none);
}
char* zot_mcatn_list(char* s1, int size, const char* const* strings) { return zot::mcatn_list(s1, size, strings); }
// A title longer than 75 bytes is cut to fit the bar.
void zot_clearscr(int color, int color2, const char* title) { zot::clearscr(color, color2, title); }
void zot_helpline(int color, const char* help) { zot::helpline(color, help); }
// Returns the key or mouse press that closed the window.
int zot_msgwin(int attr, const char* const* s, const char* t, int shadow) { return zot::msgwin(attr, s, t, shadow); }

int zot_showmenu(int clrn, int clrr, const char* s, const char* const* m) { return zot::showmenu(clrn, clrr, s, m); }

int zot_from_utf8(char* out, int size, const char* s) { return zot::from_utf8(out, size, s); }
int zot_to_utf8(char* out, int size, const char* s) { return zot::to_utf8(out, size, s); }

const char* zot_start_console(int where) { return zot::pc::start_console(where); }
void zot_end_console(void) { zot::pc::end_console(); }
void zot_set_pace(int on) { zot::pc::set_pace(on); }
void zot_set_heap_room(unsigned long bytes) { zot::pc::set_heap_room(bytes); }
void zot_delay(unsigned milliseconds) { zot::pc::delay(milliseconds); }
int zot_kbhit(void) { return zot::pc::kbhit(); }

}  // extern "C"
