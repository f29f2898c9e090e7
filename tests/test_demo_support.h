// Shared pieces of the tour's tests: running the whole program against queued
// keys, the keys that reach each screen, and looking at what the screen shows
// when the program waits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"
#include "zotdemo.h"

namespace demo_test {

namespace hl = zot::headless;

// A clock well past 16 bits, so that the seed is its low 16 bits.
inline constexpr long start_time = 1766361600L;
inline constexpr unsigned seed = static_cast<unsigned>(start_time & 0xFFFF);

inline constexpr int menu_help_attr = 30;
inline const std::string menu_help = "Select a demo to view or press ESC to Quit.";
inline const std::string move_on_help = "Press any key to move through these screens or ESC to exit";
inline const std::string to_menu_help = "Press any key to return to the menu";

// The menu items by index.
enum item { run_all = 0, cs_item, hl_item, ds_item, fl_item, at_item, wn_item, menu_item };

// How a run of the program ended.
struct outcome {
    enum how_t { waiting, returned, exited } how;
    int status;
};

inline std::string to_string(const outcome& o) {
    switch (o.how) {
        case outcome::waiting: return "waiting for a key";
        case outcome::returned: return "returned " + std::to_string(o.status);
        case outcome::exited: return "exit(" + std::to_string(o.status) + ")";
    }
    return "?";
}

// Runs the program until it returns, exits, or waits for a key that is not queued.
inline outcome run() {
    try {
        const int status = zotdemo_main();
        return {outcome::returned, status};
    } catch (const hl::out_of_keys&) {
        return {outcome::waiting, 0};
    } catch (const hl::exit_called& e) {
        return {outcome::exited, e.status};
    }
}

// A fresh console with no window left over from a run that stopped while the
// program waited: the windows go first, since reset frees the heap under them.
inline void fresh_console() {
    zot_test::fresh_console();
    hl::set_time(start_time);
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_console(); }
};

// ---- Keys ----

inline void enter_name(const char* s) {
    hl::type(s);
    hl::press(zot::KEY_ENTER);
}
// From the first item of a freshly shown menu to item i, and choose it.
inline void choose(int i) {
    for (int j = 0; j < i; ++j) hl::press(zot::KEY_DOWN);
    hl::press(zot::KEY_ENTER);
}
inline void any_key() { hl::press('x'); }
inline void keys(int n) {
    for (int j = 0; j < n; ++j) any_key();
}

// ---- The screen ----

using zot_test::cells;

// Whether the cells from (row, col) on show text, byte for byte.
inline ::testing::AssertionResult shows(int row, int col, const std::string& text) {
    const std::string got = cells(row, col, static_cast<int>(text.size()));
    if (got == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " col " << col << " shows \"" << got << "\", not \""
                                         << text << "\"";
}

// The characters of the cells of the row between from and to that are in attr.
inline std::string cells_in(int row, int from, int to, int attr) {
    std::string s;
    for (int col = from; col <= to; ++col)
        if (hl::cell_attr(row, col) == attr) s += static_cast<char>(hl::cell_char(row, col));
    return s;
}

// The last column from..to that is not a blank, or from - 1.
inline int last_nonblank(int row, int from, int to) {
    for (int col = to; col >= from; --col)
        if (hl::cell_char(row, col) != ' ') return col;
    return from - 1;
}

// The first cell of the block whose attribute is not attr, as text, or "".
inline std::string attr_mismatch(int row, int col, int rows, int cols, int attr) {
    for (int y = row; y < row + rows; ++y)
        for (int x = col; x < col + cols; ++x)
            if (hl::cell_attr(y, x) != attr)
                return "(" + std::to_string(y) + "," + std::to_string(x) + ") attr " +
                       std::to_string(hl::cell_attr(y, x)) + " not " + std::to_string(attr);
    return "";
}

inline bool whole_screen_blank_grey() {
    const unsigned char* s = hl::screen();
    for (int i = 0; i < 4000; i += 2)
        if (s[i] != ' ' || s[i + 1] != 7) return false;
    return true;
}

// The glyphs of a border style: top-left, top-right, bottom-left,
// bottom-right, horizontal, vertical.
struct glyphs {
    int tl, tr, bl, br, h, v;
};
inline glyphs border_glyphs(int border) {
    if (border == 2) return {201, 187, 200, 188, 205, 186};
    if (border == 3) return {213, 184, 212, 190, 205, 179};
    return {218, 191, 192, 217, 196, 179};
}

// A box as a window draws it, with its title and shadow.
struct box {
    int row, col, rows, cols, attr, border;
    std::string title;
    int shadow;
};

// Checks the frame, the title, the colour of the frame and the shadow.
inline void expect_box(const box& b, const std::string& what) {
    const glyphs g = border_glyphs(b.border);
    const int bottom = b.row + b.rows - 1;
    const int right = b.col + b.cols - 1;
    EXPECT_EQ(hl::cell_char(b.row, b.col), g.tl) << what << ": top-left corner";
    EXPECT_EQ(hl::cell_char(b.row, right), g.tr) << what << ": top-right corner";
    EXPECT_EQ(hl::cell_char(bottom, b.col), g.bl) << what << ": bottom-left corner";
    EXPECT_EQ(hl::cell_char(bottom, right), g.br) << what << ": bottom-right corner";
    EXPECT_EQ(hl::cell_char(bottom, b.col + 1), g.h) << what << ": bottom line";
    if (b.rows > 2) {
        EXPECT_EQ(hl::cell_char(b.row + 1, b.col), g.v) << what << ": left side";
        EXPECT_EQ(hl::cell_char(b.row + 1, right), g.v) << what << ": right side";
    }
    EXPECT_EQ(hl::cell_attr(b.row, b.col), b.attr) << what << ": frame colour";
    EXPECT_EQ(hl::cell_attr(bottom, right), b.attr) << what << ": frame colour";
    if (!b.title.empty()) {
        const int len = static_cast<int>(b.title.size());
        const int at = b.col + (b.cols - 1) / 2 - len / 2 + 1;
        EXPECT_EQ(cells(b.row, at, len), b.title) << what << ": title";
    }
    if (b.shadow == zot::SH_RIGHT) {
        EXPECT_EQ(attr_mismatch(b.row + 1, right + 1, b.rows, 1, 8), "") << what << ": right shadow";
        EXPECT_EQ(attr_mismatch(bottom + 1, b.col + 1, 1, b.cols, 8), "") << what << ": shadow below";
    } else if (b.shadow == zot::SH_LEFT) {
        EXPECT_EQ(attr_mismatch(b.row + 1, b.col - 1, b.rows, 1, 8), "") << what << ": left shadow";
        EXPECT_EQ(attr_mismatch(bottom + 1, b.col - 1, 1, b.cols, 8), "") << what << ": shadow below";
    }
}

// Checks that row 24 shows text centred in attr and nothing else.
inline void expect_helpline(const std::string& text, int attr, const std::string& what) {
    const int len = static_cast<int>(text.size());
    const int from = 40 - len / 2;
    EXPECT_EQ(cells(24, from, len), text) << what << ": help line";
    EXPECT_EQ(attr_mismatch(24, 2, 1, 78, attr), "") << what << ": help line colour";
    EXPECT_EQ(last_nonblank(24, 2, from - 1), 1) << what << ": help line left of the text";
    EXPECT_EQ(last_nonblank(24, from + len, 79), from + len - 1) << what << ": help line right of the text";
}

// The main menu: 8 items, the widest 25 bytes, at row 8, column 26.
inline void expect_menu(int highlighted, const std::string& what) {
    expect_box({8, 26, 10, 29, 30, 1, "[ Choose Your Poison ]", zot::SH_LEFT}, what + ", menu");
    const char* const items[] = {"Run through all the demos", "Clearscr() Demo",   "Helpline() Demo",
                                 "Display() Demo",            "Fill() Demo",       "Attribute() Demo",
                                 "Newwin()/Rmwin() Demo",     "Showmenu() Demo"};
    for (int j = 0; j < 8; ++j) {
        const std::string item = items[j];
        EXPECT_EQ(cells(9 + j, 28, static_cast<int>(item.size())), item) << what << ": item " << j;
        const int attr = j == highlighted ? 113 : 30;
        EXPECT_EQ(hl::cell_attr(9 + j, 28), attr) << what << ": item " << j << " colour";
    }
    expect_helpline(menu_help, menu_help_attr, what);
}

// The open windows, topmost first.
inline std::vector<const zot::zotwin*> windows() {
    std::vector<const zot::zotwin*> v;
    for (const zot::zotwin* w = zot::cw; w; w = w->prev) v.push_back(w);
    return v;
}

// What a window of rows x cols with a shadow holds from the heap: its record
// and a save area one column wider than its saved rectangle.
inline std::size_t window_bytes(int rows, int cols, int shadow) {
    const std::size_t saved_rows = static_cast<std::size_t>(rows) + (shadow == zot::SH_NONE ? 1 : 2);
    const std::size_t saved_cols = static_cast<std::size_t>(cols) + (shadow == zot::SH_NONE ? 1 : 3);
    return std::size_t{zot::zotwin_heap_bytes} + 2 * saved_rows * (saved_cols + 1);
}

// A draw below n as the tour makes it, for replaying its pictures.
inline int below(int n) {
    return static_cast<int>(static_cast<std::int32_t>(zot::pc::rand()) * static_cast<std::int32_t>(n) / 32768);
}

}  // namespace demo_test
