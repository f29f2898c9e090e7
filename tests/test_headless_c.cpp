// The headless console's calls for C at the edges: a cell or row off the
// screen, and a wheel count beyond what a test could mean, are refused with
// the value the header gives, never read or counted outside the screen.
#include "zot/headless_c.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "zot/headless.h"

namespace {

struct cell {
    int row, col;
};

// Cells off the screen: each side's first one out, and the ends of int.
const cell off_screen[] = {
    {0, 1},   {26, 1},   {1, 0},        {1, 81},       {0, 0},   {26, 81},
    {-1, 40}, {12, -1},  {INT_MIN, 1},  {INT_MAX, 1},  {1, INT_MIN}, {1, INT_MAX},
};

std::string where(const cell& c) { return std::to_string(c.row) + "," + std::to_string(c.col); }

TEST(HeadlessC, ACellOffTheScreenIsRefused) {
    zot_headless_reset();
    for (const cell& c : off_screen) {
        EXPECT_EQ(zot_headless_cell_char(c.row, c.col), -1) << where(c);
        EXPECT_EQ(zot_headless_cell_attr(c.row, c.col), -1) << where(c);
    }
    // The corners are on it.
    for (const cell& c : {cell{1, 1}, cell{1, 80}, cell{25, 1}, cell{25, 80}}) {
        EXPECT_GE(zot_headless_cell_char(c.row, c.col), 0) << where(c);
        EXPECT_GE(zot_headless_cell_attr(c.row, c.col), 0) << where(c);
    }
}

TEST(HeadlessC, ARowOffTheScreenIsRefusedAndLeavesAnEmptyString) {
    zot_headless_reset();
    for (const int row : {0, 26, -1, INT_MIN, INT_MAX}) {
        char out[400] = "untouched";
        EXPECT_EQ(zot_headless_row_text(row, out, sizeof out), -1) << row;
        EXPECT_STREQ(out, "") << row;
        EXPECT_TRUE(zot::headless::row_text(row).empty()) << row;
    }
    for (const int row : {1, 25}) {
        char out[400];
        EXPECT_EQ(zot_headless_row_text(row, out, sizeof out), 80) << row;
    }
}

TEST(HeadlessC, AWheelCountBeyondTheMostIsRefused) {
    const struct {
        int row, col, steps;
        int queued;
    } table[] = {
        {5, 5, 3, 3},
        {5, 5, -3, 3},
        {5, 5, 0, 0},
        {5, 5, ZOT_HEADLESS_MOST_STEPS, ZOT_HEADLESS_MOST_STEPS},
        {5, 5, -ZOT_HEADLESS_MOST_STEPS, ZOT_HEADLESS_MOST_STEPS},
        {5, 5, ZOT_HEADLESS_MOST_STEPS + 1, 0},
        {5, 5, -ZOT_HEADLESS_MOST_STEPS - 1, 0},
        {5, 5, INT_MIN, 0},
        {5, 5, INT_MAX, 0},
        {0, 5, 3, 0},
        {5, 81, 3, 0},
    };
    for (const auto& c : table) {
        zot_headless_reset();
        const std::string label = std::to_string(c.row) + "," + std::to_string(c.col) + " x " + std::to_string(c.steps);
        EXPECT_EQ(zot_headless_wheel(c.row, c.col, c.steps), c.queued) << label;
        EXPECT_EQ(zot_headless_keys_left(), c.queued) << label;
    }
}

}  // namespace
