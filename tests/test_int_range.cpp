// Coordinates and sizes anywhere in the int range. Callers keep to the
// screen, but a value they pass must never overflow on its way to the array
// (the sanitized build fails on any such overflow), and what it draws is the
// cells it reaches in exact arithmetic: stores beyond the array are dropped.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"

namespace {

using namespace zot_test;

class IntRange : public console_test {};

constexpr int MIN = INT_MIN, MAX = INT_MAX;

// Row and column whose cell lies (row - 1) * 80 + (col - 1) cells from the
// array's start: far from the screen in rows, brought back by a column
// whose own "col - 1" leaves the int range.
constexpr int far_row = 26843547;  // 80 x 26843546 - 2147483649 = 31: row 1, column 32

// The cells that changed since before, as one run [first, first + count)
// of cell indices; count -1 when they are not one run.
struct run {
    int first, count;
};

run changed(const std::vector<unsigned char>& before) {
    const unsigned char* now = hl::screen();
    int first = -1, last = -1;
    for (int i = 0; i < 2000; ++i) {
        if (now[2 * i] == before[2 * i] && now[2 * i + 1] == before[2 * i + 1]) continue;
        if (first < 0) first = i;
        else if (last != i - 1) return {first, -1};
        last = i;
    }
    return first < 0 ? run{0, 0} : run{first, last - first + 1};
}

// A background no call below stores: every changed cell shows.
void paint() {
    for (int i = 0; i < 2000; ++i) zot::fill(1 + i / 80, 1 + i % 80, 1, 1, 0x07, static_cast<char>('a' + i % 26));
}

struct block_case {
    int row, col, rows, cols;
    run want;  // the cells the block reaches
};

const std::vector<block_case> block_cases = {
    {MIN, MIN, 1, 1, {0, 0}},
    {MIN, MIN, MAX, MAX, {0, 0}},
    {MAX, MAX, MAX, MAX, {0, 0}},
    {MAX, MIN, 1, MAX, {0, 0}},
    {1, 1, MIN, MIN, {0, 0}},
    {far_row, MIN, 1, 3, {31, 3}},          // an int "col - 1" would wrap far away
    {far_row - 1, MIN, 2, 3, {31, 3}},      // the row above lies before the array
    {1, MIN, 1, MAX, {0, 0}},               // ends two cells before the array
    {1, MIN + 3, 1, MAX, {0, 1}},           // ends on its first cell
    {MIN + 3, 1, MAX, 80, {0, 80}},         // its last row is row 1
    {MIN + 3, 5, MAX, 10, {4, 10}},         // the same with narrow rows
    {1, 1, MAX, MAX, {0, 2000}},            // everything
    {25, 80, MAX, 1, {1999, 1}},            // one cell, the rest beyond
    {25, 80, MAX, MAX, {1999, 1}},
    {-1, 1, 3, MAX, {0, 2000}},             // rows wider than a row run on over the whole array
};

std::string name(const block_case& k) {
    return "(" + std::to_string(k.row) + ", " + std::to_string(k.col) + ", " + std::to_string(k.rows) + ", " +
           std::to_string(k.cols) + ")";
}

TEST_F(IntRange, BlocksStoreExactlyTheCellsTheyReach) {
    for (const block_case& k : block_cases) {
        for (const bool attr_only : {false, true}) {
            SetUp();
            paint();
            const auto before = snapshot();
            if (attr_only) zot::attribute(k.row, k.col, k.rows, k.cols, 0x4E);
            else zot::fill(k.row, k.col, k.rows, k.cols, 0x4E, '#');
            const run got = changed(before);
            const std::string what = (attr_only ? "attribute" : "fill") + name(k);
            EXPECT_EQ(got.first, k.want.first) << what;
            EXPECT_EQ(got.count, k.want.count) << what;
            for (int i = k.want.first; i < k.want.first + k.want.count; ++i) {
                ASSERT_EQ(hl::screen()[2 * i], attr_only ? before[2 * i] : '#') << what << " cell " << i;
                ASSERT_EQ(hl::screen()[2 * i + 1], 0x4E) << what << " cell " << i;
            }
        }
    }
}

struct text_case {
    int row, col;
    run want;
    int cursor_row, cursor_col;  // the cursor starts at row 5, column 5
};

const std::vector<text_case> text_cases = {
    {MIN, MIN, {0, 0}, 5, 5},     {MAX, MAX, {0, 0}, 5, 5}, {1, MAX, {0, 0}, 5, 5},  {MAX, 1, {0, 0}, 5, 5},
    {far_row, MIN, {31, 3}, 5, 5}, {1, -2, {0, 0}, 1, 1},   {1, -1, {0, 1}, 1, 2},   {1, MIN, {0, 0}, 5, 5},
};

// display, and the cursor: moved only to a place on the screen.
TEST_F(IntRange, DisplayStoresWhatReachesTheArray) {
    for (const text_case& k : text_cases) {
        SetUp();
        paint();
        zot::display(5, 5, 0x07, "");
        const auto before = snapshot();
        zot::display(k.row, k.col, 0x4E, "xyz");
        const run got = changed(before);
        const std::string what = "display(" + std::to_string(k.row) + ", " + std::to_string(k.col) + ")";
        EXPECT_EQ(got.first, k.want.first) << what;
        EXPECT_EQ(got.count, k.want.count) << what;
        EXPECT_EQ(hl::cursor_row(), k.cursor_row) << what;
        EXPECT_EQ(hl::cursor_col(), k.cursor_col) << what;
    }
    zot::center(MIN, 0x4E, "xyz");
    zot::center(MAX, 0x4E, "xyz");
}

// Boxes and windows far off the screen in every direction draw nothing, and
// a window whose saved rectangle cannot be had (no room, or no cells) opens
// nothing.
TEST_F(IntRange, BoxesAndWindowsFarOffDrawNothing) {
    struct box { int row, col, rows, cols; };
    const std::vector<box> boxes = {
        {MAX, MAX, 3, 3}, {MAX - 1, MAX - 1, 4, 6}, {MIN, MIN, 3, 3}, {MIN, MAX, 2, 2}, {MAX, MIN, 5, 9},
    };
    for (const box& b : boxes) {
        for (int shadow = 0; shadow <= 2; ++shadow) {
            SetUp();
            paint();
            const auto before = snapshot();
            const std::string what = "box (" + std::to_string(b.row) + ", " + std::to_string(b.col) + ") shadow " +
                                     std::to_string(shadow);
            zot::drawbox(b.row, b.col, b.rows, b.cols, 0x4E, 1, "T");
            zot::zoombox(b.row, b.col, b.rows, b.cols, 0x4E, 2, "T");
            EXPECT_EQ(changed(before).count, 0) << what;
            ASSERT_EQ(zot::newwin(b.row, b.col, b.rows, b.cols, 0x4E, 1, "T", shadow), 1) << what;
            zot::wcenter(MAX, 0x4E, "xyz");
            zot::wcenter(MIN, 0x4E, "xyz");
            zot::wheading(0x4E, "xyz");
            zot::wdisp(MAX, MAX, 0x4E, "xyz");
            zot::wdisp(MIN, MIN, 0x4E, "xyz");
            zot::rmwin();
            EXPECT_EQ(changed(before).count, 0) << what;
            EXPECT_EQ(zot::cw, nullptr) << what;
            EXPECT_EQ(hl::heap_used(), 0u) << what;
        }
    }
    for (const box& b : std::vector<box>{{1, 1, MAX, MAX}, {MIN, MIN, MAX, MAX}, {1, 1, MIN, MIN}, {5, 5, -3, 10}}) {
        const auto before = snapshot();
        EXPECT_EQ(zot::newwin(b.row, b.col, b.rows, b.cols, 0x4E, 1, "T", zot::SH_RIGHT), 0) << b.rows;
        EXPECT_EQ(changed(before).count, 0) << b.rows;
        EXPECT_EQ(hl::heap_used(), 0u) << b.rows;
    }
}

// A box as wide and high as an int allows, from the top-left cell: its top
// edge (cut at a row's length), its left side on row 2, and its inside,
// which as one run over the array blanks everything else.
TEST_F(IntRange, AHugeBoxDrawsWhatReachesTheArray) {
    paint();
    zot::drawbox(1, 1, MAX, MAX, 0x1F, 1, "");
    EXPECT_EQ(hl::cell_char(1, 1), 0xDA);
    for (int c = 2; c <= 80; ++c) ASSERT_EQ(hl::cell_char(1, c), 0xC4) << "column " << c;
    EXPECT_EQ(hl::cell_char(2, 1), 0xB3);
    for (int i = 81; i < 2000; ++i) ASSERT_EQ(hl::screen()[2 * i], ' ') << "cell " << i;
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(hl::screen()[2 * i + 1], 0x1F) << "cell " << i;
}

// The line editor at the far ends: nothing of the field reaches the screen,
// and the label cells come back.
TEST_F(IntRange, LineEditorFarOffDrawsNothing) {
    for (const int r : {MIN, MAX}) {
        for (const int c : {MIN, MAX}) {
            for (const int l : {10, MAX, MIN}) {
                SetUp();
                paint();
                const auto before = snapshot();
                char buf[81] = "abc";
                for (const int k : {zot::KEY_END, int('d'), zot::KEY_LEFT, zot::KEY_BACKSPACE, int('e')})
                    hl::press(k);
                hl::press(zot::KEY_ENTER);
                EXPECT_EQ(zot::getline(r, c, l, 0x1F, 0x70, buf, zot::GL_ANY), zot::KEY_ENTER);
                EXPECT_EQ(std::string(buf), l == MIN ? "" : "abe") << r << " " << c << " " << l;
                EXPECT_EQ(changed(before).count, 0) << r << " " << c << " " << l;
            }
        }
    }
}

}  // namespace
