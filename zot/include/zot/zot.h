// ZOT: a text-mode screen library for the 80x25 PC screen.
//
// Rows 1..25 from the top, columns 1..80 from the left; the library's own
// functions take the row before the column. An attribute is a byte: bits 0-3
// foreground, 4-6 background, 7 blink. Strings are colour-coded: the byte 255
// is not shown and makes the next byte the attribute for the rest of the
// string; lengths count bytes, two for each such escape.
//
// Nothing here checks coordinates: callers keep every write on the screen.
// Still, any int is safe as a coordinate or size: positions are worked out
// exactly, and whatever falls outside the 2,000-cell screen array is dropped.
// Interactive calls return the key that ended them; 27 (ESC) means "leave".
//
// The console and run-time services are in zot/console.h, among them
// what a program may set before its first window: the heap's room
// (zot::pc::set_heap_room, 57,000 bytes by default) and the display's pace
// (zot::pc::set_pace). docs/guide.md walks through it all.
#pragma once

#include "zot/version.h"

namespace zot {

// The colour escape of a colour-coded string.
inline constexpr char color_escape = '\xFF';

// ---- Colours ----

// The sixteen colours of the PC's colour display, by their numbers there;
// a background takes only the first eight.
inline constexpr int BLACK = 0;
inline constexpr int BLUE = 1;
inline constexpr int GREEN = 2;
inline constexpr int CYAN = 3;
inline constexpr int RED = 4;
inline constexpr int MAGENTA = 5;
inline constexpr int BROWN = 6;
inline constexpr int LIGHT_GREY = 7;
inline constexpr int DARK_GREY = 8;
inline constexpr int LIGHT_BLUE = 9;
inline constexpr int LIGHT_GREEN = 10;
inline constexpr int LIGHT_CYAN = 11;
inline constexpr int LIGHT_RED = 12;
inline constexpr int LIGHT_MAGENTA = 13;
inline constexpr int YELLOW = 14;
inline constexpr int WHITE = 15;

// The attribute byte for foreground fg (0..15) on background bg (0..7),
// blinking when blink is non-zero: makeattr(YELLOW, RED) is 0x4E. Only the
// low bits count, so a bright background cannot turn on the blink bit by
// accident.
constexpr int makeattr(int fg, int bg, int blink = 0) {
    return (fg & 0x0F) | (bg & 0x07) << 4 | (blink ? 0x80 : 0);
}

// ---- Direct video output ----

// Every cell of the rows x cols block at (row, col) becomes chr in attr.
void fill(int row, int col, int rows, int cols, int attr, char chr);
// Every cell of the block takes attr; the characters stay.
void attribute(int row, int col, int rows, int cols, int attr);
// Writes a colour-coded string from (row, col) on, running into the next row
// past column 80, then puts the cursor at column col + its byte length.
void display(int row, int col, int attr, const char* chr);
// display() on row, starting at column 40 - length / 2.
void center(int row, int color, const char* s);

// ---- Framed boxes ----

// Border styles; any other value draws single lines.
inline constexpr int BORDER_SINGLE = 1;
inline constexpr int BORDER_DOUBLE = 2;
inline constexpr int BORDER_DOUBLE_TOP = 3;  // double top and bottom, single sides

// A rows x cols box (border included) at (row, col) in color, with the title s
// centred on its top edge (empty: none) and its inside blanked.
void drawbox(int row, int col, int rows, int cols, int color, int border, const char* s);
// The same box, grown out of its centre frame by frame.
void zoombox(int row, int col, int rows, int cols, int color, int border, const char* s);

// ---- Window stack ----

// Shadow choices for newwin.
inline constexpr int SH_NONE = 0;
inline constexpr int SH_LEFT = 1;
inline constexpr int SH_RIGHT = 2;

// One open window. The rectangle is the saved one (box, shadow and margin),
// not the box. Owned by the stack: read it, never change or free it.
struct zotwin {
    int topr;
    int topc;
    int botr;
    int botc;
    int att;
    int bor;
    void* scrbuff;  // the screen beneath, as gettext saved it
    zotwin* prev;   // the window beneath, null for the lowest
};

// What newwin takes from the heap for one record, on every host: the
// record's size on a 64-bit machine. A 32-bit one (WebAssembly) has a
// smaller record but is charged as much, so that the heap holds the same
// windows and every screen comes out the same everywhere.
inline constexpr int zotwin_heap_bytes = 40;

// The current (topmost) window, null when none is open. A console reset that
// gives the whole heap back (tests) takes the open windows with it: the next
// window call finds the stack empty and sets cw to null.
extern zotwin* cw;

// Opens a window over a saved copy of the screen beneath. Returns 1, or 0 when
// the heap has no room, or when a size so negative that the saved rectangle
// has no rows or columns leaves nothing to save (then nothing is opened or
// drawn).
int newwin(int row, int col, int rows, int cols, int color, int border, const char* s, int shadow);
// Closes the current window with its shrinking animation; nothing when none is open.
void rmwin();
// Closes every open window, topmost first.
void killwins();
// Text centred on the row `row` rows below the current window's top.
void wcenter(int row, int color, const char* s);
// wcenter on the window's top border.
void wheading(int color, const char* s);
// Text at row, col relative to the current window's saved corner (topr, topc).
void wdisp(int row, int col, int attr, const char* chr);

// ---- Keys and the line editor ----

// Key codes: an ordinary key is its character code; an extended key is 256
// plus its scan code. (curses.h makes KEY_UP and the like macros: a file
// that includes it does so after this header and names these keys through
// zot/zot_c.h's ZOT_KEY_UP and the like.)
inline constexpr int KEY_CTRL_E = 5;
inline constexpr int KEY_BACKSPACE = 8;
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_CTRL_R = 18;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_SHIFT_TAB = 256 + 15;
inline constexpr int KEY_F1 = 256 + 59;
inline constexpr int KEY_F10 = 256 + 68;
inline constexpr int KEY_HOME = 256 + 71;
inline constexpr int KEY_UP = 256 + 72;
inline constexpr int KEY_PGUP = 256 + 73;
inline constexpr int KEY_LEFT = 256 + 75;
inline constexpr int KEY_RIGHT = 256 + 77;
inline constexpr int KEY_END = 256 + 79;
inline constexpr int KEY_DOWN = 256 + 80;
inline constexpr int KEY_PGDN = 256 + 81;
inline constexpr int KEY_INS = 256 + 82;
inline constexpr int KEY_DEL = 256 + 83;

// Input types of getline. The first three enter only space through 'z'
// (after their filter), so not '{', '|', '}', '~' nor any of code page 437's
// letters and signs above 127 (é, ü, ½, ...), though getkey returns those
// too: GL_ANY takes them as typed, GL_DIGITS only '0' to '9', GL_UPPER turns
// 'a' to 'z' into capitals. GL_TEXT takes every printable character of code
// page 437 as typed: space through '~' and 128 through 254 (all but the
// control codes, 127, which is Ctrl-Backspace, and the colour escape 255),
// for names like José or Zoë.
inline constexpr int GL_ANY = 0;
inline constexpr int GL_DIGITS = 1;
inline constexpr int GL_UPPER = 2;
inline constexpr int GL_TEXT = 3;

// Waits for one key and returns its code; never 0. While the mouse is on,
// also a mouse event, as its mouse code.
int getkey();
// The same, waiting at most that long (0: only looks): the key's code, or 0
// when none came in time. The picture shows first, as for getkey; for a
// clock or an animation that a key ends.
int getkey_within(unsigned milliseconds);
// Edits s in place in the l cells of row r from column c, taking typed
// characters as input type t says; returns the key that ended editing
// (Enter, ESC, Tab or an extended key it does not use). The mode (insert or
// overwrite, shown at row 25, columns 70 to 74) carries over from one call
// to the next, and Ctrl-R brings back the text as it was passed in.
// s may hold colour escapes. Where an edit, or the cut to l at entry, leaves
// an escape last in the text, without its attribute byte, that escape is
// dropped: s stays a valid colour-coded string, and the editor never reads
// or writes beyond its l + 1 bytes (and the text passed in).
// A press of the left button on a cell of the field puts the cursor there,
// or behind the text where that is shorter; every other mouse code is
// passed over and never ends editing.
int getline(int r, int c, int l, int ec, int xc, char* s, int t);

// ---- The mouse ----

// Mouse codes: what getkey returns, beside the key codes and never one of
// them (1..511), for a button pressed or released or a step of the wheel at
// a cell of the screen, once the program has turned the mouse on.
inline constexpr int KEY_MOUSE_PRESS = 512;
inline constexpr int KEY_MOUSE_RELEASE = 513;
inline constexpr int KEY_WHEEL_UP = 514;    // a step away from the user
inline constexpr int KEY_WHEEL_DOWN = 515;  // a step towards the user

// The buttons, as mousebutton() names them.
inline constexpr int MOUSE_LEFT = 1;
inline constexpr int MOUSE_MIDDLE = 2;
inline constexpr int MOUSE_RIGHT = 3;

// The mouse is off at start: a program that never turns it on gets no mouse
// codes and leaves the terminal as ever. mouseon() turns it on: getkey then
// returns mouse codes too, and getline, msgwin and showmenu take clicks (see
// each). mouseoff() turns it off again, dropping mouse codes not yet read;
// every way out of the program turns it off too. While it is on, the
// terminal's own text selection wants Shift held in most emulators.
void mouseon();
void mouseoff();
// The cell (row 1..25, column 1..80) and button of the last mouse code
// getkey returned. The button is 0 for a wheel step, and for a release where
// the terminal does not say which button (the old X10 reports).
int mouserow();
int mousecol();
int mousebutton();

// Whether getkey's code k is a mouse code.
constexpr int ismouse(int k) { return k >= KEY_MOUSE_PRESS && k <= KEY_WHEEL_DOWN; }
// Whether a "press any key" wait takes k: every key, and the press of a
// mouse button; not a release (the release of the click that ended the
// wait before would end the next at once) nor a wheel step.
constexpr int isanykey(int k) { return !ismouse(k) || k == KEY_MOUSE_PRESS; }
// Waits for what isanykey takes, passing over the rest, and returns it.
int anykey();

// ---- Screen furniture ----

// Appends every string after s1 to s1, up to the first empty string; returns s1.
// The list must end with "". There is no bound: s1 must have room for its
// text, every string appended and the NUL (mcatn is the bounded form).
template <typename... Strings>
char* mcat(char* s1, Strings... rest);
char* mcat_list(char* s1, const char* const* strings);  // the same over a ""-ended array
// The same within a buffer of size bytes (s1 holds a string already): appends
// what fits before the last byte, which stays for the NUL, and cuts there, never
// leaving a colour escape without its attribute byte. Returns s1; size 0 or
// less changes nothing.
template <typename... Strings>
char* mcatn(char* s1, int size, Strings... rest);
char* mcatn_list(char* s1, int size, const char* const* strings);

// The full-screen frame, over whatever was there: border, title bar on row 2
// (the shade ░ in color, with title centred on it in color2, two spaces each
// side; up to 75 bytes of it), separators on rows 3 and 23, the working area
// rows 4..22 and the help line on row 24 blank in color.
void clearscr(int color, int color2, const char* title);
// Blanks row 24 inside the frame and centres help on it.
void helpline(int color, const char* help);
// Shows a ""-ended text list in a centred window (in attr, titled t, with a
// shadow as for newwin), waits for a key, closes the window and returns the key.
// A mouse press (any button, anywhere) closes it too, and it returns
// KEY_MOUSE_PRESS, with the cell and button in mouserow() and the rest; a
// release or a wheel step does not close it.
int msgwin(int attr, const char* const* s, const char* t, int shadow);

// ---- Menu ----

// A centred menu of the ""-ended list m (up to 20 items; the widest item or
// title up to 71 bytes) in clrn, the highlight in clrr; returns the chosen
// index, or -1 for ESC. An empty list (m[0] is "") returns -1 at once,
// drawing nothing and reading no key: there is no item to choose. A longer
// list shows its first 20 items, and only those can be chosen: more would
// not fit the screen with the window's shadow. With the mouse on, a press of
// the left button on an item's row inside the frame chooses that item, as
// moving the bar there and Enter would; a wheel step moves the bar as Up or
// Down does, wrapping round the same way; every other mouse code does
// nothing.
inline constexpr int menu_max_items = 20;
int showmenu(int clrn, int clrr, const char* s, const char* const* m);

// ---- Text in and out ----

// The screen holds code page 437; a command line, a terminal, a file hold
// UTF-8. These two turn text a program takes in into screen text and back.
// Both write into out, which has room for size bytes, always end it with a
// NUL (size 1 or more) and return the bytes written before it.
//
// UTF-8 to code page 437: each character becomes its code (the PC's
// pictures ☺, ♪, ⌂ ... their codes 1..31 and 127, ASCII itself), a no-break
// space a space; one the set lacks, and each byte that is not UTF-8, '?'.
// The colour escape 255 never comes out, so the result shows as it reads.
int from_utf8(char* out, int size, const char* s);
// Code page 437 to UTF-8: colour escapes and their attribute bytes are left
// out, every other code becomes its glyph (1..31 and 127 their pictures).
// A glyph that would not fit whole is left out, with all after it.
int to_utf8(char* out, int size, const char* s);

template <typename... Strings>
char* mcat(char* s1, Strings... rest) {
    // The closing "" is added here too, so a list that forgets it still ends.
    const char* list[] = {rest..., ""};
    return mcat_list(s1, list);
}

template <typename... Strings>
char* mcatn(char* s1, int size, Strings... rest) {
    const char* list[] = {rest..., ""};
    return mcatn_list(s1, size, list);
}

}  // namespace zot
