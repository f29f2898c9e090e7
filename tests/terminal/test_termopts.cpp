// The renderer's options decided from the environment: which multiplexer,
// the palette that follows (the one place 16 or 24-bit colour is decided),
// whether tmux is worth asking, the Linux console, background erase, and
// the encoding the probe's answer says.
#include <gtest/gtest.h>

#include <string>

#include "terminal/pure/termenv.h"
#include "terminal/pure/termopts.h"

namespace {

namespace termenv = zot::pc::termenv;
namespace termopts = zot::pc::termopts;
namespace render = zot::pc::render;
using render::colours;
using termenv::multiplexer;

// Null shows as "(unset)" in failure messages.
std::string show(const char* s) { return s ? "\"" + std::string(s) + "\"" : "(unset)"; }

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

TEST(TermOpts, MultiplexerAndPaletteFromTheEnvironment) {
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
        EXPECT_EQ(termenv::inside(e.term, e.tmux, e.sty), e.want_mux) << show(e);
        const termopts::facts f{e.term, e.colorterm, e.tmux, e.sty, e.tmux_rgb};
        EXPECT_EQ(termopts::worth_asking_tmux(f), e.want_ask) << show(e);
        EXPECT_EQ(termopts::decide(f).palette, e.want) << show(e);
    }
}

TEST(TermOpts, ColourModeOfAPlainTerminal) {
    struct {
        const char *term, *colorterm;
        colours want;
    } table[] = {
        {"xterm-256color", "truecolor", colours::truecolor},
        {"xterm-kitty", "24bit", colours::truecolor},
        {"xterm-256color", nullptr, colours::ansi16},
        {"xterm-256color", "yes", colours::ansi16},
        {"linux", "truecolor", colours::ansi16},
        {nullptr, nullptr, colours::ansi16},
    };
    for (const auto& c : table)
        EXPECT_EQ(termopts::decide({c.term, c.colorterm}).palette, c.want)
            << show(c.term) << " / " << show(c.colorterm);
}

TEST(TermOpts, OptionsFromTheEnvironment) {
    const struct {
        const char *term, *colorterm;
        colours palette;
        bool linux_console;
    } table[] = {
        {"linux", "truecolor", colours::ansi16, true},
        {"linux-16color", nullptr, colours::ansi16, true},
        {"xterm-256color", "truecolor", colours::truecolor, false},
        {nullptr, nullptr, colours::ansi16, false},
    };
    for (const auto& c : table) {
        const render::options opt = termopts::decide({c.term, c.colorterm});
        const std::string name = show(c.term);
        EXPECT_EQ(opt.palette, c.palette) << name;
        EXPECT_EQ(opt.linux_console, c.linux_console) << name;
        EXPECT_FALSE(opt.rep) << name << ": REP only once the terminal has shown it knows it";
        EXPECT_EQ(opt.output, render::encoding::utf8) << name << ": UTF-8 until the probe says otherwise";
    }
}

// What the terminal said in the probe: 24-bit colour where it read the
// colour back or named RGB, the PC's palette where it keeps one and has no
// 24-bit colour, the cursor where it named its shape; none of it through a
// multiplexer, nor where the user keeps the terminal's own colours.
TEST(TermOpts, WhatTheTerminalSaidOfItself) {
    const struct {
        const char* label;
        const char* term;
        const char* sty;
        const char* palette_var;
        bool sgr_rgb, rgb_cap, palette;
        int shape;
        colours want;
        bool want_pc_palette, want_cursor;
    } table[] = {
        {"xterm", "xterm", nullptr, nullptr, true, false, true, 2, rgb, false, true},
        {"kitty", "xterm-kitty", nullptr, nullptr, false, true, true, 2, rgb, false, true},
        {"a palette only", "xterm-256color", nullptr, nullptr, false, false, true, -1, ansi, true, false},
        {"nothing said", "rxvt-unicode-256color", nullptr, nullptr, false, false, false, -1, ansi, false, false},
        {"the user's own colours", "xterm", nullptr, "terminal", true, true, true, 2, ansi, false, true},
        {"ZOT_PALETTE something else", "xterm", nullptr, "pc", false, false, true, 2, ansi, true, true},
        {"inside GNU screen", "screen", sty_env, nullptr, true, true, true, 2, ansi, false, false},
        {"the Linux console", "linux", nullptr, nullptr, true, true, true, 2, ansi, false, false},
    };
    for (const auto& c : table) {
        termopts::facts f{c.term, nullptr, nullptr, c.sty};
        f.palette = c.palette_var;
        f.said.sgr_rgb = c.sgr_rgb;
        f.said.rgb_cap = c.rgb_cap;
        f.said.colours_named = c.palette ? 0xFFFF : 0x7FFF;  // all 16 named, or one short
        f.said.cursor_shape = c.shape;
        const render::options opt = termopts::decide(f);
        EXPECT_EQ(opt.palette, c.want) << c.label;
        EXPECT_EQ(opt.pc_palette, c.want_pc_palette) << c.label;
        EXPECT_EQ(termopts::sets_cursor(f), c.want_cursor) << c.label;
    }
    termopts::facts told{"xterm-256color", "truecolor"};
    told.palette = termopts::own_palette;
    EXPECT_EQ(termopts::decide(told).palette, ansi) << "the user's own colours over COLORTERM";
}

TEST(TermOpts, BackgroundEraseFromTheEnvironment) {
    const struct {
        const char* term;
        bool bce;
    } table[] = {{"xterm-256color", true}, {"linux", true}, {"screen", false}, {"screen-256color", false},
                 {"tmux-256color", false}, {nullptr, false}};
    for (const auto& c : table) EXPECT_EQ(termopts::decide({c.term}).bce, c.bce) << show(c.term);
}

// Where the cursor went after one two-byte UTF-8 character from column 1.
TEST(TermOpts, EncodingFromWhereTheCursorWent) {
    const struct {
        const char* terminal;
        int col;
        render::encoding want;
    } table[] = {
        {"decodes UTF-8: one column on", 2, render::encoding::utf8},
        {"no answer", 0, render::encoding::utf8},
        {"each byte a character", 3, render::encoding::latin1},
        {"drops bytes above 0x7F", 1, render::encoding::latin1},
        {"two double-width characters", 5, render::encoding::latin1},
    };
    for (const auto& k : table) EXPECT_EQ(termopts::encoding_from(k.col), k.want) << k.terminal;
}

}  // namespace
