// The terminal console on a real pseudo-terminal, with libvterm as the
// terminal: what it shows equals the screen array, keys arrive as PC codes,
// and every way out leaves the terminal as it was.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "cell_look.h"
#include "core/cp437.h"
#include "latin1_terminal.h"
#include "probe_pattern.h"
#include "pty_expect.h"
#include "pty_harness.h"
#include "terminal/pure/render.h"
#include "vt_model.h"

extern char** environ;

namespace {

const std::string probe = PTY_PROBE;
constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

const std::string enter_alt = "\x1b[?1049h";
const std::string leave_alt = "\x1b[?1049l";

pty::options truecolor(pty::options opt = {}) {
    opt.env.emplace_back("COLORTERM", "truecolor");
    return opt;
}

// A terminal that answers no question in a control string, as urxvt: no
// way to learn that it shows 24-bit colour, nor its cursor's shape.
pty::options answers_nothing(pty::options opt = {}) {
    opt.answer_with.no_dcs = true;
    return opt;
}

// A terminal that keeps a palette a program may set and says its cursor's
// shape, but does not read back 24-bit colour: it gets the 16 colours on
// the PC's palette.
pty::options palette_terminal(pty::options opt = {}) {
    opt.palette = true;
    opt.answer_with.no_sgr_state = true;
    opt.user_cursor_shape = 2;  // a steady block, xterm's own
    return opt;
}

// Whether the terminal's 16 colours are the PC's, each ANSI number showing
// the PC colour it stands for; the first that is not, or empty.
std::string palette_mismatch(const pty::session& s) {
    for (int pc = 0; pc < 16; ++pc) {
        const std::uint32_t shown = s.palette_rgb(zot::pc::render::ansi_index(pc));
        if (shown != zot::pc::render::pc_rgb(pc)) return "PC colour " + std::to_string(pc) + " shows as " + std::to_string(shown);
    }
    return {};
}

// One of the probe's pictures: its glyph and attribute for a cell and
// variant, and the character a code shows as.
struct picture {
    unsigned char (*glyph)(int cell, int variant);
    unsigned char (*attr)(int cell, int variant);
    char32_t (*shown)(int code) = zot::pc::cp437_unicode;
};
constexpr picture pattern_picture{probe::pattern_char, probe::pattern_attr};
constexpr picture runs_picture{probe::runs_char, probe::runs_attr};

// The first cell where the terminal differs from the probe's picture, or empty.
std::string pattern_mismatch(const pty::session& s, int variant, bool rgb, const picture& pic = pattern_picture,
                             int top = 0, int left = 0) {
    for (int cell = 0; cell < zot::pc::screen_cells; ++cell) {
        const int row = cell / 80 + 1 + top, col = cell % 80 + 1 + left;
        const int ch = pic.glyph(cell, variant), attr = pic.attr(cell, variant);
        const auto colour_of = [&](int pc) {
            return rgb ? pty::colour{pty::colour::rgb, -1, zot::pc::render::pc_rgb(pc)}
                       : pty::colour{pty::colour::indexed, zot::pc::render::ansi_index(pc), 0};
        };
        const auto c = static_cast<unsigned char>(ch), a = static_cast<unsigned char>(attr);
        const bool ok = look::blank_cell(c, a)
                            ? (look::blank_glyph(s.glyph(row, col)) || s.fg(row, col) == s.bg(row, col)) &&
                                  s.bg(row, col) == colour_of((attr >> 4) & 7)
                            : s.glyph(row, col) == pic.shown(ch) && s.fg(row, col) == colour_of(attr & 15) &&
                                  s.bg(row, col) == colour_of((attr >> 4) & 7) &&
                                  s.blink(row, col) == ((attr & 0x80) != 0);
        if (!ok) {
            return "row " + std::to_string(row) + " col " + std::to_string(col) + ": code " + std::to_string(ch) +
                   " attr " + std::to_string(attr) + " shows U+" + std::to_string(static_cast<unsigned>(s.glyph(row, col))) +
                   " fg " + pty::to_string(s.fg(row, col)) + " bg " + pty::to_string(s.bg(row, col));
        }
    }
    if (s.cursor_row() != probe::pattern_cursor_row(variant) + top ||
        s.cursor_col() != probe::pattern_cursor_col(variant) + left)
        return "cursor at row " + std::to_string(s.cursor_row()) + " col " + std::to_string(s.cursor_col());
    return {};
}

// Waits until the whole picture shows; the failure message says where not.
::testing::AssertionResult shows_pattern(pty::session& s, int variant, bool rgb, const picture& pic = pattern_picture,
                                         int top = 0, int left = 0) {
    if (s.wait_until([&] { return pattern_mismatch(s, variant, rgb, pic, top, left).empty(); }, patience_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pattern_mismatch(s, variant, rgb, pic, top, left) << "\n" << s.describe();
}

// Whether every cell of the terminal beside the picture standing at (top,
// left) is black (PC black in 24-bit colour, else ANSI black); the first that
// is not, or empty.
std::string surround_mismatch(const pty::session& s, bool rgb, int top, int left) {
    const pty::colour black = rgb ? pty::colour{pty::colour::rgb, -1, 0} : pty::colour{pty::colour::indexed, 0, 0};
    for (int row = 1; row <= s.rows(); ++row)
        for (int col = 1; col <= s.cols(); ++col) {
            if (row > top && row <= top + 25 && col > left && col <= left + 80) continue;
            if (s.bg(row, col) != black || (s.glyph(row, col) != U' '))
                return "row " + std::to_string(row) + " col " + std::to_string(col) + " bg " + pty::to_string(s.bg(row, col));
        }
    return {};
}

// After the program has gone: modes, screen, cursor and colours as before.
void expect_restored(const pty::session& s, const std::string& user_screen, const std::string& label) {
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    EXPECT_FALSE(s.alt_screen()) << label;
    EXPECT_TRUE(s.cursor_visible()) << label;
    EXPECT_EQ(s.row_text(1).substr(0, user_screen.size()), user_screen) << label << "\n" << s.describe();
    EXPECT_EQ(s.cursor_row(), 1) << label;
    EXPECT_EQ(s.cursor_col(), static_cast<int>(user_screen.size()) + 1) << label;
    const std::string& out = s.output();
    ASSERT_GE(out.size(), leave_alt.size()) << label;
    EXPECT_EQ(out.substr(out.size() - leave_alt.size()), leave_alt) << label << ": leaving is the last thing written";
    EXPECT_NE(out.rfind("\x1b[0m"), std::string::npos) << label << ": colours reset";
    EXPECT_TRUE(s.palette_as_at_start()) << label << ": the user's palette back";
    EXPECT_EQ(s.cursor_shape(), s.cursor_shape_at_start()) << label << ": the user's cursor shape back";
}

TEST(TerminalPty, ShowsTheArrayInTrueColour) {
    pty::session s({probe, "pattern"}, truecolor());
    ASSERT_TRUE(shows_pattern(s, 0, true));
    EXPECT_TRUE(s.alt_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_FALSE(pty::same_modes(s.modes_at_start(), s.modes_now())) << "raw mode while running";
    s.send("n");
    EXPECT_TRUE(shows_pattern(s, 1, true)) << "an update after the first picture";
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_EQ(s.stderr_text(), "");
}

TEST(TerminalPty, ShowsTheArrayInSixteenColours) {
    pty::session s({probe, "pattern"}, answers_nothing());
    ASSERT_TRUE(shows_pattern(s, 0, false));
    s.send("n");
    EXPECT_TRUE(shows_pattern(s, 1, false));
}

// The terminal gets the bytes the renderer sent: the tty's output
// processing adds no CR before the LFs of its moves (each already follows a
// CR), and the modes come back as they were.
TEST(TerminalPty, TheTerminalGetsTheMovesAsSentWithNoCarriageReturnAdded) {
    pty::session s({probe, "pattern"}, answers_nothing());
    ASSERT_TRUE(shows_pattern(s, 0, false));
    s.send("n");
    ASSERT_TRUE(shows_pattern(s, 1, false));
    ASSERT_NE(s.output().find("\r\n"), std::string::npos) << "the pictures move down by CR LF";
    EXPECT_EQ(s.output().find("\r\r\n"), std::string::npos) << "a CR added before a LF";
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
}

// Without COLORTERM (xterm drops it, ssh does not pass it on) the colours
// are what the terminal says it shows: 24-bit where the SGR state it reads
// back holds the 24-bit colour just set; else the 16 on the PC's palette
// where it takes one; else the 16 as they are; and as they are where the
// user keeps the terminal's own. The palette comes back when it ends.
TEST(TerminalPty, ColoursAsTheTerminalSaysWithoutColorterm) {
    const struct {
        const char* label;
        pty::options opt;
        const char* zot_palette;
        bool rgb;
        bool pc_palette;
    } cases[] = {
        {"reads back 24-bit colour, as xterm", [] { pty::options o; o.palette = true; return o; }(), nullptr, true, false},
        {"answers nothing, as urxvt", answers_nothing(), nullptr, false, false},
        {"takes a palette", palette_terminal(), nullptr, false, true},
        {"takes a palette, the user keeps the terminal's", palette_terminal(), "terminal", false, false},
        {"reads back 24-bit colour, the user keeps the terminal's", {}, "terminal", false, false},
    };
    for (const auto& c : cases) {
        pty::options opt = c.opt;
        if (c.zot_palette) opt.env.emplace_back("ZOT_PALETTE", c.zot_palette);
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, c.rgb)) << c.label;
        EXPECT_EQ(palette_mismatch(s).empty(), c.pc_palette) << c.label << ": " << palette_mismatch(s);
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << c.label << "\n" << s.describe();
        EXPECT_TRUE(s.palette_as_at_start()) << c.label;
    }
}

// The PC's cursor, a blinking underline, where the terminal has said which
// shape it shows, and that shape back afterwards; left alone where it says
// nothing.
TEST(TerminalPty, ThePalettePutBackIsTheUsersOwnWhateverTheTerminalMakesOfOsc104) {
    const struct {
        const char* label;
        bool ignores_reset, theme;
    } cases[] = {
        {"takes OSC 104, as xterm", false, false},
        {"ignores OSC 104, as urxvt and mlterm", true, false},
        {"a theme set before, OSC 104 taken", false, true},
        {"a theme set before, OSC 104 ignored", true, true},
    };
    for (const auto& c : cases) {
        pty::options opt = palette_terminal();
        opt.palette_ignores_reset = c.ignores_reset;
        opt.palette_theme = c.theme;
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, false)) << c.label;
        EXPECT_EQ(palette_mismatch(s), "") << c.label;
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << c.label << "\n" << s.describe();
        EXPECT_TRUE(s.palette_as_at_start()) << c.label;
    }
}

// On a terminal that draws East Asian Ambiguous characters two columns
// wide, the first cell of the picture the cell does not show as its own
// glyph in one column, or empty: every glyph of a code whose own is not
// ambiguous goes as itself; every other as a glyph the terminal draws in
// one column (never a wide one, whose right half would push the row on),
// expected where it is given (expect, or 0); the colours as ever.
std::string narrow_mismatch(const pty::session& s, char32_t (*expect)(int code),
                            const std::vector<char32_t>& also_wide = {}) {
    for (int cell = 0; cell < zot::pc::screen_cells; ++cell) {
        const int row = cell / 80 + 1, col = cell % 80 + 1;
        const int code = probe::pattern_char(cell, 0), attr = probe::pattern_attr(cell, 0);
        const char32_t own = zot::pc::cp437_unicode(code), shown = s.glyph(row, col);
        const bool ambiguous = vt::east_asian_ambiguous_char(own) ||
                               std::find(also_wide.begin(), also_wide.end(), own) != also_wide.end();
        const char32_t want = expect ? expect(code) : 0;
        const bool glyph_ok = look::blank_cell(static_cast<unsigned char>(code), static_cast<unsigned char>(attr)) ||
                              (!ambiguous ? shown == own
                                          : shown != 0xFFFFFFFF && !vt::east_asian_ambiguous_char(shown) &&
                                                std::find(also_wide.begin(), also_wide.end(), shown) == also_wide.end() &&
                                                (want == 0 || shown == want));
        const bool colours_ok = s.bg(row, col) == pty::colour{pty::colour::indexed, zot::pc::render::ansi_index((attr >> 4) & 7), 0};
        if (!glyph_ok || !colours_ok)
            return "row " + std::to_string(row) + " col " + std::to_string(col) + ": code " + std::to_string(code) +
                   " shows code point " + std::to_string(static_cast<unsigned>(shown)) + " bg " +
                   pty::to_string(s.bg(row, col));
    }
    return {};
}

TEST(TerminalPty, WhereAmbiguousGlyphsAreWideThePictureGoesInGlyphsOfOneColumn) {
    pty::options opt = answers_nothing();
    opt.ambiguous_wide = true;
    pty::session s({probe, "pattern"}, opt);
    const auto expect = [](int code) -> char32_t {
        // The light shade and the vertical rectangle are narrow there: the
        // shades and the full block go as them, the lines as ASCII.
        switch (code) {
            case 0xB1: case 0xB2: return U'\u2591';
            case 0xDB: return U'\u25AE';
            case 0xB3: case 0xBA: return U'|';
            case 0xC4: return U'-';
            case 0xCD: return U'=';
            case 0xDA: case 0xC5: case 0xB5: return U'+';
            default: return 0;
        }
    };
    ASSERT_TRUE(s.wait_until([&] { return narrow_mismatch(s, +expect).empty(); }, patience_ms))
        << narrow_mismatch(s, +expect) << "\n" << s.describe();
    s.send("n");
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_row() == probe::pattern_cursor_row(1); }, patience_ms));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
}

// Each stand-in is measured too: one the terminal draws wide goes as ASCII.
TEST(TerminalPty, AStandInTheTerminalDrawsWideIsNotUsed) {
    pty::options opt = answers_nothing();
    opt.ambiguous_wide = true;
    opt.also_wide = {U'\u25AE', U'\u2591'};
    pty::session s({probe, "pattern"}, opt);
    const auto expect = [](int code) -> char32_t {
        switch (code) {
            case 0xDB: return U'#';
            case 0xB0: return U':';  // its own glyph is wide there
            case 0xB1: case 0xB2: return U'#';
            default: return 0;
        }
    };
    ASSERT_TRUE(s.wait_until([&] { return narrow_mismatch(s, +expect, opt.also_wide).empty(); }, patience_ms))
        << narrow_mismatch(s, +expect, opt.also_wide) << "\n" << s.describe();
}

TEST(TerminalPty, ThePcsCursorWhereTheTerminalSaysItsOwn) {
    for (const bool says : {true, false}) {
        pty::options opt = says ? palette_terminal() : answers_nothing();
        opt.user_cursor_shape = 2;
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, false)) << "says " << says;
        EXPECT_EQ(s.cursor_shape(), says ? 3 : 2) << "says " << says;
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        EXPECT_EQ(s.cursor_shape(), 2) << "says " << says;
        EXPECT_EQ(s.output().find("\x1b[0 q"), std::string::npos) << "no shape the user did not have";
    }
}

// The pictures come as synchronized updates only to a terminal that reports
// that mode (DECRQM); libvterm itself says it does not know it.
TEST(TerminalPty, SynchronizedUpdatesOnlyWhereTheTerminalReportsTheMode) {
    for (const bool knows : {true, false}) {
        pty::options opt = answers_nothing();
        opt.answer_with.knows_sync = knows;
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, false)) << "knows the mode " << knows;
        s.send("n");
        ASSERT_TRUE(shows_pattern(s, 1, false)) << "knows the mode " << knows;
        EXPECT_NE(s.output().find("\x1b[?2026$p"), std::string::npos) << "the question";
        EXPECT_EQ(s.output().find("\x1b[?2026h") != std::string::npos, knows) << "knows the mode " << knows;
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        EXPECT_EQ(s.exit_code(), 0);
    }
}

// On a larger terminal the picture stands in the middle, the rest black as
// the PC's monitor showed it; a resize stands it in the middle again.
TEST(TerminalPty, StandsCentredInALargerTerminalBlackAroundAndFollowsResizes) {
    for (const bool rgb : {true, false}) {
        pty::options opt = rgb ? truecolor() : answers_nothing();
        opt.cols = 100;
        opt.rows = 30;
        opt.user_screen = "\x1b[44mthe user's own colours";
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, rgb, pattern_picture, 2, 10)) << "rgb " << rgb;
        EXPECT_EQ(surround_mismatch(s, rgb, 2, 10), "") << "rgb " << rgb;
        // Too small: a notice instead of a garbled picture.
        s.resize(60, 20);
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("60 x 20") != std::string::npos; }, patience_ms))
            << s.describe();
        EXPECT_NE((s.row_text(1) + s.row_text(2)).find("80 columns"), std::string::npos) << s.describe();
        // Big enough again: the whole picture comes back in the middle, and updates go on.
        s.resize(91, 28);
        ASSERT_TRUE(shows_pattern(s, 0, rgb, pattern_picture, 1, 5));
        s.send("n");
        ASSERT_TRUE(shows_pattern(s, 1, rgb, pattern_picture, 1, 5));
        EXPECT_EQ(surround_mismatch(s, rgb, 1, 5), "") << "rgb " << rgb;
        // A resize repaints everything, over whatever was there.
        s.emulate("\x1b[H\x1b[2Jscribble");
        s.resize(81, 25);
        EXPECT_TRUE(shows_pattern(s, 1, rgb));
        EXPECT_EQ(surround_mismatch(s, rgb, 0, 0), "") << "rgb " << rgb << ": the column beside";
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    }
}

// One way out: a key the program answers, or a signal.
struct way_out {
    const char* name;
    const char* keys;  // sent when not null
    int sig;           // sent when keys is null
    int want_code;     // expected exit status, or -1
    int want_signal;   // expected ending signal, or 0
};

const way_out ways_out[] = {
    {"return from main", "q", 0, 0, 0},
    {"exit()", "x", 0, 3, 0},
    {"a lone ESC", "\x1b", 0, 27, 0},
    {"Ctrl-C", "\x03", 0, -1, SIGINT},
    {"Ctrl-\\", "\x1c", 0, -1, SIGQUIT},
    {"SIGTERM", nullptr, SIGTERM, -1, SIGTERM},
    {"SIGHUP", nullptr, SIGHUP, -1, SIGHUP},
    {"SIGINT", nullptr, SIGINT, -1, SIGINT},
    {"abort()", "a", 0, -1, SIGABRT},
    {"SIGSEGV", nullptr, SIGSEGV, -1, SIGSEGV},
};

TEST(TerminalPty, EveryWayOutRestoresTheTerminal) {
    // Under the address sanitizer a crash is reported and ends by exit; the
    // test wants the signal's own ending, so the sanitizer leaves SEGV alone.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(asan ? asan : "") + (asan ? ":" : "") + "handle_segv=0";
    for (const way_out& w : ways_out) {
        pty::options opt = palette_terminal();
        opt.user_screen = "user$ ";
        opt.env.emplace_back("ASAN_OPTIONS", asan_options);
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, false)) << w.name;
        ASSERT_EQ(palette_mismatch(s), "") << w.name;
        ASSERT_EQ(s.cursor_shape(), 3) << w.name;
        if (w.keys)
            s.send(w.keys);
        else
            s.signal(w.sig);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << w.name << "\n" << s.describe();
        EXPECT_EQ(s.term_signal(), w.want_signal) << w.name << "\n" << s.describe();
        EXPECT_EQ(s.exit_code(), w.want_code) << w.name << "\n" << s.describe();
        expect_restored(s, opt.user_screen, w.name);
    }
}

// Where the terminal has no alternate screen, the last picture stays when
// the program ends: every way out that ends normally sends the one owed
// first, the end of main as exit() does.
TEST(TerminalPty, EveryNormalEndSendsThePictureOwedFirst) {
    const struct {
        const char* name;
        const char* key;
        int code;
    } table[] = {{"return from main", "r", 5}, {"exit()", "e", 4}};
    for (const auto& c : table) {
        pty::options opt = truecolor();
        opt.alternate_screen = false;
        pty::session s({probe, "pattern"}, opt);
        ASSERT_TRUE(shows_pattern(s, 0, true)) << c.name;
        s.send(c.key);  // the next picture stored at once, with no frame on the way
        ASSERT_TRUE(s.wait_exit(patience_ms)) << c.name << "\n" << s.describe();
        EXPECT_EQ(s.exit_code(), c.code) << c.name;
        // Leaving puts the cursor back where it was before the picture.
        const std::string mismatch = pattern_mismatch(s, 1, true);
        EXPECT_TRUE(mismatch.empty() || mismatch.starts_with("cursor")) << c.name << ": " << mismatch << "\n"
                                                                        << s.describe();
    }
}

TEST(TerminalPty, ASignalMidFrameStillRestoresTheTerminal) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        pty::options opt = truecolor();
        opt.user_screen = "user$ ";
        pty::session s({probe, "animate"}, opt);
        // Well into the animation, frames going out all the time.
        ASSERT_TRUE(s.wait_until([&] { return s.output().size() > 200000; }, patience_ms)) << s.describe();
        s.signal(sig);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        EXPECT_EQ(s.term_signal(), sig);
        expect_restored(s, opt.user_screen, "signal " + std::to_string(sig) + " mid-animation");
    }
}

TEST(TerminalPty, CtrlZRestoresAndSigcontComesBackRepainted) {
    pty::options opt = palette_terminal();
    opt.user_screen = "user$ ";
    pty::session s({probe, "pattern"}, opt);
    ASSERT_TRUE(shows_pattern(s, 0, false));
    const std::size_t before = s.output().size();
    s.send("\x1a");
    // The terminal goes back to the user (on a real shell the program now
    // stops; under this harness it may find itself orphaned and go on).
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(leave_alt, before) != std::string::npos; }, patience_ms))
        << s.describe();
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(enter_alt, before) != std::string::npos; }, patience_ms))
        << s.describe();
    EXPECT_TRUE(shows_pattern(s, 0, false));
    EXPECT_EQ(palette_mismatch(s), "");
    EXPECT_EQ(s.cursor_shape(), 3);
    EXPECT_FALSE(pty::same_modes(s.modes_at_start(), s.modes_now())) << "raw mode again";
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms));
    expect_restored(s, opt.user_screen, "after Ctrl-Z and back");
}

// Stopped by Ctrl-Z in a shell's job control, the user has their palette
// and cursor back; the PC's come back with the program.
TEST(TerminalPty, CtrlZGivesTheUserTheirPaletteAndCursorUntilTheProgramComesBack) {
    pty::options opt = palette_terminal();
    opt.job_control = true;
    pty::session s({probe, "pattern"}, opt);
    ASSERT_TRUE(shows_pattern(s, 0, false));
    s.send("\x1a");
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); }, patience_ms)) << s.describe();
    s.pump(50);
    EXPECT_TRUE(s.palette_as_at_start());
    EXPECT_EQ(s.cursor_shape(), 2);
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return palette_mismatch(s).empty() && s.cursor_shape() == 3; }, patience_ms))
        << palette_mismatch(s) << " cursor " << s.cursor_shape();
    EXPECT_TRUE(shows_pattern(s, 0, false));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms));
    EXPECT_TRUE(s.palette_as_at_start());
    EXPECT_EQ(s.cursor_shape(), 2);
}

TEST(TerminalPty, SigcontAfterAStopRestoresRawModeAndThePicture) {
    pty::session s({probe, "keys"}, truecolor());
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms)) << s.describe();
    s.signal(SIGSTOP);
    // While it is stopped, a shell puts its own modes back and writes over the screen.
    s.set_modes(s.modes_at_start());
    s.emulate("\x1b[H\x1b[2J$ fg");
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms)) << s.describe();
    EXPECT_FALSE(pty::same_modes(s.modes_at_start(), s.modes_now()));
    // Raw again: a key arrives at once, without echo or Enter.
    s.send("z");
    EXPECT_TRUE(s.wait_until([&] { return s.row_text(2).find("122") == 0; }, patience_ms)) << s.describe();
}

// A signal that comes while the last one is still being served, during a
// long delay(): the first resize's repaint is held up by a terminal that has
// stopped reading, the second signal comes meanwhile, and once the terminal
// reads again the program must serve it well before the delay ends.
struct signal_in_delay {
    const char* name;
    void (*send)(pty::session&);
    bool (*served)(const pty::session&, std::size_t output_before);
};

const signal_in_delay signals_in_delay[] = {
    {"a resize to too small",
     [](pty::session& s) { s.resize(60, 20); },
     [](const pty::session& s, std::size_t) { return s.row_text(1).find("60 x 20") != std::string::npos; }},
    {"Ctrl-Z",
     [](pty::session& s) { s.send("\x1a"); },
     [](const pty::session& s, std::size_t before) { return s.output().find(leave_alt, before) != std::string::npos; }},
};

TEST(TerminalPty, ASignalDuringALongDelayIsServedAtOnceEvenWhileTheLastIsBeingServed) {
    constexpr int served_within_ms = 2500;  // the probe's delay is 6 s: late service is plainly late
    for (const signal_in_delay& c : signals_in_delay) {
        pty::session s({probe, "delay"}, truecolor());
        ASSERT_TRUE(shows_pattern(s, 0, true)) << c.name;
        ASSERT_TRUE(s.wait_quiet(200, patience_ms)) << c.name;  // in the delay now
        ASSERT_TRUE(s.stall()) << c.name;
        s.resize(90, 28);                  // its repaint waits for the terminal to read
        poll(nullptr, 0, 200);             // unread: the repaint is held up
        const std::size_t before = s.output().size();
        c.send(s);
        const auto sent = std::chrono::steady_clock::now();
        const bool served = s.wait_until([&] { return c.served(s, before); }, patience_ms);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        ASSERT_TRUE(served) << c.name << ": never served\n" << s.describe();
        EXPECT_LT(took.count(), served_within_ms) << c.name << ": served only when the delay ended\n" << s.describe();
    }
}

TEST(TerminalPty, KeysArriveAsPcCodes) {
    const pty::key_case table[] = {
        {"Up", "\x1b[A", "328"},           {"Up in application mode", "\x1bOA", "328"},
        {"Ctrl-Left", "\x1b[1;5D", "371"}, {"F1", "\x1bOP", "315"},
        {"Shift-Tab", "\x1b[Z", "271"},    {"Backspace", "\x7f", "8"},
        {"Enter", "\r", "13"},             {"e acute in UTF-8", "\xc3\xa9", "130"},
        {"lone ESC", "\x1b", "27"},        {"unknown sequence, then a", "\x1b[99~a", "97"},
    };
    pty::session s({probe, "keys"});
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms)) << s.describe();
    pty::keys_arrive(s, table, 60, patience_ms);
}

TEST(TerminalPty, AHangUpEndsTheProgram) {
    pty::session s({probe, "animate"});
    ASSERT_TRUE(s.wait_until([&] { return s.output().size() > 10000; }, patience_ms)) << s.describe();
    s.hang_up();
    ASSERT_TRUE(s.wait_exit(patience_ms)) << "the program lives on after its terminal";
    EXPECT_EQ(s.term_signal(), SIGHUP);
}

TEST(TerminalPty, AHangUpUnderNohupEndsWithStatus1) {
    for (const char* mode : {"animate", "keys"}) {
        pty::options opt;
        opt.ignored_signals = {SIGHUP};
        pty::session s({probe, mode}, opt);
        // The first picture has gone out whole.
        ASSERT_TRUE(s.wait_until([&] { return s.output().find("\x1b[?2026l") != std::string::npos; }, patience_ms))
            << mode << s.describe();
        s.hang_up();
        ASSERT_TRUE(s.wait_exit(patience_ms)) << mode << ": the program spins on a dead terminal";
        EXPECT_EQ(s.exit_code(), 1) << mode;
    }
}

// ---- The REP probe ----

const std::string probe_request = "\x1b[6n";

// How many REP sequences (CSI digits b) there are in out from byte from on;
// with after_wide, only those after a glyph of several UTF-8 bytes.
std::size_t reps_from(const std::string& out, std::size_t from, bool after_wide = false) {
    std::size_t n = 0;
    for (std::size_t i = out.find("\x1b[", from); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
        const bool wide = i > 0 && (static_cast<unsigned char>(out[i - 1]) & 0xC0) == 0x80;
        if (j > i + 2 && j < out.size() && out[j] == 'b' && (wide || !after_wide)) ++n;
    }
    return n;
}

// How many the program wrote after its probe (whose own REPs are not
// counted: they come before its last request).
std::size_t reps_after_probe(const pty::session& s, bool after_wide = false) {
    const std::size_t at = s.output().rfind(probe_request);
    return at == std::string::npos ? 0 : reps_from(s.output(), at + probe_request.size(), after_wide);
}

// Waits until the program has sent its probe.
::testing::AssertionResult probed(pty::session& s) {
    if (s.wait_until([&] { return s.output().find(probe_request) != std::string::npos; }, patience_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no probe\n" << s.describe();
}

TEST(TerminalPty, ATerminalThatAnswersTheProbeGetsRepAndTheSamePicture) {
    for (const bool rgb : {false, true}) {
        pty::session s({probe, "runs"}, rgb ? truecolor() : answers_nothing());
        ASSERT_TRUE(shows_pattern(s, 0, rgb, runs_picture)) << "first picture, truecolor " << rgb;
        EXPECT_GT(reps_after_probe(s), 0u) << "libvterm repeats, so the picture uses REP";
        EXPECT_GT(reps_after_probe(s, true), 0u) << "libvterm repeats a box line too";
        s.send("n");
        EXPECT_TRUE(shows_pattern(s, 1, rgb, runs_picture)) << "an update, truecolor " << rgb;
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        EXPECT_EQ(s.exit_code(), 0);
    }
}

TEST(TerminalPty, ATerminalThatNeverAnswersGetsNoRepAfterTheWaitAndNoKeyIsLost) {
    pty::options opt;
    opt.answer_queries = false;
    pty::session s({probe, "keys"}, opt);
    ASSERT_TRUE(probed(s));
    const auto asked = std::chrono::steady_clock::now();
    s.send("ab");  // typed while the program waits for the answer
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms)) << s.describe();
    // The wait is 150 ms; a bound far above it, but far below a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2000));
    EXPECT_TRUE(s.wait_until([&] { return s.row_text(2).find("97 ") == 0 && s.row_text(3).find("98 ") == 0; },
                             patience_ms))
        << s.describe();
    EXPECT_EQ(reps_after_probe(s), 0u) << "no answer, no REP";
    // The answer comes after all, long after the wait: it is no key.
    s.release_answers();
    s.send("z");
    EXPECT_TRUE(s.wait_until([&] { return s.row_text(4).find("122 ") == 0; }, patience_ms)) << s.describe();
    EXPECT_TRUE(s.wait_quiet(60, patience_ms));
    EXPECT_EQ(s.row_text(5).find_first_not_of(' '), std::string::npos) << s.describe();
}

TEST(TerminalPty, KeysTypedBeforeTheAnswerAreKept) {
    pty::options opt;
    opt.answer_queries = false;
    pty::session s({probe, "keys"}, opt);
    ASSERT_TRUE(probed(s));
    // The keys reach the program before the answer, in one read or two.
    s.send("a\x1b[A");
    s.release_answers();
    s.send("b");
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(4).find("98 ") == 0; }, patience_ms)) << s.describe();
    EXPECT_TRUE(s.row_text(2).starts_with("97 ")) << s.describe();
    EXPECT_TRUE(s.row_text(3).starts_with("328 ")) << "Up" << s.describe();
    EXPECT_GT(reps_after_probe(s), 0u) << "the answer came within the wait";
}

TEST(TerminalPty, ATerminalThatRepeatsOnlyAsciiGetsRepForAsciiOnly) {
    // The answers as a terminal gives them that repeats the space but not the
    // shade (cursor still in column 2 of row 3), and as one that repeats both.
    const struct {
        const char* answers;
        bool wide;
    } table[] = {{"\x1b[2;3R\x1b[3;2R", false}, {"\x1b[2;3R\x1b[3;3R", true}};
    for (const auto& c : table) {
        pty::options opt;
        opt.answer_queries = false;
        pty::session s({probe, "runs"}, opt);
        ASSERT_TRUE(probed(s));
        s.send(c.answers);
        ASSERT_TRUE(shows_pattern(s, 0, false, runs_picture)) << "wide " << c.wide;
        EXPECT_GT(reps_after_probe(s), 0u) << "wide " << c.wide;
        EXPECT_EQ(reps_after_probe(s, true) > 0, c.wide) << "wide " << c.wide << "\n" << s.describe();
        s.send("n");
        EXPECT_TRUE(shows_pattern(s, 1, false, runs_picture)) << "wide " << c.wide;
    }
}

// The first byte of 0x80..0x9F in out from byte from on (a C1 control on a
// terminal of ISO 8859-1, as every UTF-8 glyph has), or npos.
std::size_t c1_from(const std::string& out, std::size_t from) {
    for (std::size_t i = from; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) >= 0x80 && static_cast<unsigned char>(out[i]) < 0xA0) return i;
    return std::string::npos;
}

// A terminal that takes each byte as a character (xterm in the C locale,
// say) is told apart by the probe and gets one byte a glyph: lines and
// shades in the DEC set, letters in Latin-1, never a C1 byte; the usual set
// is back when the program has gone. One that decodes UTF-8 keeps UTF-8.
TEST(TerminalPty, ATerminalThatTakesEachByteAsACharacterGetsOneByteAGlyph) {
    for (const bool decodes : {true, false}) {
        pty::options opt = answers_nothing();
        opt.decodes_utf8 = decodes;
        pty::session s({probe, "pattern"}, opt);
        const picture pic{probe::pattern_char, probe::pattern_attr, decodes ? zot::pc::cp437_unicode : latin1::shown};
        ASSERT_TRUE(shows_pattern(s, 0, false, pic)) << "decodes UTF-8: " << decodes;
        s.send("n");
        ASSERT_TRUE(shows_pattern(s, 1, false, pic)) << "decodes UTF-8: " << decodes;
        const std::size_t after_probe = s.output().rfind(probe_request) + probe_request.size();
        EXPECT_EQ(c1_from(s.output(), after_probe) == std::string::npos, !decodes) << "decodes UTF-8: " << decodes;
        EXPECT_EQ(s.output().find("\x1b(0", after_probe) != std::string::npos, !decodes) << "decodes UTF-8: " << decodes;
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        EXPECT_EQ(s.exit_code(), 0);
        const std::string& out = s.output();
        EXPECT_TRUE(out.rfind("\x1b(0") == std::string::npos || out.rfind("\x1b(B") > out.rfind("\x1b(0"))
            << "the DEC set left on";
    }
}

// How many updates (each a synchronized update) out holds from byte from on.
std::size_t updates_from(const std::string& out, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = out.find("\x1b[?2026h", from); i != std::string::npos; i = out.find("\x1b[?2026h", i + 1)) ++n;
    return n;
}

TEST(TerminalPty, ATerminalThatAnswersPacesThePicturesByItsAnswers) {
    // The terminal answers the probe, then holds its answers to the status
    // request after each picture, as one far behind its program would: the
    // animation goes on, but only two pictures go unanswered.
    pty::options opt;
    opt.answer_queries = false;
    pty::session s({probe, "animate"}, opt);
    ASSERT_TRUE(probed(s));
    s.release_answers();
    const std::size_t from = s.output().size();
    ASSERT_TRUE(s.wait_until([&] { return updates_from(s.output(), from) >= 2; }, patience_ms)) << s.describe();
    s.wait_quiet(300, 1000);  // about twenty frames drawn meanwhile
    EXPECT_EQ(updates_from(s.output(), from), 2u) << "no answer yet, no third picture";
    // Each answer lets another picture go.
    std::size_t released = 0;
    for (int i = 0; i < 5; ++i, ++released) {
        const std::size_t before = updates_from(s.output(), from);
        s.release_answers();
        ASSERT_TRUE(s.wait_until([&] { return updates_from(s.output(), from) > before; }, patience_ms)) << i;
    }
    EXPECT_LE(updates_from(s.output(), from), 2 + released + 1) << "never more than two unanswered";
    s.send(" ");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

TEST(TerminalPty, PicturesWhileDrawingAreDroppedNotQueuedWhileTheTerminalIsBehind) {
    // The terminal stops reading once the drawing has begun: the program must
    // go on at its pace and end, not wait in a write to a terminal that does
    // not take it.
    pty::session s({probe, "frames"});
    ASSERT_TRUE(s.wait_until([&] { return s.output().find("\x1b[?2026h") != std::string::npos; }, patience_ms))
        << s.describe();
    ASSERT_TRUE(s.stall()) << "the terminal's buffer never filled";
    const auto stalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.wait_exit_unread(patience_ms)) << "the program waited on the stalled terminal";
    EXPECT_LT(std::chrono::steady_clock::now() - stalled, std::chrono::milliseconds(5000))
        << "eight pictures take about a second";
    EXPECT_EQ(s.exit_code(), 0);
}

TEST(TerminalPty, NoProbeOnTheLinuxConsole) {
    pty::options opt;
    opt.env.emplace_back("TERM", "linux");
    pty::session s({probe, "runs"}, opt);
    ASSERT_TRUE(shows_pattern(s, 0, false, runs_picture));
    EXPECT_EQ(s.output().find(probe_request), std::string::npos);
    EXPECT_EQ(reps_from(s.output(), 0), 0u);
}

// Runs the probe with standard input and output as given (paths opened, or
// a pipe when null) and returns its status, stdout and stderr.
struct plain_run {
    int status = -1;
    std::string out, err;
};

plain_run run_without_terminal(const char* in_path, const char* out_path) {
    plain_run r;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in_path, O_RDONLY, 0);
    if (out_path)
        posix_spawn_file_actions_addopen(&fa, 1, out_path, O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    posix_spawn_file_actions_addclose(&fa, out_pipe[0]);
    posix_spawn_file_actions_addclose(&fa, err_pipe[0]);
    std::string path = probe, mode = "pattern";
    char* argv[] = {path.data(), mode.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, probe.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) return r;
    char buf[4096];
    for (ssize_t n; (n = read(out_pipe[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    for (ssize_t n; (n = read(err_pipe[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    close(out_pipe[0]);
    close(err_pipe[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(TerminalPty, WithoutATerminalOneLineAndStatus2) {
    const struct {
        const char* name;
        const char* in;
        const char* out;
    } table[] = {
        {"output to a pipe", "/dev/null", nullptr},
        {"input from /dev/null, output to /dev/null", "/dev/null", "/dev/null"},
    };
    for (const auto& c : table) {
        const plain_run r = run_without_terminal(c.in, c.out);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name << ": nothing on standard output";
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.name;
        EXPECT_NE(r.err.find("terminal"), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": one line: " << r.err;
    }
}

}  // namespace
