// What a console provides: the one place that says it.
//
// Every console defines the console's half of console.h and video.h, which
// the library and the shared core call and never define:
//   monochrome, detail::retrace_slow, getch, getch_within, kbhit, set_mouse,
//   delay, sleep, time, exit, start_console, end_console
// and nothing else the program sees (headless.h and terminal.h add calls of
// their own console's).
//
// A paced console, one whose picture keeps the colour display's pace on a
// real screen (terminal, Windows, browser), defines only set_mouse,
// start_console and the hooks below. paced_console.cpp, compiled into each
// of them, defines the rest once over these hooks: the display's clock
// (pacing.h), the picture once a frame while the program draws, kbhit's rule
// for when a picture may show, delay and sleep on the clock, the split of an
// extended key into getch's two halves, and the way out: on every normal
// way out (the end of main, exit, end_console) the last picture and then
// leave(), from one atexit of its own, so that no console has to remember
// one. The headless console, where time passes only on paper and nothing
// is shown, defines the whole half itself.
//
// Static builds take a console in by one symbol of its own,
// zot_console_<name> (console_anchor.cpp.in, compiled into each console by
// cmake/zot_library.cmake), which names the calls above: its object brings
// in theirs, and with them the hooks they call, wherever the console's
// archive stands on the line.
#pragma once

#include <climits>

#include "core/keyqueue.h"

namespace zot::pc::paced {

// ---- The hooks each paced console fills in ----

// The first call takes the console over, and ends by calling opened(); so
// does the first after leave(), taking it over again (a console keeps what
// its first opening learnt); every other call returns at once.
void open();

// Serves what has happened since the last call that the console keeps for
// a moment of its choosing (the terminal's signals: a resize, Ctrl-Z); on
// most consoles nothing.
void serve_pending();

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

// No deadline: wait_for_key waits as long as it takes.
inline constexpr long long no_deadline = LLONG_MAX;

// Returns once keys() holds a key (or mouse event), or once now_ns's clock
// reaches deadline, whichever comes first.
void wait_for_key(long long deadline);

// Takes in what input has come, never waiting.
void look_for_keys();

// The keys (and mouse events) waiting for the program.
keyqueue::queue& keys();

// Calendar time in seconds.
long calendar_time();

// Puts the console back as the program found it: everything its way out
// puts back (on a terminal its modes, the mouse, the cursor, the screen,
// the answers still due). The shared code calls it on every normal way out
// (the end of main, exit, end_console), once the last picture has had its
// chance (show(occasion::last)), and only while the console is up; after
// it, the next open() takes the console over again. The ways out that are
// not normal (a signal, a crash) are each console's own.
void leave();

// Ends the program with that status, the console already left (a console
// whose program cannot end waits for ever instead).
[[noreturn]] void end(int status);

// ---- What the shared implementation offers them ----

// A console calls it at the end of every opening (the first, and each after
// leave()): the display's clock starts now, at the stores made so far, so
// that what the opening waited for is not the display's; and from now on
// every normal way out shows the last picture and calls leave().
void opened();

}  // namespace zot::pc::paced
