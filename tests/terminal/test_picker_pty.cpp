// The picker example on a real terminal: the choice it prints on leaving
// must land on the user's screen after the menu's screen is gone, not on it.
#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"

namespace {

constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

// Starts picker with three items, waits for its menu, sends keys and waits
// for it to end; returns the session for the test to look at.
struct picker_run {
    pty::session s{{PICKER_PATH, "red", "green", "blue"}};
    bool menu_up = s.wait_until([this] { return s.row_text(13).find("green") != std::string::npos; }, patience_ms);
};

TEST(picker_pty, enter_prints_the_highlighted_item_on_the_users_screen) {
    picker_run p;
    ASSERT_TRUE(p.menu_up) << p.s.describe();
    p.s.send("\x1b[B\r");  // Down, Enter
    ASSERT_TRUE(p.s.wait_exit(patience_ms)) << p.s.describe();
    EXPECT_EQ(p.s.exit_code(), 0);
    EXPECT_FALSE(p.s.alt_screen());
    EXPECT_TRUE(p.s.row_text(1).starts_with("green ")) << p.s.describe();
}

TEST(picker_pty, esc_prints_nothing_and_ends_with_status_1) {
    picker_run p;
    ASSERT_TRUE(p.menu_up) << p.s.describe();
    p.s.send("\x1b");
    ASSERT_TRUE(p.s.wait_exit(patience_ms)) << p.s.describe();
    EXPECT_EQ(p.s.exit_code(), 1);
    EXPECT_EQ(p.s.row_text(1), std::string(80, ' ')) << p.s.describe();
}

}  // namespace
