// What the environment decides: which terminals are refused, which
// multiplexer, which palette, when to ask the terminal to grow, and the
// notice's layout at every width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/termenv.h"

namespace {

namespace termenv = platform::termenv;
using platform::render::colours;
using termenv::multiplexer;

// Null shows as "(unset)" in failure messages.
std::string show(const char* s) { return s ? "\"" + std::string(s) + "\"" : "(unset)"; }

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
    for (const char* term : {static_cast<const char*>(nullptr), "", "dumb", "dumb-\x1b[2J\x1b]0;x\x07\n\xff"}) {
        const std::string line = termenv::refusal("zotdemo", term);
        EXPECT_EQ(line.rfind("zotdemo: ", 0), 0u) << show(term) << ": " << line;
        EXPECT_NE(line.find("cursor"), std::string::npos) << show(term) << ": " << line;
        for (const char c : line)
            ASSERT_TRUE(c >= 0x20 && c <= 0x7e) << show(term) << ": byte " << static_cast<int>(c) << " in " << line;
    }
    EXPECT_NE(termenv::refusal("p", "dumb").find("TERM=dumb"), std::string::npos);
}

// Without a terminal at all: standard input and output, or /dev/tty.
TEST(TermEnv, NoTerminalSaysWhichOneIsMissing) {
    EXPECT_EQ(termenv::no_terminal("picker", false), "picker: standard input and output must be a terminal");
    EXPECT_EQ(termenv::no_terminal("picker", true), "picker: no terminal to draw on (/dev/tty)");
}

// One environment: the variables, what tmux says, and what follows.
struct environment {
    const char* term;
    const char* colorterm;
    const char* tmux;  // TMUX
    const char* sty;   // STY
    bool tmux_rgb;     // tmux lists RGB for its client
    multiplexer want_mux;
    bool want_ask;     // worth asking tmux
    colours want;
};

std::string show(const environment& e) {
    return "TERM " + show(e.term) + " COLORTERM " + show(e.colorterm) + " TMUX " + show(e.tmux) + " STY " +
           show(e.sty) + (e.tmux_rgb ? " tmux says RGB" : "");
}

constexpr const char* tmux_env = "/tmp/tmux-1000/default,1234,0";
constexpr const char* sty_env = "4321.pts-0.host";
constexpr colours ansi = colours::ansi16;
constexpr colours rgb = colours::truecolor;
constexpr multiplexer none = multiplexer::none, screen = multiplexer::screen, tmux = multiplexer::tmux;

TEST(TermEnv, MultiplexerAndPaletteFromTheEnvironment) {
    const environment table[] = {
        // Plain terminals: COLORTERM decides, the Linux console never.
        {"xterm-256color", "truecolor", nullptr, nullptr, false, none, false, rgb},
        {"xterm-256color", "24bit", nullptr, nullptr, false, none, false, rgb},
        {"xterm-256color", nullptr, nullptr, nullptr, false, none, false, ansi},
        {"xterm-kitty", "yes", nullptr, nullptr, false, none, false, ansi},
        {"linux", "truecolor", nullptr, nullptr, false, none, false, ansi},
        // GNU screen passes COLORTERM through but drops 24-bit codes.
        {"screen", "truecolor", nullptr, nullptr, false, screen, false, ansi},
        {"screen.xterm-256color", "truecolor", nullptr, sty_env, false, screen, false, ansi},
        {"screen-256color", "truecolor", "", nullptr, false, screen, false, ansi},
        // tmux under its default TERM screen: told apart by TMUX.
        {"screen", "truecolor", tmux_env, nullptr, true, tmux, true, rgb},
        {"screen", "truecolor", tmux_env, nullptr, false, tmux, true, ansi},
        {"screen", nullptr, tmux_env, nullptr, true, tmux, false, ansi},
        {"tmux-256color", "truecolor", tmux_env, nullptr, true, tmux, true, rgb},
        {"tmux-256color", "truecolor", tmux_env, nullptr, false, tmux, true, ansi},
        // tmux with its TERM set to the outer terminal's: still tmux.
        {"xterm-256color", "truecolor", tmux_env, nullptr, false, tmux, true, ansi},
        {"xterm-256color", "truecolor", tmux_env, nullptr, true, tmux, true, rgb},
        // TERM tmux* without TMUX (sudo, say): no tmux to ask.
        {"tmux-256color", "truecolor", nullptr, nullptr, false, tmux, false, ansi},
        // screen inside tmux: TMUX inherited, STY says screen.
        {"screen", "truecolor", tmux_env, sty_env, true, screen, false, ansi},
        // A terminal started from inside screen: STY inherited, TERM its own.
        {"xterm-kitty", "truecolor", nullptr, sty_env, false, none, false, rgb},
    };
    for (const auto& e : table) {
        const multiplexer m = termenv::inside(e.term, e.tmux, e.sty);
        EXPECT_EQ(m, e.want_mux) << show(e);
        EXPECT_EQ(termenv::worth_asking_tmux(e.term, e.colorterm, e.tmux, m), e.want_ask) << show(e);
        EXPECT_EQ(termenv::palette(e.term, e.colorterm, m, e.tmux_rgb), e.want) << show(e);
    }
}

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

TEST(TermEnv, TmuxsAnswerAndWhetherToAskAgain) {
    constexpr long long now = 1'800'000'000;
    const struct {
        const char* out;  // what tmux printed
        bool rgb;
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
        if (c.request) {
            EXPECT_EQ(termenv::grow_request(c.cols, c.rows), c.request) << where;
        }
    }
    EXPECT_EQ(termenv::resize_to(80, 24), "\x1b[8;24;80t");
}

// The notice's phrases, which must never break at 40 columns or more.
std::vector<std::string> phrases(int cols, int rows) {
    return {"This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".", "Please make it at least",
            "80 columns by 25 rows,", "or press Ctrl-C to leave."};
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
    return s;
}

std::string dump(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "|" + l + "|\n";
    return s;
}

TEST(TermEnv, NoticeNeverBreaksAPhraseFrom40ColumnsUp) {
    for (const int rows : {1, 24, 65535}) {
        for (int cols = 40; cols <= 300; ++cols) {
            const std::vector<std::string> lines = termenv::notice_lines(cols, rows);
            const std::string where = std::to_string(cols) + "x" + std::to_string(rows) + "\n" + dump(lines);
            EXPECT_EQ(joined(lines), joined(phrases(cols, rows))) << where;
            for (const std::string& line : lines) ASSERT_LE(line.size(), static_cast<std::size_t>(cols)) << where;
            for (const std::string& p : phrases(cols, rows)) {
                bool whole = false;
                for (const std::string& line : lines) whole = whole || line.find(p) != std::string::npos;
                ASSERT_TRUE(whole) << "\"" << p << "\" broken at " << where;
            }
        }
    }
}

TEST(TermEnv, NoticeOnANarrowTerminalKeepsEveryWordInsideTheWidth) {
    for (int cols = 1; cols < 40; ++cols) {
        const std::vector<std::string> lines = termenv::notice_lines(cols, 10);
        const std::string where = std::to_string(cols) + " columns\n" + dump(lines);
        for (const std::string& line : lines) {
            ASSERT_LE(line.size(), static_cast<std::size_t>(cols)) << where;
            ASSERT_FALSE(line.empty()) << where;
        }
        // From the longest word ("terminal") up, nothing is cut.
        if (cols >= 8) {
            EXPECT_EQ(joined(lines), joined(phrases(cols, 10))) << where;
        }
    }
}

TEST(TermEnv, NoticeFillsFewLinesAtFullWidth) {
    const std::vector<std::string> lines = termenv::notice_lines(80, 24);
    ASSERT_EQ(lines.size(), 2u) << dump(lines);
    EXPECT_EQ(lines[1], "or press Ctrl-C to leave.") << dump(lines);
}

// Where the cursor went after one two-byte UTF-8 character from column 1.
TEST(TermEnv, EncodingFromWhereTheCursorWent) {
    const struct {
        const char* terminal;
        int col;
        platform::render::encoding want;
    } table[] = {
        {"decodes UTF-8: one column on", 2, platform::render::encoding::utf8},
        {"no answer", 0, platform::render::encoding::utf8},
        {"each byte a character", 3, platform::render::encoding::latin1},
        {"drops bytes above 0x7F", 1, platform::render::encoding::latin1},
        {"two double-width characters", 5, platform::render::encoding::latin1},
    };
    for (const auto& k : table) EXPECT_EQ(termenv::encoding_from(k.col), k.want) << k.terminal;
}

}  // namespace
