// Descriptor-level helpers of the terminal console: bounded writes for the
// way out, and sleeping to a deadline. The writes also run in signal
// handlers, so they use only async-signal-safe calls (write, read, poll,
// fcntl, tcflush, clock_gettime).
#pragma once

#include <string_view>

namespace zot::pc::ttyio {

// How long the way out waits for a terminal that takes nothing: long enough
// for a busy local terminal or a remote link to drain, short enough that a
// stalled one does not hold up a program that must end.
constexpr long long leave_chance_ns = 100'000'000;

// Nanoseconds of the monotonic clock.
long long now_ns();

// Writes s to fd, whatever its blocking mode, until it is all out or the
// monotonic time deadline has passed. True when it all went out.
bool write_by(int fd, std::string_view s, long long deadline);

// Writes all of s to fd, waiting in poll where fd is non-blocking and full
// (left so by another program), never spinning on it. False when fd fails
// (the terminal gone).
bool write_all(int fd, std::string_view s);

// Writes as much of s to fd as it takes at once, without waiting, whatever
// its blocking mode (put back as it was). The bytes that went, or -1 when fd
// failed (the terminal gone).
long write_what_fits(int fd, std::string_view s);

// The bytes that put the terminal back: a bounded chance; on a terminal that
// has stopped reading, the output still queued for it (the rest of a picture
// about to be left anyway; what its side has already taken in stays) is
// dropped so that these bytes are next in line, and they get a second
// chance. s must survive following a sequence cut off by the drop (it starts
// with CAN, say) and being sent twice.
void send_leave(int fd, std::string_view s);

// Sleeps until the monotonic time t; false when a signal woke it first.
bool sleep_until(long long t);

// Asks that this thread's sleeps end at their time: Linux otherwise lets
// each run up to 50 us late (the timer slack) to wake several at once, a
// spread that shows in the spacing of the display's frames. Elsewhere a no-op.
void wake_on_time();

// Sleeps until the monotonic time t like sleep_until, but also wakes when fd
// (a wake pipe; none when negative) has something to read; false when it or
// a signal woke it first. The caller reads fd.
bool sleep_until_readable(int fd, long long t);

// A pipe whose ends are closed on exec (pipe2 is not everywhere).
bool pipe_cloexec(int fds[2]);

}  // namespace zot::pc::ttyio
