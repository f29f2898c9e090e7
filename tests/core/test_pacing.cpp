// The display clock's arithmetic: the colour display's pace, never paid back
// in a burst.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/pacing.h"
#include "core/video.h"

namespace {

namespace pacing = zot::pc::pacing;

TEST(Pacing, AFullScreenTakesAbout127Milliseconds) {
    pacing::clock c;
    pacing::start(c, 1'000'000'000, 0);
    const long long done = pacing::advance(c, zot::pc::screen_cells, 1'000'000'000);
    EXPECT_NEAR(static_cast<double>(done - 1'000'000'000) / 1e6, 127.4, 0.5);
    EXPECT_NEAR(1e9 / static_cast<double>(pacing::frame_ns), 59.92, 0.05) << "frames a second";
}

TEST(Pacing, IdleTimeIsNotPaidBackAsABurst) {
    pacing::clock c;
    pacing::start(c, 0, 0);
    pacing::advance(c, 100, 0);
    // Five seconds waiting for a key, then a frame's worth of stores.
    const long long later = 5'000'000'000;
    pacing::catch_up(c, 100, later);
    const long long due = pacing::advance(c, 100 + pacing::lines_per_frame, later);
    EXPECT_EQ(due, later + pacing::frame_ns);
}

TEST(Pacing, FallingBehindForgivesAllButOneFrame) {
    pacing::clock c;
    pacing::start(c, 0, 0);
    // The terminal stalled for a second while 10 stores were made.
    const long long now = 1'000'000'000;
    EXPECT_EQ(pacing::advance(c, 10, now), now - pacing::frame_ns);
    // Two more frames of stores: the first is free, the second takes its time.
    EXPECT_EQ(pacing::advance(c, 10 + 2 * pacing::lines_per_frame, now), now + pacing::frame_ns);
}

TEST(Pacing, AWaitNeverMovesTheClockBack) {
    pacing::clock c;
    pacing::start(c, 0, 0);
    const long long due = pacing::advance(c, 1000, 0);
    pacing::catch_up(c, 1000, due / 2);
    EXPECT_EQ(pacing::advance(c, 1000, due / 2), due);
}

// Stores counted or not yet, after a wait or not: done only once their line
// times from the clock have passed.
TEST(Pacing, StoresAreDoneOnlyOnceTheirTimeHasPassed) {
    struct {
        const char* what;
        long counted, made;  // stores advance() has seen, stores made
        long long waited_to;  // catch_up() to this after the counted ones; 0: none
    } cases[] = {
        {"none counted", 0, 10, 0},
        {"all counted", 10, 10, 0},
        {"some counted", 4, 10, 0},
        {"after a wait", 4, 10, 1'000'000'000},
    };
    for (const auto& k : cases) {
        pacing::clock c;
        pacing::start(c, 0, 0);
        pacing::advance(c, k.counted, 0);
        if (k.waited_to) pacing::catch_up(c, k.counted, k.waited_to);
        const long long clock_at = std::max(k.counted * pacing::line_ns, k.waited_to);  // the counted ones done
        const long long at = clock_at + (k.made - k.counted) * pacing::line_ns;
        EXPECT_FALSE(pacing::done(c, k.made, at - 1)) << k.what;
        EXPECT_TRUE(pacing::done(c, k.made, at)) << k.what;
    }
}

}  // namespace
