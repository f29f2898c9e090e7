// The harness itself, on a plain shell: output reaches the emulator, keys
// reach the program, resizes, signals and exit statuses come back.
#include "pty_harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

namespace {

const char* const shell = "/bin/sh";

TEST(PtyHarness, OutputReachesTheEmulatorWithColours) {
    // The cursor starts at row 2, column 3, so A, B and C fill columns 3 to 5 and leave it at
    // column 6. SGR 31 and 44 give palette indexes 1 and 4; 38;2;170;85;0 gives 0xAA5500, as 170
    // is 0xAA and 85 is 0x55.
    pty::session s({shell, "-c", "printf '\\033[2;3H\\033[31;44mAB\\033[38;2;170;85;0mC'"});
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_exit(5000)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_EQ(s.glyph(2, 3), U'A') << s.describe();
    EXPECT_EQ(s.glyph(2, 4), U'B');
    EXPECT_EQ(s.fg(2, 3), (pty::colour{pty::colour::indexed, 1, 0}));
    EXPECT_EQ(s.bg(2, 3), (pty::colour{pty::colour::indexed, 4, 0}));
    EXPECT_EQ(s.fg(2, 5), (pty::colour{pty::colour::rgb, -1, 0xAA5500})) << pty::to_string(s.fg(2, 5));
    EXPECT_EQ(s.fg(1, 1).kind, pty::colour::default_colour);
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 6);
}

// A read from the terminal may end inside a glyph's UTF-8 bytes, right
// after text: the emulator still shows the glyph, at every place it may be cut.
TEST(PtyHarness, AGlyphCutBetweenTwoReadsStillShows) {
    const std::string line = "a\xe2\x98\xba\xf0\x9f\x98\x80" "b";  // a, U+263A, U+1F600, b
    // The line is 9 bytes, so cuts run from 1 to 8: 2 and 3 split U+263A, 5 to 7 split U+1F600,
    // and 1, 4 and 8 fall between characters.
    for (std::size_t cut = 1; cut < line.size(); ++cut) {
        pty::session s({shell, "-c", "printf ready"});
        // The shell must be gone before bytes are fed in by hand, or its own output could land
        // among them; the clear then removes "ready".
        ASSERT_TRUE(s.wait_exit(5000)) << s.describe();
        s.emulate("\x1b[H\x1b[2J");
        s.emulate(line.substr(0, cut));
        s.emulate(line.substr(cut));
        EXPECT_EQ(s.glyph(1, 1), U'a') << "cut after byte " << cut;
        EXPECT_EQ(s.glyph(1, 2), U'\u263a') << "cut after byte " << cut;
        EXPECT_EQ(s.glyph(1, 3), U'\U0001F600') << "cut after byte " << cut;
        EXPECT_EQ(s.glyph(1, 5), U'b') << "cut after byte " << cut << ": the wide glyph takes two cells";
    }
}

TEST(PtyHarness, KeysReachTheProgramAndItsStatusComesBack) {
    pty::session s({shell, "-c", "read line; printf 'got:%s' \"$line\"; exit 3"});
    s.send("hello\r");
    ASSERT_TRUE(s.wait_exit(5000)) << s.describe();
    EXPECT_EQ(s.exit_code(), 3);
    // The terminal's echo of the typed line takes row 1 and its Enter moves down, so the program's
    // answer is on row 2.
    EXPECT_NE(s.row_text(2).find("got:hello"), std::string::npos) << s.describe();
}

TEST(PtyHarness, ResizeReachesTheProgram) {
    // The trap is set before "ready" is printed, so waiting for that word ensures the resize
    // cannot come too early. The sleeps are short because a shell runs a trap only once its
    // foreground command has ended.
    pty::session s({shell, "-c", "trap 'printf \"%s\" \"$(stty size)\"; exit 0' WINCH; printf ready; while :; do sleep 0.05; done"});
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, 5000)) << s.describe();
    s.resize(100, 30);
    ASSERT_TRUE(s.wait_exit(5000)) << s.describe();
    // resize takes columns first, while stty size prints rows first: 100 by 30 reads back as "30
    // 100".
    EXPECT_NE(s.row_text(1).find("30 100"), std::string::npos) << s.describe();
}

TEST(PtyHarness, SignalsAndModesAreSeen) {
    // The sleep outlasts the 5-second wait, so an exit in time is due to the signal. Nothing puts
    // the modes back, so they still differ after the end.
    pty::session s({shell, "-c", "stty raw -echo; printf ready; sleep 10"});
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, 5000)) << s.describe();
    EXPECT_FALSE(pty::same_modes(s.modes_at_start(), s.modes_now()));
    s.signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit(5000)) << s.describe();
    EXPECT_EQ(s.term_signal(), SIGTERM);
    EXPECT_FALSE(pty::mode_diff(s.modes_at_start(), s.modes_now()).empty());
}

TEST(PtyHarness, StderrIsCapturedApart) {
    pty::session s({shell, "-c", "echo oops >&2; exit 2"});
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_code(), 2);
    EXPECT_EQ(s.stderr_text(), "oops\n");
    EXPECT_EQ(s.output(), "");
}

TEST(PtyHarness, UserScreenComesBackAfterTheAlternateScreen) {
    pty::options opt;
    opt.user_screen = "$ prompt";
    // The pause keeps the alternate screen up long enough for the wait below to see the X.
    pty::session s({shell, "-c", "printf '\\033[?1049h\\033[HX'; sleep 0.2; printf '\\033[?1049l'"}, opt);
    ASSERT_TRUE(s.wait_until([&] { return s.alt_screen() && s.glyph(1, 1) == U'X'; }, 5000)) << s.describe();
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_FALSE(s.alt_screen());
    EXPECT_EQ(s.row_text(1).substr(0, 8), "$ prompt") << s.describe();
    // The prompt's 8 characters leave the cursor at column 9, and leaving mode 1049 restores it
    // there.
    EXPECT_EQ(s.cursor_col(), 9);
}

TEST(PtyHarness, HangUpReachesTheProgram) {
    pty::session s({shell, "-c", "printf ready; sleep 10"});
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, 5000)) << s.describe();
    s.hang_up();
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.term_signal(), SIGHUP);
}

// A terminal of ISO 8859-1: each byte a character, C1 controls between,
// the DEC line-drawing set on ESC ( 0; its cursor report counts the bytes.
TEST(PtyHarness, ATerminalThatTakesEachByteAsACharacter) {
    pty::options opt;
    opt.decodes_utf8 = false;
    // Raw mode lets dd read the cursor report without a newline, and -echo keeps it off the
    // screen. Four characters from column 5 end at column 9, so the report, ESC [2;9R, is exactly
    // the 6 bytes dd takes. od spells ESC as 033.
    const char* script =
        "stty raw -echo; printf '\\303\\251\\2332;5H\\351\\033(0qx\\033(Bq\\033[6n'; "
        "dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' \\n' | sed 's/^/\\r\\n/'";
    pty::session s({shell, "-c", script}, opt);
    ASSERT_TRUE(s.wait_exit(5000)) << s.describe();
    EXPECT_EQ(s.glyph(1, 1), U'\u00C3') << s.describe();
    EXPECT_EQ(s.glyph(1, 2), U'\u00A9');
    EXPECT_EQ(s.glyph(2, 5), U'\u00E9') << "0x9B is CSI";
    EXPECT_EQ(s.glyph(2, 6), U'\u2500');
    EXPECT_EQ(s.glyph(2, 7), U'\u2502');
    EXPECT_EQ(s.glyph(2, 8), U'q');
    EXPECT_NE(s.row_text(3).find("033[2;9R"), std::string::npos) << s.describe();
}

TEST(PtyHarness, AFailedStartShowsAsStatus127) {
    // A program that cannot be run is seen only through the exit status, so the wait must come
    // first.
    pty::session s({"/nonexistent/program"});
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_code(), 127);
}

}  // namespace
