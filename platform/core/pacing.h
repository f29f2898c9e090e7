// The pace of the colour display, as a clock the terminal console keeps.
//
// On the PC every store into the screen waited for the next horizontal
// retrace: one store per line of the display, 15,700 a second, so a full
// screen of 2,000 cells took about 127 ms and the animations ran at that pace.
// The emulated clock counts stores at one line time each; the console sleeps
// whenever the clock runs ahead of the wall clock, once per emulated frame
// (262 lines, 59.92 a second) and before every wait.
//
// Pure arithmetic on times the caller passes (nanoseconds of a monotonic
// clock), so it can be tested without waiting. Debt never builds up: when the
// program falls behind the display (a slow terminal, a suspended process) the
// clock lets at most one frame of it stand, and a wait for a key or a delay
// sets it to the wall clock, so idle time is never paid back as a burst.
#pragma once

namespace zot::pc::pacing {

// One character line of the colour display: 114 character times of 8 dots
// at 14.31818 MHz.
inline constexpr long long line_ns = 63'695;
inline constexpr long lines_per_frame = 262;
inline constexpr long long frame_ns = line_ns * lines_per_frame;

struct clock {
    long long emulated_ns = 0;  // when the stores counted so far are done
    long stores = 0;            // stores counted so far
};

// Starts the clock at now with the store counter at stores.
void start(clock& c, long long now, long stores);

// Counts the stores made up to the counter value stores and returns the wall
// time they are done at: the caller sleeps until then when it lies ahead.
long long advance(clock& c, long stores, long long now);

// Whether the stores counted up to stores are done by now: a picture of
// them shown earlier would come before its time, and the next one late.
bool done(const clock& c, long stores, long long now);

// After a wait, and at every poll for a key: the stores made up to the
// counter value stores are counted from where the clock stands, and then the
// clock never stands behind the wall clock. Counting them first matters to a
// program that polls: set to the wall clock at every poll with its stores
// left out, the clock would keep them a little ahead for ever, and their
// picture would never be due.
void catch_up(clock& c, long stores, long long now);

}  // namespace zot::pc::pacing
