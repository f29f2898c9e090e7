// What every paced console does alike (paced_console.cpp), over a console
// of the test's own: its hooks keep a clock that moves only when the shared
// code waits, and note every picture. So kbhit's rule for when a picture
// may show, the pace of stores and delays, and getch's two halves are seen
// exactly, as every paced console (terminal, Windows, browser) gets them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/console_contract.h"
#include "core/keyqueue.h"
#include "core/mouse.h"
#include "core/pacing.h"
#include "zot/console.h"
#include "core/video.h"

namespace {

namespace paced = zot::pc::paced;
namespace pacing = zot::pc::pacing;
using occasion = paced::occasion;

struct ended {
    int status;
};
struct no_key_typed {};

// The test's console.
struct fake_console {
    bool opened = false;
    int leaves = 0;
    long long now = 1'000'000'000'000;
    long long shown = 0;
    std::vector<occasion> shows;
    std::vector<long long> waits;  // each wait_until's time
    std::deque<int> typed;         // what wait_for_key brings in, one at a time
    std::vector<long long> key_deadlines;  // each wait_for_key's deadline
    long long typed_after_ns = 0;  // how long each typed key takes to come
    bool say_leaving = false;      // leave() tells stderr, for a test of a process's end
    zot::pc::keyqueue::queue keys;
};
fake_console con;

}  // namespace

// ---- The hooks ----

void paced::open() {
    if (con.opened) return;
    con.opened = true;
    opened();
}
void paced::serve_pending() {}
long long paced::now_ns() { return con.now; }
void paced::show(occasion why) {
    con.shows.push_back(why);
    con.shown = con.now;
}
long long paced::shown_ns() { return con.shown; }
void paced::wait_until(long long t) {
    con.waits.push_back(t);
    if (t > con.now) con.now = t;
}
// Each key typed comes typed_after_ns after the last; by the deadline, or
// the wait ends there without it.
void paced::wait_for_key(long long deadline) {
    con.key_deadlines.push_back(deadline);
    while (!keyqueue::has_key(con.keys)) {
        if (con.typed.empty() && deadline == no_deadline) throw no_key_typed{};
        if (con.typed.empty() || con.now + con.typed_after_ns > deadline) {
            if (deadline > con.now) con.now = deadline;
            return;
        }
        con.now += con.typed_after_ns;
        keyqueue::push(con.keys, con.typed.front());
        con.typed.pop_front();
    }
}
void paced::look_for_keys() {}
zot::pc::keyqueue::queue& paced::keys() { return con.keys; }
long paced::calendar_time() { return 1234; }
void paced::leave() {
    ++con.leaves;
    con.opened = false;
    if (con.say_leaving) std::fputs(con.shows.back() == occasion::last ? "the last picture, then left\n" : "left\n", stderr);
}
void paced::end(int status) { throw ended{status}; }

namespace {

namespace detail = zot::pc::detail;

constexpr long frame_stores = pacing::lines_per_frame;

// Stores made with no retrace_slow in between, as between two of its frames.
void store(long n) {
    const long due = detail::retrace_due;
    detail::retrace_due = LONG_MAX;
    for (long i = 0; i < n; ++i) zot::pc::retrace_wait();
    detail::retrace_due = due;
}

// The display's clock caught up and the picture shown, as after any wait;
// what the hooks noted is cleared.
void settled() {
    zot::pc::delay(0);
    con.shows.clear();
    con.waits.clear();
    con.key_deadlines.clear();
    con.typed_after_ns = 0;
    con.leaves = 0;
}

class PacedConsole : public ::testing::Test {
protected:
    void SetUp() override {
        while (keyqueue_has_key()) zot::pc::getch();
        settled();
    }
    static bool keyqueue_has_key() { return zot::pc::keyqueue::has_key(con.keys); }
};

// A picture from kbhit only once a frame has passed since the last, and
// only once the stores it would show are done on the display's clock: a
// frame's worth of stores takes a frame, two take two.
TEST_F(PacedConsole, KbhitShowsAPictureOnlyOnceAFrameAndItsStoresAreDone) {
    const struct {
        const char* what;
        long stores;            // made right after the last picture
        long long later_ns;     // kbhit asked this long after it
        bool shows;
    } table[] = {
        {"nothing stored, less than a frame on", 0, pacing::frame_ns - 1, false},
        {"nothing stored, a frame on", 0, pacing::frame_ns, true},
        {"a frame's stores, a frame on", frame_stores, pacing::frame_ns, true},
        {"two frames' stores, one frame on", 2 * frame_stores, pacing::frame_ns, false},
        {"two frames' stores, not quite two frames on", 2 * frame_stores, 2 * pacing::frame_ns - 1, false},
        {"two frames' stores, two frames on", 2 * frame_stores, 2 * pacing::frame_ns, true},
    };
    for (const auto& c : table) {
        settled();
        store(c.stores);
        con.now += c.later_ns;
        EXPECT_EQ(zot::pc::kbhit(), 0) << c.what;
        const std::vector<occasion> want = c.shows ? std::vector<occasion>{occasion::frame} : std::vector<occasion>{};
        EXPECT_EQ(con.shows, want) << c.what;
        EXPECT_TRUE(con.waits.empty()) << c.what << ": kbhit never waits";
    }
}

// A program that draws a line and then polls kbhit as fast as it can, a
// microsecond a call, sees its picture a frame after the last: the polls in
// between never keep its stores from being done.
TEST_F(PacedConsole, APictureComesToAProgramThatPollsWithoutDrawing) {
    const long long last = con.now;
    store(17);
    long long shown_at = 0;
    for (int polls = 0; polls < 3 * 17'000 && shown_at == 0; ++polls) {
        con.now += 1'000;
        EXPECT_EQ(zot::pc::kbhit(), 0);
        if (!con.shows.empty()) shown_at = con.now;
    }
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::frame});
    EXPECT_GE(shown_at, last + pacing::frame_ns);
    EXPECT_LE(shown_at, last + pacing::frame_ns + 1'000);
    EXPECT_TRUE(con.waits.empty()) << "kbhit never waits";
}

// Stores already paid for by the clock standing still count as done: after
// a kbhit that showed, the next is a frame away.
TEST_F(PacedConsole, KbhitShowsNoTwoPicturesInAFrame) {
    con.now += pacing::frame_ns;
    zot::pc::kbhit();
    con.now += pacing::frame_ns / 2;
    zot::pc::kbhit();
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::frame});
}

// Before every wait the stores made so far take their time, then the
// picture goes whole; the delay is counted from then.
TEST_F(PacedConsole, DelayPaysForTheStoresThenWaitsFromThere) {
    const long long start = con.now;
    store(frame_stores);
    zot::pc::delay(50);
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::wait});
    ASSERT_EQ(con.waits.size(), 2u);
    EXPECT_EQ(con.waits[0], start + pacing::frame_ns) << "a frame's stores take a frame";
    EXPECT_EQ(con.waits[1], start + pacing::frame_ns + 50'000'000);
    zot::pc::sleep(2);
    EXPECT_EQ(con.waits.back(), con.now);
    EXPECT_EQ(con.now, start + pacing::frame_ns + 50'000'000 + 2'000'000'000LL);
}

// Idle time is never paid back as a burst: after a long wait for a key, a
// frame of stores takes a frame from then.
TEST_F(PacedConsole, IdleTimeIsNotPaidBack) {
    con.typed.push_back('a');
    con.now += 5'000'000'000LL;
    EXPECT_EQ(zot::pc::getch(), 'a');
    con.waits.clear();
    const long long after = con.now;
    store(frame_stores);
    zot::pc::delay(0);
    ASSERT_FALSE(con.waits.empty());
    EXPECT_EQ(con.waits[0], after + pacing::frame_ns);
}

// getch shows the picture before it waits, and hands out an extended key
// and a mouse event in two halves, the second without a wait or picture.
TEST_F(PacedConsole, GetchHandsOutTwoHalves) {
    const int click = zot::pc::mouse::event(zot::pc::mouse_press, 5, 10, zot::pc::mouse_left);
    con.typed = {'x', 256 + 72, click};
    EXPECT_EQ(zot::pc::getch(), 'x');
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::wait});
    EXPECT_EQ(zot::pc::getch(), 0);
    con.shows.clear();
    EXPECT_EQ(zot::pc::kbhit(), 1) << "the second half waits";
    EXPECT_EQ(zot::pc::getch(), 72);
    EXPECT_TRUE(con.shows.empty());
    EXPECT_EQ(zot::pc::getch(), 0);
    EXPECT_EQ(zot::pc::getch(), zot::pc::mouse_scan);
    EXPECT_EQ(zot::pc::mouse_kind(), zot::pc::mouse_press);
    EXPECT_EQ(zot::pc::mouse_row(), 5);
    EXPECT_EQ(zot::pc::mouse_col(), 10);
    EXPECT_THROW(zot::pc::getch(), no_key_typed);
}

// Once a frame of stores while the program draws: the pace kept, then the
// frame shown.
TEST_F(PacedConsole, TheRetraceWaitPacesAndShowsAFrame) {
    const long long start = con.now;
    detail::retrace_due = detail::retrace_count + 1;
    zot::pc::retrace_wait();
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::frame});
    ASSERT_EQ(con.waits.size(), 1u);
    EXPECT_EQ(con.waits[0], start + pacing::line_ns);
    EXPECT_EQ(detail::retrace_due, detail::retrace_count + frame_stores);
}

TEST_F(PacedConsole, TimeIsTheConsolesAndExitShowsTheLastPictureAndLeaves) {
    long t = 0;
    EXPECT_EQ(zot::pc::time(&t), 1234);
    EXPECT_EQ(t, 1234);
    EXPECT_FALSE(zot::pc::monochrome());
    try {
        zot::pc::exit(3);
        ADD_FAILURE() << "exit returned";
    } catch (const ended& e) {
        EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::last});
    EXPECT_EQ(con.leaves, 1);
}

// getch_within shows the picture as getch does, once the stores before it
// are paid for, and waits from then on for as long as it was given: a key
// that comes sooner is taken then, one that comes later is left for the
// next read.
TEST_F(PacedConsole, GetchWithinWaitsAtMostItsTimeFromOnceThePictureShows) {
    constexpr long long ms = 1'000'000;
    const struct {
        const char* what;
        long stores;
        unsigned limit_ms;
        long long key_after_ns;  // -1: none typed
        int got;
    } table[] = {
        {"a key sooner", 0, 50, 30 * ms, 'k'},
        {"a key later", 0, 50, 80 * ms, -1},
        {"a key just in time", 0, 50, 50 * ms, 'k'},
        {"no key", 0, 50, -1, -1},
        {"only a look", 0, 0, -1, -1},
        {"a frame of stores first", frame_stores, 50, -1, -1},
    };
    for (const auto& c : table) {
        settled();
        con.typed.clear();
        const long long start = con.now;
        store(c.stores);
        if (c.key_after_ns >= 0) con.typed = {'k'};
        con.typed_after_ns = c.key_after_ns;
        EXPECT_EQ(zot::pc::getch_within(c.limit_ms), c.got) << c.what;
        EXPECT_EQ(con.shows, std::vector<occasion>{occasion::wait}) << c.what;
        const long long from = start + (c.stores ? pacing::frame_ns : 0);
        ASSERT_EQ(con.key_deadlines.size(), 1u) << c.what;
        EXPECT_EQ(con.key_deadlines[0], from + c.limit_ms * ms) << c.what;
        EXPECT_EQ(con.now, c.got < 0 ? from + c.limit_ms * ms : from + c.key_after_ns) << c.what;
    }
    con.typed.clear();
    con.typed_after_ns = 0;
    while (keyqueue_has_key()) zot::pc::getch();
}

// An extended key comes in two halves: the second at once, from getch.
TEST_F(PacedConsole, GetchWithinHandsOutAnExtendedKeyInTwoHalves) {
    con.typed = {256 + 72};
    EXPECT_EQ(zot::pc::getch_within(10), 0);
    con.shows.clear();
    EXPECT_EQ(zot::pc::getch(), 72);
    EXPECT_TRUE(con.shows.empty()) << "the second half waits for nothing";
}

// end_console is a way out like exit's: the last picture, then leave();
// once only, and a later console call takes the console again.
TEST_F(PacedConsole, EndConsoleShowsTheLastPictureThenLeavesAndAConsoleCallOpensAgain) {
    zot::pc::end_console();
    EXPECT_EQ(con.shows, std::vector<occasion>{occasion::last});
    EXPECT_EQ(con.leaves, 1);
    EXPECT_FALSE(con.opened);
    zot::pc::end_console();
    EXPECT_EQ(con.leaves, 1) << "left already";
    EXPECT_EQ(zot::pc::kbhit(), 0);
    EXPECT_TRUE(con.opened) << "taken again";
    try {
        zot::pc::exit(0);
    } catch (const ended&) {
    }
    EXPECT_EQ(con.leaves, 2);
    try {
        zot::pc::exit(0);
    } catch (const ended&) {
    }
    EXPECT_EQ(con.leaves, 2) << "exit after the console is left leaves nothing more";
    zot::pc::kbhit();
}

#if GTEST_HAS_DEATH_TEST
// The end of main (std::exit's atexit) is a way out too: the console needs
// no hook of its own for it.
TEST_F(PacedConsole, TheEndOfTheProcessShowsTheLastPictureAndLeaves) {
    EXPECT_EXIT(
        {
            con.say_leaving = true;
            zot::pc::kbhit();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the last picture, then left");
    EXPECT_EXIT(
        {
            con.say_leaving = true;
            zot::pc::kbhit();
            zot::pc::end_console();
            std::fputs("after end_console\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "left\nafter end_console\n$");
}
#endif

}  // namespace
