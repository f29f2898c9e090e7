// The terminal console's way-out writes on descriptors that take nothing: a
// full pipe, and a pseudo-terminal whose reader has stopped.
#include "pty_spawn.h"
#include "terminal/ttyio.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ttyio = zot::pc::ttyio;

constexpr long long ms = 1'000'000;

// A descriptor that stops taking bytes must not hold the test up for ever:
// a hang ends the test program by SIGALRM's default.
struct hang_guard {
    hang_guard() { alarm(20); }
    ~hang_guard() { alarm(0); }
};

void set_nonblocking(int fd, bool on) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Writes into fd until it takes no more, even after a pause (a
// pseudo-terminal moves bytes on to its reader's side in the background).
void fill(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    set_nonblocking(fd, true);
    static const char filler[4096] = {};
    for (int round = 0; round < 200; ++round) {
        std::size_t taken = 0;
        for (ssize_t n; (n = write(fd, filler, sizeof filler)) > 0;) taken += static_cast<std::size_t>(n);
        if (taken == 0 && round > 0) break;
        poll(nullptr, 0, 20);
    }
    fcntl(fd, F_SETFL, flags);
}

// Everything that can be read from fd now.
std::string drain(int fd) {
    set_nonblocking(fd, true);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

struct pipe_pair {
    int fds[2] = {-1, -1};
    pipe_pair() { EXPECT_EQ(pipe(fds), 0); }
    ~pipe_pair() {
        close(fds[0]);
        close(fds[1]);
    }
};

TEST(Ttyio, WriteByGivesUpAtItsDeadlineAndLeavesTheOpenFileAsItWas) {
    for (const bool nonblocking : {false, true}) {
        const hang_guard guard;
        pipe_pair p;
        fill(p.fds[1]);
        set_nonblocking(p.fds[1], nonblocking);
        const int flags = fcntl(p.fds[1], F_GETFL);
        const long long start = ttyio::now_ns();
        EXPECT_FALSE(ttyio::write_by(p.fds[1], "abc", start + 50 * ms)) << "nonblocking " << nonblocking;
        EXPECT_GE(ttyio::now_ns(), start + 50 * ms) << "gave up before its deadline; nonblocking " << nonblocking;
        EXPECT_EQ(fcntl(p.fds[1], F_GETFL), flags) << "nonblocking " << nonblocking;
    }
}

TEST(Ttyio, WriteByWritesItAllWhereThereIsRoom) {
    const hang_guard guard;
    pipe_pair p;
    const std::string s(10000, 'x');
    EXPECT_TRUE(ttyio::write_by(p.fds[1], s, ttyio::now_ns() + 1000 * ms));
    EXPECT_EQ(drain(p.fds[0]), s);
}

TEST(Ttyio, SendLeaveOnAStalledTerminalDropsWhatItHasNotReadAndGoesNext) {
    const hang_guard guard;
    ptys::terminal t;
    ASSERT_TRUE(ptys::open_terminal(t, 25, 80));
    const int master = t.master, slave = t.slave;
    fill(slave);
    const std::string leave = "\x18\x1b[?1049l";
    ttyio::send_leave(slave, leave);
    // What the reader's side had already taken in stays; the rest went.
    const std::string seen = drain(master);
    EXPECT_TRUE(seen.ends_with(leave)) << seen.size() << " bytes, the last " << seen.substr(seen.size() - 8);
    close(slave);
    close(master);
}

TEST(Ttyio, SleepUntilSleepsToItsTime) {
    for (const long long wait : {0LL, 1 * ms, 30 * ms}) {
        const long long t = ttyio::now_ns() + wait;
        while (!ttyio::sleep_until(t)) {
        }
        EXPECT_GE(ttyio::now_ns(), t) << wait << " ns";
    }
}

// Without a byte to read the sleep goes to its time, whole milliseconds and
// the rest alike; a byte already waiting, or none to watch, as the table says.
TEST(Ttyio, SleepUntilReadableSleepsToItsTimeOrWakesForAByte) {
    int fds[2];
    ASSERT_TRUE(ttyio::pipe_cloexec(fds));
    for (const long long wait : {0LL, ms / 2, 1 * ms, 30 * ms + ms / 3}) {
        const long long t = ttyio::now_ns() + wait;
        for (const int fd : {fds[0], -1}) {
            EXPECT_TRUE(ttyio::sleep_until_readable(fd, t)) << wait << " ns, fd " << fd;
            EXPECT_GE(ttyio::now_ns(), t) << wait << " ns, fd " << fd;
        }
    }
    ASSERT_EQ(write(fds[1], "", 1), 1);
    const long long start = ttyio::now_ns();
    EXPECT_FALSE(ttyio::sleep_until_readable(fds[0], start + 10'000 * ms));
    EXPECT_LT(ttyio::now_ns() - start, 5'000 * ms) << "slept past a byte to read";
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
