// What the environment says: which terminals are refused, the Linux
// console, what tmux answers, when to ask the terminal to grow, and the
// notice's layout at every width. Which multiplexer, and the palette that
// follows, are in test_termopts.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/pure/termenv.h"

namespace {

namespace termenv = zot::pc::termenv;
using termenv::multiplexer;

// Null shows as "(unset)" in failure messages.
std::string show(const char* s) { return s ? "\"" + std::string(s) + "\"" : "(unset)"; }

// A refused name matches whole or up to a hyphen: dumb-emacs-ansi is refused, dumbo is not. An
// unset or empty TERM is refused as well.
TEST(TermEnv, TerminalsThatCannotPlaceTheCursorAreRefused) {
    const struct {
        const char* term;
        bool refused;
    } table[] = {
        {nullptr, true},          {"", true},        {"dumb", true},    {"dumb-emacs-ansi", true},
        {"unknown", true},        {"xterm", false},  {"dumbo", false},  {"xterm-256color", false},
        {"linux", false},         {"screen", false}, {"vt100", false},  {"tmux-256color", false},
    };
    for (const auto& c : table) EXPECT_EQ(termenv::cannot_address(c.term), c.refused) << "TERM " << show(c.term);
}

TEST(TermEnv, TheRefusalIsOnePrintableLineNamingTheProgram) {
    // The cast gives the braced list a single element type; a bare nullptr beside string literals
    // would not compile. The last name carries ESC, BEL, a newline and a byte above ASCII, none of
    // which may reach the message.
    for (const char* term : {static_cast<const char*>(nullptr), "", "dumb", "dumb-\x1b[2J\x1b]0;x\x07\n\xff"}) {
        const std::string line = termenv::refusal("zotdemo", term);
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix.
        EXPECT_EQ(line.rfind("zotdemo: ", 0), 0u) << show(term) << ": " << line;
        EXPECT_NE(line.find("cursor"), std::string::npos) << show(term) << ": " << line;
        // Holds whether char is signed or not: the byte 0xFF is then either -1, below 0x20, or
        // 255, above 0x7e.
        for (const char c : line)
            ASSERT_TRUE(c >= 0x20 && c <= 0x7e) << show(term) << ": byte " << static_cast<int>(c) << " in " << line;
    }
    EXPECT_NE(termenv::refusal("p", "dumb").find("TERM=dumb"), std::string::npos);
}

// The same rule of whole name or hyphen: linux-m belongs to the family, xlinux does not.
TEST(TermEnv, TheLinuxConsoleByItsTermFamily) {
    const struct {
        const char* term;
        bool linux_console;
    } table[] = {{"linux", true}, {"linux-16color", true}, {"linux-m", true}, {"xterm", false},
                 {"xlinux", false}, {nullptr, false}, {"", false}};
    for (const auto& c : table) EXPECT_EQ(termenv::linux_console(c.term), c.linux_console) << "TERM " << show(c.term);
}

// Without a terminal at all: standard input and output, or /dev/tty.
TEST(TermEnv, NoTerminalSaysWhichOneIsMissing) {
    EXPECT_EQ(termenv::no_terminal("picker", false), "picker: standard input and output must be a terminal");
    EXPECT_EQ(termenv::no_terminal("picker", true), "picker: no terminal to draw on (/dev/tty)");
}

// Entries count only whole between commas, so RGBX and xRGB are not RGB. The newline that ends the
// output is no part of the last entry, and empty entries do no harm.
TEST(TermEnv, RgbAmongTmuxsFeatures) {
    const struct {
        const char* features;
        bool rgb;
    } table[] = {
        {"256,bpaste,ccolour,clipboard,RGB,title", true}, {"RGB", true},  {"RGB,title", true},
        {"bpaste,ccolour,clipboard,title", false},        {"", false},    {"RGBX,xRGB", false},
        {"256,RGB\n", true},                              {",RGB,", true},
    };
    for (const auto& c : table) EXPECT_EQ(termenv::has_rgb(c.features), c.rgb) << show(c.features);
}

// The output is the feature list, a space, then the client's creation time in seconds. Asking
// again makes sense only for a client so new that its features may not all be known: no RGB yet,
// and a time within 2 seconds of now on either side. So now - 2 asks again, now - 3 does not, and
// an answer with RGB never does.
TEST(TermEnv, TmuxsAnswerAndWhetherToAskAgain) {
    constexpr long long now = 1'800'000'000;
    const struct {
        const char* out;  // what tmux printed
        bool rgb;
        // 0 where the output holds no time. A number too long is cut after 13 digits, which fits a
        // long long with room to spare.
        long long created;
        bool again;  // asked at now
    } table[] = {
        {"256,bpaste,RGB,title 1800000000\n", true, now, false},
        {"bpaste,clipboard,title 1800000000\n", false, now, true},
        {"bpaste,clipboard,title 1799999998\n", false, now - 2, true},
        {"bpaste,clipboard,title 1799999997\n", false, now - 3, false},
        {"bpaste,clipboard,title 1800000002\n", false, now + 2, true},
        {"bpaste,clipboard,title 1800000060\n", false, now + 60, false},
        {"RGB \n", true, 0, false},  // a tmux that does not know client_created
        {" \n", false, 0, false},    // one that knows neither
        {"", false, 0, false},
        {"bpaste 99999999999999999999999\n", false, 9'999'999'999'999, false},  // cut, not overflowed
        {"RGB,256x 1800000000", true, now, false},
    };
    for (const auto& c : table) {
        const termenv::tmux_answer a = termenv::read_tmux_answer(c.out);
        EXPECT_EQ(a.rgb, c.rgb) << show(c.out);
        EXPECT_EQ(a.created, c.created) << show(c.out);
        EXPECT_EQ(termenv::ask_tmux_again(a, now), c.again) << show(c.out);
    }
}

constexpr multiplexer none = multiplexer::none, screen = multiplexer::screen, tmux = multiplexer::tmux;

// The request goes out when the terminal is under 80 columns or under 25 rows, and neither under a
// multiplexer nor on the Linux console. Each side grows only as far as it must: 60x40 asks for 80
// columns and keeps its 40 rows, 120x24 asks for 25 rows and keeps its 120 columns.
TEST(TermEnv, AskingToGrow) {
    const struct {
        int cols, rows;
        multiplexer m;
        bool linux_console;
        bool ask;
        const char* request;  // when asked
    } table[] = {
        {80, 24, none, false, true, "\x1b[8;25;80t"},
        {79, 25, none, false, true, "\x1b[8;25;80t"},
        {120, 24, none, false, true, "\x1b[8;25;120t"},
        {60, 40, none, false, true, "\x1b[8;40;80t"},
        {80, 25, none, false, false, nullptr},
        {200, 60, none, false, false, nullptr},
        {80, 24, tmux, false, false, nullptr},
        {80, 24, screen, false, false, nullptr},
        {80, 24, none, true, false, nullptr},
    };
    for (const auto& c : table) {
        const std::string where = std::to_string(c.cols) + "x" + std::to_string(c.rows) + " mux " +
                                  std::to_string(static_cast<int>(c.m)) + (c.linux_console ? " linux" : "");
        EXPECT_EQ(termenv::ask_to_grow(c.cols, c.rows, c.m, c.linux_console), c.ask) << where;
        // The rows that must not ask have a null request, which cannot be compared with a string.
        if (c.request) {
            EXPECT_EQ(termenv::grow_request(c.cols, c.rows), c.request) << where;
        }
    }
    // The arguments are columns then rows, but the sequence names rows first.
    EXPECT_EQ(termenv::resize_to(80, 24), "\x1b[8;24;80t");
}

// The notice's phrases, which must never break at 40 columns or more.
std::vector<std::string> phrases(int cols, int rows) {
    // With the largest numbers used here, 300 x 65535, the first phrase is 29 characters and the
    // longest of the four, so each fits whole on a line of 40.
    return {"This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".", "Please make it at least",
            "80 columns by 25 rows,", "or press Ctrl-C to leave."};
}

// One space goes between parts, so lines and phrases joined this way compare equal wherever the
// line breaks fall, while a lost, repeated or cut word, or a stray space at a line's end, shows as
// a difference.
std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

// The bars make empty lines and trailing spaces visible in a failure message.
std::string dump(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "|" + l + "|\n";
    return s;
}

// With the rows for it (fewer get a shorter form, below).
TEST(TermEnv, NoticeNeverBreaksAPhraseFrom40ColumnsUp) {
    // 65535 is the most rows a 16-bit window size can hold, and so the longest number the first
    // phrase must carry.
    for (const int rows : {24, 65535}) {
        for (int cols = 40; cols <= 300; ++cols) {
            const std::vector<std::string> lines = termenv::notice_lines(cols, rows);
            const std::string where = std::to_string(cols) + "x" + std::to_string(rows) + "\n" + dump(lines);
            EXPECT_EQ(joined(lines), joined(phrases(cols, rows))) << where;
            for (const std::string& line : lines) ASSERT_LE(line.size(), static_cast<std::size_t>(cols)) << where;
            for (const std::string& p : phrases(cols, rows)) {
                bool whole = false;
                // A phrase is whole when some single line contains all of it.
                for (const std::string& line : lines) whole = whole || line.find(p) != std::string::npos;
                ASSERT_TRUE(whole) << "\"" << p << "\" broken at " << where;
            }
        }
    }
}

// On a narrow terminal tall enough for all of it.
TEST(TermEnv, NoticeOnANarrowTerminalKeepsEveryWordInsideTheWidth) {
    // The 100 rows leave room for the full text however often it wraps, so the shorter form for
    // low terminals does not come into play.
    for (int cols = 1; cols < 40; ++cols) {
        const std::vector<std::string> lines = termenv::notice_lines(cols, 100);
        const std::string where = std::to_string(cols) + " columns\n" + dump(lines);
        // These two hold at every width, even below 8 columns, where a word may have to be cut.
        for (const std::string& line : lines) {
            ASSERT_LE(line.size(), static_cast<std::size_t>(cols)) << where;
            ASSERT_FALSE(line.empty()) << where;
        }
        // From the longest word ("terminal") up, nothing is cut.
        if (cols >= 8) {
            EXPECT_EQ(joined(lines), joined(phrases(cols, 100))) << where;
        }
    }
}

// The first three phrases with their spaces take 25 + 1 + 23 + 1 + 22 = 72 columns. The word "or"
// would still fit after them, but its phrase of 25 would not, so the whole phrase moves to the
// second line.
TEST(TermEnv, NoticeFillsFewLinesAtFullWidth) {
    const std::vector<std::string> lines = termenv::notice_lines(80, 24);
    ASSERT_EQ(lines.size(), 2u) << dump(lines);
    EXPECT_EQ(lines[1], "or press Ctrl-C to leave.") << dump(lines);
}

// However small the terminal, the notice says first what matters (the size
// needed, and Ctrl-C to leave), in no more lines than it has and no line
// wider: from 6 columns by 2 rows, or 12 columns by 1, all of that shows.
TEST(TermEnv, NoticeSaysTheSizeNeededAndHowToLeaveOnEveryTerminalTooSmall) {
    for (int rows = 1; rows <= 30; ++rows) {
        for (int cols = 1; cols <= 100; ++cols) {
            // From 80x25 up the picture fits and no notice is needed.
            if (cols >= 80 && rows >= 25) continue;
            const std::vector<std::string> lines = termenv::notice_lines(cols, rows);
            const std::string where = std::to_string(cols) + "x" + std::to_string(rows) + "\n" + dump(lines);
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << where;
            for (const std::string& line : lines) ASSERT_LE(line.size(), static_cast<std::size_t>(cols)) << where;
            // Goes on to the content checks only from 6x2 or from 12x1 up: 5x30 and 11x1 stop
            // here, having been checked for line count and width alone.
            if ((cols < 6 || rows < 2) && (cols < 12 || rows < 1)) continue;
            const std::string shown = joined(lines);
            // The 25 is looked for after the 80, so the two must come in that order. With no 80,
            // size is npos and the second search fails as well.
            const std::size_t size = shown.find("80");
            EXPECT_NE(size, std::string::npos) << where;
            EXPECT_NE(shown.find("25", size), std::string::npos) << where;
            EXPECT_NE(shown.find("Ctrl-C"), std::string::npos) << where;
        }
    }
}

}  // namespace
