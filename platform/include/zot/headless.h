// The headless console: no terminal, no waiting, everything observable.
//
// A program linked with zot and zot_headless runs any interactive call, or a
// whole program, against keys queued here; when they run out, getch throws
// out_of_keys and the test looks at the screen as it stood while the program
// waited (a program that cannot catch it, in C, asks for a key instead:
// when_out_of_keys). Time passes only on paper: a delay, or a getch_within
// that finds no key, adds its time to elapsed_ms. exit() throws instead of
// ending.
#pragma once

#include <cstddef>
#include <string>

#include "zot/console.h"

namespace zot::headless {

// 2,000 blanks in attribute 7, cursor at column 1 row 1, textattr 7, no keys
// queued (and out_of_keys thrown when they run out), the mouse off and no
// mouse event delivered, the console not taken, elapsed time 0, time() 0,
// generator seeded with 1, store count 0,
// the display's pace on, heap empty with its default room (every block still
// held is given back, and zot::pc::heap_generation() moves on, by which the
// library knows that windows it had open are gone, and the line editor that
// it starts afresh: overwrite mode, no undo text), start_console accepting.
void reset();

// Until the next reset(), start_console returns why (null or "": it starts
// again), so that a test sees how a program does without a terminal.
void refuse_start(const char* why);

// Queues one key code as getkey returns it: below 256 an ordinary key; 256 or
// more an extended key, which getch delivers as 0 and then key - 256.
void press(int key);
// Queues a key that kbhit() (and getch_within) reports only after answering
// "no key" polls more times.
void press_later(int polls, int key);
// Queues each byte of s as an ordinary key.
void type(const char* s);
// Queues a mouse event (console.h's kinds and buttons) at the cell (row
// 1..25, column 1..80) beside the keys, in order; one off the screen is not
// queued, as a console drops it. While the program has the mouse off, an
// event is dropped when it comes up, as a terminal would not send it.
void mouse_event(int kind, int row, int col, int button);
// A press and then a release of the button at the cell.
void click(int row, int col, int button = pc::mouse_left);
// Wheel steps at the cell: towards the user (down) for a positive count,
// away (up) for a negative one. Returns how many were queued: none for a
// cell off the screen or a count beyond most_steps either way.
inline constexpr int most_steps = 10000;
int wheel(int row, int col, int steps);
// Whether the program has the mouse on (set_mouse).
int mouse_on();
// 1 while the program has the console: from start_console or the first
// console call (a store into the screen, getch, kbhit, delay, time ...)
// until end_console; 0 after reset().
int console_taken();
// Keys and mouse events still queued.
int keys_left();

int cell_char(int row, int col);  // 0..255; rows 1..25, columns 1..80; -1 off the screen
int cell_attr(int row, int col);
const unsigned char* screen();  // the 4,000-byte screen array itself
// The row's 80 characters as UTF-8, through the code page 437 table; empty
// for a row off the screen.
std::string row_text(int row);
int cursor_row();
int cursor_col();

long elapsed_ms();              // time passed in delay() and sleep(); neither really waits
void set_time(long seconds);    // what time() returns from now on
long stores();                  // cell and attribute stores made so far (one per retrace wait; none counted while the pace is off)
std::size_t heap_used();        // bytes the program now holds from the heap (the sizes it asked for)
void set_heap_limit(std::size_t bytes);  // the heap's room until the next reset()

// Until the next reset(), a read with no key queued (getch, and kbhit or
// getch_within after a million empty polls in a row) returns key instead of
// throwing out_of_keys, for a program that cannot catch it: ESC (27), with
// which every step of the library ends and which a program passes upward,
// so that it runs to its end; keys_ran_out() then says how many times. Past
// a million such answers (a program that never ends on ESC) it throws
// after all. 0 makes it throw again.
void when_out_of_keys(int key);
int keys_ran_out();

struct out_of_keys {};                // getch throws it when no key is queued, and kbhit and getch_within after a million empty polls in a row
struct exit_called { int status; };   // exit() throws it

}  // namespace zot::headless
