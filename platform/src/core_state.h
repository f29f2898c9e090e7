// State that the shared core keeps for the consoles: the cursor, the clear
// attribute and the heap's bookkeeping. Not part of any public header.
#pragma once

#include <cstddef>

namespace platform::detail {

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

}  // namespace platform::detail
