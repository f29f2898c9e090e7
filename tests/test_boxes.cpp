// Framed boxes and their zoom, seen through the headless console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"

namespace hl = zot::headless;

namespace {

using namespace zot_test;

class Boxes : public console_test {};


// A screen where every cell differs from its neighbours, so that any stray or
// missing store shows.
void paint_pattern() {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const char ch[] = {static_cast<char>('a' + (r * 3 + c) % 26), '\0'};
            zot::display(r, c, (r + c) % 7 + 1, ch);
        }
}

// Stores one box makes without a title: two edge lines, two sides, the inside.
long box_stores(int rows, int cols) { return 2L * cols + 2L * (rows - 2) + long(rows - 2) * (cols - 2); }

struct Glyphs { int tb, sid, tlc, trc, blc, brc; };
constexpr Glyphs single_g{0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};
constexpr Glyphs double_g{0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};
constexpr Glyphs dtop_g{0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE};

// The glyph a rows x cols box at (row, col) shows in cell (r, c), or -1 outside.
int expected_glyph(const Glyphs& g, int row, int col, int rows, int cols, int r, int c) {
    if (r < row || r >= row + rows || c < col || c >= col + cols) return -1;
    const bool top = r == row, bottom = r == row + rows - 1;
    const bool left = c == col, right = c == col + cols - 1;
    if (top || bottom) {
        if (left) return top ? g.tlc : g.blc;
        if (right) return top ? g.trc : g.brc;
        return g.tb;
    }
    return (left || right) ? g.sid : ' ';
}

// Every cell of the screen: the box where it lies, the pattern elsewhere.
void expect_box_over(const std::vector<unsigned char>& before, const Glyphs& g, int row, int col, int rows,
                     int cols, int color, const std::string& what) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const int i = 2 * ((r - 1) * 80 + (c - 1));
            const int want = expected_glyph(g, row, col, rows, cols, r, c);
            if (want < 0) {
                ASSERT_EQ(hl::cell_char(r, c), before[i]) << what << " outside at " << r << "," << c;
                ASSERT_EQ(hl::cell_attr(r, c), before[i + 1]) << what << " outside at " << r << "," << c;
            } else {
                ASSERT_EQ(hl::cell_char(r, c), want) << what << " at " << r << "," << c;
                ASSERT_EQ(hl::cell_attr(r, c), color) << what << " at " << r << "," << c;
            }
        }
}

TEST_F(Boxes, EveryBorderValueDrawsItsStyle) {
    struct Case { int border; Glyphs g; };
    const std::vector<Case> cases = {{1, single_g}, {2, double_g}, {3, dtop_g},
                                     {0, single_g}, {4, single_g}, {-1, single_g}};
    for (const auto& k : cases) {
        hl::reset();
        paint_pattern();
        const auto before = snapshot();
        const long stores_before = hl::stores();
        zot::drawbox(4, 7, 5, 9, 0x1E, k.border, "");
        const std::string what = "border " + std::to_string(k.border);
        expect_box_over(before, k.g, 4, 7, 5, 9, 0x1E, what);
        EXPECT_EQ(hl::stores() - stores_before, box_stores(5, 9)) << what;
        // Without a title the bottom line is the last string written.
        EXPECT_EQ(hl::cursor_row(), 8) << what;
        EXPECT_EQ(hl::cursor_col(), 16) << what;
    }
}

TEST_F(Boxes, TheSmallestBoxesAreEdgesOnly) {
    struct Case { int rows, cols; };
    for (const Case k : {Case{2, 2}, Case{2, 7}, Case{6, 2}}) {
        hl::reset();
        paint_pattern();
        const auto before = snapshot();
        const long stores_before = hl::stores();
        zot::drawbox(10, 20, k.rows, k.cols, 0x70, 2, "");
        const std::string what = std::to_string(k.rows) + "x" + std::to_string(k.cols);
        expect_box_over(before, double_g, 10, 20, k.rows, k.cols, 0x70, what);
        EXPECT_EQ(hl::stores() - stores_before, box_stores(k.rows, k.cols)) << what;
    }
}

TEST_F(Boxes, TitleIsCentredByByteLength) {
    const std::string esc(1, zot::color_escape);
    struct Case {
        const char* what;
        int col, cols;
        std::string title;
        int first;               // column of the title's first byte
        std::string shown;       // the characters it leaves on the top row from there
        std::vector<int> attrs;  // their attributes
    };
    const std::vector<Case> cases = {
        {"5 on 20", 10, 20, "Hello", 18, "Hello", {0x1F, 0x1F, 0x1F, 0x1F, 0x1F}},
        {"20 on 70", 5, 70, "ABCDEFGHIJKLMNOPQRST", 30, "ABCDEFGHIJKLMNOPQRST", std::vector<int>(20, 0x1F)},
        {"one byte", 30, 9, "x", 35, "x", {0x1F}},
        // 6 bytes show 4 cells, placed as if 6 wide.
        {"with escape", 10, 20, "ab" + esc + "\x4E" + "cd", 17, "abcd", {0x1F, 0x1F, 0x4E, 0x4E}},
        // Longer than the box: over the corners and out beyond them.
        {"overhang", 20, 6, "0123456789", 18, "0123456789", std::vector<int>(10, 0x1F)},
    };
    for (const auto& k : cases) {
        hl::reset();
        zot::drawbox(3, k.col, 4, k.cols, 0x1F, 1, k.title.c_str());
        for (std::size_t i = 0; i < k.shown.size(); ++i) {
            EXPECT_EQ(hl::cell_char(3, k.first + int(i)), static_cast<unsigned char>(k.shown[i]))
                << k.what << " byte " << i;
            EXPECT_EQ(hl::cell_attr(3, k.first + int(i)), k.attrs[i]) << k.what << " byte " << i;
        }
        // The cell before the title is still the edge (or blank outside the box).
        const int before = hl::cell_char(3, k.first - 1);
        EXPECT_TRUE(before == 0xC4 || before == 0xDA || before == ' ') << k.what << ": " << before;
        EXPECT_EQ(hl::cursor_row(), 3) << k.what;
        EXPECT_EQ(hl::cursor_col(), k.first + int(k.title.size())) << k.what;
        EXPECT_EQ(hl::stores(), box_stores(4, k.cols) + long(k.shown.size())) << k.what;
    }
}

TEST_F(Boxes, EmptyTitleLeavesTheTopEdgeWhole) {
    zot::drawbox(2, 2, 3, 12, 7, 1, "");
    for (int c = 3; c <= 12; ++c) EXPECT_EQ(hl::cell_char(2, c), 0xC4) << "column " << c;
}

TEST_F(Boxes, AnOversizedBoxNeverBuildsMoreThanARow) {
    // Wider than the screen: each edge line is cut at 80 characters.
    zot::drawbox(10, 1, 2, 200, 0x1E, 1, "");
    EXPECT_EQ(hl::cell_char(10, 1), 0xDA);
    EXPECT_EQ(hl::cell_char(11, 1), 0xC0);
    for (int c = 2; c <= 80; ++c) {
        ASSERT_EQ(hl::cell_char(10, c), 0xC4) << "column " << c;
        ASSERT_EQ(hl::cell_char(11, c), 0xC4) << "column " << c;
    }
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(hl::cell_char(12, c), ' ') << "spill at column " << c;
    EXPECT_EQ(hl::stores(), 160);
}

// A frame as top row, left column, rows, columns.
struct Frame { int row, col, rows, cols; };

struct ZoomCase {
    const char* what;
    Frame box;
    std::vector<Frame> frames;  // the animation's frames, in order
};

// The worked examples of the zoom.
const std::vector<ZoomCase> zoom_cases = {
    {"5x20", {5, 10, 5, 20}, {{6, 16, 3, 8}, {5, 12, 5, 16}, {5, 10, 5, 20}}},
    {"3x34", {7, 24, 3, 34}, {{7, 37, 3, 8}, {7, 33, 3, 16}, {7, 29, 3, 24}, {7, 25, 3, 32}, {7, 24, 3, 34}}},
    {"10x6", {3, 3, 10, 6}, {{7, 5, 2, 2}, {6, 4, 4, 4}, {5, 3, 6, 6}, {4, 3, 8, 6}, {3, 3, 10, 6}}},
    {"2x2", {12, 40, 2, 2}, {{12, 40, 2, 2}}},
};

// Each frame is a whole box, so the stores add up frame by frame; and since
// every frame covers the one before, drawing the listed frames one after the
// other must leave exactly the zoom's screen and cursor.
TEST_F(Boxes, ZoomDrawsTheListedFramesInOrder) {
    for (const char* title : {"", "Zoom"}) {
        const long title_len = long(std::string(title).size());
        for (const auto& k : zoom_cases) {
            const std::string what = std::string(k.what) + " title '" + title + "'";
            hl::reset();
            paint_pattern();
            const long base = hl::stores();
            zot::zoombox(k.box.row, k.box.col, k.box.rows, k.box.cols, 0x4E, 3, title);
            const long zoom_stores = hl::stores() - base;
            const auto zoomed = snapshot();
            const int zoom_r = hl::cursor_row(), zoom_c = hl::cursor_col();

            long expected = 0;
            for (const Frame& f : k.frames) expected += box_stores(f.rows, f.cols) + title_len;
            EXPECT_EQ(zoom_stores, expected) << what;

            hl::reset();
            paint_pattern();
            for (const Frame& f : k.frames) zot::drawbox(f.row, f.col, f.rows, f.cols, 0x4E, 3, title);
            EXPECT_EQ(zoomed, snapshot()) << what;
            EXPECT_EQ(zoom_r, hl::cursor_row()) << what;
            EXPECT_EQ(zoom_c, hl::cursor_col()) << what;
        }
    }
}

TEST_F(Boxes, ZoomLeavesWhatDrawboxLeaves) {
    for (const auto& k : zoom_cases) {
        hl::reset();
        paint_pattern();
        const auto before = snapshot();
        zot::zoombox(k.box.row, k.box.col, k.box.rows, k.box.cols, 0x1F, 2, "");
        expect_box_over(before, double_g, k.box.row, k.box.col, k.box.rows, k.box.cols, 0x1F, k.what);
    }
}

// A title wider than the box is written on every frame's top row; what lies
// outside the final box stays, one trace for each row a frame started on.
TEST_F(Boxes, ZoomTitleOverhangMarksEveryFramesTopRow) {
    zot::zoombox(3, 3, 10, 6, 0x1F, 1, "ABCDEFGHIJ");  // frames start on rows 7, 6, 5, 4, 3
    for (int r = 3; r <= 7; ++r) {
        EXPECT_EQ(hl::cell_char(r, 1), 'A') << "row " << r;
        EXPECT_EQ(hl::cell_char(r, 2), 'B') << "row " << r;
        EXPECT_EQ(hl::cell_char(r, 9), 'I') << "row " << r;
        EXPECT_EQ(hl::cell_char(r, 10), 'J') << "row " << r;
    }
    for (int r : {1, 2, 8, 9, 12, 13}) EXPECT_EQ(hl::cell_char(r, 10), ' ') << "row " << r;
    EXPECT_EQ(hl::row_text(3).substr(0, 10), "ABCDEFGHIJ");
}

}  // namespace
