// Console and run-time services under the screen library.
//
// Everything the library and the demo need from the machine: cursor, screen
// rectangles, keys, time, random numbers, a bounded heap, strings and exit.
// The names follow the old PC run-time library on purpose; they live in
// namespace zot::pc so they never clash with the C library, gettext or curses.
//
// A console implements the waiting and timing half of this header and is
// chosen at link time, one to a program: zot::headless (tests),
// zot::terminal (people on a POSIX terminal), zot::wincon (people on
// Windows) or zot::browser (people in a web browser, built with emscripten).
// Two in one program fail to link (static builds) or end it at start with
// one line on stderr and status 2 (shared ones). In ZOT's sources,
// platform/core/console_contract.h says which calls. A program of its own
// may set two things here: the heap's room (set_heap_room) and the
// display's pace (set_pace); and it may start the console itself
// (start_console), to draw on the terminal while its output goes to a pipe,
// or to carry on without the console where there is no terminal; and give
// the terminal back while it goes on (end_console), to print its result.
#pragma once

#include <cstddef>

namespace zot::pc {

// ---- Console (column first, as the PC run-time library had it) ----

// Puts the visible cursor at (col, row); a position off the 80x25 screen is ignored.
void gotoxy(int col, int row);
int wherex();  // cursor column, 1..80
int wherey();  // cursor row, 1..25

// Copies the inclusive rectangle into buf, rows from the top, each cell as
// character byte then attribute byte. Returns 1, or 0 (and copies nothing)
// when the rectangle does not lie on the screen.
int gettext(int left, int top, int right, int bottom, void* buf);
// Puts such a buffer back; same result rule.
int puttext(int left, int top, int right, int bottom, const void* buf);

// Sets the attribute clrscr clears with.
void textattr(int attr);
// Blanks the screen in the textattr attribute; cursor to column 1, row 1.
void clrscr();

// Waits for a key and returns 0..255 without echo; an extended key gives 0
// and then its scan code at the next call (a mouse event, while the mouse is
// on, 0 and then mouse_scan, 256: see below).
int getch();
// Non-zero when a key (or, while the mouse is on, a mouse event) waits;
// never blocks, takes no key.
int kbhit();
// getch with a time limit: shows the picture as getch does, then waits at
// most that long for a key (0: only looks); -1 when none came, else as
// getch (an extended key's second half then comes at once from getch).
// The limit counts from once the stores before it have shown, as delay's.
int getch_within(unsigned milliseconds);

// ---- Mouse ----

// The mouse's buttons and wheel at cells of the screen. Off at start, so a
// program that never turns it on gets no mouse events, and the terminal's
// own selection works as ever; every way out turns it off again. While it
// is on, getch also delivers each press, release and wheel step as 0 and
// then mouse_scan, which is no scan code (they are 0..255), and the mouse_
// calls below say what it was until the next one. Turning it off drops the
// events not yet read.
void set_mouse(int on);
inline constexpr int mouse_scan = 256;

// The kinds of mouse event.
inline constexpr int mouse_press = 0;
inline constexpr int mouse_release = 1;
inline constexpr int mouse_wheel_up = 2;    // a step away from the user
inline constexpr int mouse_wheel_down = 3;  // a step towards the user

// The buttons. A wheel step has none, nor a release in the old X10 reports
// of a terminal, which do not say which button went up.
inline constexpr int mouse_no_button = 0;
inline constexpr int mouse_left = 1;
inline constexpr int mouse_middle = 2;
inline constexpr int mouse_right = 3;

// The last mouse event getch delivered: its kind (-1 before the first), its
// cell (row 1..25, column 1..80) and its button.
int mouse_kind();
int mouse_row();
int mouse_col();
int mouse_button();

// Pauses for that long, once the picture shows what was drawn before.
void delay(unsigned milliseconds);
void sleep(unsigned seconds);

// ---- Clock and random numbers ----

// Calendar time in seconds; stored through t when it is not null.
long time(long* t);
// Seeds the generator; only the low 16 bits of the seed count.
void srand(unsigned seed);
// 0..32767, the same sequence for a seed on every machine.
int rand();

// ---- Text ----

// value in decimal (radix 10) or in radix 2..36, minus first when negative; returns buf.
char* itoa(int value, char* buf, int radix);
// 'a'..'z' to 'A'..'Z'; every other code, 0..255 or not, comes back unchanged.
int toupper(int c);

// The C library's string operations; lengths count bytes, colour escapes included.
std::size_t strlen(const char* s);
char* strcpy(char* dst, const char* src);
char* strcat(char* dst, const char* src);
void* memset(void* dst, int c, std::size_t n);

// ---- Heap: a bounded arena, so memory really runs out ----

// The room a fresh heap has: what the original 64 KB data area left.
inline constexpr std::size_t heap_default_room = 57000;
// A block of size bytes, or null once the request does not fit the room left.
void* malloc(std::size_t size);
// Gives a block back; null is ignored.
void free(void* block);
// Counts the times the whole heap was given back at once (a console reset
// between tests): a block had under an earlier count is gone, so whoever
// keeps blocks notes the count and checks it before touching them again.
unsigned long heap_generation();
// Sets the room to bytes (counting the sizes asked for); blocks already held
// stay good. Call it before the first window: the default is right for the
// tour but tight for a program of its own, since every open window holds a
// copy of the screen beneath it (up to 4 KB) and newwin fails once the room
// is used up.
void set_heap_room(std::size_t bytes);

// ---- The display's pace ----

// On the PC every store into the screen waited for a retrace of the colour
// display, so drawing took time (a full screen about 127 ms) and the zoom and
// shrink animations of windows ran at that pace. Every console keeps that pace
// unless the program turns it off: set_pace(0) makes drawing instant, and the
// console shows the picture when the program next waits (getch, kbhit, delay,
// sleep); set_pace(1) brings the pace back. It is on at start.
void set_pace(int on);

// ---- Starting ----

// Where start_console finds the terminal.
inline constexpr int CONSOLE_STDIO = 0;  // standard input and output
// The program's own terminal (/dev/tty; on Windows the console itself,
// CONIN$ and CONOUT$), whatever standard input and output are: a program
// that prints a result, run as x=$(picker red green), draws there while its
// standard output goes to the pipe.
inline constexpr int CONSOLE_TTY = 1;

// Starts the console now, on where, rather than at the first console call.
// Returns null once it runs (at once when it already runs; after
// end_console it takes the screen again on the terminal it had: where is
// then not looked at), or else why it cannot, one line without a newline ("picker:
// TERM=dumb cannot place the cursor ..."), kept until the next call; then
// nothing has changed, and the program may carry on without the console (a
// console call after that tries again, as below). Without this call the
// console starts at the first console call, on standard input and output;
// where it cannot, that call prints the same line on stderr and ends the
// program with status 2.
const char* start_console(int where);

// ---- Leaving ----

// Every normal way out (the end of main, exit, end_console) first gives the
// last picture its chance, then puts the terminal back as it was: its modes,
// the mouse's reports off, the cursor shown, the user's screen back, and the
// terminal's answers still due taken out of the input, so that none lands on
// the shell's line. Ctrl-C, a signal that ends the program and a crash put
// it back as well.

// Gives the terminal back and carries on, as every way out gives it back:
// after it what the program prints, and reads, is the terminal's as before
// it started (stdout, stdin, in the usual modes). A later start_console, or
// any console call (a store into the screen among them), takes the screen
// again on the same terminal, showing the screen array as it then stands.
// Nothing when the console is not up.
void end_console();

// Ends the program with that status, the terminal put back as it was (the
// headless console throws headless::exit_called instead).
[[noreturn]] void exit(int status);

}  // namespace zot::pc
