// State that the shared core keeps for the consoles: the cursor, the clear
// attribute, the heap's bookkeeping and the last mouse event. Not part of any public header.
#pragma once

#include <cstddef>

namespace zot::pc::detail {

extern int cursor_x;   // column 1..80
extern int cursor_y;   // row 1..25
extern int clear_attr; // what clrscr clears with

// Back to the state a fresh program starts in: blank screen in attribute 7,
// cursor home, clear attribute 7.
void reset_screen();

// Gives back every block still held and sets the room.
void heap_reset(std::size_t room);
std::size_t heap_held();
void heap_set_room(std::size_t room);

// The first of the two halves in which getch hands out a code from a
// console's queue (in getkey form, or a mouse event of mouse.h): a key
// below 256 is itself; an extended key gives 0, with its scan code put in
// second; a mouse event gives 0, with mouse_scan put in second, and becomes
// the event the mouse_ calls of console.h tell of. second is -1 where no
// second half is due.
int first_half(int code, int& second);

// The second half first_half put in second: handed out once, so that none
// is due after it.
inline int second_half(int& second) {
    const int code = second;
    second = -1;
    return code;
}

// No mouse event delivered yet, as at the start of a program.
void reset_mouse();

}  // namespace zot::pc::detail
