// The window stack: saved screen, shadows, heap, the closing animation.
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

class Windows : public console_test {};

using Screen = std::vector<unsigned char>;

// Every cell distinct from its neighbours, and no attribute 8, so that a
// missed restore or a stray shadow shows.
void paint_pattern() {
    // The letter moves on by 1 for each column and by 7 for each row, so cells side by side or one
    // above the other differ. Attributes run from 0x10 to 0x16, which leaves 8 to mean shadow and
    // nothing else.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const char ch[] = {static_cast<char>('A' + (r * 7 + c) % 26), '\0'};
            zot::display(r, c, 0x10 + (r + 2 * c) % 7, ch);
        }
}

// Counts one store per cell: top and bottom lines, then the two sides, then the inside. For 5 x 20
// that is 40 + 6 + 54 = 100; a 2 x 2 box has no sides or inside left and costs 4.
long box_stores(int rows, int cols) { return 2L * cols + 2L * (rows - 2) + long(rows - 2) * (cols - 2); }

// Serves only to label failures. A value that is none of the three also reads as SH_RIGHT.
std::string shadow_name(int shadow) {
    return shadow == zot::SH_NONE ? "SH_NONE" : shadow == zot::SH_LEFT ? "SH_LEFT" : "SH_RIGHT";
}

// The box used throughout, and what each shadow makes of it.
constexpr int R = 5, C = 10, ROWS = 5, COLS = 20;

struct ShadowCase {
    int shadow;
    // Both corners are inclusive. The rectangle reaches one row and one column past the box and
    // its shadow: the plain box ends at row 9, column 29, the rectangle at 10, 30.
    int topr, topc, botr, botc;  // saved rectangle
    // Rows and columns here are those of the saved rectangle, not the constants R and C. Without a
    // shadow, rows 5 to 10 and columns 10 to 30 give 2 x 6 x (21 + 1) = 264 bytes; either shadow
    // gives 2 x 7 x (23 + 1) = 336.
    unsigned save_bytes;         // 2 x R x (C + 1)
    // The upright strip comes first, then the one below the box. They share a corner cell, (10, 9)
    // on the left or (10, 30) on the right.
    struct { int row, col, rows, cols; } strips[2];  // attribute-8 blocks, none when rows == 0
};

const std::vector<ShadowCase> shadow_cases = {
    {zot::SH_NONE, 5, 10, 10, 30, 2 * 6 * 22, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    {zot::SH_LEFT, 5, 8, 11, 30, 2 * 7 * 24, {{6, 9, 5, 1}, {10, 9, 1, 20}}},
    {zot::SH_RIGHT, 5, 10, 11, 32, 2 * 7 * 24, {{6, 30, 5, 1}, {10, 11, 1, 20}}},
};

// The ends are exclusive, so a strip with zero rows matches no cell and SH_NONE needs no case of
// its own.
bool in_strip(const ShadowCase& k, int r, int c) {
    for (const auto& s : k.strips)
        if (r >= s.row && r < s.row + s.rows && c >= s.col && c < s.col + s.cols) return true;
    return false;
}

bool in_box(int r, int c) { return r >= R && r < R + ROWS && c >= C && c < C + COLS; }

TEST_F(Windows, PushDrawsBoxAndShadowAndPopRestoresScreenAndHeap) {
    for (const auto& k : shadow_cases) {
        const std::string what = shadow_name(k.shadow);
        hl::reset();
        paint_pattern();
        // Taken after painting, since this snapshot is what rmwin must bring back byte for byte.
        const Screen before = snapshot();
        const std::size_t heap_before = hl::heap_used();

        ASSERT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 2, "Title", k.shadow), 1) << what;
        const Screen open = snapshot();
        ASSERT_NE(zot::cw, nullptr) << what;
        EXPECT_EQ(zot::cw->topr, k.topr) << what;
        EXPECT_EQ(zot::cw->topc, k.topc) << what;
        EXPECT_EQ(zot::cw->botr, k.botr) << what;
        EXPECT_EQ(zot::cw->botc, k.botc) << what;
        EXPECT_EQ(zot::cw->att, 0x1F) << what;
        EXPECT_EQ(zot::cw->bor, 2) << what;
        EXPECT_EQ(zot::cw->prev, nullptr) << what;
        // A push costs two things: a fixed charge for the record and the save area sized by the
        // rectangle.
        EXPECT_EQ(hl::heap_used(), heap_before + std::size_t{zot::zotwin_heap_bytes} + k.save_bytes) << what;

        zot::rmwin();
        EXPECT_EQ(zot::cw, nullptr) << what;
        EXPECT_EQ(snapshot(), before) << what;
        EXPECT_EQ(hl::heap_used(), heap_before) << what;

        // The open window is the box drawbox makes, plus the shadow strips in
        // attribute 8 over the characters beneath; everything else untouched.
        zot::drawbox(R, C, ROWS, COLS, 0x1F, 2, "Title");
        // The box is drawn only after the window has gone and the pattern is back, so both
        // pictures share the same background and can be compared cell by cell.
        const Screen boxed = snapshot();
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                // A cell is two bytes, character then attribute, in row order: (5, 10) starts at 2
                // x (4 x 80 + 9) = 658.
                const int i = 2 * ((r - 1) * 80 + (c - 1));
                const bool shade = !in_box(r, c) && in_strip(k, r, c);
                // Characters must match even under the shadow, because the strips change
                // attributes alone.
                ASSERT_EQ(open[i], boxed[i]) << what << " char at " << r << "," << c;
                ASSERT_EQ(open[i + 1], shade ? 8 : boxed[i + 1]) << what << " attr at " << r << "," << c;
            }
    }
}

// The worked examples of the closing animation, frame by frame.
TEST_F(Windows, CloseShrinksThroughTheListedFrames) {
    struct Frame { int row, col, rows, cols; };
    struct Case { int shadow; std::vector<Frame> frames; };
    // The shadow widens what is being shrunk, so the two cases start from different first frames,
    // but both end in a 2 x 2 box.
    const std::vector<Case> cases = {
        {zot::SH_NONE, {{6, 14, 3, 12}, {6, 18, 2, 4}, {6, 19, 2, 2}}},
        {zot::SH_RIGHT, {{6, 14, 4, 14}, {7, 18, 2, 6}, {7, 20, 2, 2}}},
    };
    for (const auto& k : cases) {
        const std::string what = shadow_name(k.shadow);
        hl::reset();
        paint_pattern();
        const Screen before = snapshot();
        ASSERT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 1, "", k.shadow), 1) << what;
        // Read after the push so that the drawing of the window is left out of the count.
        const long base = hl::stores();
        zot::rmwin();
        long expected = 0;
        // Without a shadow the frames add up to 36 + 8 + 4 = 48 stores, with the right shadow to
        // 56 + 12 + 4 = 72. The sum has no term for putting the saved screen back, so that must
        // add no counted stores.
        for (const Frame& f : k.frames) expected += box_stores(f.rows, f.cols);
        EXPECT_EQ(hl::stores() - base, expected) << what;
        // The cursor stays behind the bottom line of the last, 2 x 2 frame.
        const Frame& last = k.frames.back();
        // For the last frame at (6, 19) this is row 7, column 21.
        EXPECT_EQ(hl::cursor_row(), last.row + 1) << what;
        EXPECT_EQ(hl::cursor_col(), last.col + 2) << what;
        // A frame that reached outside the saved rectangle would have stayed.
        EXPECT_EQ(snapshot(), before) << what;
    }
}

TEST_F(Windows, FailedPushKeepsNothing) {
    // Once on an empty stack, once over an open window.
    for (const bool lower_open : {false, true}) {
        hl::reset();
        paint_pattern();
        if (lower_open) {
            ASSERT_EQ(zot::newwin(3, 3, 4, 10, 0x70, 1, "", zot::SH_NONE), 1);
        }
        // Null in the first round, the open window in the second; a failed push must leave cw at
        // exactly this value.
        zot::zotwin* const lower = zot::cw;
        const Screen before = snapshot();
        const std::size_t used = hl::heap_used();
        const long stores = hl::stores();
        // The save area for the box with its right shadow, 336 bytes.
        const unsigned area = 2 * 7 * 24;
        struct Case { const char* what; std::size_t room; };
        const std::vector<Case> cases = {
            {"no room for the record", used + std::size_t{zot::zotwin_heap_bytes} - 1},
            {"room for the record only", used + std::size_t{zot::zotwin_heap_bytes}},
            {"one byte short of the save area", used + std::size_t{zot::zotwin_heap_bytes} + area - 1},
        };
        for (const auto& k : cases) {
            const std::string what = std::string(k.what) + (lower_open ? " over a window" : "");
            // The limit covers the heap as a whole, not what is still free, so each room above
            // includes the bytes already in use.
            hl::set_heap_limit(k.room);
            EXPECT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 2, "T", zot::SH_RIGHT), 0) << what;
            EXPECT_EQ(zot::cw, lower) << what;
            // In the last two cases the record fits but the save area does not, so the record must
            // be given back.
            EXPECT_EQ(hl::heap_used(), used) << what;
            // An unchanged count shows that newwin gives up before it draws, not that it draws and
            // then repairs the screen.
            EXPECT_EQ(hl::stores(), stores) << what;
            EXPECT_EQ(snapshot(), before) << what;
        }
        // Exactly enough room: the push goes through.
        hl::set_heap_limit(used + std::size_t{zot::zotwin_heap_bytes} + area);
        // The limit is inclusive: a push that fills the heap to its last byte succeeds.
        ASSERT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 2, "T", zot::SH_RIGHT), 1);
        EXPECT_EQ(zot::cw->prev, lower);
        zot::rmwin();
        EXPECT_EQ(zot::cw, lower);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(hl::heap_used(), used);
        zot::killwins();
    }
}

// Tries all nine pairs of shadows. The boxes overlap in rows 8 to 11, columns 20 to 35, so the
// upper window saves part of the lower one.
TEST_F(Windows, OverlappingWindowsCloseBackToEachScreen) {
    const int shadows[] = {zot::SH_NONE, zot::SH_LEFT, zot::SH_RIGHT};
    for (const int lower : shadows)
        for (const int upper : shadows) {
            const std::string what = shadow_name(lower) + " under " + shadow_name(upper);
            hl::reset();
            paint_pattern();
            const Screen before = snapshot();
            const std::size_t heap_before = hl::heap_used();
            ASSERT_EQ(zot::newwin(4, 6, 8, 30, 0x1E, 1, "Lower", lower), 1) << what;
            // Text added after the push must come back too, so the upper window has to save the
            // screen as it stands, not as the lower window was first drawn.
            zot::wdisp(2, 3, 0x4E, "text in the lower window");
            const Screen with_lower = snapshot();
            zot::zotwin* const first = zot::cw;
            ASSERT_EQ(zot::newwin(8, 20, 10, 40, 0x70, 3, "Upper", upper), 1) << what;
            EXPECT_EQ(zot::cw->prev, first) << what;
            zot::rmwin();
            EXPECT_EQ(zot::cw, first) << what;
            EXPECT_EQ(snapshot(), with_lower) << what;
            zot::rmwin();
            EXPECT_EQ(zot::cw, nullptr) << what;
            EXPECT_EQ(snapshot(), before) << what;
            EXPECT_EQ(hl::heap_used(), heap_before) << what;

            // killwins closes both in one go, to the same result.
            ASSERT_EQ(zot::newwin(4, 6, 8, 30, 0x1E, 1, "Lower", lower), 1) << what;
            ASSERT_EQ(zot::newwin(8, 20, 10, 40, 0x70, 3, "Upper", upper), 1) << what;
            // There is no reset before this second pair, so it also relies on the first pair
            // having left the screen and the heap as they were.
            zot::killwins();
            EXPECT_EQ(zot::cw, nullptr) << what;
            EXPECT_EQ(snapshot(), before) << what;
            EXPECT_EQ(hl::heap_used(), heap_before) << what;
        }
}

// A console reset gives the whole heap back, windows and all. The library
// must then find its stack empty rather than follow cw into freed memory.
TEST_F(Windows, AResetWithWindowsOpenLeavesNoStackBehind) {
    ASSERT_EQ(zot::newwin(3, 5, 10, 30, 0x1F, 1, "Lost", zot::SH_RIGHT), 1);
    ASSERT_EQ(zot::newwin(6, 9, 5, 20, 0x4E, 2, "Lost too", zot::SH_NONE), 1);
    hl::reset();
    // Taken after the reset, so it holds the cleared screen without either window.
    const Screen before = snapshot();
    zot::rmwin();
    EXPECT_TRUE(snapshot() == before) << "rmwin drew a window that is gone";
    EXPECT_EQ(zot::cw, nullptr);
    zot::wdisp(1, 1, 7, "x");
    EXPECT_TRUE(snapshot() == before) << "wdisp wrote into a window that is gone";
    ASSERT_EQ(zot::newwin(3, 5, 10, 30, 0x1F, 1, "New", zot::SH_RIGHT), 1);
    // A null prev shows that the push did not link the new record to one the reset had freed.
    EXPECT_EQ(zot::cw->prev, nullptr) << "the new window lies on a freed one";
    zot::killwins();
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(hl::heap_used(), 0u);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(Windows, RemovingWithNoWindowChangesNothing) {
    paint_pattern();
    // The arguments are column, then row. The cursor is put at an unlikely spot so that a call
    // which moves it is noticed.
    zot::pc::gotoxy(33, 17);
    const Screen before = snapshot();
    const long stores = hl::stores();
    zot::rmwin();
    zot::killwins();
    zot::wdisp(1, 1, 7, "x");
    zot::wcenter(1, 7, "x");
    zot::wheading(7, "x");
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(hl::stores(), stores);
    EXPECT_EQ(hl::cursor_col(), 33);
    EXPECT_EQ(hl::cursor_row(), 17);
    EXPECT_EQ(hl::heap_used(), 0u);
}

// What is written into the saved rectangle while the window is open goes; what
// is written beside it stays.
TEST_F(Windows, CloseWipesTheWholeSavedRectangleOnly) {
    // The pattern holds only the letters A to Z, so the marks # and ! written below cannot be
    // mistaken for it.
    paint_pattern();
    const Screen before = snapshot();
    ASSERT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 1, "", zot::SH_NONE), 1);
    zot::display(R + ROWS, C + 3, 0x4E, "#");   // the spare row below the box
    zot::display(R + 2, C + COLS, 0x4E, "#");   // the spare column right of it
    zot::display(R + 2, C + COLS + 1, 0x4E, "!");  // just outside the rectangle
    zot::rmwin();
    // Screen positions count from 1 and the snapshot from 0: row 10, column 13 is byte 2 x (9 x 80
    // + 12) = 1464.
    EXPECT_EQ(hl::cell_char(R + ROWS, C + 3), before[2 * ((R + ROWS - 1) * 80 + C + 2)]);
    EXPECT_EQ(hl::cell_char(R + 2, C + COLS), before[2 * ((R + 1) * 80 + C + COLS - 1)]);
    EXPECT_EQ(hl::cell_char(R + 2, C + COLS + 1), '!');
    EXPECT_EQ(hl::cell_attr(R + 2, C + COLS + 1), 0x4E);
}

TEST_F(Windows, WindowRelativeTextPerShadow) {
    struct Case {
        // Columns count from the left edge of the saved rectangle, not of the box. A left shadow
        // moves that edge from 10 to 8, so column 1 lands on 9, beside the box.
        int shadow;
        // Centring follows the saved rectangle as well: columns 10 to 30 give 17, 8 to 30 give 16
        // and 10 to 32 give 18.
        int disp_col;     // where wdisp(1, 1, ...) lands on row R + 1
        int heading_col;  // where wheading's 5 bytes start on row R
    };
    // drawbox puts the same title at column 18 (10 + 19 / 2 - 5 / 2 + 1).
    const std::vector<Case> cases = {
        {zot::SH_NONE, 11, 17},
        {zot::SH_LEFT, 9, 16},
        {zot::SH_RIGHT, 11, 18},
    };
    for (const auto& k : cases) {
        const std::string what = shadow_name(k.shadow);
        hl::reset();
        ASSERT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 1, "", k.shadow), 1) << what;
        zot::wdisp(1, 1, 0x4E, "@");
        EXPECT_EQ(hl::cell_char(R + 1, k.disp_col), '@') << what;
        EXPECT_EQ(hl::cell_attr(R + 1, k.disp_col), 0x4E) << what;

        zot::wheading(0x4E, "ABCDE");
        // The border's own character on both sides shows that the heading covers five cells and no
        // more.
        EXPECT_EQ(hl::cell_char(R, k.heading_col - 1), 0xC4) << what;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(hl::cell_char(R, k.heading_col + i), 'A' + i) << what;
            EXPECT_EQ(hl::cell_attr(R, k.heading_col + i), 0x4E) << what;
        }
        EXPECT_EQ(hl::cell_char(R, k.heading_col + 5), 0xC4) << what;

        // wcenter by bytes on a lower row: 6 bytes start one column left of 5.
        const std::string esc_text = std::string("AB") + zot::color_escape + "\x70" + "CD";
        // The string's 6 bytes show as four cells, since the escape and its attribute take none.
        // The literal is split after \x70 because C and D are hex digits and would be read as part
        // of the escape.
        zot::wcenter(3, 0x4E, esc_text.c_str());
        EXPECT_EQ(hl::cell_char(R + 3, k.heading_col - 1), 'A') << what;
        EXPECT_EQ(hl::cell_attr(R + 3, k.heading_col), 0x4E) << what;
        EXPECT_EQ(hl::cell_char(R + 3, k.heading_col + 1), 'C') << what;
        EXPECT_EQ(hl::cell_attr(R + 3, k.heading_col + 1), 0x70) << what;
        EXPECT_EQ(hl::cell_char(R + 3, k.heading_col + 2), 'D') << what;
        EXPECT_EQ(hl::cell_attr(R + 3, k.heading_col + 2), 0x70) << what;
        zot::rmwin();
    }
}

TEST_F(Windows, AnUnknownShadowIsNoShadow) {
    paint_pattern();
    const Screen before = snapshot();
    const std::size_t used = hl::heap_used();
    ASSERT_EQ(zot::newwin(R, C, ROWS, COLS, 0x1F, 1, "", 7), 1);
    EXPECT_EQ(zot::cw->botr, R + ROWS);
    EXPECT_EQ(zot::cw->botc, C + COLS);
    EXPECT_EQ(hl::heap_used(), used + std::size_t{zot::zotwin_heap_bytes} + 2 * 6 * 22);
    // Row 10 is where either shadow would put its lower strip, and the pattern has no attribute 8,
    // so an 8 here could only be a shadow.
    for (int c = C; c <= C + COLS; ++c) EXPECT_NE(hl::cell_attr(R + ROWS, c), 8) << "column " << c;
    zot::rmwin();
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
