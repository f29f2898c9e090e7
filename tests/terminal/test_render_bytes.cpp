// The renderer for a terminal that does not decode UTF-8 (encoding::latin1):
// one byte a glyph, lines and shades in the DEC line-drawing set, read back
// through libvterm as a terminal of ISO 8859-1 shows them; and the UTF-8
// stream left as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/cp437.h"
#include "latin1_terminal.h"
#include "terminal/pure/render.h"
#include "render_check.h"

namespace {

using namespace render_check;

render::options latin1_options(colours mode = colours::ansi16) {
    render::options opt;
    opt.palette = mode;
    opt.output = render::encoding::latin1;
    return opt;
}

// The first byte of 0x80..0x9F in s, a C1 control on such a terminal, or npos.
std::size_t first_c1(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80 && static_cast<unsigned char>(s[i]) < 0xA0) return i;
    return std::string::npos;
}

// Whether the DEC set is off at the end of s, for a terminal where it was
// off at the start.
bool dec_off_at_end(const std::string& s) {
    const std::size_t on = s.rfind("\x1b(0");
    return on == std::string::npos || s.rfind("\x1b(B") > on;
}

// Every code, in every colour mode, as the terminal has it; nothing it
// would take for a control.
TEST(RenderBytes, EveryCodeShowsAsItsNearestByte) {
    for (const colours mode : {colours::ansi16, colours::truecolor}) {
        const screen_array s = all_codes();
        render::view v;
        std::string out;
        render::update(v, s.data(), 1, 1, latin1_options(mode), out);
        emulator e(25, 80, true);
        e.feed(out);
        EXPECT_EQ(screen_mismatch(e, s, mode, latin1::shown), "");
        EXPECT_EQ(first_c1(out), std::string::npos) << "a C1 byte at " << first_c1(out);
        EXPECT_TRUE(dec_off_at_end(out));
    }
}

// The stand-ins: boxes in lines of the DEC set, letters in Latin-1, signs
// as near as they come.
TEST(RenderBytes, StandInsForTheBoxesLettersAndSigns) {
    const struct {
        const char* what;
        unsigned char code;
        char32_t shown;
    } table[] = {
        {"single corner", 0xDA, U'\u250C'}, {"single line", 0xC4, U'\u2500'}, {"single side", 0xB3, U'\u2502'},
        {"double corner", 0xC9, U'\u250C'}, {"double line", 0xCD, U'\u2500'}, {"double side", 0xBA, U'\u2502'},
        {"mixed join", 0xC6, U'\u251C'},    {"light shade", 0xB0, U'\u2592'}, {"full block", 0xDB, U'\u2592'},
        {"e acute", 0x82, U'\u00E9'},       {"pound", 0x9C, U'\u00A3'},       {"middle dot", 0xFA, U'\u00B7'},
        {"pi", 0xE3, U'\u03C0'},            {"up arrow", 0x18, U'^'},         {"house", 0x7F, U'^'},
    };
    for (const auto& k : table) {
        EXPECT_EQ(latin1::shown(k.code), k.shown) << k.what;
        screen_array s = all_codes();
        s[0] = k.code;
        s[1] = 0x1F;
        render::view v;
        std::string out;
        render::update(v, s.data(), 80, 25, latin1_options(), out);
        emulator e(25, 80, true);
        e.feed(out);
        EXPECT_EQ(e.cell(1, 1).chars[0], k.shown) << k.what;
    }
}

// A run of box lines takes the DEC set once, not a switch a glyph; a blank
// or a digit between lines needs no switch either.
TEST(RenderBytes, TheDecSetGoesOnOnceForARunOfLines) {
    screen_array s(2 * cells);
    for (int i = 0; i < cells; ++i) {
        const int col = i % 80 + 1;
        s[2 * i] = i >= 80 ? ' ' : col == 1 ? 0xC9 : col == 80 ? 0xBB : col == 40 ? ' ' : col == 41 ? '7' : 0xCD;
        s[2 * i + 1] = 0x1F;
    }
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 25, latin1_options(), out);
    EXPECT_EQ(count(out, "\x1b(0"), 1u) << out;
    EXPECT_EQ(count(out, "\x1b(B"), 2u) << "once before the picture, once after it: " << out;
    emulator e(25, 80, true);
    e.feed(out);
    EXPECT_EQ(screen_mismatch(e, s, colours::ansi16, latin1::shown), "");
}

// Diffs over a picture full of both sets keep the terminal equal to the
// array, cursor moves that send cells again included, with REP and
// without; every update ends with the DEC set off.
TEST(RenderBytes, RandomDiffsKeepTheTerminalEqualToTheArray) {
    for (const bool rep : {false, true}) {
        std::mt19937 rng(99);
        screen_array s = all_codes();
        render::options opt = latin1_options();
        opt.rep = rep;
        render::view v;
        emulator e(25, 80, true);
        for (int round = 0; round < 300; ++round) {
            const int changes = static_cast<int>(rng() % 30);
            for (int k = 0; k < changes; ++k) {
                const int start = static_cast<int>(rng() % cells);
                const int len = 1 + static_cast<int>(rng() % 12);
                const auto ch = static_cast<unsigned char>(rng() % 3 ? 0xB0 + rng() % 48 : rng() % 256);
                for (int i = start; i < std::min(cells, start + len); i += 1 + static_cast<int>(rng() % 3)) {
                    s[2 * i] = ch;
                    s[2 * i + 1] = 0x1E;
                }
            }
            const int col = 1 + static_cast<int>(rng() % 80), row = 1 + static_cast<int>(rng() % 25);
            std::string out;
            render::update(v, s.data(), col, row, opt, out);
            e.feed(out);
            ASSERT_EQ(screen_mismatch(e, s, colours::ansi16, latin1::shown), "") << "round " << round << " rep " << rep;
            ASSERT_EQ(e.cursor().row, row - 1) << "round " << round;
            ASSERT_EQ(e.cursor().col, col - 1) << "round " << round;
            ASSERT_TRUE(dec_off_at_end(out)) << "round " << round;
            ASSERT_FALSE(v.dec_graphics) << "round " << round;
        }
    }
}

// A repaint, after a terminal was left in the DEC set by whatever ran
// before, puts the usual set back first.
TEST(RenderBytes, ARepaintStartsFromTheUsualSet) {
    emulator e(25, 80, true);
    e.feed("\x1b(0");
    screen_array s = all_codes();
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 1, latin1_options(), out);
    e.feed(out);
    EXPECT_EQ(screen_mismatch(e, s, colours::ansi16, latin1::shown), "");
}

// A terminal that decodes UTF-8 gets exactly the bytes it always got: the
// DEC set never.
TEST(RenderBytes, Utf8NeverSwitchesSets) {
    const screen_array s = all_codes();
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 1, colours::ansi16, out);
    EXPECT_EQ(out.find("\x1b("), std::string::npos);
    emulator e;
    e.feed(out);
    EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "");
}

}  // namespace
