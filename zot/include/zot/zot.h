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
// The console and run-time services are in platform/console.h, among them
// what a program may set before its first window: the heap's room
// (platform::set_heap_room, 57,000 bytes by default) and the display's pace
// (platform::set_pace). docs/guide.md walks through it all.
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
// plus its scan code.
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

// Input types of getline.
inline constexpr int GL_ANY = 0;
inline constexpr int GL_DIGITS = 1;
inline constexpr int GL_UPPER = 2;

// Waits for one key and returns its code; never 0.
int getkey();
// Edits s in place in the l cells of row r from column c; returns the key
// that ended editing (Enter, ESC, Tab or an extended key it does not use).
// s may hold colour escapes. Where an edit, or the cut to l at entry, leaves
// an escape last in the text, without its attribute byte, that escape is
// dropped: s stays a valid colour-coded string, and the editor never reads
// or writes beyond its l + 1 bytes (and the text passed in).
int getline(int r, int c, int l, int ec, int xc, char* s, int t);

// ---- Screen furniture ----

// Appends every string after s1 to s1, up to the first empty string; returns s1.
// The list must end with "".
template <typename... Strings>
char* mcat(char* s1, Strings... rest);
char* mcat_list(char* s1, const char* const* strings);  // the same over a ""-ended array

// The full-screen frame: border, title bar on row 2, working area rows 4..22,
// help line on row 24.
void clearscr(int color, int color2, const char* title);
// Blanks row 24 inside the frame and centres help on it.
void helpline(int color, const char* help);
// Shows a ""-ended text list in a centred window (in attr, titled t, with a
// shadow as for newwin), waits for a key, closes the window and returns the key.
int msgwin(int attr, const char* const* s, const char* t, int shadow);

// ---- Menu ----

// A centred menu of the ""-ended list m (up to 20 items; the widest item or
// title up to 71 bytes) in clrn, the highlight in clrr; returns the chosen
// index, or -1 for ESC. An empty list (m[0] is "") returns -1 at once,
// drawing nothing and reading no key: there is no item to choose.
int showmenu(int clrn, int clrr, const char* s, const char* const* m);

template <typename... Strings>
char* mcat(char* s1, Strings... rest) {
    // The closing "" is added here too, so a list that forgets it still ends.
    const char* list[] = {rest..., ""};
    return mcat_list(s1, list);
}

}  // namespace zot
