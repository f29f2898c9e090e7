// The renderer on its byte stream, read back through libvterm: glyphs,
// colours, diffs that keep the terminal equal to the array, and their size.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cell_look.h"
#include "core/cp437.h"
#include "terminal/pure/render.h"
#include "render_check.h"
#include "terminal/pure/termenv.h"

namespace {

using namespace render_check;
namespace termenv = zot::pc::termenv;

screen_array blank_screen() {
    screen_array s(2 * cells);
    for (int i = 0; i < cells; ++i) {
        s[2 * i] = ' ';
        s[2 * i + 1] = 7;
    }
    return s;
}


TEST(Render, PcColoursInAnsiOrder) {
    struct {
        int pc, ansi;
    } table[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7},
                 {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15}};
    for (const auto& c : table) EXPECT_EQ(render::ansi_index(c.pc), c.ansi) << "PC colour " << c.pc;
    EXPECT_EQ(render::pc_rgb(6), 0xAA5500u) << "brown, not dark yellow";
    EXPECT_EQ(render::pc_rgb(14), 0xFFFF55u);
}

TEST(Render, SgrOfAnAttribute) {
    struct {
        int attr;
        colours mode;
        const char* want;
    } table[] = {
        {0x1E, colours::ansi16, "\x1b[;93;44m"},
        {0x07, colours::ansi16, "\x1b[;37;40m"},
        {0x4E, colours::ansi16, "\x1b[;93;41m"},
        {0x9E, colours::ansi16, "\x1b[;5;93;44m"},
        {0x1E, colours::truecolor, "\x1b[;38;2;255;255;85m\x1b[48;2;0;0;170m"},
        {0x60, colours::truecolor, "\x1b[;38;2;0;0;0m\x1b[48;2;170;85;0m"},
        {0xE0, colours::truecolor, "\x1b[;5;38;2;0;0;0m\x1b[48;2;170;85;0m"},
    };
    for (const auto& c : table) EXPECT_EQ(render::sgr(c.attr, c.mode), c.want) << "attribute " << c.attr;
}

TEST(Render, RepaintShowsEveryGlyphAndColour) {
    const screen_array s = all_codes();
    for (const colours mode : {colours::truecolor, colours::ansi16}) {
        emulator e;
        render::view v;
        std::string out;
        render::update(v, s.data(), 37, 13, mode, out);
        e.feed(out);
        EXPECT_EQ(screen_mismatch(e, s, mode), "") << (mode == colours::truecolor ? "truecolor" : "16 colours");
        EXPECT_EQ(e.cursor().row, 12);
        EXPECT_EQ(e.cursor().col, 36);
    }
}

TEST(Render, NoScreenByteReachesTheTerminalAsAControl) {
    const screen_array s = all_codes();
    render::view v;
    std::string out;
    render::repaint(v, s.data(), 1, 1, colours::ansi16, out);
    // Outside the escape sequences the only controls the renderer may send
    // are its own moves, CR and LF, and a LF only after a CR or a LF: where
    // the terminal turns LF into CR LF the column is then the same.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b) {
            ASSERT_EQ(out[i + 1], '[') << "at " << i;
            i += 2;
            while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e)) ++i;
            continue;
        }
        if (c == '\n') {
            EXPECT_TRUE(i > 0 && (out[i - 1] == '\r' || out[i - 1] == '\n')) << "LF not after CR at " << i;
            continue;
        }
        EXPECT_TRUE((c >= 0x20 && c != 0x7f) || c == '\r') << "control byte " << int(c) << " at " << i;
    }
}

TEST(Render, NothingChangedSendsNothing) {
    const screen_array s = all_codes();
    render::view v;
    std::string out;
    render::update(v, s.data(), 5, 5, colours::truecolor, out);
    out.clear();
    render::update(v, s.data(), 5, 5, colours::truecolor, out);
    EXPECT_EQ(out, "");
}

TEST(Render, OneCellSendsAHandfulOfBytes) {
    for (const bool rep : {false, true}) {
        render::options opt{colours::truecolor};
        opt.rep = rep;
        screen_array s = blank_screen();
        render::view v;
        std::string out;
        render::update(v, s.data(), 1, 1, opt, out);
        s[2 * (12 * 80 + 40)] = 'X';
        s[2 * (12 * 80 + 40) + 1] = 0x1E;
        out.clear();
        render::update(v, s.data(), 1, 1, opt, out);
        EXPECT_LE(out.size(), 80u) << "REP " << rep << ": one cell should not cost a screen";
        EXPECT_EQ(out.find("\x1b[?2026h"), 0u) << "the update opens a synchronized update";
        EXPECT_EQ(out.rfind("\x1b[?2026l"), out.size() - 8) << "and closes it";
        EXPECT_EQ(count(out, "X"), 1u);
        emulator e;
        std::string all;
        render::view fresh;
        render::update(fresh, blank_screen().data(), 1, 1, opt, all);
        e.feed(all + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::truecolor), "") << "REP " << rep;
    }
}

TEST(Render, ACursorMoveAloneIsOneMove) {
    const screen_array s = blank_screen();
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 1, colours::ansi16, out);
    out.clear();
    render::update(v, s.data(), 20, 10, colours::ansi16, out);
    EXPECT_EQ(out, "\x1b[?2026h\x1b[10;20H\x1b[?2026l");
}

TEST(Render, ACursorMoveTakesTheShortestWay) {
    // From where one update leaves the cursor to where the next puts it, on a
    // blank screen in the attribute in force; the terminal must agree.
    const struct {
        int from_row, from_col, row, col;
        const char* want;
    } table[] = {
        {10, 20, 11, 20, "\x1b[B"},           // down a row, the column stays
        {10, 20, 8, 20, "\x1b[2A"},           // up
        {10, 20, 20, 20, "\x1b[10B"},         // far down: shorter than CUP
        {10, 20, 10, 1, "\r"},
        {10, 20, 11, 1, "\r\n"},              // the next row's start
        {10, 20, 13, 1, "\r\n\n\n"},
        {10, 20, 11, 3, "\r\n  "},            // and the two blanks before the column sent again
        {10, 20, 12, 7, "\x1b[12;7H"},        // CR, two LFs and a column are as long: the absolute move
        {10, 20, 11, 40, "\r\n\x1b[40G"},     // CR LF and a column: a byte under the absolute move
        {10, 20, 10, 23, "   "},               // three blanks sent again
        {10, 20, 10, 17, "\b\b\b"},           // left: BS, a byte a column
        {10, 20, 10, 12, "\x1b[8D"},          // further left: CUB
        {10, 20, 11, 19, "\x1b[B\b"},         // down and one left
        {10, 2, 11, 1, "\r\n"},              // never a BS to the first column where CR LF will do
    };
    for (const auto& c : table) {
        const screen_array s = blank_screen();
        render::view v;
        std::string first;
        render::update(v, s.data(), c.from_col, c.from_row, colours::ansi16, first);
        std::string out;
        render::update(v, s.data(), c.col, c.row, colours::ansi16, out);
        EXPECT_EQ(out, std::string("\x1b[?2026h") + c.want + "\x1b[?2026l")
            << c.from_row << "," << c.from_col << " to " << c.row << "," << c.col;
        emulator e;
        e.feed(first + out);
        EXPECT_EQ(e.cursor().row, c.row - 1) << c.from_row << "," << c.from_col << " to " << c.row << "," << c.col;
        EXPECT_EQ(e.cursor().col, c.col - 1) << c.from_row << "," << c.from_col << " to " << c.row << "," << c.col;
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "");
    }
}

TEST(Render, WhereLfKeepsTheColumnRowsAwayTakeLfRiCnlOrCpl) {
    // As the table above, on a tty that passes LF on as it is, to a terminal
    // that knows CNL and CPL.
    const struct {
        int from_row, from_col, row, col;
        const char* want;
    } table[] = {
        {10, 20, 11, 20, "\n"},        // LF: down a row, the column kept
        {10, 20, 12, 20, "\n\n"},
        {10, 20, 9, 20, "\x1bM"},      // RI: up a row
        {10, 20, 11, 19, "\n\b"},     // down and one left
        {10, 20, 20, 1, "\x1b[10E"},   // CNL: ten rows down to column 1, under CR and ten LFs
        {10, 20, 3, 2, "\x1b[7F "},    // CPL, and the blank before the column sent again
        {10, 20, 11, 1, "\r\n"},
    };
    render::options opt{colours::ansi16};
    opt.lf_down = true;
    opt.line_moves = true;
    for (const auto& c : table) {
        const screen_array s = blank_screen();
        render::view v;
        std::string first;
        render::update(v, s.data(), c.from_col, c.from_row, opt, first);
        std::string out;
        render::update(v, s.data(), c.col, c.row, opt, out);
        EXPECT_EQ(out, std::string("\x1b[?2026h") + c.want + "\x1b[?2026l")
            << c.from_row << "," << c.from_col << " to " << c.row << "," << c.col;
        emulator e;
        e.feed(first + out);
        EXPECT_EQ(e.cursor().row, c.row - 1) << c.from_row << "," << c.from_col << " to " << c.row << "," << c.col;
        EXPECT_EQ(e.cursor().col, c.col - 1) << c.from_row << "," << c.from_col << " to " << c.row << "," << c.col;
    }
}

TEST(Render, BlanksAtARowsEndAreErasedWhereTheTerminalErasesInItsBackground) {
    // Rows of glyphs; then blanks in another background from row 5 column 10
    // on, to the given column of that row, or to the screen's end. Where the
    // terminal is the picture's size the erase may reach its margin (EL 0,
    // ED 0); on a wider one only ECH, within the picture.
    const struct {
        int cols, last_col;
        bool rest_of_screen;
        const char* want;
    } table[] = {
        {80, 80, false, "\x1b[K"},
        {100, 80, false, "\x1b[71X"},
        {80, 40, false, "\x1b[31X"},
        {80, 80, true, "\x1b[J"},
    };
    for (const auto& c : table) {
        screen_array s = blank_screen();
        for (int i = 0; i < cells; ++i) {
            s[2 * i] = 'X';
            s[2 * i + 1] = 0x1E;
        }
        render::options opt{colours::ansi16};
        opt.bce = true;
        opt.cols = c.cols;
        render::view v;
        std::string first;
        render::update(v, s.data(), 1, 1, opt, first);
        const int end = c.rest_of_screen ? cells : 4 * 80 + c.last_col;
        for (int i = 4 * 80 + 9; i < end; ++i) {
            s[2 * i] = ' ';
            s[2 * i + 1] = 0x47;
        }
        std::string out;
        render::update(v, s.data(), 1, 1, opt, out);
        const std::string label = std::to_string(c.cols) + " columns, to column " + std::to_string(c.last_col) +
                                  (c.rest_of_screen ? ", to the screen's end" : "");
        EXPECT_NE(out.find(c.want), std::string::npos) << label << ": " << out;
        emulator e(25, c.cols);
        e.feed(first + out);
        const render::place at = render::picture_place(opt);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16, zot::pc::cp437_unicode, at.top, at.left), "") << label;
        if (c.cols > 80) {
            for (const int row : {4, 5}) {
                const VTermColor bg = e.cell(row, at.left + 81).bg;
                EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&bg) && bg.indexed.idx == 0) << label << ": black beyond the picture";
            }
        }
    }
}

TEST(Render, AfterARowsLastColumnCrLfLeadsToTheNextRow) {
    // The cursor waits to wrap after column 80 (or stands beyond it on a
    // wider terminal): CR brings it back into the row either way.
    for (const int cols : {80, 100}) {
        screen_array s = blank_screen();
        render::view v;
        std::string first;
        render::update(v, s.data(), 1, 1, colours::ansi16, first);
        s[2 * (3 * 80 + 79)] = 'X';  // row 4, column 80
        s[2 * (4 * 80)] = 'Y';       // row 5, column 1
        std::string out;
        render::update(v, s.data(), 2, 5, colours::ansi16, out);
        EXPECT_NE(out.find("X\r\nY"), std::string::npos) << out;
        emulator e(25, cols);
        e.feed(first + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << cols << " columns";
        EXPECT_EQ(e.cursor().row, 4) << cols << " columns";
        EXPECT_EQ(e.cursor().col, 1) << cols << " columns";
    }
}

TEST(Render, ARowInOneAttributeNeedsOneSgr) {
    screen_array s = blank_screen();
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 1, colours::truecolor, out);
    for (int col = 0; col < 80; ++col) {
        s[2 * (4 * 80 + col)] = static_cast<unsigned char>('A' + col % 26);
        s[2 * (4 * 80 + col) + 1] = 0x0E;  // yellow on the same black
    }
    out.clear();
    render::update(v, s.data(), 1, 1, colours::truecolor, out);
    EXPECT_EQ(count(out, "\x1b["), 5u) << "the two markers, a move to the row, one SGR, a move back";
    EXPECT_EQ(count(out, ";2;"), 1u) << "SGR only where the attribute changes (the background stays)";
}

TEST(Render, OnTheLinuxConsoleFromABrightToADimForegroundNormalIntensityComesFirst) {
    // The Linux console shows 90-97 as bold, which 30-37 alone leave on;
    // other terminals need no SGR 22.
    const struct {
        bool linux_console;
        const char* want;
    } table[] = {{true, "\x1b[22;37mC"}, {false, "\x1b[37mC"}};
    for (const auto& c : table) {
        render::options opt;
        opt.linux_console = c.linux_console;
        const char* name = c.linux_console ? "the Linux console" : "another terminal";
        screen_array s = blank_screen();
        render::view v;
        std::string out;
        render::update(v, s.data(), 1, 1, opt, out);
        s[0] = 'A';
        s[1] = 0x0F;
        s[2] = 'B';
        s[3] = 0x09;
        out.clear();
        render::update(v, s.data(), 1, 1, opt, out);
        EXPECT_NE(out.find("\x1b[97mA"), std::string::npos) << name << ": " << out;
        EXPECT_NE(out.find("\x1b[94mB"), std::string::npos) << name << ": bright to bright needs nothing more";
        s[4] = 'C';
        s[5] = 0x07;
        out.clear();
        render::update(v, s.data(), 1, 1, opt, out);
        EXPECT_NE(out.find(c.want), std::string::npos) << name << ": " << out;
    }
}

// A screen all in attribute from, rendered, then its cell at column 2 of
// row 1 changed to a 'C' in attribute to and rendered again.
struct one_change {
    screen_array screen;
    std::string first, change;  // the two updates
};

one_change change_one_attribute(int from, int to, colours mode) {
    one_change c{blank_screen(), {}, {}};
    for (int i = 0; i < cells; ++i) c.screen[2 * i + 1] = static_cast<unsigned char>(from);
    render::view v;
    render::update(v, c.screen.data(), 2, 1, mode, c.first);
    c.screen[2] = 'C';
    c.screen[3] = static_cast<unsigned char>(to);
    render::update(v, c.screen.data(), 3, 1, mode, c.change);
    return c;
}

TEST(Render, AnAttributeChangeTakesTheShorterOfItsDifferenceAndAReset) {
    const struct {
        int from, to;
        const char* want;
    } table[] = {
        {0x9E, 0x41, "\x1b[;34;41mC"},    // blink off and both colours: the reset is two bytes shorter
        {0x9E, 0x1E, "\x1b[25mC"},        // blink off alone
        {0x9E, 0x14, "\x1b[25;31mC"},     // blink off and one colour
        {0x1E, 0xC1, "\x1b[5;34;41mC"},   // blink on: never a reset
        {0x1E, 0x41, "\x1b[34;41mC"},
    };
    for (const auto& c : table) {
        // Everything in the first attribute, so the terminal is left in it.
        const one_change u = change_one_attribute(c.from, c.to, colours::ansi16);
        EXPECT_NE(u.change.find(c.want), std::string::npos) << std::hex << c.from << " to " << c.to << ": " << u.change;
        emulator e;
        e.feed(u.first + u.change);
        EXPECT_EQ(screen_mismatch(e, u.screen, colours::ansi16), "") << std::hex << c.from << " to " << c.to;
    }
}

// ---- SGR length ----

// One SGR in a stream: where it starts, its length, its parameters.
struct sgr_use {
    std::size_t at, size;
    int params;
};

// Every SGR (CSI ... m) in a renderer's stream.
std::vector<sgr_use> sgrs_in(const std::string& s) {
    std::vector<sgr_use> found;
    for (std::size_t i = s.find("\x1b["); i != std::string::npos; i = s.find("\x1b[", i + 1)) {
        std::size_t end = i + 2;
        while (end < s.size() && !(s[end] >= 0x40 && s[end] <= 0x7e)) ++end;
        if (end < s.size() && s[end] == 'm')
            found.push_back({i, end + 1 - i, 1 + static_cast<int>(std::count(s.begin() + static_cast<long>(i),
                                                                             s.begin() + static_cast<long>(end), ';'))});
    }
    return found;
}

// The first SGR of more than 10 parameters, or empty.
std::string long_sgr(const std::string& s) {
    for (const sgr_use& u : sgrs_in(s))
        if (u.params > 10)
            return std::to_string(u.params) + " parameters at byte " + std::to_string(u.at) + ": " +
                   s.substr(u.at + 1, u.size - 1);
    return {};
}

// The stream as mlterm takes it: an SGR of more than 10 parameters ignored.
std::string as_mlterm_takes_it(std::string s) {
    const std::vector<sgr_use> found = sgrs_in(s);
    for (auto u = found.rbegin(); u != found.rend(); ++u)
        if (u->params > 10) s.erase(u->at, u->size);
    return s;
}

TEST(Render, InTwentyFourBitColourBlinkOrAResetWithBothColoursGoesAsTwoSgrs) {
    // From the attribute every cell has to the one of a cell changed; the
    // terminal reads it as a terminal that ignores an SGR of 11 parameters.
    const struct {
        int from, to;
        const char* want;
    } table[] = {
        {0x9E, 0x41, "\x1b[;38;2;0;0;170m\x1b[48;2;170;0;0mC"},     // blink off: the reset, two bytes shorter
        {0x1E, 0xC1, "\x1b[5;38;2;0;0;170m\x1b[48;2;170;0;0mC"},    // blink on
        {0x1E, 0x41, "\x1b[38;2;0;0;170;48;2;170;0;0mC"},           // both colours alone: 10, one SGR
        {0x9E, 0x14, "\x1b[25;38;2;170;0;0mC"},                     // blink off and one colour
    };
    for (const auto& c : table) {
        const one_change u = change_one_attribute(c.from, c.to, colours::truecolor);
        EXPECT_NE(u.change.find(c.want), std::string::npos) << std::hex << c.from << " to " << c.to << ": " << u.change;
        EXPECT_EQ(long_sgr(u.first + u.change), "") << std::hex << c.from << " to " << c.to;
        emulator e;
        e.feed(as_mlterm_takes_it(u.first + u.change));
        EXPECT_EQ(screen_mismatch(e, u.screen, colours::truecolor), "") << std::hex << c.from << " to " << c.to;
    }
}

TEST(Render, NoSgrOfMoreThanTenParametersInAnyFrame) {
    // Frames where every cell changes glyph, colours and blink at random, and
    // frames of a few changes, read as mlterm reads them, with every option.
    const auto opts = [](colours mode, bool rep, bool bce, bool linux_console) {
        render::options o{mode};
        o.rep = o.rep_any_glyph = rep;
        o.bce = bce;
        o.linux_console = linux_console;
        return o;
    };
    const struct {
        const char* name;
        render::options opt;
    } table[] = {
        {"24-bit", opts(colours::truecolor, false, false, false)},
        {"24-bit, REP, background erase", opts(colours::truecolor, true, true, false)},
        {"16 colours", opts(colours::ansi16, false, false, false)},
        {"16 colours, REP, background erase", opts(colours::ansi16, true, true, false)},
        {"the Linux console", opts(colours::ansi16, false, true, true)},
    };
    for (const auto& c : table) {
        std::mt19937 rng(77);
        screen_array s = all_codes();
        render::view v;
        emulator e;
        for (int frame = 0; frame < 40; ++frame) {
            const bool every_cell = frame % 4 == 0;
            for (int i = 0; i < cells; ++i) {
                if (!every_cell && rng() % 50 != 0) continue;
                s[2 * i] = static_cast<unsigned char>(rng() % 256);
                s[2 * i + 1] = static_cast<unsigned char>(rng() % 256);
            }
            std::string out;
            render::update(v, s.data(), 1 + frame % 80, 1 + frame % 25, c.opt, out);
            ASSERT_EQ(long_sgr(out), "") << c.name << ", frame " << frame;
            e.feed(as_mlterm_takes_it(out));
            ASSERT_EQ(screen_mismatch(e, s, c.opt.palette), "") << c.name << ", frame " << frame;
        }
    }
}

// ---- REP ----

// One REP in a stream: where it stands and what it repeats.
struct rep_use {
    std::size_t at;     // byte offset of the sequence
    std::string glyph;  // the token before it
    int first_col;      // the column of the first repeated copy; 0 when unknown
    int count;
};

// The REPs in a renderer's stream, with the cursor followed through the
// renderer's own moves (CUP, CHA, CUF, CUB, BS, CR, glyphs, REP) from column
// start_col (0: unknown); other sequences, LF among them, leave the column
// where it is.
std::vector<rep_use> reps_in(const std::string& s, int start_col = 0) {
    std::vector<rep_use> reps;
    std::string prev;
    int col = start_col;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
            n = 2;
            while (i + n < s.size() && !(s[i + n] >= 0x40 && s[i + n] <= 0x7e)) ++n;
            ++n;
        } else if (b == 0x1b) {
            n = i + 1 < s.size() && s[i + 1] == '(' ? 3 : 2;  // a character set, or RI
        } else if (b >= 0xF0) {
            n = 4;
        } else if (b >= 0xE0) {
            n = 3;
        } else if (b >= 0xC0) {
            n = 2;
        }
        const std::string t = s.substr(i, n);
        const std::string args = t.size() >= 3 ? t.substr(2, t.size() - 3) : "";
        const char final = t.back();
        if (b == 0x1b && final == 'b') {
            const int count = args.empty() ? 1 : std::stoi(args);
            reps.push_back({i, prev, col, count});
            if (col > 0) col += count;
        } else if (b == 0x1b && final == 'H') {
            const std::size_t semi = args.find(';');
            col = semi == std::string::npos ? 1 : std::stoi(args.substr(semi + 1));
        } else if (b == 0x1b && t.size() > 2 && (final == 'E' || final == 'F')) {
            col = 1;
        } else if (b == 0x1b && final == 'G') {
            col = args.empty() ? 1 : std::stoi(args);
        } else if (b == 0x1b && final == 'C') {
            if (col > 0) col += args.empty() ? 1 : std::stoi(args);
        } else if (b == 0x1b && final == 'D') {
            if (col > 0) col = std::max(1, col - (args.empty() ? 1 : std::stoi(args)));
        } else if (t == "\b") {
            if (col > 1) --col;
        } else if (t == "\r") {
            col = 1;
        } else if (t == "\n") {
        } else if (b != 0x1b) {
            col = col > 0 && col < 80 ? col + 1 : 0;
        }
        prev = t;
        i += n;
    }
    return reps;
}

// The first REP that repeats anything but one glyph (ASCII only unless
// any_glyph), or reaches past column 78, or stands where the cursor is not
// known; empty when none. The stream starts with the cursor in start_col
// (0: unknown).
std::string bad_rep(const std::string& s, bool any_glyph = false, int start_col = 0) {
    for (const rep_use& r : reps_in(s, start_col)) {
        const bool ascii = r.glyph.size() == 1 && r.glyph[0] >= 0x20 && r.glyph[0] <= 0x7e;
        const bool glyph = ascii || (any_glyph && r.glyph.size() > 1 && static_cast<unsigned char>(r.glyph[0]) >= 0xC0);
        if (!glyph || r.first_col == 0 || r.first_col + r.count - 1 > 78)
            return "REP " + std::to_string(r.count) + " at byte " + std::to_string(r.at) + " after \"" + r.glyph +
                   "\" from column " + std::to_string(r.first_col);
    }
    return {};
}

render::options with_rep(colours mode, bool any_glyph = false, bool xterm_moves = false) {
    render::options opt{mode};
    opt.rep = true;
    opt.rep_any_glyph = any_glyph;
    // What an xterm on a tty with ONLCR off takes besides: LF down, CNL /
    // CPL, erases in the current background.
    opt.lf_down = xterm_moves;
    opt.line_moves = xterm_moves;
    opt.bce = xterm_moves;
    return opt;
}

// A screen of runs: rows of one glyph (ASCII or not) in stretches of one
// attribute, of all lengths up to the whole row.
screen_array runs_screen(int seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    const unsigned char glyphs[] = {' ', '=', 'x', 0xC4, 0xB0, 0xDB, '-', 0xCD};
    screen_array s(2 * cells);
    for (int row = 0; row < 25; ++row) {
        int col = 0;
        while (col < 80) {
            const int len = 1 + static_cast<int>(rng() % (rng() % 3 == 0 ? 80 : 12));
            const unsigned char ch = glyphs[rng() % sizeof glyphs];
            const auto attr = static_cast<unsigned char>(rng() % 3 == 0 ? rng() % 256 : 0x1F);
            for (int k = 0; k < len && col < 80; ++k, ++col) {
                s[2 * (row * 80 + col)] = ch;
                s[2 * (row * 80 + col) + 1] = attr;
            }
        }
    }
    return s;
}

TEST(Render, RepLeavesTheSameCellsInFewerBytes) {
    for (const colours mode : {colours::ansi16, colours::truecolor}) {
        emulator plain, repeated, every;
        render::view pv, rv, ev;
        std::size_t plain_bytes = 0, rep_bytes = 0, every_bytes = 0;
        std::mt19937 rng(99);
        screen_array s = runs_screen(0);
        int last_col = 0;  // where the cursor was left, once known
        for (int round = 0; round < 60; ++round) {
            if (round % 10 == 0) {
                s = runs_screen(round);  // a whole new picture
            } else {
                // Some rows of the next picture over this one.
                const screen_array next = runs_screen(round);
                for (int row = 0; row < 25; ++row)
                    if (rng() % 3 == 0) std::copy_n(next.begin() + 160 * row, 160, s.begin() + 160 * row);
            }
            const int col = 1 + static_cast<int>(rng() % 80), row = 1 + static_cast<int>(rng() % 25);
            std::string p, r, e;
            render::update(pv, s.data(), col, row, mode, p);
            render::update(rv, s.data(), col, row, with_rep(mode), r);
            render::update(ev, s.data(), col, row, with_rep(mode, true), e);
            ASSERT_TRUE(reps_in(p).empty()) << "round " << round << ": REP without the option";
            ASSERT_EQ(bad_rep(r, false, last_col), "") << "round " << round;
            ASSERT_EQ(bad_rep(e, true, last_col), "") << "round " << round << ", every glyph";
            last_col = col;
            plain.feed(p);
            repeated.feed(r);
            every.feed(e);
            ASSERT_EQ(screen_mismatch(repeated, s, mode), "") << "round " << round;
            ASSERT_EQ(screen_mismatch(every, s, mode), "") << "round " << round << ", every glyph";
            ASSERT_EQ(screen_mismatch(plain, s, mode), "") << "round " << round;
            ASSERT_EQ(repeated.cursor().row, row - 1) << "round " << round;
            ASSERT_EQ(repeated.cursor().col, col - 1) << "round " << round;
            ASSERT_EQ(every.cursor().row, row - 1) << "round " << round << ", every glyph";
            ASSERT_EQ(every.cursor().col, col - 1) << "round " << round << ", every glyph";
            plain_bytes += p.size();
            rep_bytes += r.size();
            every_bytes += e.size();
        }
        EXPECT_LT(rep_bytes, plain_bytes) << "with REP " << rep_bytes << ", without " << plain_bytes;
        EXPECT_LT(every_bytes, rep_bytes) << "REP of every glyph " << every_bytes << ", of ASCII " << rep_bytes;
    }
}

TEST(Render, RepOnlyForAsciiAndNeverPastColumn78) {
    // One row changed, the rest blank: where REP may and may not go.
    const struct {
        const char* name;
        unsigned char glyph;
        int from, to;  // columns changed, inclusive
        bool want_rep;
    } table[] = {
        {"a whole row of '='", '=', 1, 80, true},
        {"a whole row of a box line", 0xC4, 1, 80, false},
        {"a whole row of a block", 0xDB, 1, 80, false},
        {"a run up to column 78", '#', 60, 78, true},
        {"a run into column 79", '#', 60, 79, true},
        {"a run only in the last columns", '#', 76, 80, false},
        {"a run of five", '#', 10, 14, false},
        {"a run of six", '#', 10, 15, true},
        {"two cells", '#', 10, 11, false},
    };
    for (const auto& c : table) {
        screen_array s = blank_screen();
        render::view v;
        std::string out;
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16), out);
        for (int col = c.from; col <= c.to; ++col) s[2 * (6 * 80 + col - 1)] = c.glyph;
        out.clear();
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16), out);
        EXPECT_EQ(bad_rep(out, false, 1), "") << c.name;
        EXPECT_EQ(!reps_in(out).empty(), c.want_rep) << c.name << ": " << out;
        emulator e;
        std::string all;
        render::view fresh;
        render::update(fresh, blank_screen().data(), 1, 1, with_rep(colours::ansi16), all);
        e.feed(all + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << c.name;
    }
}

TEST(Render, ACellThatShowsOnlyItsBackgroundGoesAsASpaceOrNotAtAll) {
    // One cell of a shown blank screen (spaces, grey on black) changed: a
    // cell that shows nothing but its background needs nothing where that is
    // black, and a space in its background (and blink) otherwise, unless the cursor
    // stands on it, where it goes as it is, as a block cursor shows its
    // foreground.
    const struct {
        const char* name;
        unsigned char ch, attr;
        bool cursor_on_it;
        const char* want;  // "" nothing, "space" a space in its background, "as is" the glyph
    } table[] = {
        {"a letter black on black", 'A', 0x00, false, ""},
        {"a space white on black", ' ', 0x0F, false, ""},
        {"a no-break space blinking: the blink goes, as some show it as a bright background", 0xFF, 0x87, false,
         "space"},
        {"code 0 in another foreground", 0x00, 0x0C, false, ""},
        {"a letter blue on blue", 'A', 0x11, false, "space"},
        {"a box line blue on blue, blinking", 0xC4, 0x91, false, "space"},
        {"a letter bright blue on blue", 'A', 0x19, false, "as is"},
        {"a letter blue on blue under the cursor", 'A', 0x11, true, "as is"},
        {"a letter black on black under the cursor", 'A', 0x00, true, "as is"},
    };
    constexpr int row = 5, col = 10;
    for (const auto& c : table) {
        screen_array s = blank_screen();
        render::view v;
        std::string first;
        render::update(v, s.data(), 1, 1, render::options{colours::ansi16}, first);
        s[2 * ((row - 1) * 80 + col - 1)] = c.ch;
        s[2 * ((row - 1) * 80 + col - 1) + 1] = c.attr;
        std::string out;
        const int cur_col = c.cursor_on_it ? col : 1, cur_row = c.cursor_on_it ? row : 1;
        render::update(v, s.data(), cur_col, cur_row, render::options{colours::ansi16}, out);
        emulator e;
        e.feed(first + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << c.name;
        const std::string want = c.want;
        if (want.empty()) {
            EXPECT_EQ(out, "") << c.name;
            continue;
        }
        const VTermScreenCell shown = e.cell(row, col);
        if (want == "space") {
            EXPECT_EQ(shown.chars[0], U' ') << c.name << ": " << out;
        } else {
            EXPECT_EQ(shown.chars[0], zot::pc::cp437_unicode(c.ch)) << c.name << ": " << out;
            EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&shown.fg) && shown.fg.indexed.idx == render::ansi_index(c.attr & 15))
                << c.name;
        }
    }
}

TEST(Render, ABlankTakesItsOwnBlink) {
    // urxvt and the Linux console may show blink as a bright background: a
    // blank after a blinking cell must not inherit it.
    screen_array s = blank_screen();
    s[2 * (4 * 80 + 9)] = 'X';
    s[2 * (4 * 80 + 9) + 1] = 0x9F;  // white on blue, blinking
    s[2 * (4 * 80 + 10)] = ' ';
    s[2 * (4 * 80 + 10) + 1] = 0x17;  // a blank on blue
    for (const bool linux_console : {false, true}) {
        render::options opt{colours::ansi16};
        opt.linux_console = linux_console;
        render::view v;
        std::string out;
        render::update(v, s.data(), 1, 1, opt, out);
        emulator e;
        e.feed(out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << "Linux console " << linux_console;
        EXPECT_EQ(e.cell(5, 12).attrs.blink, 0u) << "Linux console " << linux_console << ": " << out;
    }
}

TEST(Render, ABlankGoesInTheForegroundThatSavesBytes) {
    // Row 5 of a shown blank screen (grey on black) changed from column 10 on,
    // the cursor left at the top left: a blank goes in whatever foreground
    // serves, its background and blink its own, so that a run of them is one
    // REP and the glyph after it needs no SGR of its own.
    const struct {
        const char* name;
        std::vector<std::pair<unsigned char, unsigned char>> row;  // glyph and attribute from column 10 on
        int cursor_col;  // on row 5; 0: the cursor at the top left
        const char* want;
    } table[] = {
        {"twenty blanks on blue in four foregrounds: one REP in the foreground in force",
         {{' ', 0x11}, {' ', 0x12}, {0, 0x13}, {' ', 0x14}, {' ', 0x11}, {0xFF, 0x12}, {' ', 0x13}, {' ', 0x14},
          {' ', 0x11}, {' ', 0x12}, {' ', 0x13}, {' ', 0x14}, {' ', 0x11}, {' ', 0x12}, {' ', 0x13}, {' ', 0x14},
          {'A', 0x11}, {' ', 0x12}, {' ', 0x13}, {' ', 0x14}},
         0, "\x1b[5;10H\x1b[44m \x1b[19b\x1b[H"},
        {"a blank on blue before a yellow letter on blue: one SGR for both", {{' ', 0x17}, {'X', 0x1E}}, 0,
         "\x1b[5;10H\x1b[93;44m X\x1b[H"},
        {"a blinking blank before a blinking letter", {{0xFF, 0x97}, {'X', 0x9E}}, 0, "\x1b[5;10H\x1b[5;93;44m X\x1b[H"},
        {"a blank of another background between: the foreground waits for the last",
         {{' ', 0x17}, {' ', 0x27}, {'X', 0x2E}}, 0, "\x1b[5;10H\x1b[44m \x1b[93;42m X\x1b[H"},
        {"a blank under the cursor goes as it is: those before it take its foreground, and one REP covers all",
         {{' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x12}, {' ', 0x17},
          {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}},
         16, "\x1b[5;10H\x1b[32;44m \x1b[12b\x1b[7D"},
        {"a blank under the cursor after a letter: the run stops before it",
         {{'X', 0x1E}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x17}, {' ', 0x12},
          {' ', 0x17}},
         17, "\x1b[5;10H\x1b[93;44mX \x1b[5b\x1b[32m  \b\b"},
        {"a letter black on black under the cursor, shown blank already: as it is, in its place in the row",
         {{'A', 0x00}, {'X', 0x0E}}, 10, "\x1b[5;10H\x1b[30mA\x1b[93mX\b\b"},
    };
    constexpr int row = 5, from = 10;
    for (const auto& c : table) {
        screen_array s = blank_screen();
        render::view v;
        std::string first;
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16), first);
        for (std::size_t k = 0; k < c.row.size(); ++k) {
            s[2 * ((row - 1) * 80 + from - 1 + k)] = c.row[k].first;
            s[2 * ((row - 1) * 80 + from - 1 + k) + 1] = c.row[k].second;
        }
        std::string out;
        const int cur_col = c.cursor_col > 0 ? c.cursor_col : 1, cur_row = c.cursor_col > 0 ? row : 1;
        render::update(v, s.data(), cur_col, cur_row, with_rep(colours::ansi16), out);
        EXPECT_EQ(out, std::string("\x1b[?2026h") + c.want + "\x1b[?2026l") << c.name;
        emulator e;
        e.feed(first + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << c.name;
        for (std::size_t k = 0; k < c.row.size(); ++k)
            EXPECT_EQ(e.cell(row, from + static_cast<int>(k)).attrs.blink, c.row[k].second >> 7) << c.name << ", cell " << k;
        if (c.cursor_col == 0) continue;
        const VTermScreenCell under = e.cell(row, c.cursor_col);
        const unsigned char attr = c.row[static_cast<std::size_t>(c.cursor_col - from)].second;
        EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&under.fg) && under.fg.indexed.idx == render::ansi_index(attr & 15)) << c.name;
        EXPECT_EQ(e.cursor().col, c.cursor_col - 1) << c.name;
    }
}

TEST(Render, ARunCoversUnchangedCellsOfItsGlyphWhereThatSavesAMove) {
    // A screen of '#' (yellow on blue) with '|' in the first column; rows 10
    // and 11 first show '.' over part of them, then '#' again. The cursor
    // stays at the top left.
    const struct {
        const char* name;
        int dots_from, dots_to;  // columns of '.', inclusive
        int bar_to;              // '|' in columns 1..bar_to of rows 10 and 11
        const char* want;
    } table[] = {
        {"from the second column, reached by sending the '|' again, not from the 13th",
         13, 68, 1, "\x1b[9B|#\x1b[66b\r\n|#\x1b[66b\x1b[H"},
        {"from the one-digit column 9, where the row's start is not the glyph", 13, 68, 8,
         "\x1b[10;9H#\x1b[59b\r\n\x1b[9G#\x1b[59b\x1b[H"},
        {"nothing to cover before: from the change, as before", 13, 68, 12,
         "\x1b[10;13H#\x1b[55b\r\n\x1b[13G#\x1b[55b\x1b[H"},
    };
    for (const auto& c : table) {
        screen_array s(2 * cells);
        for (int i = 0; i < cells; ++i) {
            s[2 * i] = i % 80 == 0 ? '|' : '#';
            s[2 * i + 1] = 0x1E;
        }
        screen_array first_picture = s;
        for (const int row : {10, 11}) {
            for (int col = 1; col <= c.bar_to; ++col) {
                s[2 * ((row - 1) * 80 + col - 1)] = '|';
                first_picture[2 * ((row - 1) * 80 + col - 1)] = '|';
            }
            for (int col = c.dots_from; col <= c.dots_to; ++col) first_picture[2 * ((row - 1) * 80 + col - 1)] = '.';
        }
        render::view v;
        std::string first, out;
        render::update(v, first_picture.data(), 1, 1, with_rep(colours::ansi16), first);
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16), out);
        EXPECT_EQ(out, std::string("\x1b[?2026h") + c.want + "\x1b[?2026l") << c.name;
        EXPECT_EQ(bad_rep(out, false, 1), "") << c.name;
        emulator e;
        e.feed(first + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << c.name;
    }
}

TEST(Render, ARunGoesOnOverUnchangedCellsToTheNextChange) {
    // Row 10 of a shown screen of '#' changed from column 13 to the gap, and
    // to an 'X' just after it, with unchanged '#' between: the REP goes on
    // over the gap, so the 'X' needs no move; the row's start is '|', so the
    // run starts at the change.
    const struct {
        const char* name;
        int gap_from, gap_to;  // the unchanged columns, inclusive
        const char* want;
    } table[] = {
        {"nine unchanged cells: covered rather than skipped by CUF", 41, 49, "\x1b[10;13H#\x1b[36bX\x1b[H"},
        {"one unchanged cell: covered rather than sent again", 41, 41, "\x1b[10;13H#\x1b[28bX\x1b[H"},
    };
    for (const auto& c : table) {
        screen_array s(2 * cells);
        for (int i = 0; i < cells; ++i) {
            s[2 * i] = i % 80 < 12 ? '|' : '#';
            s[2 * i + 1] = 0x1E;
        }
        screen_array first_picture = s;
        for (int col = 13; col < c.gap_from; ++col) first_picture[2 * (9 * 80 + col - 1)] = '.';
        s[2 * (9 * 80 + c.gap_to)] = 'X';  // the column after the gap
        render::view v;
        std::string first, out;
        render::update(v, first_picture.data(), 1, 1, with_rep(colours::ansi16), first);
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16), out);
        EXPECT_EQ(out, std::string("\x1b[?2026h") + c.want + "\x1b[?2026l") << c.name;
        emulator e;
        e.feed(first + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << c.name;
    }
}

TEST(Render, TheCursorComingToACellSentAsASpaceSendsItAsItIs) {
    screen_array s = blank_screen();
    s[2 * (4 * 80 + 9)] = 'A';
    s[2 * (4 * 80 + 9) + 1] = 0x11;  // blue on blue: shows as a space
    render::view v;
    std::string first, second;
    render::update(v, s.data(), 1, 1, render::options{colours::ansi16}, first);
    render::update(v, s.data(), 10, 5, render::options{colours::ansi16}, second);
    emulator e;
    e.feed(first);
    EXPECT_EQ(e.cell(5, 10).chars[0], U' ');
    e.feed(second);
    const VTermScreenCell shown = e.cell(5, 10);
    EXPECT_EQ(shown.chars[0], U'A') << second;
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&shown.fg) && shown.fg.indexed.idx == render::ansi_index(1));
    EXPECT_EQ(e.cursor().row, 4);
    EXPECT_EQ(e.cursor().col, 9);
}

TEST(Render, RepOfEveryGlyphWhereTheTerminalRepeatsOne) {
    // One row changed, the rest blank, REP of every glyph on: where it may go.
    const struct {
        const char* name;
        unsigned char glyph;
        int from, to;  // columns changed, inclusive
        bool want_rep;
    } table[] = {
        {"a whole row of a box line (3 bytes)", 0xC4, 1, 80, true},
        {"a whole row of a shade", 0xB0, 1, 80, true},
        {"a row of a 2-byte glyph", 0x82, 1, 80, true},
        {"two box lines: 6 bytes, REP 1 is 7", 0xC4, 10, 11, false},
        {"three box lines: 9 bytes, REP 2 is 7", 0xC4, 10, 12, true},
        {"a box line only in the last columns", 0xC4, 77, 80, false},
        {"a face (code 1)", 0x01, 1, 40, true},
        {"a no-break space (code 255) on blanks of its colours: nothing to send", 0xFF, 5, 70, false},
    };
    for (const auto& c : table) {
        screen_array s = blank_screen();
        render::view v;
        std::string out;
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16, true), out);
        for (int col = c.from; col <= c.to; ++col) s[2 * (6 * 80 + col - 1)] = c.glyph;
        out.clear();
        render::update(v, s.data(), 1, 1, with_rep(colours::ansi16, true), out);
        EXPECT_EQ(bad_rep(out, true, 1), "") << c.name;
        EXPECT_EQ(!reps_in(out).empty(), c.want_rep) << c.name << ": " << out;
        emulator e;
        std::string all;
        render::view fresh;
        render::update(fresh, blank_screen().data(), 1, 1, with_rep(colours::ansi16, true), all);
        e.feed(all + out);
        EXPECT_EQ(screen_mismatch(e, s, colours::ansi16), "") << c.name;
    }
}

TEST(Render, RepaintOfABlankScreenWithRepIsSmall) {
    // 25 rows: each a space, REP 77, two spaces, a move to the next row;
    // without REP the spaces alone are 2,000 bytes.
    render::view v;
    std::string out;
    render::update(v, blank_screen().data(), 1, 1, with_rep(colours::ansi16), out);
    EXPECT_LT(out.size(), 500u) << out;
    EXPECT_EQ(reps_in(out).size(), 25u);
    emulator e;
    e.feed(out);
    EXPECT_EQ(screen_mismatch(e, blank_screen(), colours::ansi16), "");
}

// ---- The first picture ----

render::options with_bce(int cols, int rows) {
    render::options opt;
    opt.bce = true;
    opt.cols = cols;
    opt.rows = rows;
    return opt;
}

// The title screen's picture: a frame of one colour, a shaded block.
screen_array title_screen() {
    screen_array s = blank_screen();
    for (int i = 0; i < cells; ++i) s[2 * i + 1] = 0x1E;
    for (int row = 3; row < 22; ++row)
        for (int col = 1; col < 79; ++col) {
            s[2 * (row * 80 + col)] = 0xB0;
            s[2 * (row * 80 + col) + 1] = 0x1F;
        }
    return s;
}

TEST(Render, TheFirstPictureSendsOnlyWhatDiffersFromTheClearedTerminal) {
    // Terminal size, picture: the cells come out right, in the middle of a
    // larger terminal, what lies beyond the picture black, and a blank
    // picture is a clear.
    const struct {
        const char* name;
        int cols, rows;
        screen_array screen;
        std::size_t most_bytes, most_with_rep;
    } table[] = {
        {"blank, 80x25", 80, 25, blank_screen(), 48, 48},
        {"blank, 100x30", 100, 30, blank_screen(), 200, 200},
        {"title, 80x25", 80, 25, title_screen(), 4650, 500},
        {"title, 100x30", 100, 30, title_screen(), 5000, 750},  // centred: no CR into the picture's column 1
        {"every code, 80x25", 80, 25, all_codes(), 40000, 40000},
    };
    for (const auto& c : table) {
        for (const bool rep : {false, true}) {
            render::options opt = with_bce(c.cols, c.rows);
            opt.rep = opt.rep_any_glyph = rep;
            emulator e(c.rows, c.cols);
            e.feed("[44mjunk everywhere[28;90Hmore junk[3;3H[2K");
            render::view v;
            std::string out;
            render::update(v, c.screen.data(), 7, 9, opt, out);
            e.feed(out);
            const render::place at = render::picture_place(opt);
            EXPECT_EQ(screen_mismatch(e, c.screen, colours::ansi16, zot::pc::cp437_unicode, at.top, at.left), "")
                << c.name << ", REP " << rep;
            EXPECT_EQ(e.cursor().row, 8 + at.top) << c.name;
            EXPECT_EQ(e.cursor().col, 6 + at.left) << c.name;
            for (int row = 1; row <= c.rows; ++row)
                for (int col = 1; col <= c.cols; ++col) {
                    const bool in = row > at.top && row <= at.top + 25 && col > at.left && col <= at.left + 80;
                    if (in) continue;
                    const VTermScreenCell outside = e.cell(row, col);
                    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&outside.bg) && outside.bg.indexed.idx == 0 &&
                                (outside.chars[0] == 0 || outside.chars[0] == ' '))
                        << c.name << ": row " << row << " col " << col << " black beyond the picture";
                }
            EXPECT_LE(out.size(), rep ? c.most_with_rep : c.most_bytes) << c.name << ", REP " << rep;
            render::view all;
            std::string every_cell;
            render::update(all, c.screen.data(), 7, 9, render::options{colours::ansi16}, every_cell);
            EXPECT_LE(out.size(), every_cell.size() + 16) << c.name << ", REP " << rep << ": hardly more than every cell";
        }
    }
}

TEST(Render, RandomDiffsKeepTheTerminalEqualToTheArray) {
    for (const colours mode : {colours::truecolor, colours::ansi16}) {
        std::mt19937 rng(1234);
        screen_array s = all_codes();
        render::view v;
        emulator e;
        for (int round = 0; round < 300; ++round) {
            // A burst of changes: single cells, runs in a row, gaps of a few cells.
            const int changes = static_cast<int>(rng() % 40);
            for (int k = 0; k < changes; ++k) {
                const int start = static_cast<int>(rng() % cells);
                const int len = 1 + static_cast<int>(rng() % 12);
                const auto ch = static_cast<unsigned char>(rng() % 256);
                const auto attr = static_cast<unsigned char>(rng() % 4 == 0 ? rng() % 256 : 0x1E);
                for (int i = start; i < std::min(cells, start + len); i += 1 + static_cast<int>(rng() % 3)) {
                    s[2 * i] = ch;
                    s[2 * i + 1] = attr;
                }
            }
            const int col = 1 + static_cast<int>(rng() % 80), row = 1 + static_cast<int>(rng() % 25);
            std::string out;
            render::update(v, s.data(), col, row, mode, out);
            e.feed(out);
            ASSERT_EQ(screen_mismatch(e, s, mode), "") << "round " << round;
            ASSERT_EQ(e.cursor().row, row - 1) << "round " << round;
            ASSERT_EQ(e.cursor().col, col - 1) << "round " << round;
        }
    }
}

TEST(Render, RandomDiffsOfFewGlyphsKeepTheTerminalEqualToTheArray) {
    // Few glyphs and attributes, so that runs, blanks of one background in
    // several foregrounds and unchanged cells of a run's glyph beside it are
    // everywhere: every cell's glyph, colours and blink (a blank's too), the
    // cursor and its cell's foreground as the array has them, every REP
    // within its limits.
    const unsigned char glyphs[] = {'#', ' ', 0xB0, 0x00, 'A'};
    const unsigned char attrs[] = {0x1E, 0x17, 0x11, 0x97, 0x1A, 0x0E};
    for (const colours mode : {colours::ansi16, colours::truecolor}) {
        for (const int variant : {0, 1, 2}) {
            const bool any_glyph = variant > 0, xterm_moves = variant == 2;
            std::mt19937 rng(4321);
            screen_array s(2 * cells);
            for (int i = 0; i < cells; ++i) {
                s[2 * i] = glyphs[rng() % 5];
                s[2 * i + 1] = attrs[rng() % 6];
            }
            render::view v;
            emulator e;
            int last_col = 0;
            for (int round = 0; round < 300; ++round) {
                const int changes = static_cast<int>(rng() % 12);
                for (int k = 0; k < changes; ++k) {
                    const int start = static_cast<int>(rng() % cells);
                    const int len = 1 + static_cast<int>(rng() % 40);
                    const unsigned char ch = glyphs[rng() % 5], attr = attrs[rng() % 6];
                    for (int i = start; i < std::min(cells, start + len); ++i) {
                        s[2 * i] = ch;
                        s[2 * i + 1] = rng() % 4 == 0 ? attrs[rng() % 6] : attr;
                    }
                }
                const int col = 1 + static_cast<int>(rng() % 80), row = 1 + static_cast<int>(rng() % 25);
                std::string out;
                render::update(v, s.data(), col, row, with_rep(mode, any_glyph, xterm_moves), out);
                ASSERT_EQ(bad_rep(out, any_glyph, last_col), "") << "round " << round << ", any glyph " << any_glyph;
                last_col = col;
                e.feed(out);
                ASSERT_EQ(screen_mismatch(e, s, mode), "") << "round " << round << ", any glyph " << any_glyph;
                for (int i = 0; i < cells; ++i)
                    ASSERT_EQ(e.cell(i / 80 + 1, i % 80 + 1).attrs.blink != 0, (s[2 * i + 1] & 0x80) != 0)
                        << "round " << round << ", any glyph " << any_glyph << ", cell " << i;
                ASSERT_EQ(e.cursor().row, row - 1) << "round " << round;
                ASSERT_EQ(e.cursor().col, col - 1) << "round " << round;
                // The cell under the cursor in its own foreground, blank or not.
                const int fg = s[2 * static_cast<std::size_t>((row - 1) * 80 + col - 1) + 1] & 15;
                const VTermColor shown = e.cell(row, col).fg;
                if (mode == colours::ansi16)
                    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == render::ansi_index(fg)) << "round " << round;
                else
                    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&shown) &&
                                ((std::uint32_t{shown.rgb.red} << 16) | (std::uint32_t{shown.rgb.green} << 8) | shown.rgb.blue) ==
                                    render::pc_rgb(fg))
                        << "round " << round;
            }
        }
    }
}

TEST(Render, TheRestOfALargerTerminalIsBlank) {
    emulator e(30, 100);
    e.feed("junk everywhere\x1b[28;90Hmore junk");
    render::view v;
    std::string out;
    render::update(v, all_codes().data(), 1, 1, colours::ansi16, out);
    e.feed(out);
    EXPECT_EQ(e.cell(1, 81).chars[0], 0u);
    EXPECT_EQ(e.cell(28, 90).chars[0], 0u);
    const VTermScreenCell outside = e.cell(28, 90);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&outside.bg));
}

TEST(Render, NoticeFitsASmallTerminalAndThePictureComesBackWhole) {
    emulator e(20, 60);
    render::view v;
    std::string out;
    render::update(v, all_codes().data(), 1, 1, colours::ansi16, out);
    out.clear();
    render::notice(v, termenv::notice_lines(60, 20), 20, true, out);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u) << "one synchronized update where the terminal knows them";
    std::string unmarked;
    render::view w;
    render::notice(w, termenv::notice_lines(60, 20), 20, false, unmarked);
    EXPECT_EQ(unmarked.find("\x1b[?2026"), std::string::npos) << "no markers where it does not";
    e.feed(out);
    std::string text;
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 60; ++col) text += static_cast<char>(e.cell(row, col).chars[0] ? e.cell(row, col).chars[0] : ' ');
    EXPECT_NE(text.find("60 x 20"), std::string::npos) << text;
    EXPECT_NE(text.find("80 columns"), std::string::npos) << text;
    EXPECT_NE(text.find("25"), std::string::npos) << text;
    EXPECT_FALSE(v.valid);
    out.clear();
    render::update(v, all_codes().data(), 1, 1, colours::ansi16, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "after the notice the next update repaints";
}

TEST(Render, NoticeOnATinyTerminalStaysInside) {
    for (const int cols : {1, 5, 12, 79}) {
        for (const int rows : {1, 3, 24}) {
            emulator e(rows, cols);
            render::view v;
            std::string out;
            render::notice(v, termenv::notice_lines(cols, rows), rows, true, out);
            e.feed(out);
            EXPECT_EQ(e.cursor().row < rows, true) << cols << "x" << rows;
        }
    }
}

}  // namespace
