#include "terminal/ttyio.h"

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zot::pc::ttyio {

namespace {

constexpr long long ns_per_s = 1'000'000'000LL;
constexpr long long ns_per_ms = 1'000'000LL;
constexpr long long poll_max_ms = 1'000'000'000LL;  // within poll's int; a longer sleep goes on in a loop

// The sleeps take seconds and nanoseconds.
timespec to_timespec(long long ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / ns_per_s);
    ts.tv_nsec = static_cast<long>(ns % ns_per_s);
    return ts;
}

// Writes on a non-blocking descriptor, waiting in poll for room, never past
// the deadline. A descriptor that fails otherwise (a terminal gone) ends it.
bool write_nonblocking(int fd, std::string_view s, long long deadline) {
    while (!s.empty()) {
        const ssize_t n = write(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        const long long left = deadline - now_ns();
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, static_cast<int>((left + ns_per_ms - 1) / ns_per_ms));
    }
    return true;
}

// Sleeps to t by relative sleeps, for systems without an absolute one.
bool sleep_relative_until(long long t) {
    for (;;) {
        const long long left = t - now_ns();
        if (left <= 0) return true;
        const timespec ts = to_timespec(left);
        if (nanosleep(&ts, nullptr) != 0 && errno == EINTR) return false;
    }
}

}  // namespace

long long now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * ns_per_s + ts.tv_nsec;
}

// A blocking descriptor is made non-blocking for the while, or a write into a
// full buffer would wait for as long as the terminal does. The flag belongs
// to the open file, which the shell shares: it is put back as it was.
bool write_by(int fd, std::string_view s, long long deadline) {
    const int flags = fcntl(fd, F_GETFL);
    const bool switched = flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    const bool done = write_nonblocking(fd, s, deadline);
    if (switched) fcntl(fd, F_SETFL, flags);
    return done;
}

bool write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = write(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return false;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
    }
    return true;
}

long write_what_fits(int fd, std::string_view s) {
    const int flags = fcntl(fd, F_GETFL);
    const bool switched = flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    std::size_t sent = 0;
    bool gone = false;
    while (sent < s.size()) {
        const ssize_t n = write(fd, s.data() + sent, s.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        gone = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        break;
    }
    if (switched) fcntl(fd, F_SETFL, flags);
    return gone ? -1 : static_cast<long>(sent);
}

void send_leave(int fd, std::string_view s) {
    if (write_by(fd, s, now_ns() + leave_chance_ns)) return;
    tcflush(fd, TCOFLUSH);
    write_by(fd, s, now_ns() + leave_chance_ns);
}

// The absolute sleep where the system has one (no drift however often a
// signal wakes it); the relative one elsewhere, and for a clock the absolute
// one refuses.
bool sleep_until(long long t) {
#if defined(_POSIX_CLOCK_SELECTION) && _POSIX_CLOCK_SELECTION > 0
    const timespec ts = to_timespec(t);
    const int r = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    if (r == 0) return true;
    if (r == EINTR) return false;
#endif
    return sleep_relative_until(t);
}

// A slack of 1 ns, as 0 would mean the default again.
void wake_on_time() {
#if defined(__linux__) && defined(PR_SET_TIMERSLACK)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

// poll counts in whole milliseconds: it takes the whole ones, so as never to
// pass t, and the absolute sleep the rest. A wake byte that comes in that
// last part waits at most for its end; a signal there still ends it.
bool sleep_until_readable(int fd, long long t) {
    if (fd < 0) return sleep_until(t);
    for (;;) {
        const long long left = t - now_ns();
        if (left < ns_per_ms) return left <= 0 || sleep_until(t);
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(std::min(left / ns_per_ms, poll_max_ms)));
        if (r > 0 || (r < 0 && errno == EINTR)) return false;
        if (r < 0) return sleep_until(t);  // poll refuses the pipe: the plain sleep, as without one
    }
}

// One thread here: nothing can exec between the pipe and the flags.
bool pipe_cloexec(int fds[2]) {
    if (pipe(fds) != 0) return false;
    for (int j = 0; j < 2; ++j) {
        if (fcntl(fds[j], F_SETFD, FD_CLOEXEC) != 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
    }
    return true;
}

}  // namespace zot::pc::ttyio
