// The screen frame, the help line, the message window and mcat, seen through
// the headless console.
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

class Furniture : public console_test {};



// A screen full of varied cells, so that a restore that misses a cell shows.
void paint_background() {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) zot::fill(r, c, 1, 1, (r * 7 + c) % 128, char('a' + (r + c) % 26));
}

// The glyph each cell of the full-screen frame has (the title bar row aside).
int frame_glyph(int r, int c) {
    const bool separator = r == 1 || r == 3 || r == 23 || r == 25;
    if (c == 1) return r == 1 ? 213 : r == 25 ? 212 : separator ? 198 : 179;
    if (c == 80) return r == 1 ? 184 : r == 25 ? 190 : separator ? 181 : 179;
    if (separator) return 205;
    return r == 2 ? 176 : ' ';
}

// ---- mcat ----

TEST_F(Furniture, McatAppendsUpToTheFirstEmptyString) {
    struct Case {
        const char* what;
        std::string start;
        std::vector<const char*> parts;  // the list without its closing ""
        std::string expected;
    };
    const std::string coloured = esc + "\x1E";
    const std::vector<Case> cases = {
        {"nothing to add", "keep", {}, "keep"},
        {"onto what is there", "Hello", {", ", "world"}, "Hello, world"},
        {"fresh from empty", "", {"a", "bc", "def"}, "abcdef"},
        {"stops at an inner empty", "x", {"1", "", "2"}, "x1"},
        {"escapes are plain bytes", "", {"a", coloured.c_str(), "b"}, "a" + esc + "\x1E" + "b"},
    };
    for (const auto& k : cases) {
        char buf[64] = {};
        zot::pc::strcpy(buf, k.start.c_str());
        std::vector<const char*> list = k.parts;
        list.push_back("");
        EXPECT_EQ(zot::mcat_list(buf, list.data()), buf) << k.what;
        EXPECT_EQ(std::string(buf), k.expected) << k.what;
    }
}

TEST_F(Furniture, McatTakesAnyNumberOfStrings) {
    char buf[40] = "Hi ";
    EXPECT_EQ(zot::mcat(buf, "there", ", ", "Ann", "!", ""), buf);
    EXPECT_EQ(std::string(buf), "Hi there, Ann!");
    EXPECT_EQ(std::string(zot::mcat(buf, "")), "Hi there, Ann!");
}

// The bounded form: what fits in the buffer, a NUL always, and never an
// escape cut off from its attribute byte.
TEST_F(Furniture, McatnStopsAtTheBufferSize) {
    struct Case {
        const char* what;
        std::string start;
        std::vector<const char*> parts;
        int size;
        std::string expected;
    };
    const std::string coloured = esc + "\x1E";
    const std::vector<Case> cases = {
        {"all fits", "ab", {"cd", "ef"}, 10, "abcdef"},
        {"exactly fits", "ab", {"cd", "ef"}, 7, "abcdef"},
        {"cut before the last byte", "ab", {"cd", "ef"}, 5, "abcd"},
        {"nothing fits but the start", "abc", {"d"}, 4, "abc"},
        {"a start longer than the buffer is cut", "abcdef", {"g"}, 4, "abc"},
        {"size 1 leaves an empty string", "abc", {"d"}, 1, ""},
        {"an escape whose attribute would not fit goes", "ab", {coloured.c_str(), "x"}, 4, "ab"},
        {"an escape with its attribute stays", "ab", {coloured.c_str(), "x"}, 5, "ab" + coloured},
        {"an escape across two strings joins as mcat's", "a", {esc.c_str(), "\x1E", "b"}, 10, "a" + coloured + "b"},
        {"stops at an inner empty", "x", {"1", "", "2"}, 10, "x1"},
    };
    for (const auto& k : cases) {
        char buf[64] = {};
        zot::pc::strcpy(buf, k.start.c_str());
        buf[k.size] = '#';  // the byte past the buffer
        std::vector<const char*> list = k.parts;
        list.push_back("");
        EXPECT_EQ(zot::mcatn_list(buf, k.size, list.data()), buf) << k.what;
        EXPECT_EQ(std::string(buf), k.expected) << k.what;
        EXPECT_EQ(buf[k.size], '#') << k.what << ": wrote past the buffer";
    }
    char buf[8] = "Hi ";
    EXPECT_EQ(std::string(zot::mcatn(buf, sizeof buf, "there", ", ", "Ann", "")), "Hi ther");
    char untouched[4] = "abc";
    EXPECT_EQ(zot::mcatn(untouched, 0, "x", ""), untouched);
    EXPECT_EQ(std::string(untouched), "abc");
}

// ---- clearscr ----

TEST_F(Furniture, ClearscrDrawsTheWholeFrame) {
    paint_background();
    zot::clearscr(0x1F, 0x4E, "");
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const bool title = r == 2 && c >= 38 && c <= 41;  // four spaces, no title
            ASSERT_EQ(hl::cell_char(r, c), title ? ' ' : frame_glyph(r, c)) << r << "," << c;
            ASSERT_EQ(hl::cell_attr(r, c), title ? 0x4E : 0x1F) << r << "," << c;
        }
}

TEST_F(Furniture, ClearscrCentresThePaddedTitleOnTheShadeBar) {
    struct Case {
        const char* what;
        std::string title;
        int first;                   // first column of the padded title
        std::string shown;           // its characters on screen
        std::vector<int> attrs;      // their attributes, where they are not all color2
    };
    const std::string twenty = "ZOT demonstration!!!";
    const std::vector<Case> cases = {
        {"empty", "", 38, "    ", {}},
        {"twenty", twenty, 28, "  " + twenty + "  ", {}},
        {"odd", "abc", 37, "  abc  ", {}},
        // 4 + 6 bytes: one column further left than the 4 cells it shows.
        {"escape", "ab" + esc + "\x1A" + "cd", 35, "  abcd  ", {0x4E, 0x4E, 0x4E, 0x4E, 0x1A, 0x1A, 0x1A, 0x1A}},
        {"75 is the longest", std::string(75, 'T'), 1, "  " + std::string(75, 'T') + "  ", {}},
    };
    for (const auto& k : cases) {
        hl::reset();
        zot::clearscr(0x1F, 0x4E, k.title.c_str());
        const int last = k.first + int(k.shown.size()) - 1;
        for (int c = 1; c <= 80; ++c) {
            const bool in = c >= k.first && c <= last;
            const int i = c - k.first;
            const int ch = in ? static_cast<unsigned char>(k.shown[i]) : frame_glyph(2, c);
            const int at = !in ? 0x1F : k.attrs.empty() ? 0x4E : k.attrs[i];
            ASSERT_EQ(hl::cell_char(2, c), ch) << k.what << " column " << c;
            ASSERT_EQ(hl::cell_attr(2, c), at) << k.what << " column " << c;
        }
        EXPECT_EQ(hl::cursor_row(), 2) << k.what;
        if (k.first + int(k.title.size()) + 4 <= 80) {
            EXPECT_EQ(hl::cursor_col(), k.first + int(k.title.size()) + 4) << k.what;
        }
    }
}

// A title longer than the frame can hold is cut to the longest that fits.
TEST_F(Furniture, ClearscrCutsAnOverlongTitle) {
    std::string title;
    for (int i = 0; i < 120; ++i) title += char('A' + i % 26);
    zot::clearscr(0x1F, 0x4E, title.c_str());
    EXPECT_EQ(cells(2, 1, 79), "  " + title.substr(0, 75) + "  ");
    EXPECT_EQ(hl::cell_char(2, 80), 179) << "the right border is kept";
    for (int c = 2; c <= 79; ++c) ASSERT_EQ(hl::cell_char(3, c), 205) << "separator column " << c;
}

// The cut never leaves an escape without its attribute byte, which would
// take the padding for an attribute.
TEST_F(Furniture, ClearscrCutNeverPartsAnEscape) {
    const std::string title = std::string(74, 'a') + esc + "\x1A" + "zzzz";  // the escape is byte 75
    zot::clearscr(0x1F, 0x4E, title.c_str());
    // 74 bytes kept: 78 with the padding, from column 1 to 78.
    EXPECT_EQ(cells(2, 1, 78), "  " + std::string(74, 'a') + "  ");
    for (int c = 1; c <= 78; ++c) ASSERT_EQ(hl::cell_attr(2, c), 0x4E) << "column " << c;
    EXPECT_EQ(hl::cell_char(2, 79), 176);
    EXPECT_EQ(hl::cell_attr(2, 79), 0x1F);
}

// A title that ends in an escape ends there: the padding after it is no
// attribute, and the bar is the one of the title without the escape.
TEST_F(Furniture, ClearscrTitleEndingInAnEscapeShowsAsWithoutIt) {
    for (const std::string& title : {std::string("abc"), std::string(75, 'T')}) {
        zot::clearscr(0x1F, 0x4E, title.c_str());
        const std::vector<unsigned char> plain = snapshot();
        const int plain_col = hl::cursor_col();
        hl::reset();
        zot::clearscr(0x1F, 0x4E, (title + esc).c_str());
        EXPECT_EQ(snapshot(), plain) << title.size() << " bytes and an escape";
        EXPECT_EQ(hl::cursor_col(), plain_col) << title.size() << " bytes and an escape";
        hl::reset();
    }
}

TEST_F(Furniture, ClearscrLeavesTheWindowStackAlone) {
    ASSERT_EQ(zot::newwin(5, 10, 5, 20, 0x70, 1, "", zot::SH_NONE), 1);
    zot::zotwin* const open = zot::cw;
    const auto held = hl::heap_used();
    zot::clearscr(0x1F, 0x4E, "title");
    EXPECT_EQ(zot::cw, open);
    EXPECT_EQ(hl::heap_used(), held);
}

// ---- helpline ----

TEST_F(Furniture, HelplineCentresByBytesBetweenTheBorders) {
    struct Case {
        const char* what;
        std::string help;
        int first;          // first column written
        std::string shown;  // the cells it shows
        std::vector<int> attrs;
    };
    const std::vector<Case> cases = {
        {"empty", "", 40, "", {}},
        {"plain", "abcd", 38, "abcd", {0x30, 0x30, 0x30, 0x30}},
        {"escape counts two", "ab" + esc + "\x4E" + "cd", 37, "abcd", {0x30, 0x30, 0x4E, 0x4E}},
        {"demo text", "LOOK!" + esc + "\x1E" + "  Here's some help text down here!", 20,
         "LOOK!  Here's some help text down here!", {}},
    };
    for (const auto& k : cases) {
        hl::reset();
        zot::clearscr(0x1F, 0x4E, "");
        zot::fill(24, 2, 1, 78, 0x07, '#');  // something for the blanking to remove
        zot::helpline(0x30, k.help.c_str());
        const int last = k.first + int(k.shown.size()) - 1;
        for (int c = 2; c <= 79; ++c) {
            const bool in = c >= k.first && c <= last;
            const int i = c - k.first;
            ASSERT_EQ(hl::cell_char(24, c), in ? static_cast<unsigned char>(k.shown[i]) : ' ')
                << k.what << " column " << c;
            if (!in || !k.attrs.empty()) {
                ASSERT_EQ(hl::cell_attr(24, c), in ? k.attrs[i] : 0x30) << k.what << " column " << c;
            }
        }
        EXPECT_EQ(hl::cell_char(24, 1), 179) << k.what;
        EXPECT_EQ(hl::cell_char(24, 80), 179) << k.what;
        EXPECT_EQ(hl::cell_attr(24, 80), 0x1F) << k.what;
        EXPECT_EQ(hl::cursor_col(), k.first + int(k.help.size())) << k.what;
    }
}

// ---- msgwin ----

// Runs msgwin over the queued keys; returns false when it was still waiting
// for a key once they ran out (the window is then still up).
bool run_msgwin(int& key, int attr, const char* const* s, const char* t, int shadow) {
    try {
        key = zot::msgwin(attr, s, t, shadow);
        return true;
    } catch (const hl::out_of_keys&) {
        return false;
    }
}

// Expects the single-line box frame of rows x cols at (row, col) in attr.
void expect_box(int row, int col, int rows, int cols, int attr, const std::string& what) {
    const int bottom = row + rows - 1, right = col + cols - 1;
    EXPECT_EQ(hl::cell_char(row, col), 218) << what;
    EXPECT_EQ(hl::cell_char(row, right), 191) << what;
    EXPECT_EQ(hl::cell_char(bottom, col), 192) << what;
    EXPECT_EQ(hl::cell_char(bottom, right), 217) << what;
    for (int c = col + 1; c < right; ++c) EXPECT_EQ(hl::cell_char(bottom, c), 196) << what << " column " << c;
    for (int r = row + 1; r < bottom; ++r) {
        EXPECT_EQ(hl::cell_char(r, col), 179) << what << " row " << r;
        EXPECT_EQ(hl::cell_char(r, right), 179) << what << " row " << r;
    }
    for (int c = col; c <= right; ++c) EXPECT_EQ(hl::cell_attr(row, c), attr) << what << " column " << c;
}

TEST_F(Furniture, MsgwinWorkedExample) {
    paint_background();
    const std::string line(46, 'm');
    const char* list[] = {line.c_str(), ""};
    int key = 0;
    ASSERT_FALSE(run_msgwin(key, 0x1E, list, "", zot::SH_NONE));
    expect_box(12, 15, 3, 50, 0x1E, "46-character line");
    EXPECT_EQ(hl::cell_char(12, 16), 196) << "an empty title leaves the top border whole";
    EXPECT_EQ(hl::cell_char(13, 16), ' ');
    EXPECT_EQ(cells(13, 17, 46), line);
    EXPECT_EQ(hl::cell_attr(13, 17), 0x1E);
    EXPECT_EQ(hl::cell_char(13, 63), ' ');
}

// The box size and where the lines go, for lists of several shapes.
TEST_F(Furniture, MsgwinGeometry) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string title;
        int row, col, rows, cols;  // the box
    };
    const std::vector<Case> cases = {
        {"one line", {std::string(46, 'x')}, "", 12, 15, 3, 50},
        {"three lines", {"first", "a longer second line", " "}, "", 11, 28, 5, 24},
        {"title widest", {"ab"}, "A title wider", 12, 32, 3, 17},
        {"escape widens", {"wide" + esc + "\x4E" + "st", "short"}, "", 11, 34, 4, 12},
        {"no lines", {}, "Title", 12, 36, 2, 9},
    };
    for (const auto& k : cases) {
        SetUp();
        std::vector<const char*> list;
        for (const auto& l : k.lines) list.push_back(l.c_str());
        list.push_back("");
        int key = 0;
        ASSERT_FALSE(run_msgwin(key, 0x70, list.data(), k.title.c_str(), zot::SH_NONE)) << k.what;
        expect_box(k.row, k.col, k.rows, k.cols, 0x70, k.what);
        if (!k.title.empty()) {
            // drawbox's own centring of the title on the top edge.
            const int first = k.col + (k.cols - 1) / 2 - int(k.title.size()) / 2 + 1;
            EXPECT_EQ(cells(k.row, first, int(k.title.size())), k.title) << k.what;
        }
        for (std::size_t j = 0; j < k.lines.size(); ++j) {
            const int r = k.row + 1 + int(j);
            EXPECT_EQ(hl::cell_char(r, k.col + 1), ' ') << k.what << " line " << j;
            EXPECT_EQ(hl::cell_char(r, k.col + 2), static_cast<unsigned char>(k.lines[j][0])) << k.what << " line " << j;
        }
    }
}

TEST_F(Furniture, MsgwinShowsTheColourOfAnEscapeInALine) {
    const std::string line = "ab" + esc + "\x4E" + "cd";
    const char* list[] = {line.c_str(), ""};
    int key = 0;
    ASSERT_FALSE(run_msgwin(key, 0x1F, list, "", zot::SH_NONE));
    // w = 6: the line starts at column 37.
    const std::vector<int> attrs = {0x1F, 0x1F, 0x4E, 0x4E};
    EXPECT_EQ(cells(13, 37, 4), "abcd");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hl::cell_attr(13, 37 + i), attrs[i]) << "cell " << i;
}

// Whatever key ends it, msgwin returns that key and leaves screen, stack and
// heap as they were, with each shadow choice, over an open window too.
TEST_F(Furniture, MsgwinReturnsTheKeyAndPutsEverythingBack) {
    const int keys[] = {zot::KEY_ESC, zot::KEY_UP, 'x', zot::KEY_ENTER, zot::KEY_F10};
    const int shadows[] = {zot::SH_NONE, zot::SH_LEFT, zot::SH_RIGHT};
    const char* list[] = {"Line one", " ", "The third line", ""};
    for (const bool outer : {false, true}) {
        SetUp();
        paint_background();
        if (outer) {
            ASSERT_EQ(zot::newwin(9, 20, 8, 40, 0x4E, 2, "Outer", zot::SH_RIGHT), 1);
        }
        zot::zotwin* const stack = zot::cw;
        const auto held = hl::heap_used();
        const auto before = snapshot();
        for (const int shadow : shadows)
            for (const int k : keys) {
                hl::press(k);
                int key = 0;
                ASSERT_TRUE(run_msgwin(key, 0x1E, list, "Note", shadow));
                const std::string what = "key " + std::to_string(k) + " shadow " + std::to_string(shadow) +
                                         (outer ? " over a window" : "");
                EXPECT_EQ(key, k) << what;
                EXPECT_EQ(snapshot(), before) << what;
                EXPECT_EQ(zot::cw, stack) << what;
                EXPECT_EQ(hl::heap_used(), held) << what;
            }
    }
}

TEST_F(Furniture, MsgwinCastsTheShadowAsked) {
    struct Case { int shadow, row, col; };  // one cell of the vertical shadow strip, or none
    const char* list[] = {"0123456789", ""};  // box at (12, 33), 3 x 14
    for (const Case k : {Case{zot::SH_LEFT, 13, 32}, Case{zot::SH_RIGHT, 13, 47}}) {
        SetUp();
        int key = 0;
        ASSERT_FALSE(run_msgwin(key, 0x1E, list, "", k.shadow));
        EXPECT_EQ(hl::cell_attr(k.row, k.col), 8) << "shadow " << k.shadow;
    }
}

// Without heap for its window msgwin still shows its lines and returns the
// key, drawing its box in place; it pops nothing, so a window of the caller's
// stays open. Both ways a push can fail: no room for the record, or for the
// saved screen.
TEST_F(Furniture, MsgwinWithoutHeapNeverClosesTheCallersWindow) {
    const char* list[] = {"Out of memory, still shown", ""};  // 26: box at (12, 25), 3 x 30
    for (const std::size_t spare : {std::size_t{0}, std::size_t{zot::zotwin_heap_bytes}}) {
        for (const bool outer : {false, true}) {
            SetUp();
            paint_background();
            if (outer) {
                ASSERT_EQ(zot::newwin(3, 5, 20, 70, 0x4E, 2, "Outer", zot::SH_NONE), 1);
            }
            zot::zotwin* const stack = zot::cw;
            const auto held = hl::heap_used();
            hl::set_heap_limit(held + spare);
            const std::string what = "spare " + std::to_string(spare) + (outer ? " over a window" : "");
            hl::press(zot::KEY_ESC);
            int key = 0;
            ASSERT_TRUE(run_msgwin(key, 0x1E, list, "Note", zot::SH_LEFT)) << what;
            EXPECT_EQ(key, zot::KEY_ESC) << what;
            EXPECT_EQ(zot::cw, stack) << what;
            if (outer) {
                ASSERT_NE(zot::cw, nullptr) << what;
                EXPECT_EQ(zot::cw->prev, nullptr) << what;
            }
            EXPECT_EQ(hl::heap_used(), held) << what;
            // Nothing was saved, so the box is what the user still sees.
            expect_box(12, 25, 3, 30, 0x1E, what);
            EXPECT_EQ(cells(13, 27, 26), list[0]) << what;
        }
    }
}

}  // namespace
