// The tour's start-up, main menu and closing, run whole against queued keys.
#include "test_demo_support.h"

namespace {

using namespace demo_test;

using StartUp = DemoTest;

TEST_F(StartUp, TitleScreenWithTheNamePrompt) {
    const outcome o = run();
    ASSERT_EQ(o.how, outcome::waiting) << to_string(o);
    // The frame and its title bar.
    EXPECT_EQ(hl::cell_char(1, 1), 213);
    EXPECT_EQ(hl::cell_char(25, 80), 190);
    const std::string title = "  ZOT Screen Stuff Demo  ";
    EXPECT_TRUE(shows(2, 28, title));
    EXPECT_EQ(attr_mismatch(2, 28, 1, static_cast<int>(title.size()), 31), "");
    EXPECT_EQ(hl::cell_char(2, 27), 176);
    // The work area in light shade, where no window covers it.
    for (int row = 4; row <= 22; ++row) {
        if (row >= 7 && row <= 10) continue;
        EXPECT_EQ(cells(row, 2, 78), std::string(78, '\xB0')) << "row " << row;
        EXPECT_EQ(attr_mismatch(row, 2, 1, 78, 30), "") << "row " << row;
    }
    expect_helpline("Enter your name now.  Press ESC to exit.", 30, "name prompt");
    // The prompt window and the empty field inside it, the cursor on its first cell.
    expect_box({7, 24, 3, 34, 78, 1, "Please enter your name here", zot::SH_RIGHT}, "prompt");
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(zot::cw->topr, 7);
    EXPECT_EQ(zot::cw->topc, 24);
    EXPECT_EQ(cells(8, 26, 30), std::string(30, ' '));
    EXPECT_EQ(attr_mismatch(8, 26, 1, 30, 112), "");
    EXPECT_EQ(hl::cell_attr(8, 25), 78);
    EXPECT_EQ(hl::cell_attr(8, 56), 78);
    EXPECT_EQ(hl::cursor_row(), 8);
    EXPECT_EQ(hl::cursor_col(), 26);
}

TEST_F(StartUp, TypedNameShowsInTheField) {
    hl::type("Ada");
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_TRUE(shows(8, 26, "Ada "));
    EXPECT_EQ(attr_mismatch(8, 26, 1, 30, 112), "");
    EXPECT_EQ(hl::cursor_col(), 29);
}

// The greeting is up only during its two-second pause; by the menu it has
// gone again, with the prompt, and the title screen shows whole around the menu.
TEST_F(StartUp, GreetingPausesTwoSecondsAndTheMenuFollows) {
    enter_name("");
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(hl::elapsed_ms(), 2000);
    expect_menu(0, "first menu");
    ASSERT_EQ(windows().size(), 1u) << "only the menu is open";
    EXPECT_EQ(hl::heap_used(), window_bytes(10, 29, zot::SH_LEFT));
    for (int row = 4; row <= 7; ++row) EXPECT_EQ(cells(row, 2, 78), std::string(78, '\xB0')) << "row " << row;
    EXPECT_EQ(cells(8, 2, 22), std::string(22, '\xB0'));
    EXPECT_EQ(attr_mismatch(7, 2, 1, 78, 30), "") << "the prompt's shadow has gone";
}

TEST_F(StartUp, EscAtTheNamePromptEndsWithStatusOneAfterTheGreeting) {
    hl::type("Ada");
    hl::press(zot::KEY_ESC);
    const outcome o = run();
    ASSERT_EQ(o.how, outcome::exited) << to_string(o);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(hl::elapsed_ms(), 2000) << "the greeting still shows for two seconds";
    EXPECT_TRUE(whole_screen_blank_grey());
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(hl::heap_used(), 0u);
}

TEST_F(StartUp, EscAtTheMenuShowsTheClosingMessage) {
    enter_name("Ada");
    hl::press(zot::KEY_ESC);
    ASSERT_EQ(run().how, outcome::waiting);
    // One line of 46 bytes: a 3 x 50 box at row 12, column 15, left shadow.
    expect_box({12, 15, 3, 50, 78, 1, "", zot::SH_LEFT}, "closing message");
    EXPECT_TRUE(shows(13, 17, "Okay, we're all done for now.  Press any key: "));
    EXPECT_EQ(attr_mismatch(24, 2, 1, 78, 31), "");
    EXPECT_EQ(cells(24, 2, 78), std::string(78, ' '));
}

TEST_F(StartUp, AKeyAfterTheClosingMessageClearsTheScreenAndReturnsZero) {
    enter_name("Ada");
    hl::press(zot::KEY_ESC);
    any_key();
    const outcome o = run();
    ASSERT_EQ(o.how, outcome::returned) << to_string(o);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(whole_screen_blank_grey());
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(hl::heap_used(), 0u);
}

TEST_F(StartUp, ShowmenuItemBringsTheMenuBackAtOnce) {
    enter_name("");
    hl::press(zot::KEY_END);
    hl::press(zot::KEY_ENTER);
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "menu after Showmenu() Demo");
    EXPECT_EQ(hl::elapsed_ms(), 2000);
    EXPECT_EQ(windows().size(), 1u);
}

// A second run in the same process starts from an empty name, as a fresh
// program would: the field shows nothing of the first run's name.
TEST_F(StartUp, EveryRunStartsFromEmptyState) {
    enter_name("Zed");
    hl::press(zot::KEY_ESC);
    any_key();
    ASSERT_EQ(run().how, outcome::returned);
    fresh_console();
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(cells(8, 26, 30), std::string(30, ' '));
    EXPECT_EQ(hl::cursor_col(), 26);
}

// Without heap for the prompt window the field still comes up where the
// window would have put it, and the tour goes on.
TEST_F(StartUp, NoHeapForThePromptWindow) {
    hl::set_heap_limit(0);
    hl::type("Ada");
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(hl::cell_char(7, 24), 176) << "no prompt box";
    EXPECT_TRUE(shows(8, 26, "Ada"));
    EXPECT_EQ(attr_mismatch(8, 26, 1, 30, 112), "");
}

TEST_F(StartUp, NoHeapAtAllStillRunsToTheEnd) {
    hl::set_heap_limit(0);
    enter_name("Ada");
    hl::press(zot::KEY_ESC);
    any_key();
    const outcome o = run();
    ASSERT_EQ(o.how, outcome::returned) << to_string(o);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(hl::elapsed_ms(), 2000);
    EXPECT_TRUE(whole_screen_blank_grey());
}

}  // namespace
