// The selection menu, driven by queued keys on the headless console.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"

namespace hl = zot::headless;

namespace {

using namespace zot_test;

constexpr int clrn = 0x1E;
constexpr int clrr = 0x4F;

// The worked example's shape: 8 items, the longest 25 bytes, a 22-byte title.
const char* const title = "Choose a demonstration";
const char* const items[] = {
    "Tour the library", "Show every demonstration!", "Fill", "Colour escapes",
    "Boxes and windows", "Help line", "A", "Quit to the prompt", "",
};
constexpr int n_items = 8;
// Where those items go: row 8 above the first, every item from column 28.
constexpr int first_item_row = 9;
constexpr int item_col = 28;
constexpr int widest = 25;

class Menu : public console_test {};



// A screen full of varied cells, so that a restore that misses a cell shows.
void paint_background() {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) zot::fill(r, c, 1, 1, (r * 5 + c) % 128, char('A' + (r * 3 + c) % 26));
}

// Runs the menu over the keys queued; nothing when it was still waiting for
// a key once they ran out (its window is then still up).
std::optional<int> run_menu(const char* s, const char* const* m) {
    try {
        return zot::showmenu(clrn, clrr, s, m);
    } catch (const hl::out_of_keys&) {
        return std::nullopt;
    }
}

void press_all(const std::vector<int>& keys) {
    for (const int k : keys) hl::press(k);
}

std::string script_text(const std::vector<int>& keys) {
    std::string s;
    for (const int k : keys) s += std::to_string(k) + " ";
    return "keys [ " + s + "]";
}

// Every item of the worked example's menu on screen, item `lit` (and only
// it) in clrr over exactly its own cells, the rest of each row in clrn.
void expect_highlight(int lit, const std::string& what) {
    for (int j = 0; j < n_items; ++j) {
        const int r = first_item_row + j;
        const int len = static_cast<int>(std::string(items[j]).size());
        EXPECT_EQ(cells(r, item_col, len), items[j]) << what << " item " << j;
        for (int c = item_col - 1; c <= item_col + widest; ++c) {
            const bool bar = j == lit && c >= item_col && c < item_col + len;
            ASSERT_EQ(hl::cell_attr(r, c), bar ? clrr : clrn) << what << " item " << j << " column " << c;
        }
    }
}

TEST_F(Menu, WorkedExampleGeometryAndShadow) {
    paint_background();
    ASSERT_FALSE(run_menu(title, items).has_value());
    // Box: top-left (8, 26), 10 rows by 29 columns, single lines.
    EXPECT_EQ(hl::cell_char(8, 26), 218);
    EXPECT_EQ(hl::cell_char(8, 54), 191);
    EXPECT_EQ(hl::cell_char(17, 26), 192);
    EXPECT_EQ(hl::cell_char(17, 54), 217);
    EXPECT_EQ(cells(8, 30, 22), title);  // drawbox's centring: 26 + 28 / 2 - 11 + 1
    expect_highlight(0, "at start");
    // The shadow on the left: column 25, rows 9 to 18, and row 18, columns 25 to 53.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const bool shadow = (c == 25 && r >= 9 && r <= 18) || (r == 18 && c >= 25 && c <= 53);
            if (shadow || c == 25) {
                EXPECT_EQ(hl::cell_attr(r, c) == 8, shadow) << r << "," << c;
            }
        }
}

// Every movement key, the wrap at both ends and keys with no meaning: the
// bar stands on the expected item while the menu waits, Enter returns it,
// ESC returns -1 from anywhere, and each time the screen, the window stack
// (an outer window stays current) and the heap are as before.
TEST_F(Menu, KeyScripts) {
    using namespace zot;
    struct Case {
        std::vector<int> keys;
        int index;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{KEY_DOWN}, 1},
        {{KEY_TAB, KEY_TAB}, 2},
        {{KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}, 3},
        {{KEY_DOWN, KEY_TAB, KEY_RIGHT, KEY_DOWN}, 4},
        {{KEY_UP}, 7},
        {{KEY_SHIFT_TAB}, 7},
        {{KEY_LEFT}, 7},
        {{KEY_LEFT, KEY_UP, KEY_SHIFT_TAB}, 5},
        {{KEY_END}, 7},
        {{KEY_END, KEY_DOWN}, 0},
        {{KEY_END, KEY_TAB}, 0},
        {{KEY_END, KEY_RIGHT, KEY_RIGHT}, 1},
        {{KEY_END, KEY_HOME}, 0},
        {{KEY_HOME, KEY_HOME}, 0},
        {{KEY_END, KEY_END, KEY_UP}, 6},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP}, 2},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, 0},
        {{KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP}, 7},
        {{'x', KEY_PGDN, KEY_F1, ' ', KEY_INS}, 0},
        {{KEY_DOWN, KEY_DOWN, 'q', KEY_PGUP, KEY_DEL, KEY_BACKSPACE}, 2},
    };
    for (const auto& k : cases) {
        SetUp();
        paint_background();
        ASSERT_EQ(newwin(3, 5, 20, 70, 0x70, 2, "Outer", SH_RIGHT), 1);
        zotwin* const outer = cw;
        const auto held = hl::heap_used();
        const auto before = snapshot();
        for (const int end : {KEY_ENTER, KEY_ESC}) {
            const std::string what = script_text(k.keys) + " then " + std::to_string(end);
            press_all(k.keys);
            hl::press(end);
            EXPECT_EQ(run_menu(title, items), end == KEY_ENTER ? k.index : -1) << what;
            EXPECT_EQ(hl::keys_left(), 0) << what;
            EXPECT_EQ(snapshot(), before) << what;
            EXPECT_EQ(cw, outer) << what;
            EXPECT_EQ(hl::heap_used(), held) << what;
        }
        press_all(k.keys);
        ASSERT_FALSE(run_menu(title, items).has_value()) << script_text(k.keys);
        expect_highlight(k.index, script_text(k.keys));
    }
}

TEST_F(Menu, OneItemStaysHighlightedWhateverMoves) {
    using namespace zot;
    const char* one[] = {"Only", ""};  // w 4: the item at row 13, column 38
    const std::vector<int> moves = {KEY_DOWN, KEY_TAB, KEY_RIGHT, KEY_UP, KEY_SHIFT_TAB,
                                    KEY_LEFT, KEY_HOME, KEY_END, 'z'};
    press_all(moves);
    ASSERT_FALSE(run_menu("", one).has_value());
    EXPECT_EQ(cells(13, 38, 4), "Only");
    for (int c = 37; c <= 42; ++c)
        EXPECT_EQ(hl::cell_attr(13, c), c >= 38 && c <= 41 ? clrr : clrn) << "column " << c;
    SetUp();
    press_all(moves);
    hl::press(KEY_ENTER);
    EXPECT_EQ(run_menu("", one), 0);
}

// An empty list has no item to highlight or return: whatever key comes, the
// menu answers -1 at once, draws nothing and reads no key.
TEST_F(Menu, AnEmptyListReturnsMinusOneAndReadsNoKey) {
    using namespace zot;
    const char* none[] = {""};
    for (const int k : {KEY_ENTER, KEY_RIGHT, KEY_TAB, KEY_DOWN, KEY_HOME, KEY_UP, KEY_SHIFT_TAB, KEY_LEFT, KEY_END,
                        KEY_ESC}) {
        SetUp();
        paint_background();
        const auto before = snapshot();
        hl::press(k);
        EXPECT_EQ(run_menu(title, none), -1) << "key " << k;
        EXPECT_EQ(hl::keys_left(), 1) << "key " << k;
        EXPECT_TRUE(snapshot() == before) << "key " << k;
        EXPECT_EQ(cw, nullptr) << "key " << k;
        EXPECT_EQ(hl::heap_used(), 0u) << "key " << k;
    }
}

// Past 20 items the window and its shadow would leave the screen, where
// nothing is saved: the menu shows the first 20, and only those are chosen.
TEST_F(Menu, ALongerListShowsAndChoosesOnlyTheFirstTwenty) {
    using namespace zot;
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("Item " + std::to_string(i));
    std::vector<const char*> list;
    for (const auto& n : names) list.push_back(n.c_str());
    list.push_back("");
    const std::vector<std::vector<int>> scripts = {{KEY_END, KEY_ENTER}, {KEY_UP, KEY_ENTER},
                                                   {KEY_HOME, KEY_UP, KEY_DOWN, KEY_UP, KEY_ENTER}};
    for (const auto& keys : scripts) {
        SetUp();
        paint_background();
        const auto before = snapshot();
        for (const int k : keys) hl::press(k);
        EXPECT_EQ(run_menu(title, list.data()), menu_max_items - 1) << "script of " << keys.size() << " keys";
        EXPECT_TRUE(snapshot() == before) << "the screen beneath did not come back";
    }
    // While it is up, the twentieth item is on the last row inside the box.
    SetUp();
    hl::press(KEY_END);
    EXPECT_FALSE(run_menu(title, list.data()).has_value());
    const int last_row = 12 - menu_max_items / 2 + menu_max_items;
    EXPECT_NE(hl::row_text(last_row).find("Item 19"), std::string::npos) << hl::row_text(last_row);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(hl::row_text(row).find("Item 20"), std::string::npos) << row;
}

// The bar is the item's own text: an escape inside it still changes colour.
TEST_F(Menu, HighlightKeepsTheItemsOwnColours) {
    const std::string coloured = "ab" + esc + "\x2A" + "cd";  // 6 bytes, shows 4 cells
    const char* list[] = {"plain", coloured.c_str(), ""};     // w 6: items at rows 12, 13 from column 37
    hl::press(zot::KEY_DOWN);
    ASSERT_FALSE(run_menu("", list).has_value());
    EXPECT_EQ(cells(13, 37, 4), "abcd");
    const int lit[] = {clrr, clrr, 0x2A, 0x2A, clrn};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hl::cell_attr(13, 37 + i), lit[i]) << "cell " << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hl::cell_attr(12, 37 + i), clrn) << "item 0 cell " << i;
    SetUp();
    ASSERT_FALSE(run_menu("", list).has_value());
    const int unlit[] = {clrn, clrn, 0x2A, 0x2A, clrn};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hl::cell_attr(13, 37 + i), unlit[i]) << "cell " << i;
}

TEST_F(Menu, TitleWiderThanEveryItemSetsTheWidth) {
    const char* list[] = {"one", "two", ""};
    const std::string wide(30, 'T');  // w 30: c 25, box from column 23, 34 wide
    ASSERT_FALSE(run_menu(wide.c_str(), list).has_value());
    EXPECT_EQ(hl::cell_char(11, 23), 218);
    EXPECT_EQ(hl::cell_char(11, 56), 191);
    EXPECT_EQ(hl::cell_char(14, 56), 217);
    EXPECT_EQ(cells(12, 25, 3), "one");
    EXPECT_EQ(cells(13, 25, 3), "two");
}

// Without heap for its window the menu still lets the user choose, in a box
// drawn in place, and pops nothing: the caller's window stays open and
// current. Both ways a push can fail: no room for the record, or for the
// saved screen.
TEST_F(Menu, WithoutHeapNeverClosesTheCallersWindow) {
    using namespace zot;
    for (const std::size_t spare : {std::size_t{0}, std::size_t{zotwin_heap_bytes}}) {
        for (const int end : {KEY_ENTER, KEY_ESC}) {
            const std::string what = "spare " + std::to_string(spare) + " end " + std::to_string(end);
            SetUp();
            paint_background();
            ASSERT_EQ(newwin(3, 5, 20, 70, 0x70, 2, "Outer", SH_RIGHT), 1) << what;
            zotwin* const outer = cw;
            const auto held = hl::heap_used();
            hl::set_heap_limit(held + spare);
            press_all({KEY_DOWN, KEY_DOWN, KEY_UP, KEY_END, KEY_DOWN, KEY_DOWN});
            hl::press(end);
            EXPECT_EQ(run_menu(title, items), end == KEY_ENTER ? 1 : -1) << what;
            EXPECT_EQ(cw, outer) << what;
            ASSERT_NE(cw, nullptr) << what;
            EXPECT_EQ(cw->prev, nullptr) << what;
            EXPECT_EQ(hl::heap_used(), held) << what;
            // Nothing was saved, so the box stays where it was drawn.
            EXPECT_EQ(hl::cell_char(8, 26), 218) << what;
            EXPECT_EQ(hl::cell_char(17, 54), 217) << what;
            expect_highlight(1, what);
        }
    }
}

TEST_F(Menu, WithoutHeapOrWindowsTheStackStaysEmpty) {
    hl::set_heap_limit(0);
    hl::press(zot::KEY_END);
    hl::press(zot::KEY_ENTER);
    EXPECT_EQ(run_menu(title, items), n_items - 1);
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(hl::heap_used(), 0u);
}

}  // namespace
