// The terminal's own size, put back when the program leaves for good, where
// the console asked it to grow at opening and it did.
//
// The console asks a terminal smaller than the screen to grow once, and
// waits a moment for it. A size the terminal takes afterwards is the user's
// and stays when the program ends, but for one: the size asked for, taken
// after the wait (a window manager slower than the wait) with nothing typed
// since. A user who has typed at the notice and then enlarges the window has
// chosen that size.
//
// Pure, and read by the signal handlers: the string that leaves for good is
// prebuilt, its length set last.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace zot::pc::size_restore {

struct state {
    std::array<char, 96> leave{};   // CAN, the old size, the leave string
    volatile sig_atomic_t len = 0;  // its length; 0 while no size is to go back
    std::size_t built = 0;          // the length once built, for a terminal that grows late
    int grown_cols = 0;             // the size the terminal grew to, or had when the wait ended
    int grown_rows = 0;
    bool may_grow_late = false;     // it had not grown by then; it may still
    int asked_cols = 0;             // the size asked for
    int asked_rows = 0;
};

// The terminal, cols x rows, is asked to grow; leave is what puts the
// terminal back otherwise (the old size goes in front of it). From now on
// leaving puts the old size back, in case a signal ends the wait.
void asked(state& s, int cols, int rows, std::string_view leave);

// The wait is over with the terminal cols x rows.
void waited(state& s, int cols, int rows);

// The terminal is now cols x rows, the user having typed since the wait or
// not.
void took(state& s, int cols, int rows, bool typed);

// A key was typed: a size taken after it is the user's.
inline void typed(state& s) { s.may_grow_late = false; }

// What leaving for good writes: the string with the old size, or plain.
std::string_view leaving(const state& s, std::string_view plain);

}  // namespace zot::pc::size_restore
