// The whole tour, thousands of times over, under random key streams.
//
// Each run is the program from its start to its end: a name typed with any
// editing keys, ended by a key that decides the way out (ESC: status 1 after
// the greeting; any other: on to the menu), then a random stream of menu
// moves, choices, page keys, ESCs and keys that come only after the storm or
// the pile has run a while, and at the end ESCs enough to leave from wherever
// the stream left the program. Every stream comes from a fixed seed, so a
// failing run is replayed by its number.
//
// After every run: the status the keys decided, no window left open, the heap
// back to empty, and the screen cleared to grey blanks. Some runs have little
// heap or none, so that pushes fail all through the tour.
#include <random>
#include <string>

#include "test_demo_support.h"

namespace {

using namespace demo_test;

constexpr int runs = 8000;            // bounded: the soak ends by itself
constexpr unsigned first_seed = 20261222;
constexpr int leaving_escs = 4;       // a page or demo, the menu, the closing message, and one spare

// Keys for one run, and the status they lead to.
struct stream {
    int expected_status;
    std::string summary;  // for the failure message
};

struct keygen {
    std::mt19937 rng;
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A key the line editor acts on without ending: a character (kept or
    // dropped) or one of its editing keys.
    int editing_key() {
        static constexpr int own[] = {zot::KEY_BACKSPACE, zot::KEY_CTRL_E, zot::KEY_CTRL_R, zot::KEY_HOME,
                                      zot::KEY_LEFT,      zot::KEY_RIGHT,  zot::KEY_END,    zot::KEY_INS,
                                      zot::KEY_DEL};
        if (chance(20)) return own[below(static_cast<int>(std::size(own)))];
        const int k = 1 + below(255);
        return k == zot::KEY_TAB || k == zot::KEY_ENTER || k == zot::KEY_ESC ? 'n' : k;
    }

    // What ends the name field: mostly Enter, sometimes ESC, Tab or an
    // extended key the editor has no use for.
    int ending_key() {
        const int pick = below(10);
        if (pick < 6) return zot::KEY_ENTER;
        if (pick < 8) return zot::KEY_ESC;
        if (pick < 9) return zot::KEY_TAB;
        static constexpr int others[] = {zot::KEY_UP, zot::KEY_DOWN, zot::KEY_SHIFT_TAB, zot::KEY_F1, zot::KEY_PGDN};
        return others[below(static_cast<int>(std::size(others)))];
    }

    // One key of the tour after the prompt.
    void tour_key(std::string& summary) {
        static constexpr int moves[] = {zot::KEY_UP,   zot::KEY_DOWN, zot::KEY_TAB,  zot::KEY_SHIFT_TAB,
                                        zot::KEY_HOME, zot::KEY_END,  zot::KEY_LEFT, zot::KEY_RIGHT};
        const int pick = below(100);
        if (pick < 28) {
            hl::press(moves[below(static_cast<int>(std::size(moves)))]);
            summary += 'm';
        } else if (pick < 48) {
            hl::press(zot::KEY_ENTER);
            summary += 'E';
        } else if (pick < 70) {
            hl::press(32 + below(95));
            summary += 'k';
        } else if (pick < 75) {
            hl::press(zot::KEY_ESC);
            summary += 'X';
        } else if (pick < 86) {
            hl::press(1 + below(511));
            summary += '?';
        } else if (pick < 98) {
            // Waits while the storm or the pile runs that many windows.
            hl::press_later(1 + below(40), 'w');
            summary += 'w';
        } else {
            // Long enough for the pile to fill the heap.
            hl::press_later(300 + below(300), 'W');
            summary += 'W';
        }
    }

    stream queue_run() {
        stream s{0, ""};
        for (int j = below(40); j > 0; --j) hl::press(editing_key());
        const int end = ending_key();
        hl::press(end);
        s.summary = "name ended by " + std::to_string(end) + ", then ";
        if (end == zot::KEY_ESC) {
            s.expected_status = 1;
            return s;
        }
        for (int j = below(60); j > 0; --j) tour_key(s.summary);
        for (int j = 0; j < leaving_escs; ++j) hl::press(zot::KEY_ESC);
        return s;
    }
};

// How the run ended, as a status: returned or exit(), or -1 when the program
// waited for a key that never came (or polled forever).
int status_of(const outcome& o) { return o.how == outcome::waiting ? -1 : o.status; }

// The first cell that is not a grey blank, or "".
std::string not_cleared() {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            if (hl::cell_char(row, col) != ' ' || hl::cell_attr(row, col) != 7)
                return "(" + std::to_string(row) + "," + std::to_string(col) + ") char " +
                       std::to_string(hl::cell_char(row, col)) + " attr " + std::to_string(hl::cell_attr(row, col));
    return "";
}

// The line editor keeps its insert mode from one call to the next, and so
// from one run to the next in this process; a program starts in overwrite
// mode. An edit that waits for a key shows the mode; Ins puts it back.
void overwrite_mode() {
    char buf[2] = "";
    try {
        zot::getline(1, 1, 1, 7, 7, buf, zot::GL_ANY);
    } catch (const hl::out_of_keys&) {
    }
    if (hl::cell_char(25, 71) != 'I') return;
    hl::press(zot::KEY_INS);
    hl::press(zot::KEY_ENTER);
    zot::getline(1, 1, 1, 7, 7, buf, zot::GL_ANY);
}

// Fresh console, the editor in overwrite mode as in a fresh program, and a
// clock that seeds the tour's generator differently each run. Every fourth
// run has a heap too small for some of the tour's windows, down to none.
stream start_run(unsigned seed) {
    zot::killwins();
    hl::reset();
    overwrite_mode();
    hl::reset();
    keygen g{std::mt19937(seed)};
    hl::set_time(start_time + g.below(1 << 20));
    if (g.chance(25)) hl::set_heap_limit(static_cast<std::size_t>(g.below(6000)));
    return g.queue_run();
}

TEST(DemoSoak, EveryRunEndsCleanlyWithTheStatusItsKeysChose) {
    int by_status[2] = {0, 0};
    for (int i = 0; i < runs; ++i) {
        const unsigned seed = first_seed + static_cast<unsigned>(i);
        const stream s = start_run(seed);
        const outcome o = run();
        const std::string what = "seed " + std::to_string(seed) + " (" + s.summary + "): " + to_string(o);
        ASSERT_EQ(status_of(o), s.expected_status) << what;
        ASSERT_EQ(o.how, s.expected_status == 1 ? outcome::exited : outcome::returned) << what;
        ASSERT_EQ(zot::cw, nullptr) << what << ": a window is still open";
        ASSERT_EQ(hl::heap_used(), 0u) << what << ": heap not back to empty";
        ASSERT_EQ(not_cleared(), "") << what << ": screen not cleared to attribute 7";
        ++by_status[s.expected_status];
    }
    // Both ways out were taken many times, or the soak proved little.
    EXPECT_GT(by_status[0], runs / 4);
    EXPECT_GT(by_status[1], runs / 10);
}

TEST(DemoSoak, ASeedReplaysTheSameRun) {
    for (unsigned seed = first_seed; seed < first_seed + 40; ++seed) {
        start_run(seed);
        const outcome first = run();
        const long first_stores = hl::stores(), first_time = hl::elapsed_ms();
        start_run(seed);
        const outcome again = run();
        EXPECT_EQ(status_of(again), status_of(first)) << "seed " << seed;
        EXPECT_EQ(hl::stores(), first_stores) << "seed " << seed;
        EXPECT_EQ(hl::elapsed_ms(), first_time) << "seed " << seed;
    }
}

}  // namespace
