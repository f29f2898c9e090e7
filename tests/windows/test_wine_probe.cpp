// The Windows console on its own, in Wine on a pseudo-terminal: the probe
// program of the terminal tests (tests/terminal/pty_probe.cpp) built for
// Windows, its picture read back through libvterm, its keys typed into the
// terminal, every way out of it.
//
// Run by scripts/windows.sh, which sets:
//   ZOT_WINE       the wine64 loader
//   ZOT_WINE_PROBE the pty_probe.exe to run
//   WINEPREFIX     a prefix made for the run, its server started
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "probe_pattern.h"
#include "pty_expect.h"
#include "pty_harness.h"
#include "core/video.h"

namespace {

constexpr int patience_ms = 20000;  // a bound for slow machines and Wine's start, never a speed goal

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

pty::options wine_options(int cols = 80, int rows = 25) {
    pty::options opt;
    opt.cols = cols;
    opt.rows = rows;
    opt.env = {{"WINEDEBUG", "-all"}, {"LANG", "C.UTF-8"}};
    return opt;
}

// The probe in Wine: pty_probe.exe mode.
std::vector<std::string> probe(const char* mode) { return {env_or_empty("ZOT_WINE"), env_or_empty("ZOT_WINE_PROBE"), mode}; }

// The first cell where the terminal's glyphs differ from the pattern, or
// empty; the cursor where the program put it for a variant (none: -1).
// Glyphs only: Wine 8 loses some backgrounds (see docs/windows.md). Rows
// from_row to to_row.
std::string pattern_mismatch(const pty::session& s, int variant, int cursor_variant, int from_row = 1,
                             int to_row = zot::pc::screen_rows) {
    for (int cell = (from_row - 1) * 80; cell < to_row * 80; ++cell) {
        const int row = cell / 80 + 1, col = cell % 80 + 1;
        const int ch = probe::pattern_char(cell, variant);
        if (s.glyph(row, col) != zot::pc::cp437_unicode(ch))
            return "row " + std::to_string(row) + " col " + std::to_string(col) + ": code " + std::to_string(ch) +
                   " shows U+" + std::to_string(static_cast<unsigned>(s.glyph(row, col)));
    }
    if (cursor_variant >= 0 && (s.cursor_row() != probe::pattern_cursor_row(cursor_variant) ||
                                s.cursor_col() != probe::pattern_cursor_col(cursor_variant)))
        return "cursor at row " + std::to_string(s.cursor_row()) + " col " + std::to_string(s.cursor_col());
    return {};
}

::testing::AssertionResult shows_pattern(pty::session& s, int variant) {
    if (s.wait_until([&] { return pattern_mismatch(s, variant, variant).empty(); }, patience_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pattern_mismatch(s, variant, variant) << "\n" << s.describe();
}

// Every code 0..255 as its glyph, and the cursor where the program put it;
// the next picture replaces it.
TEST(WineProbe, ShowsEveryGlyphOfTheArray) {
    pty::session s(probe("pattern"), wine_options());
    ASSERT_TRUE(shows_pattern(s, 0));
    s.send("n");
    ASSERT_TRUE(shows_pattern(s, 1));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

// In a larger console the picture sits at the top left.
TEST(WineProbe, SitsTopLeftOfALargerConsole) {
    pty::session s(probe("pattern"), wine_options(100, 30));
    ASSERT_TRUE(shows_pattern(s, 0));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
}

// Each way out ends with its status, the terminal's modes and cursor as before.
TEST(WineProbe, EveryWayOutEndsWithItsStatus) {
    struct way {
        const char* name;
        const char* key;
        int status;
        int last_variant;  // the picture shown at the end (the cursor stays where variant 0 put it)
    } ways[] = {
        {"return from main", "q", 0, 0},
        {"exit(3)", "x", 3, 0},
        {"ESC returns 27", "\x1b", 27, 0},
        {"exit(4) right after stores: the last picture still shows", "e", 4, 1},
    };
    for (const way& w : ways) {
        pty::session s(probe("pattern"), wine_options());
        ASSERT_TRUE(shows_pattern(s, 0)) << w.name;
        s.send(w.key);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << w.name << "\n" << s.describe();
        EXPECT_EQ(s.exit_code(), w.status) << w.name;
        EXPECT_EQ(pattern_mismatch(s, w.last_variant, 0), "") << w.name << "\n" << s.describe();
        EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << w.name;
        EXPECT_TRUE(s.cursor_visible()) << w.name;
    }
}

// end_console: the picture owed shows, then the console is the user's
// buffer again, where what the program prints shows and a line typed is
// read with the console's own line editing; the next store takes it again,
// the whole picture with it.
TEST(WineProbe, EndConsoleGivesTheConsoleBackAndAStoreTakesItAgain) {
    pty::session s(probe("end"), wine_options());
    ASSERT_TRUE(shows_pattern(s, 0));
    s.send("e");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "given back"); }, patience_ms)) << s.describe();
    // Wine's terminal goes on from where the picture left its cursor (row
    // 13): above it, the picture owed.
    EXPECT_EQ(pattern_mismatch(s, 1, -1, 1, 12), "") << "the picture owed\n" << s.describe();
    for (const char c : std::string("hello\r")) {  // a pause behind each, as Wine wants
        s.send(std::string(1, c));
        s.wait_quiet(100, 2000);
    }
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "read: hello"); }, patience_ms)) << s.describe();
    s.send("\r");
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).starts_with("again "); }, patience_ms)) << s.describe();
    EXPECT_TRUE(s.wait_until([&] { return pattern_mismatch(s, 1, -1, 2).empty(); }, patience_ms))
        << pattern_mismatch(s, 1, -1, 2) << "\n" << s.describe();
    s.send("x");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 3);
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
    EXPECT_TRUE(s.cursor_visible());
}

// getch_within on the console's timer: no less than its time where no key
// comes, and a key that comes meanwhile taken.
TEST(WineProbe, GetchWithinWaitsItsTimeAndTakesAKeyThatComes) {
    pty::session s(probe("within"), wine_options());
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(3).starts_with("none after "); }, patience_ms)) << s.describe();
    for (const int row : {2, 3}) EXPECT_GE(std::stoi(s.row_text(row).substr(11)), 300) << s.describe();
    s.send("a");
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, "97 "); }, patience_ms)) << s.describe();
    s.wait_quiet(150, 2000);
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

// A key typed once the picture is up but before the program has read any
// stays off the screen: the terminal is out of its echoing line mode from
// the start (Wine's console otherwise leaves it there until the first read).
// The probe's frames mode draws for a second and never reads; the key is a
// character code page 437 lacks, so only an echo could write it.
TEST(WineProbe, AKeyTypedBeforeTheFirstReadIsNotEchoed) {
    const std::string euro = "\xe2\x82\xac";
    pty::session s(probe("frames"), wine_options());
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find_first_not_of(' ') != std::string::npos; }, patience_ms))
        << s.describe();
    s.send(euro);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_EQ(s.output().find(euro), std::string::npos) << "echoed\n" << s.describe();
}

// Keys typed into the terminal reach getch as PC codes, through Wine's
// console events and the console's mapping. Home and End as Wine knows them
// (ESC [ H, ESC [ F).
TEST(WineProbe, KeysArriveAsPcCodes) {
    const pty::key_case table[] = {
        {"letter", "a", "97"},
        {"Up", "\x1b[A", "328"},
        {"Down in application mode", "\x1bOB", "336"},
        {"Ctrl-Left", "\x1b[1;5D", "371"},
        {"Alt-Up", "\x1b[1;3A", "408"},
        {"Home", "\x1b[H", "327"},
        {"End", "\x1b[F", "335"},
        {"PgUp", "\x1b[5~", "329"},
        {"PgDn", "\x1b[6~", "337"},
        {"Ins", "\x1b[2~", "338"},
        {"Del", "\x1b[3~", "339"},
        {"F1", "\x1bOP", "315"},
        {"F5", "\x1b[15~", "319"},
        {"F12", "\x1b[24~", "390"},
        {"Shift-F1", "\x1b[1;2P", "340"},
        {"Shift-Tab", "\x1b[Z", "271"},
        {"Tab", "\t", "9"},
        {"Backspace", "\x7f", "8"},
        {"Enter", "\r", "13"},
        {"Ctrl-A", "\x01", "1"},
        {"e acute in UTF-8", "\xc3\xa9", "130"},
        {"lone ESC", "\x1b", "27"},
    };
    pty::session s(probe("keys"), wine_options());
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms)) << s.describe();
    // A pause behind each key, or Wine takes the next key for Alt with it.
    pty::keys_arrive(s, table, 150, patience_ms);
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

// A flood of keys (a paste, keys piled up while the program was busy) costs
// the program no more than the type-ahead's bound of work: after 20,000 keys
// it has worked through what it kept and stands idle within moments, not
// after showing every one of them, and ESC typed then is read.
TEST(WineProbe, AFloodOfKeysIsBoundedAndEscStillComes) {
    pty::session s(probe("keys"), wine_options());
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms)) << s.describe();
    s.send(std::string(20000, 'a'));
    ASSERT_TRUE(s.wait_quiet(500, patience_ms)) << "still showing the flood's keys\n" << s.describe();
    s.send("\x1b");
    const auto esc_shown = [&] {
        for (int row = 2; row <= 25; ++row)
            if (s.row_text(row).find("27 ") == 0) return true;
        return false;
    };
    ASSERT_TRUE(s.wait_until(esc_shown, patience_ms)) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

}  // namespace
