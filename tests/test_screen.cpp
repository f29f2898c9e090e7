// The direct-video primitives, seen through the headless console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"

namespace hl = zot::headless;

namespace {

using namespace zot_test;

class Screen : public console_test {};



TEST_F(Screen, FullScreenFillBlanksEverythingToGrey) {
    zot::fill(1, 1, 25, 80, 0x1E, 'x');
    zot::fill(1, 1, 25, 80, 7, ' ');
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(hl::cell_char(r, c), ' ') << r << "," << c;
            ASSERT_EQ(hl::cell_attr(r, c), 7) << r << "," << c;
        }
    EXPECT_EQ(hl::stores(), 4000);  // one retrace wait per stored cell
}

TEST_F(Screen, FillCoversExactlyItsBlock) {
    zot::fill(3, 10, 4, 5, 0x4E, '#');
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const bool inside = r >= 3 && r <= 6 && c >= 10 && c <= 14;
            ASSERT_EQ(hl::cell_char(r, c), inside ? '#' : ' ') << r << "," << c;
            ASSERT_EQ(hl::cell_attr(r, c), inside ? 0x4E : 7) << r << "," << c;
        }
    EXPECT_EQ(hl::stores(), 20);
}

TEST_F(Screen, EmptyBlocksChangeNothing) {
    struct Case { int rows, cols; };
    for (const Case k : {Case{0, 5}, Case{5, 0}, Case{0, 0}}) {
        const auto before = snapshot();
        zot::fill(4, 4, k.rows, k.cols, 0x70, 'Q');
        zot::attribute(4, 4, k.rows, k.cols, 0x70);
        EXPECT_EQ(snapshot(), before) << k.rows << "x" << k.cols;
    }
    EXPECT_EQ(hl::stores(), 0);
}

TEST_F(Screen, AttributeLeavesCharactersAlone) {
    zot::display(5, 1, 7, "Hello, world");
    std::vector<unsigned char> chars_before(2 * 12), after(2 * 12);
    zot::pc::gettext(1, 5, 12, 5, chars_before.data());
    zot::attribute(5, 3, 1, 6, 0x1F);
    zot::pc::gettext(1, 5, 12, 5, after.data());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(after[2 * i], chars_before[2 * i]) << "column " << i + 1;
        EXPECT_EQ(after[2 * i + 1], (i >= 2 && i < 8) ? 0x1F : 7) << "column " << i + 1;
    }
}

TEST_F(Screen, FillStoresTheByte255LikeAnyOther) {
    zot::fill(1, 1, 1, 1, 7, '\xFF');
    EXPECT_EQ(hl::cell_char(1, 1), 255);
}

// Cells written and where the cursor goes, for strings that differ only in bytes.
TEST_F(Screen, DisplayCellsAndCursor) {
    struct Case {
        const char* what;
        std::string s;
        int row, col;
        std::vector<int> chars, attrs;  // from (row, col) on, in order
        int cursor_row, cursor_col;     // where the cursor ends up
    };
    const std::vector<Case> cases = {
        {"two plain", "ab", 5, 10, {'a', 'b'}, {0x1E, 0x1E}, 5, 12},
        {"escape between", "a" + esc + "\x4E" + "b", 5, 10, {'a', 'b'}, {0x1E, 0x4E}, 5, 14},
        {"empty", "", 7, 33, {}, {}, 7, 33},
        {"ends on column 80", "xyz", 3, 78, {'x', 'y', 'z'}, {0x1E, 0x1E, 0x1E}, 1, 1},
        {"escape to 255", "a" + esc + esc + "b", 2, 1, {'a', 'b'}, {0x1E, 0xFF}, 2, 5},
        {"escape to 255 last", "ab" + esc + esc, 2, 1, {'a', 'b'}, {0x1E, 0x1E}, 2, 5},
        {"escape last", "ab" + esc, 4, 70, {'a', 'b'}, {0x1E, 0x1E}, 4, 73},
        {"escapes first, between and last", esc + "\x4E" + "ab" + esc + "\x1F" + esc + "\x70" + "c" + esc + "\x17",
         6, 20, {'a', 'b', 'c'}, {0x4E, 0x4E, 0x70}, 6, 31},
    };
    for (const auto& k : cases) {
        hl::reset();
        zot::display(k.row, k.col, 0x1E, k.s.c_str());
        for (std::size_t i = 0; i < k.chars.size(); ++i) {
            EXPECT_EQ(hl::cell_char(k.row, k.col + int(i)), k.chars[i]) << k.what << " cell " << i;
            EXPECT_EQ(hl::cell_attr(k.row, k.col + int(i)), k.attrs[i]) << k.what << " cell " << i;
        }
        const int next = (k.row - 1) * 80 + k.col - 1 + int(k.chars.size());  // the cell after, in screen order
        EXPECT_EQ(hl::cell_char(next / 80 + 1, next % 80 + 1), ' ') << k.what << ": wrote too far";
        EXPECT_EQ(hl::stores(), long(k.chars.size())) << k.what;
        EXPECT_EQ(hl::cursor_row(), k.cursor_row) << k.what;
        EXPECT_EQ(hl::cursor_col(), k.cursor_col) << k.what;
    }
}

TEST_F(Screen, DisplayWrapsIntoTheNextRowAndLeavesTheCursor) {
    zot::pc::gotoxy(20, 20);
    zot::display(4, 75, 7, "ABCDEFGHIJKL");
    EXPECT_EQ(hl::row_text(4).substr(74), "ABCDEF");
    EXPECT_EQ(hl::row_text(5).substr(0, 7), "GHIJKL ");
    EXPECT_EQ(hl::cursor_row(), 20);  // column 87 is off the screen
    EXPECT_EQ(hl::cursor_col(), 20);
}

// An escape right before the terminator has no attribute byte: the string
// ends there, and what lies past the terminator is not the string's.
TEST_F(Screen, EscapeBeforeTheTerminatorEndsTheString) {
    const char s[] = {'a', '\xFF', '\0', 'b', 'c', '\0'};
    zot::display(9, 10, 7, s);
    EXPECT_EQ(hl::cell_char(9, 10), 'a');
    EXPECT_EQ(hl::cell_attr(9, 10), 7);
    EXPECT_EQ(hl::cell_char(9, 11), ' ');
    EXPECT_EQ(hl::stores(), 1);
    EXPECT_EQ(hl::cursor_col(), 12);  // the length counts the bytes up to the terminator, the escape's too
}

TEST_F(Screen, EscapeBeforeTheTerminatorNearTheEndStoresNoMore) {
    // The string leaves the array by its length, so it takes the careful way.
    const char s[] = {'a', 'b', 'c', 'd', '\xFF', '\0', 'e', 'f', '\0'};
    zot::display(25, 78, 0x1E, s);
    EXPECT_EQ(hl::cell_char(25, 78), 'a');
    EXPECT_EQ(hl::cell_char(25, 80), 'c');
    EXPECT_EQ(hl::cell_attr(25, 80), 0x1E);
    EXPECT_EQ(hl::stores(), 4);  // a wait before every store, the dropped 'd' included
}

TEST_F(Screen, DisplayKeepsStringMemoryUntouched) {
    const std::string s = "keep" + esc + "\x1F" + "me";
    std::string copy = s;
    zot::display(1, 1, 7, copy.c_str());
    EXPECT_EQ(copy, s);
}

TEST_F(Screen, StoresOutsideTheArrayAreDropped) {
    // A string may not run past row 25, column 80; if one does, nothing beyond is harmed.
    std::vector<unsigned char> guard_before(hl::screen(), hl::screen() + 4000);
    zot::display(25, 79, 0x4E, "abcdef");
    zot::fill(25, 80, 2, 3, 0x70, '*');
    zot::attribute(26, 1, 1, 80, 0x70);
    zot::fill(0, 1, 1, 80, 0x70, '*');
    EXPECT_EQ(hl::cell_char(25, 79), 'a');
    EXPECT_EQ(hl::cell_char(25, 80), '*');
    // Everything else, including row 1 reached by the negative start, stays.
    for (int i = 0; i < 3996; ++i) EXPECT_EQ(hl::screen()[i], guard_before[i]) << "byte " << i;
}

TEST_F(Screen, CenterByByteLength) {
    struct Case { std::string s; int first, last; };
    const std::vector<Case> cases = {
        {"12345", 38, 42},
        {"123456", 37, 42},
        {"a" + esc + "\x1F" + "b", 38, 39},  // 4 bytes: starts at 38, shows 2 cells
    };
    for (const auto& k : cases) {
        hl::reset();
        zot::center(6, 0x1E, k.s.c_str());
        EXPECT_EQ(hl::cell_char(6, k.first - 1), ' ') << k.s;
        EXPECT_NE(hl::cell_char(6, k.first), ' ') << k.s;
        EXPECT_NE(hl::cell_char(6, k.last), ' ') << k.s;
        EXPECT_EQ(hl::cell_char(6, k.last + 1), ' ') << k.s;
    }
    hl::reset();
    zot::center(6, 0x1E, "");
    EXPECT_EQ(hl::stores(), 0);
    EXPECT_EQ(hl::cursor_col(), 40);
    EXPECT_EQ(hl::cursor_row(), 6);
}

}  // namespace
