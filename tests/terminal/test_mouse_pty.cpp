// The mouse on a real pseudo-terminal, libvterm as the terminal: its reports
// reach the program as mouse events in order with the keys, whole or torn
// by the link, and never as keys; the reports are on only while the program
// wants them, and off again however it ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_harness.h"

namespace {

const std::string probe = PTY_PROBE;
constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

const std::string leave_alt = "\x1b[?1049l";
const std::string enter_alt = "\x1b[?1049h";

// The probe's mouse mode, up and with the terminal's reports on.
::testing::AssertionResult mouse_up(pty::session& s) {
    if (!s.wait_until([&] { return s.row_text(1).starts_with("mouse"); }, patience_ms))
        return ::testing::AssertionFailure() << "the probe never came up\n" << s.describe();
    if (!s.mouse_reports() || !s.sgr_mouse())
        return ::testing::AssertionFailure() << "the reports are not on in the SGR form\n" << s.describe();
    return ::testing::AssertionSuccess();
}

// Waits until the row shows the line (and blanks after it).
::testing::AssertionResult row_comes_up(pty::session& s, int row, const std::string& line) {
    const auto shown = [&] {
        const std::string text = s.row_text(row);
        return text.starts_with(line) && text.find_first_not_of(' ', line.size()) == std::string::npos;
    };
    if (s.wait_until(shown, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " never showed \"" << line << "\"\n" << s.describe();
}

bool row_blank(const pty::session& s, int row) { return s.row_text(row).find_first_not_of(' ') == std::string::npos; }

// Whether the last switch of DEC private mode `mode` in out before `at`
// turned it off.
bool last_word_is_off(const std::string& out, const std::string& mode, std::size_t at) {
    const std::size_t on = out.rfind("\x1b[?" + mode + "h", at);
    const std::size_t off = out.rfind("\x1b[?" + mode + "l", at);
    return off != std::string::npos && (on == std::string::npos || on < off);
}

// After the program has gone: no mouse reports, in either form.
void expect_mouse_off(const pty::session& s, const std::string& label) {
    EXPECT_FALSE(s.mouse_reports()) << label << ": the terminal still reports the mouse";
    EXPECT_FALSE(s.sgr_mouse()) << label << ": the terminal is left in the SGR form";
}

TEST(MousePty, TheTerminalsClicksAndWheelArriveInOrderWithTheKeys) {
    pty::session s({probe, "mouse"});
    ASSERT_TRUE(mouse_up(s));
    s.click(5, 10);
    s.send("k");
    s.wheel(25, 80, true);
    s.wheel(1, 1, false);
    s.mouse_button(12, 40, 3, true);
    s.mouse_button(12, 41, 3, false);
    s.mouse_button(2, 2, 2, true);
    const std::vector<std::string> want = {
        "press 5 10 1", "release 5 10 1", "107", "up 25 80 0", "down 1 1 0", "press 12 40 3", "release 12 41 3",
        "press 2 2 2",
    };
    for (std::size_t j = 0; j < want.size(); ++j) ASSERT_TRUE(row_comes_up(s, 2 + static_cast<int>(j), want[j]));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    expect_mouse_off(s, "return from main");
}

// A terminal larger than the screen shows it in its middle: a click names
// the terminal's cell, which is the picture's cell from where it stands, and
// a click beside the picture is none; after a resize, from where it stands
// then.
TEST(MousePty, OnALargerTerminalClicksLandOnThePicturesCellsWhereverItStands) {
    pty::options opt;
    opt.cols = 100;
    opt.rows = 31;
    pty::session s({probe, "mouse"}, opt);
    int top = 3, left = 10;
    const auto line = [&](int row) { return s.row_text(top + row).substr(static_cast<std::size_t>(left), 80); };
    const auto comes_up = [&](int row, const std::string& want) {
        return s.wait_until([&] { return line(row).starts_with(want); }, patience_ms);
    };
    ASSERT_TRUE(comes_up(1, "mouse")) << s.describe();
    s.click(1, 1);             // beside the picture: no event
    s.click(top + 31, left + 81);  // below and right of it: none
    s.click(top + 5, left + 10);
    ASSERT_TRUE(comes_up(2, "press 5 10 1")) << s.describe();
    ASSERT_TRUE(comes_up(3, "release 5 10 1")) << s.describe();
    s.resize(120, 35);
    top = 5;
    left = 20;
    ASSERT_TRUE(comes_up(1, "mouse")) << "re-centred\n" << s.describe();
    s.click(top + 25, left + 80);
    ASSERT_TRUE(comes_up(4, "press 25 80 1")) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
}

// Reports as a terminal sends them, in both forms.
struct report_case {
    const char* name;
    std::string bytes;
    const char* line;  // what the probe shows for it; empty: nothing, no key either
};

const report_case reports[] = {
    {"SGR press", "\x1b[<0;10;5M", "press 5 10 1"},
    {"SGR release", "\x1b[<0;10;5m", "release 5 10 1"},
    {"SGR right press with Shift and Ctrl", "\x1b[<22;80;25M", "press 25 80 3"},
    {"SGR wheel up", "\x1b[<64;3;4M", "up 4 3 0"},
    {"SGR wheel down", "\x1b[<65;3;4M", "down 4 3 0"},
    {"SGR press beyond the screen", "\x1b[<0;81;5M", ""},
    {"SGR motion", "\x1b[<32;10;5M", ""},
    {"SGR sideways wheel", "\x1b[<66;10;5M", ""},
    {"X10 press", "\x1b[M *%", "press 5 10 1"},
    {"X10 release", "\x1b[M#*%", "release 5 10 0"},
    {"X10 middle press at the far corner", "\x1b[M!p9", "press 25 80 2"},
    {"X10 wheel down", "\x1b[Ma!!", "down 1 1 0"},
};

// Each report whole, then a key behind it: the report's line (if any) and
// the key's, nothing else.
TEST(MousePty, WholeReportsInBothFormsAreMouseEventsAndNoKeys) {
    pty::session s({probe, "mouse"});
    ASSERT_TRUE(mouse_up(s));
    int row = 2;
    for (const report_case& r : reports) {
        s.send(r.bytes + "k");
        if (*r.line) {
            ASSERT_TRUE(row_comes_up(s, row++, r.line)) << r.name;
        }
        ASSERT_TRUE(row_comes_up(s, row++, "107")) << r.name;
    }
}

// Each report torn in two by the link, the rest coming well after the ESC
// wait has given up on it: right after ESC [, after its introducer, in the middle, and
// before its last byte. The rest is never keys: the next line is the key
// behind it (the report lost), or the report's own (where a busy machine
// read the rest before the wait gave up) and then the key.
TEST(MousePty, AReportTornByTheLinkNeverTurnsIntoKeys) {
    for (const report_case& r : reports) {
        pty::session s({probe, "mouse"});
        ASSERT_TRUE(mouse_up(s)) << r.name;
        int row = 2;
        for (const std::size_t cut : {std::size_t{2}, std::size_t{3}, r.bytes.size() / 2 + 1, r.bytes.size() - 1}) {
            const std::string label = std::string(r.name) + " cut at " + std::to_string(cut);
            s.send(r.bytes.substr(0, cut));
            s.wait_quiet(300, patience_ms);  // well past the ESC wait, which has learnt no longer one
            s.send(r.bytes.substr(cut) + "k");
            const auto key_at = [&](int at) { return s.row_text(at).starts_with("107 "); };
            ASSERT_TRUE(s.wait_until([&] { return key_at(row) || key_at(row + 1); }, patience_ms))
                << label << "\n" << s.describe();
            if (!key_at(row)) {
                EXPECT_TRUE(*r.line && s.row_text(row).starts_with(r.line)) << label << "\n" << s.describe();
            }
            row += key_at(row) ? 1 : 2;
        }
        s.wait_quiet(100, patience_ms);
        EXPECT_TRUE(row_blank(s, row)) << r.name << ": something after the last key\n" << s.describe();
        s.send("q");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << r.name << "\n" << s.describe();
    }
}

TEST(MousePty, OffMeansNoReportsAndNoKeysFromOnesStillOnTheirWay) {
    pty::session s({probe, "mouse"});
    ASSERT_TRUE(mouse_up(s));
    s.send("o");
    ASSERT_TRUE(row_comes_up(s, 2, "111"));
    ASSERT_TRUE(s.wait_until([&] { return !s.mouse_reports(); }, patience_ms)) << s.describe();
    EXPECT_FALSE(s.sgr_mouse());
    // A click now makes the terminal send nothing; a report sent before the
    // terminal took the switch is dropped.
    s.click(5, 10);
    s.send("\x1b[<0;10;5M\x1b[<0;10;5mk");
    ASSERT_TRUE(row_comes_up(s, 3, "107"));
    s.send("i");
    ASSERT_TRUE(row_comes_up(s, 4, "105"));
    ASSERT_TRUE(s.wait_until([&] { return s.mouse_reports() && s.sgr_mouse(); }, patience_ms)) << s.describe();
    s.click(6, 11);
    ASSERT_TRUE(row_comes_up(s, 5, "press 6 11 1"));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms));
}

TEST(MousePty, AProgramThatNeverAsksNeverSwitchesTheReportsOn) {
    pty::session s({probe, "keys"});
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).starts_with("ready"); }, patience_ms)) << s.describe();
    s.click(5, 10);
    s.send("\x1b[<0;10;5M\x1b[M *%k");
    ASSERT_TRUE(row_comes_up(s, 2, "107"));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms));
    EXPECT_EQ(s.output().find("\x1b[?1000h"), std::string::npos) << "the reports were switched on";
    EXPECT_EQ(s.output().find("\x1b[?1006h"), std::string::npos) << "the SGR form was switched on";
    expect_mouse_off(s, "a program without the mouse");
}

TEST(MousePty, InsideGnuScreenTheReportsStayOffAndEscStaysTheEscKey) {
    // Screen would hold a lone ESC back while the reports are on.
    pty::options opt;
    opt.env = {{"TERM", "screen"}, {"STY", "123.pts-1.host"}};
    pty::session s({probe, "mouse"}, opt);
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).starts_with("mouse"); }, patience_ms)) << s.describe();
    s.send("\x1b");
    ASSERT_TRUE(row_comes_up(s, 2, "27"));
    s.click(5, 10);
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.output().find("\x1b[?1000h"), std::string::npos) << "the reports were switched on";
    expect_mouse_off(s, "inside GNU screen");
}

// The program's ways out with the mouse on.
struct way_out {
    const char* name;
    const char* key;  // sent to end it, or
    int sig;          // the signal that ends it
};

const way_out ways_out[] = {
    {"return from main", "q", 0}, {"exit()", "x", 0},        {"abort()", "a", 0},     {"SIGTERM", nullptr, SIGTERM},
    {"SIGHUP", nullptr, SIGHUP},  {"SIGINT", nullptr, SIGINT}, {"SIGQUIT", nullptr, SIGQUIT}, {"SIGSEGV", nullptr, SIGSEGV},
};

TEST(MousePty, EveryWayOutSwitchesTheReportsOff) {
    // The sanitizers report a crash and end by exit; the reports must go off
    // either way, and the signal's own ending is not what this test is about.
    for (const way_out& w : ways_out) {
        pty::session s({probe, "mouse"});
        ASSERT_TRUE(mouse_up(s)) << w.name;
        if (w.key)
            s.send(w.key);
        else
            s.signal(w.sig);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << w.name << "\n" << s.describe();
        EXPECT_FALSE(s.alt_screen()) << w.name;
        expect_mouse_off(s, w.name);
    }
}

TEST(MousePty, CtrlZSwitchesTheReportsOffAndComingBackOn) {
    pty::session s({probe, "mouse"});
    ASSERT_TRUE(mouse_up(s));
    const std::size_t before = s.output().size();
    s.send("\x1a");
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(leave_alt, before) != std::string::npos; }, patience_ms))
        << s.describe();
    // Under this harness the program may find itself orphaned and go on at
    // once, so the bytes tell what the terminal had meanwhile.
    const std::size_t left = s.output().find(leave_alt, before);
    for (const char* mode : {"1000", "1006"})
        EXPECT_TRUE(last_word_is_off(s.output(), mode, left)) << "mode " << mode << " on while the shell has the terminal";
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(enter_alt, before) != std::string::npos; }, patience_ms))
        << s.describe();
    ASSERT_TRUE(s.wait_until([&] { return s.mouse_reports() && s.sgr_mouse(); }, patience_ms)) << s.describe();
    s.click(3, 4);
    ASSERT_TRUE(row_comes_up(s, 2, "press 3 4 1"));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms));
    expect_mouse_off(s, "after Ctrl-Z and back");
}

TEST(MousePty, AStalledTerminalStillGetsTheReportsOffOnceItReadsAgain) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        pty::session s({probe, "mouse"});
        ASSERT_TRUE(mouse_up(s));
        ASSERT_TRUE(s.wait_quiet(300, patience_ms));
        ASSERT_TRUE(s.stall()) << "the terminal's buffer never filled";
        s.signal(sig);
        ASSERT_TRUE(s.wait_exit_unread(patience_ms)) << "still running on the stalled terminal";
        ASSERT_TRUE(s.wait_exit(patience_ms));
        expect_mouse_off(s, strsignal(sig));
    }
}

}  // namespace
