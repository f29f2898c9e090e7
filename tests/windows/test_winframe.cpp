// The Windows console's picture as data: attributes, blink phases and the
// rectangles that bring the console from one frame to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "windows/winframe.h"

namespace {

using namespace zot::pc::winframe;
using zot::pc::row_bytes;
using zot::pc::screen_bytes;
using zot::pc::screen_cols;
using zot::pc::screen_rows;

struct attr_case {
    int pc_attr;
    bool blink_on;
    int console_attr;
};

TEST(WinFrame, ConsoleAttributes) {
    const std::vector<attr_case> table = {
        {0x07, true, 0x07},   {0x07, false, 0x07},  // grey on black, no blink bit: phase does not matter
        {0x1E, false, 0x1E},  {0x4E, true, 0x4E},   // yellow on blue, yellow on red
        {0x70, true, 0x70},   {0x08, false, 0x08},  // black on grey, dark grey shadow
        {0x8F, true, 0x0F},   // blinking white on black, on: white on black, never bright background
        {0x8F, false, 0x00},  // off: black on black
        {0xCE, true, 0x4E},   // blinking yellow on red, on
        {0xCE, false, 0x44},  // off: red on red
        {0xF0, false, 0x77},  // blinking black on grey, off: grey on grey
    };
    for (const attr_case& c : table)
        EXPECT_EQ(console_attr(c.pc_attr, c.blink_on), c.console_attr)
            << "attr 0x" << std::hex << c.pc_attr << (c.blink_on ? " on" : " off");
}

TEST(WinFrame, BlinkIsSixteenFramesOnSixteenOff) {
    EXPECT_EQ(blink_phase_ns, 16 * zot::pc::pacing::frame_ns);
    const long long t0 = 1000 * blink_phase_ns;  // an even phase: on
    EXPECT_TRUE(blink_on(t0));
    EXPECT_TRUE(blink_on(t0 + blink_phase_ns - 1));
    EXPECT_FALSE(blink_on(t0 + blink_phase_ns));
    EXPECT_FALSE(blink_on(t0 + 2 * blink_phase_ns - 1));
    EXPECT_TRUE(blink_on(t0 + 2 * blink_phase_ns));
    EXPECT_EQ(next_blink_change(t0), t0 + blink_phase_ns);
    EXPECT_EQ(next_blink_change(t0 + blink_phase_ns - 1), t0 + blink_phase_ns);
    EXPECT_EQ(next_blink_change(t0 + 5), t0 + blink_phase_ns);
    // Every change of phase lies at the time next_blink_change named.
    for (long long t = t0; t < t0 + 4 * blink_phase_ns; t = next_blink_change(t)) {
        EXPECT_EQ(blink_on(t), !blink_on(next_blink_change(t)));
        EXPECT_EQ(blink_on(t), blink_on(next_blink_change(t) - 1));
    }
}

frame blank() {
    frame f{};
    for (int i = 0; i < screen_bytes; i += 2) {
        f[static_cast<std::size_t>(i)] = ' ';
        f[static_cast<std::size_t>(i) + 1] = 7;
    }
    return f;
}

std::size_t at(int row, int col) { return static_cast<std::size_t>(row * row_bytes + 2 * col); }

TEST(WinFrame, BlinkingCellsAreFound) {
    frame f = blank();
    EXPECT_FALSE(any_blink(f.data()));
    f[at(24, 79)] = 0x80;  // a character byte with bit 7 is no blink
    EXPECT_FALSE(any_blink(f.data()));
    f[at(24, 79) + 1] = 0x87;
    EXPECT_TRUE(any_blink(f.data()));
}

TEST(WinFrame, ComposeKeepsCharactersAndMapsAttributes) {
    frame screen = blank();
    screen[at(3, 4)] = 0xDB;
    screen[at(3, 4) + 1] = 0x9E;
    frame on{}, off{};
    compose(screen.data(), true, on);
    compose(screen.data(), false, off);
    EXPECT_EQ(on[at(3, 4)], 0xDB);
    EXPECT_EQ(on[at(3, 4) + 1], 0x1E);
    EXPECT_EQ(off[at(3, 4)], 0xDB);
    EXPECT_EQ(off[at(3, 4) + 1], 0x11);
    EXPECT_EQ(on[at(0, 0) + 1], 7);
    EXPECT_EQ(off[at(0, 0) + 1], 7);
}

std::string show(const std::vector<rect>& rs) {
    std::string s;
    for (const rect& r : rs) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "[%d,%d..%d,%d] ", r.left, r.top, r.right, r.bottom);
        s += buf;
    }
    return s;
}

struct change_case {
    const char* name;
    std::vector<std::pair<int, int>> cells;  // (row, col), 0-based
    std::vector<rect> rects;
};

TEST(WinFrame, ChangedRectangles) {
    const std::vector<change_case> table = {
        {"nothing", {}, {}},
        {"one cell", {{5, 10}}, {{10, 5, 10, 5}}},
        {"two cells in a row", {{5, 10}, {5, 70}}, {{10, 5, 70, 5}}},
        {"two rows on end merge", {{5, 10}, {6, 3}}, {{3, 5, 10, 6}}},
        {"rows apart stay apart", {{0, 0}, {2, 79}}, {{0, 0, 0, 0}, {79, 2, 79, 2}}},
        {"corners", {{0, 0}, {24, 79}}, {{0, 0, 0, 0}, {79, 24, 79, 24}}},
        {"a band", {{10, 20}, {11, 30}, {12, 25}, {14, 0}}, {{20, 10, 30, 12}, {0, 14, 0, 14}}},
    };
    for (const change_case& c : table) {
        const frame before = blank();
        frame after = before;
        for (const auto& [row, col] : c.cells) after[at(row, col)] = 'x';
        EXPECT_EQ(changed(before, after), c.rects) << c.name << ": got " << show(changed(before, after));
    }
}

TEST(WinFrame, AnAttributeAloneIsAChange) {
    const frame before = blank();
    frame after = before;
    after[at(7, 40) + 1] = 0x1F;
    EXPECT_EQ(changed(before, after), (std::vector<rect>{{40, 7, 40, 7}}));
}

// Random changes: every changed cell lies in some rectangle, and no
// rectangle touches a row without changes; writing the rectangles' cells of
// the new frame over the old one gives the new frame.
TEST(WinFrame, RectanglesCoverEveryChangeAndOnlyChangedRows) {
    std::mt19937 gen(7);
    for (int round = 0; round < 200; ++round) {
        frame before = blank();
        frame after = before;
        const int n = static_cast<int>(gen() % 40);
        for (int i = 0; i < n; ++i) after[at(static_cast<int>(gen() % screen_rows), static_cast<int>(gen() % screen_cols)) + gen() % 2] ^= 0x55;
        const std::vector<rect> rs = changed(before, after);
        frame patched = before;
        for (const rect& r : rs) {
            for (int row = r.top; row <= r.bottom; ++row) {
                bool row_changed = false;
                for (int col = 0; col < screen_cols; ++col)
                    row_changed |= before[at(row, col)] != after[at(row, col)] || before[at(row, col) + 1] != after[at(row, col) + 1];
                EXPECT_TRUE(row_changed) << "round " << round << " row " << row << " in " << show(rs);
                for (int col = r.left; col <= r.right; ++col) {
                    patched[at(row, col)] = after[at(row, col)];
                    patched[at(row, col) + 1] = after[at(row, col) + 1];
                }
            }
        }
        EXPECT_EQ(patched, after) << "round " << round << ": " << show(rs);
    }
}

}  // namespace
