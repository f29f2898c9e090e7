/* ZOT for C, and through C for any language with a C foreign-function
   interface: the calls of zot/zot.h and the console services a program needs
   from zot/console.h, as plain C functions over ints and strings.
   docs/c-interface.md says how to build a C program with them.

   Every name here begins with zot_ or ZOT_, so this header can stand beside
   any other: with curses.h, whose KEY_UP, KEY_HOME ... and COLOR_RED ... are
   macros, the keys here are ZOT_KEY_UP, ZOT_KEY_HOME, ... and the colours
   ZOT_RED, ...; with POSIX's stdio.h, whose getline is a function, the line
   editor is zot_getline. Include the two in either order.

   Each call does what its namesake in zot/zot.h (namespace zot) does, with
   the same parameters in the same order, and zot.h's comments are the
   reference; only what differs is said here. Nothing here checks its
   coordinates: callers keep every write on the screen (zot.h says what
   happens off it). Link a console as a C++ program would: zot::headless,
   zot::terminal (zot::wincon on Windows), or zot-<console> with pkg-config.
   The headless console's own calls, for tests, are in zot/headless_c.h. */
#ifndef ZOT_ZOT_C_H
#define ZOT_ZOT_C_H

#include "zot/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Colours and attributes ---- */

enum {
    ZOT_BLACK = 0,
    ZOT_BLUE = 1,
    ZOT_GREEN = 2,
    ZOT_CYAN = 3,
    ZOT_RED = 4,
    ZOT_MAGENTA = 5,
    ZOT_BROWN = 6,
    ZOT_LIGHT_GREY = 7,
    ZOT_DARK_GREY = 8,
    ZOT_LIGHT_BLUE = 9,
    ZOT_LIGHT_GREEN = 10,
    ZOT_LIGHT_CYAN = 11,
    ZOT_LIGHT_RED = 12,
    ZOT_LIGHT_MAGENTA = 13,
    ZOT_YELLOW = 14,
    ZOT_WHITE = 15
};

/* The colour escape of a colour-coded string, as a string to paste in:
   "Plain " ZOT_COLOR_ESCAPE "\x4E" "yellow on red". */
#define ZOT_COLOR_ESCAPE "\xFF"

/* makeattr: foreground fg on background bg, blinking when blink is not 0. */
static inline int zot_makeattr(int fg, int bg, int blink) {
    return (fg & 0x0F) | (bg & 0x07) << 4 | (blink ? 0x80 : 0);
}

/* ---- The calls ----
   One block, in zot.h's order: a call added to zot.h comes here too. */

enum {
    ZOT_BORDER_SINGLE = 1,
    ZOT_BORDER_DOUBLE = 2,
    ZOT_BORDER_DOUBLE_TOP = 3,

    ZOT_SH_NONE = 0,
    ZOT_SH_LEFT = 1,
    ZOT_SH_RIGHT = 2,

    ZOT_KEY_CTRL_E = 5,
    ZOT_KEY_BACKSPACE = 8,
    ZOT_KEY_TAB = 9,
    ZOT_KEY_ENTER = 13,
    ZOT_KEY_CTRL_R = 18,
    ZOT_KEY_ESC = 27,
    ZOT_KEY_SHIFT_TAB = 256 + 15,
    ZOT_KEY_F1 = 256 + 59,
    ZOT_KEY_F10 = 256 + 68,
    ZOT_KEY_HOME = 256 + 71,
    ZOT_KEY_UP = 256 + 72,
    ZOT_KEY_PGUP = 256 + 73,
    ZOT_KEY_LEFT = 256 + 75,
    ZOT_KEY_RIGHT = 256 + 77,
    ZOT_KEY_END = 256 + 79,
    ZOT_KEY_DOWN = 256 + 80,
    ZOT_KEY_PGDN = 256 + 81,
    ZOT_KEY_INS = 256 + 82,
    ZOT_KEY_DEL = 256 + 83,

    ZOT_GL_ANY = 0,
    ZOT_GL_DIGITS = 1,
    ZOT_GL_UPPER = 2,
    ZOT_GL_TEXT = 3,

    ZOT_MENU_MAX_ITEMS = 20,

    ZOT_KEY_MOUSE_PRESS = 512,
    ZOT_KEY_MOUSE_RELEASE = 513,
    ZOT_KEY_WHEEL_UP = 514,
    ZOT_KEY_WHEEL_DOWN = 515,

    ZOT_MOUSE_LEFT = 1,
    ZOT_MOUSE_MIDDLE = 2,
    ZOT_MOUSE_RIGHT = 3
};

/* The window record, as zot.h's zotwin: read it, never change or free it. */
struct zot_window {
    int topr;
    int topc;
    int botr;
    int botc;
    int att;
    int bor;
    void* scrbuff;
    struct zot_window* prev;
};

void zot_fill(int row, int col, int rows, int cols, int attr, char chr);
void zot_attribute(int row, int col, int rows, int cols, int attr);
void zot_display(int row, int col, int attr, const char* chr);
void zot_center(int row, int color, const char* s);

void zot_drawbox(int row, int col, int rows, int cols, int color, int border, const char* s);
void zot_zoombox(int row, int col, int rows, int cols, int color, int border, const char* s);

/* zot.h's cw: the current window, null when none is open. */
const struct zot_window* zot_cw(void);
int zot_newwin(int row, int col, int rows, int cols, int color, int border, const char* s, int shadow);
void zot_rmwin(void);
void zot_killwins(void);
void zot_wcenter(int row, int color, const char* s);
void zot_wheading(int color, const char* s);
void zot_wdisp(int row, int col, int attr, const char* chr);

int zot_getkey(void);
/* getkey_within: the key's code, or 0 when none came within milliseconds. */
int zot_getkey_within(unsigned milliseconds);
int zot_getline(int r, int c, int l, int ec, int xc, char* s, int t);

void zot_mouseon(void);
void zot_mouseoff(void);
int zot_mouserow(void);
int zot_mousecol(void);
int zot_mousebutton(void);
static inline int zot_ismouse(int k) { return k >= ZOT_KEY_MOUSE_PRESS && k <= ZOT_KEY_WHEEL_DOWN; }
static inline int zot_isanykey(int k) { return !zot_ismouse(k) || k == ZOT_KEY_MOUSE_PRESS; }
int zot_anykey(void);

/* mcat: the strings after s1, up to the first "", appended to s1; the list
   must end with "". Unbounded, as in zot.h: zot_mcatn is the bounded form. */
char* zot_mcat(char* s1, ...);
char* zot_mcat_list(char* s1, const char* const* strings);
char* zot_mcatn(char* s1, int size, ...);
char* zot_mcatn_list(char* s1, int size, const char* const* strings);
void zot_clearscr(int color, int color2, const char* title);
void zot_helpline(int color, const char* help);
int zot_msgwin(int attr, const char* const* s, const char* t, int shadow);

int zot_showmenu(int clrn, int clrr, const char* s, const char* const* m);

int zot_from_utf8(char* out, int size, const char* s);
int zot_to_utf8(char* out, int size, const char* s);

/* ---- Console services (zot/console.h) ---- */

enum {
    ZOT_CONSOLE_STDIO = 0,
    ZOT_CONSOLE_TTY = 1
};

/* start_console: null once the console runs, else why it cannot. */
const char* zot_start_console(int where);
/* end_console: the last picture out and the terminal given back, as every
   way out gives it back; after it printf and fgets are the terminal's again,
   and the next zot_ call that draws or reads a key takes the screen again. */
void zot_end_console(void);
void zot_set_pace(int on);
void zot_set_heap_room(unsigned long bytes);
void zot_delay(unsigned milliseconds);
int zot_kbhit(void);

#ifdef __cplusplus
}
#endif

#endif
