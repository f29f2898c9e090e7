// The real tour on a real pseudo-terminal: from the title screen through a
// name, the greeting, the menu and one page to the closing message and back
// to the user's terminal as it was.
#include <gtest/gtest.h>

#include <string>

#include "pty_expect.h"

namespace {

const std::string zotdemo = ZOTDEMO_PATH;
constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

const std::string key_enter = "\r";
const std::string key_esc = "\x1b";
const std::string key_down = "\x1b[B";

// The shared checks (pty_expect.h) with this file's patience.
::testing::AssertionResult comes_up(pty::session& s, int row, int col, const std::string& text) {
    return pty::comes_up(s, row, col, text, patience_ms);
}
::testing::AssertionResult glyph_comes_up(pty::session& s, int row, int col, char32_t glyph) {
    return pty::glyph_comes_up(s, row, col, glyph, patience_ms);
}

TEST(DemoPty, ATourFromTheNameToTheClosingMessage) {
    pty::options opt;
    opt.user_screen = "$ ";
    pty::session s({zotdemo}, opt);
    ASSERT_TRUE(s.started());

    // Title screen and the name prompt.
    ASSERT_NO_FATAL_FAILURE(pty::title_and_prompt_come_up(s, patience_ms));

    s.send("Ada");
    ASSERT_TRUE(comes_up(s, 8, 26, "Ada"));

    // The greeting: "Thanks, Ada!" is 12 long, so a 5 x 16 double box at row 6, column 32.
    s.send(key_enter);
    ASSERT_TRUE(comes_up(s, 8, 34, "Thanks, Ada!"));
    EXPECT_EQ(s.glyph(6, 32), U'╔') << s.describe();
    EXPECT_EQ(s.glyph(10, 47), U'╝') << s.describe();

    // The menu, once the greeting has had its two seconds.
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));
    ASSERT_TRUE(comes_up(s, 9, 28, "Run through all the demos"));
    ASSERT_TRUE(comes_up(s, 16, 28, "Showmenu() Demo"));
    EXPECT_EQ(s.glyph(8, 26), U'┌');

    // One page: the clearscr() page, 10 x 60 at row 8, column 10.
    s.send(key_down);
    s.send(key_enter);
    ASSERT_TRUE(comes_up(s, 8, 33, "[ clearscr() ]"));
    EXPECT_TRUE(glyph_comes_up(s, 17, 69, U'┘'));
    ASSERT_TRUE(comes_up(s, 12, 14, "clearscr(int NormColor,int BrightColor,char *Title);"));

    // ESC leaves the page for the menu, ESC at the menu brings the closing message.
    s.send(key_esc);
    ASSERT_TRUE(comes_up(s, 24, 19, "Select a demo to view or press ESC to Quit."));
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));
    s.send(key_esc);
    ASSERT_TRUE(comes_up(s, 13, 17, "Okay, we're all done for now.  Press any key: "));

    s.send("x");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0) << s.stderr_text();
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
    EXPECT_FALSE(s.alt_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.row_text(1).substr(0, opt.user_screen.size()), opt.user_screen) << s.describe();
}

TEST(DemoPty, TheTourByTheMouseOnceNamed) {
    pty::options opt;
    opt.user_screen = "$ ";
    pty::session s({zotdemo}, opt);
    ASSERT_NO_FATAL_FAILURE(pty::title_and_prompt_come_up(s, patience_ms));
    EXPECT_TRUE(s.mouse_reports() && s.sgr_mouse()) << "the tour has the mouse on";
    // A click in the name field places the cursor.
    s.send("Ad");
    ASSERT_TRUE(comes_up(s, 8, 26, "Ad"));
    s.click(8, 26);
    s.send("X");
    ASSERT_TRUE(comes_up(s, 8, 26, "Xd")) << "overwritten where the click put the cursor";
    s.send(key_enter);
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));
    ASSERT_TRUE(comes_up(s, 16, 28, "Showmenu() Demo"));

    // A click on "Display() Demo" opens its first page; a click on the page
    // the second, whose click goes back to the menu.
    s.click(12, 30);
    ASSERT_TRUE(comes_up(s, 7, 32, "[ display() pg. 1 ]"));
    EXPECT_TRUE(glyph_comes_up(s, 18, 73, U'┘'));
    s.click(2, 5);
    ASSERT_TRUE(comes_up(s, 4, 31, "[ display() pg. 2 ]"));
    EXPECT_TRUE(glyph_comes_up(s, 21, 74, U'┘'));
    s.click(2, 5);
    ASSERT_TRUE(comes_up(s, 24, 19, "Select a demo to view or press ESC to Quit."));
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));

    s.send(key_esc);
    ASSERT_TRUE(comes_up(s, 13, 17, "Okay, we're all done for now.  Press any key: "));
    s.click(13, 20);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0) << s.stderr_text();
    EXPECT_FALSE(s.mouse_reports());
    EXPECT_FALSE(s.sgr_mouse());
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
    EXPECT_EQ(s.row_text(1).substr(0, opt.user_screen.size()), opt.user_screen) << s.describe();
}

// A link that splits every third status answer (ESC [ 0, then n 40 ms
// later) and lets the answers behind it overtake its rest: the start is
// broken off by the next answer, and its rest still types nothing into the
// name field, at the start (many pictures in flight) as later.
TEST(DemoPty, AStatusAnswerSplitAndOvertakenTypesNothingIntoTheName) {
    for (std::size_t phase = 0; phase < 3; ++phase) {
        pty::options opt;
        opt.answer_with.split_at = 3;
        opt.answer_with.split_gap_ms = 40;
        opt.answer_with.split_every = 3;
        opt.answer_with.split_phase = phase;
        opt.answer_with.rest_overtaken = true;
        pty::session s({zotdemo}, opt);
        ASSERT_NO_FATAL_FAILURE(pty::title_and_prompt_come_up(s, patience_ms));
        ASSERT_TRUE(s.deliver_answers(patience_ms));
        s.send("Alice");
        EXPECT_TRUE(comes_up(s, 8, 26, "Alice ")) << "the first split answer is number " << phase + 1;
    }
}

}  // namespace

// Screen readers and braille displays on a terminal follow its cursor:
// while the menu waits it stands on the highlighted item, while the line
// editor waits at the insertion point.
TEST(DemoPty, TheCursorStandsWhereTheUserLooks) {
    pty::session s({zotdemo});
    ASSERT_TRUE(s.started());
    ASSERT_NO_FATAL_FAILURE(pty::title_and_prompt_come_up(s, patience_ms));
    const auto cursor_at = [&](int row, int col) {
        return s.wait_until([&] { return s.cursor_row() == row && s.cursor_col() == col; }, patience_ms);
    };
    EXPECT_TRUE(cursor_at(8, 26)) << "the empty name field: its start\n" << s.describe();
    s.send("Ada");
    ASSERT_TRUE(comes_up(s, 8, 26, "Ada"));
    EXPECT_TRUE(cursor_at(8, 29)) << "after the name typed\n" << s.describe();
    s.send("\x1b[D\x1b[D");
    EXPECT_TRUE(cursor_at(8, 27)) << "two to the left\n" << s.describe();
    s.send(key_enter);
    ASSERT_TRUE(comes_up(s, 9, 28, "Run through all the demos"));
    EXPECT_TRUE(cursor_at(9, 28)) << "the menu's first item\n" << s.describe();
    s.send(key_down + key_down);
    EXPECT_TRUE(cursor_at(11, 28)) << "the third item, Down twice on\n" << s.describe();
    s.send(key_esc);
    ASSERT_TRUE(comes_up(s, 13, 17, "Okay, we're all done for now.  Press any key: "));
    s.send("x");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
}
