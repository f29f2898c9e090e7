// The terminal console's pictures against the display's clock, in this very
// process on a pseudo-terminal (terminal::attach): when kbhit may show a
// picture, and how precisely the console's sleeps ask to wake.
//
// Nothing here asserts a duration. Where the question is "was the picture
// shown before its stores were done", the test only judges the attempts it
// can prove ran before that moment, and tries again otherwise.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

#include <string>

#include "pty_spawn.h"
#include "core/pacing.h"
#include "zot/console.h"
#include "zot/terminal.h"
#include "terminal/ttyio.h"
#include "core/video.h"

namespace {

namespace pacing = zot::pc::pacing;

// The console on a fresh 80x25 pseudo-terminal, opened by a first wait; the
// test reads what it sends from master.
struct console_on_pty {
    int master = -1;
    int slave = -1;
    console_on_pty() {
        ptys::terminal t;
        if (!ptys::open_terminal(t, zot::pc::screen_rows, zot::pc::screen_cols)) return;
        master = t.master;
        slave = t.slave;
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COLORTERM");
        unsetenv("TMUX");
        unsetenv("STY");
        if (!zot::terminal::attach(slave, slave)) return;
        zot::pc::delay(0);  // opens: the probe (unanswered here) and the first picture
        taken();
        attached = true;
    }
    bool ok() const { return attached; }
    bool attached = false;

    // What the console has sent by now, waiting up to wait_ms for it to come
    // through the pseudo-terminal, and then for as long as more keeps coming.
    std::string taken(int wait_ms = 100) const {
        std::string out;
        for (pollfd p{master, POLLIN, 0}; poll(&p, 1, out.empty() ? wait_ms : 20) == 1;) {
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
};

// The console opens once a process and stays: one for all the tests here.
console_on_pty& console() {
    static console_on_pty c;
    return c;
}

// One store into the screen, at the display's pace, as the library makes it.
void store(int cell, unsigned char ch) {
    zot::pc::retrace_wait();
    zot::pc::store_cell(2L * (cell % zot::pc::screen_cells), ch, 0x1E);
}

// Stores until the console's once-a-frame picture comes due and has gone,
// so that the next frame's worth of stores is all the test's own.
void to_a_frame(unsigned char ch) {
    for (const long due = zot::pc::detail::retrace_due; zot::pc::detail::retrace_due == due;) store(0, ch);
}

constexpr int stores = 200;       // under a frame (262), so no frame falls among them
constexpr unsigned idle_ms = 20;  // more than a frame: kbhit owes a picture

// Attempt n's stores: a run of letters along row 2, its own for each n.
std::string letters(int n) {
    std::string s;
    for (int i = 0; i < stores; ++i) s += static_cast<char>('A' + (i + 7 * n) % 26);
    return s;
}

TEST(TerminalFrames, KbhitShowsNoPictureBeforeItsStoresAreDone) {
    console_on_pty& c = console();
    ASSERT_TRUE(c.ok());
    int judged = 0;
    for (int attempt = 0; attempt < 20 && judged < 3; ++attempt) {
        to_a_frame('.');
        c.taken();
        const std::string run = letters(attempt);
        const std::string shown = run.substr(0, 10);  // within row 2, so sent as it stands
        const long long before_delay = zot::pc::ttyio::now_ns();
        zot::pc::delay(idle_ms);  // a picture, then the display's clock stands at the wall clock
        const long long after_delay = zot::pc::ttyio::now_ns();
        for (int i = 0; i < stores; ++i) store(100 + i, static_cast<unsigned char>(run[static_cast<std::size_t>(i)]));
        // The clock stood between before_delay + idle_ms and after_delay
        // when the stores began: they are done between these two.
        const long long done_soonest = before_delay + idle_ms * 1'000'000LL + stores * pacing::line_ns;
        const long long done_latest = after_delay + stores * pacing::line_ns;
        zot::pc::kbhit();
        const long long asked_at = zot::pc::ttyio::now_ns();
        const std::string early = c.taken();  // the delay's picture, and kbhit's if it sent one
        if (asked_at >= done_soonest) continue;  // held up past the moment: this attempt proves nothing
        ++judged;
        EXPECT_EQ(early.find(shown), std::string::npos)
            << "attempt " << attempt << ": kbhit showed \"" << shown << "\" " << (done_soonest - asked_at) / 1000
            << " us or more before its stores were done";
        // Once they are done, kbhit shows them.
        while (zot::pc::ttyio::now_ns() <= done_latest) poll(nullptr, 0, 1);
        zot::pc::kbhit();
        EXPECT_NE(c.taken(1000).find(shown), std::string::npos)
            << "attempt " << attempt << ": kbhit did not show \"" << shown << "\" once its stores were done";
    }
    EXPECT_GT(judged, 0) << "every attempt was held up past the moment its stores were done";
}

#ifdef __linux__
// The console's sleeps end at the display's time, not up to the kernel's
// default slack (50 us) after it.
TEST(TerminalFrames, SleepsAskToWakeOnTime) {
    ASSERT_TRUE(console().ok());
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
}
#endif

}  // namespace
