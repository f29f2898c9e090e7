// Giving the terminal back and going on (end_console) on a pseudo-terminal:
// the terminal as every way out leaves it, what the program prints and
// reads its own, the screen taken again by the next console call; and
// getch_within's bounded wait. With the probe program and the C example.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "cell_look.h"
#include "core/cp437.h"
#include "probe_pattern.h"
#include "pty_expect.h"
#include "pty_harness.h"
#include "core/video.h"

namespace {

const std::string probe = PTY_PROBE;
constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

const std::string leave_alt = "\x1b[?1049l";

// The first cell from row `from` on whose glyph differs from the probe's
// pattern, or empty.
std::string pattern_rows_mismatch(const pty::session& s, int variant, int from) {
    for (int cell = (from - 1) * zot::pc::screen_cols; cell < zot::pc::screen_cells; ++cell) {
        const int row = cell / zot::pc::screen_cols + 1, col = cell % zot::pc::screen_cols + 1;
        const auto ch = static_cast<unsigned char>(probe::pattern_char(cell, variant));
        const auto attr = static_cast<unsigned char>(probe::pattern_attr(cell, variant));
        const bool ok = look::blank_cell(ch, attr) ? look::blank_glyph(s.glyph(row, col)) || s.fg(row, col) == s.bg(row, col)
                                                   : s.glyph(row, col) == zot::pc::cp437_unicode(ch);
        if (!ok) return "row " + std::to_string(row) + " col " + std::to_string(col);
    }
    return {};
}

::testing::AssertionResult shows_rows(pty::session& s, int variant, int from) {
    if (s.wait_until([&] { return pattern_rows_mismatch(s, variant, from).empty(); }, patience_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pattern_rows_mismatch(s, variant, from) << "\n" << s.describe();
}

// The terminal as the program found it: its modes, the user's screen, the
// cursor shown, the mouse's reports off.
void expect_given_back(const pty::session& s, const std::string& user_screen) {
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
    EXPECT_FALSE(s.alt_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_FALSE(s.mouse_reports());
    EXPECT_EQ(s.row_text(1).substr(0, user_screen.size()), user_screen) << s.describe();
}

// end_console leaves the terminal as every way out does, before anything
// the program prints after it; the program then reads a line in the
// terminal's own modes (echoed, edited by the terminal), and its next store
// takes the screen again, the mouse with it.
TEST(EndConsolePty, GivesTheTerminalBackAndTheNextConsoleCallTakesItAgain) {
    pty::options opt;
    opt.user_screen = "user$ ";
    pty::session s({probe, "end"}, opt);
    ASSERT_TRUE(shows_rows(s, 0, 1));
    EXPECT_TRUE(s.mouse_reports());
    s.send("e");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "given back"); }, patience_ms)) << s.describe();
    expect_given_back(s, opt.user_screen);
    const std::string& out = s.output();
    EXPECT_LT(out.find(leave_alt), out.find("given back")) << "the terminal back before the printing";

    s.send("helo\x7flo\r");  // the terminal's own line editing: a backspace
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "read: hello"); }, patience_ms)) << s.describe();
    s.send("\r");
    ASSERT_TRUE(s.wait_until([&] { return s.alt_screen() && s.picture_row(1).starts_with("again "); }, patience_ms))
        << s.describe();
    EXPECT_TRUE(shows_rows(s, 1, 2)) << "the whole screen again";
    EXPECT_TRUE(s.mouse_reports());
    EXPECT_LT(out.find("read: hello"), out.rfind("\x1b[?1049h")) << "taken again after the printing";
    s.send("x");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 3);
    expect_given_back(s, opt.user_screen);
    // The user's screen as the program left it between its screens.
    EXPECT_EQ(s.row_text(1).substr(0, 16), "user$ given back") << s.describe();
    EXPECT_EQ(s.row_text(2).substr(0, 6), "hello ") << "echoed, as edited\n" << s.describe();
    EXPECT_EQ(s.row_text(3).substr(0, 12), "read: hello ") << s.describe();
}

// start_console after end_console takes the same terminal again, whole.
TEST(EndConsolePty, StartConsoleTakesTheTerminalAgain) {
    pty::session s({probe, "end-start"});
    ASSERT_TRUE(shows_rows(s, 0, 1));
    s.send("e");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "given back"); }, patience_ms)) << s.describe();
    EXPECT_FALSE(s.alt_screen());
    s.send("\r");
    ASSERT_TRUE(s.wait_until([&] { return s.alt_screen() && s.row_text(1).starts_with("again, started "); },
                             patience_ms))
        << s.describe();
    EXPECT_TRUE(shows_rows(s, 1, 2));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
    expect_given_back(s, "");
}

// Once given back, Ctrl-Z and the resize signal are the program's as before
// it started the console: Ctrl-Z stops it (the shell's job control), and
// going on takes nothing back until the program asks.
TEST(EndConsolePty, CtrlZAfterItStopsTheProgramAsBefore) {
    pty::options opt;
    opt.job_control = true;
    pty::session s({probe, "end"}, opt);
    ASSERT_TRUE(shows_rows(s, 0, 1));
    s.send("e");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "given back"); }, patience_ms)) << s.describe();
    const std::size_t before = s.output().size();
    s.send("\x1a");
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); }, patience_ms)) << "Ctrl-Z did not stop it\n" << s.describe();
    s.signal(SIGCONT);
    s.resize(100, 30);
    EXPECT_TRUE(s.wait_quiet(200, patience_ms));
    EXPECT_EQ(s.output().substr(before), "^Z") << "wrote while the terminal was not its own (but the echo)";
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
    s.send("\r");
    ASSERT_TRUE(s.wait_until([&] { return s.alt_screen() && s.picture_row(1).starts_with("again "); }, patience_ms))
        << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

// Where the terminal has no alternate screen, the picture owed at
// end_console is what stays above the program's printing.
TEST(EndConsolePty, SendsThePictureOwedFirst) {
    pty::options opt;
    opt.alternate_screen = false;
    pty::session s({probe, "end"}, opt);
    ASSERT_TRUE(shows_rows(s, 0, 1));
    s.send("e");  // the next picture stored at once, with no frame on the way
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "given back"); }, patience_ms)) << s.describe();
    // The printing lands where leaving put the cursor back: row 1.
    EXPECT_TRUE(pattern_rows_mismatch(s, 1, 3).empty()) << pattern_rows_mismatch(s, 1, 3) << "\n" << s.describe();
    s.send("\r");
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).starts_with("again "); }, patience_ms)) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

// getch_within shows the picture, then waits no less than its time where
// no key comes, and takes a key that comes meanwhile.
TEST(EndConsolePty, GetchWithinWaitsItsTimeAndTakesAKeyThatComes) {
    pty::session s({probe, "within"});
    ASSERT_TRUE(pty::comes_up(s, 1, 1, "within ====", patience_ms));
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(3).starts_with("none after "); }, patience_ms)) << s.describe();
    for (const int row : {2, 3}) {
        const int ms = std::stoi(s.row_text(row).substr(11));
        EXPECT_GE(ms, 300) << s.describe();
    }
    s.send("a");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "97 "); }, patience_ms)) << s.describe();
    s.send("\x1b[A");  // an extended key, in its two halves
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "328 "); }, patience_ms)) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

#ifdef GREET_PATH
// The C example: its greeting printed after zot_end_console lands on the
// user's screen, below the prompt, with the terminal as it was.
TEST(EndConsolePty, TheCExamplePrintsItsGreetingOnTheUsersScreen) {
    pty::options opt;
    opt.user_screen = "user$ ";
    pty::session s({GREET_PATH, "Hi"}, opt);
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "[ Your name ]"); }, patience_ms)) << s.describe();
    s.send("Ada\r");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "Hi, Ada!"); }, patience_ms)) << s.describe();
    s.send("x");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
    expect_given_back(s, opt.user_screen);
    EXPECT_TRUE(s.row_text(1).starts_with("user$ Hi, Ada!")) << s.describe();
}
#endif

}  // namespace
