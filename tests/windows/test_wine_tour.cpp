// The Windows build of the tour, zotdemo.exe with the Windows console, run
// in Wine on a pseudo-terminal. Wine's console turns what the program writes
// with WriteConsoleOutputW into escape sequences and the bytes typed into
// console key events, so libvterm shows the picture and the keys go in as a
// user's would.
//
// Run by scripts/windows.sh, which sets:
//   ZOT_WINE     the wine64 loader
//   ZOT_WINE_EXE the zotdemo.exe to run
//   WINEPREFIX   a prefix made for the run, its server started
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pty_expect.h"

namespace {

constexpr int patience_ms = 20000;  // a bound for slow machines and Wine's start, never a speed goal

const std::string key_enter = "\r";
const std::string key_esc = "\x1b";
const std::string key_down = "\x1b[B";

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The pseudo-terminal's program: the demo in Wine, Wine quiet.
pty::session start_tour() {
    pty::options opt;
    opt.env = {{"WINEDEBUG", "-all"}, {"LANG", "C.UTF-8"}};
    return pty::session({env_or_empty("ZOT_WINE"), env_or_empty("ZOT_WINE_EXE")}, opt);
}

using pty::shows;

// The shared checks (pty_expect.h) with this file's patience.
::testing::AssertionResult comes_up(pty::session& s, int row, int col, const std::string& text) {
    return pty::comes_up(s, row, col, text, patience_ms);
}
::testing::AssertionResult glyph_comes_up(pty::session& s, int row, int col, char32_t glyph) {
    return pty::glyph_comes_up(s, row, col, glyph, patience_ms);
}

// Waits until pred has held for hold_ms on end.
bool holds_for(pty::session& s, const std::function<bool()>& pred, int hold_ms, int timeout_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    bool holding = false;
    auto since = clock::now();
    while (clock::now() < deadline) {
        s.pump(10);
        if (!pred()) {
            holding = false;
        } else if (!holding) {
            holding = true;
            since = clock::now();
        } else if (clock::now() - since >= std::chrono::milliseconds(hold_ms)) {
            return true;
        }
    }
    return false;
}

// One key, then a pause: Wine takes a key that follows another at once for
// Alt with that key, and a lone ESC needs a moment to be one.
void press(pty::session& s, const std::string& key) {
    s.send(key);
    s.wait_quiet(150, 2000);
}

void type(pty::session& s, const std::string& text) {
    for (const char c : text) press(s, std::string(1, c));
}

// The PC colour n as Wine shows it: SGR 30-37/90-97, so an ANSI index (red
// in bit 0), with grey on black as the terminal's default colours.
pty::colour ansi(int pc) {
    pty::colour c;
    c.kind = pty::colour::indexed;
    c.index = ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
    return c;
}

// After the program: the terminal's modes and its cursor as before.
void expect_console_back(const pty::session& s) {
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
    EXPECT_TRUE(s.cursor_visible());
}

// From the start to the menu: title screen, the name prompt, a name, the greeting.
void to_the_menu(pty::session& s) {
    ASSERT_NO_FATAL_FAILURE(pty::title_and_prompt_come_up(s, patience_ms));
    // The title in white on blue.
    EXPECT_EQ(s.fg(2, 30), ansi(15)) << to_string(s.fg(2, 30));
    EXPECT_EQ(s.bg(2, 30), ansi(1)) << to_string(s.bg(2, 30));

    type(s, "Ada");
    ASSERT_TRUE(comes_up(s, 8, 26, "Ada"));
    press(s, key_enter);
    ASSERT_TRUE(comes_up(s, 8, 34, "Thanks, Ada!"));
    EXPECT_EQ(s.glyph(6, 32), U'╔') << s.describe();
    EXPECT_EQ(s.glyph(10, 47), U'╝') << s.describe();
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));
    ASSERT_TRUE(comes_up(s, 16, 28, "Showmenu() Demo"));
    EXPECT_EQ(s.glyph(8, 26), U'┌');
}

// Menu item n (0 the first) chosen with Down and Enter.
void choose(pty::session& s, int n) {
    for (int i = 0; i < n; ++i) press(s, key_down);
    press(s, key_enter);
}

TEST(WineTour, TitleNameGreetingMenuAPageTheFillDemoAndOut) {
    pty::session s = start_tour();
    ASSERT_TRUE(s.started());
    ASSERT_NO_FATAL_FAILURE(to_the_menu(s));  // its ASSERTs end only the helper

    // The clearscr() page, 10 x 60 at row 8, column 10; ESC back to the menu.
    choose(s, 1);
    ASSERT_TRUE(comes_up(s, 8, 33, "[ clearscr() ]"));
    EXPECT_TRUE(glyph_comes_up(s, 17, 69, U'┘'));
    ASSERT_TRUE(comes_up(s, 12, 14, "clearscr(int NormColor,int BrightColor,char *Title);"));
    press(s, key_esc);
    ASSERT_TRUE(comes_up(s, 24, 19, "Select a demo to view or press ESC to Quit."));
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));

    // The fill() page, then its 750 blocks in a window, then the menu again.
    choose(s, 4);
    ASSERT_TRUE(s.wait_until([&] { return shows(s, "[ fill() ]"); }, patience_ms)) << s.describe();
    press(s, "x");
    ASSERT_TRUE(s.wait_until([&] { return shows(s, "Press any key to return to the menu"); }, patience_ms))
        << s.describe();
    EXPECT_TRUE(shows(s, " Fill Demonstration ")) << s.describe();
    press(s, "x");
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));

    press(s, key_esc);
    ASSERT_TRUE(comes_up(s, 13, 17, "Okay, we're all done for now.  Press any key: "));
    press(s, "x");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0) << s.stderr_text();
    expect_console_back(s);
    // The tour's last picture, a screen of blanks, drawn whole before the
    // console went back: Wine's terminal keeps showing it.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row << "\n" << s.describe();
}

// CPU time of the children reaped so far, in seconds.
double children_cpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// ESC at the prompt ends the tour with status 1. Before it the tour waits
// three seconds for a key, and waiting costs no CPU: the program is asleep
// for most of its life (a program that spins burns CPU all along).
TEST(WineTour, EscAtTheNamePromptEndsWithStatus1AndWaitingCostsNothing) {
    const double cpu_before = children_cpu();
    const auto start = std::chrono::steady_clock::now();
    pty::session s = start_tour();
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(comes_up(s, 24, 20, "Enter your name now.  Press ESC to exit."));
    s.pump(3000);
    s.wait_quiet(3000, 4000);
    press(s, key_esc);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 1) << s.stderr_text();
    expect_console_back(s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = children_cpu() - cpu_before;
    EXPECT_LT(cpu, 0.25 * wall) << "CPU " << cpu << " s over " << wall << " s of life";
}

// The help line's last notice blinks yellow on red for two seconds: its
// characters turn red and back at 16 frames each (0.27 s), and once
// the steady help line is up nothing more is written while the tour waits.
TEST(WineTour, BlinkingCellsBlinkAndASteadyScreenStaysQuiet) {
    pty::session s = start_tour();
    ASSERT_TRUE(s.started());
    ASSERT_NO_FATAL_FAILURE(to_the_menu(s));  // its ASSERTs end only the helper
    choose(s, 2);
    ASSERT_TRUE(s.wait_until([&] { return shows(s, "[ helpline() ]"); }, patience_ms)) << s.describe();
    press(s, "x");
    const std::string notice = "Now we're REALLY trying be noticed!";
    const int col = 40 - static_cast<int>(notice.size()) / 2;
    // Only the foreground: Wine 8 writes grey on a colour (the sweep's 47h)
    // as the default colours and then leaves the background out.
    auto notice_in = [&](int fg) { return pty::shows_at(s, 24, col, notice) && s.fg(24, col) == ansi(fg); };
    // The sweep before shows yellow and red foregrounds too, but for a few
    // milliseconds each; a blink phase lasts 267 ms.
    ASSERT_TRUE(holds_for(s, [&] { return notice_in(14); }, 150, patience_ms)) << s.describe();
    EXPECT_TRUE(holds_for(s, [&] { return notice_in(4); }, 150, 1000)) << "never off\n" << s.describe();
    EXPECT_TRUE(holds_for(s, [&] { return notice_in(14); }, 150, 1000)) << "never on again\n" << s.describe();
    ASSERT_TRUE(s.wait_until([&] { return shows(s, "Press any key to return to the menu"); }, patience_ms))
        << s.describe();
    EXPECT_TRUE(s.wait_quiet(300, 2000));
    const std::size_t before = s.output().size();
    s.pump(1000);
    EXPECT_EQ(s.output().size(), before) << "wrote while nothing changed";
    press(s, "x");
    ASSERT_TRUE(comes_up(s, 8, 30, "[ Choose Your Poison ]"));
}

// Ctrl-C ends the program at once, through the console's control handler.
TEST(WineTour, CtrlCEndsTheProgram) {
    pty::session s = start_tour();
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(comes_up(s, 24, 20, "Enter your name now.  Press ESC to exit."));
    press(s, "\x03");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0x3A) << s.stderr_text();
    expect_console_back(s);
}

// Without a console (output to a file, input from one): one line on stderr,
// status 2, nothing on stdout.
TEST(WineTour, NoConsoleIsOneLineAndStatus2) {
    // A name of its own: runs at the same time must not remove each other's.
    const std::string out = testing::TempDir() + "wine_tour_stdout." + std::to_string(getpid());
    const std::string cmd = "WINEDEBUG=-all '" + env_or_empty("ZOT_WINE") + "' '" + env_or_empty("ZOT_WINE_EXE") +
                            "' </dev/null 2>&1 >'" + out + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) err += buf;
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    // The C run-time's text mode ends the line Windows' way.
    EXPECT_EQ(err, "zotdemo: standard input and output must be a console\r\n");
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), EOF) << "wrote to stdout";
    std::fclose(f);
    std::remove(out.c_str());
}

}  // namespace
