// What a console provides: the one place that says it.
//
// Every console defines the console's half of console.h and video.h, which
// the library and the shared core call and never define:
//   monochrome, detail::retrace_slow, getch, kbhit, set_mouse, delay, sleep,
//   time, exit, start_console
// and nothing else the program sees (headless.h and terminal.h add calls of
// their own console's).
//
// A paced console, one whose picture keeps the colour display's pace on a
// real screen (terminal, Windows, browser), defines only set_mouse,
// start_console and the hooks below. paced_console.cpp, compiled into each
// of them, defines the rest once over these hooks: the display's clock
// (pacing.h), the picture once a frame while the program draws, kbhit's rule
// for when a picture may show, delay and sleep on the clock, the split of an
// extended key into getch's two halves. The headless console, where time
// passes only on paper and nothing is shown, defines the whole half itself.
//
// Static builds take a console in by one symbol (cmake/zot_library.cmake):
// paced_console.cpp defines detail::retrace_slow beside getch and
// monochrome, and a console defines the calls it keeps (set_mouse,
// start_console) in an object that defines hooks too, so that everything
// the library may call is in the objects the anchor brings.
#pragma once

#include "core/keyqueue.h"

namespace zot::pc::paced {

// ---- The hooks each paced console fills in ----

// The first call takes the console over, and ends by starting the display's
// clock (start_display); every later call returns at once.
void open();

// Serves what has happened since the last call that the console keeps for
// a moment of its choosing (the terminal's signals: a resize, Ctrl-Z); on
// most consoles nothing.
void tend();

// The monotonic clock in nanoseconds, which the display's clock runs on.
long long now_ns();

// The occasions for bringing the picture up to date with the screen array.
enum class occasion {
    frame,  // once a frame while the program draws: may be dropped where the screen is behind
    wait,   // before every wait: the picture goes whole, so the last one is exact
    last,   // on the way out, where the console may be gone: a bounded chance at most
};
void show(occasion why);

// When the picture was last brought up to date (or, where the console
// shows it at its own moments, last given the chance to be), on now_ns's
// clock: kbhit shows a picture at most once a frame.
long long shown_ns();

// Sleeps until t on now_ns's clock, serving whatever the console must meanwhile.
void wait_until(long long t);

// Returns once keys() holds a key (or mouse event).
void wait_for_key();

// Takes in what input has come, never waiting.
void look_for_keys();

// The keys (and mouse events) waiting for the program.
keyqueue::queue& keys();

// Calendar time in seconds.
long calendar_time();

// Ends the program with that status; the console's way out puts the screen
// back (a console whose program cannot end waits for ever instead).
[[noreturn]] void end(int status);

// ---- What the shared implementation offers them ----

// Starts the display's clock now, at the stores made so far: a console
// calls it once, at the end of its opening, so that what the opening waited
// for is not the display's.
void start_display();

}  // namespace zot::pc::paced
