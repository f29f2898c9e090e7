// The renderer on its byte stream, read back through libvterm: glyphs,
// colours, diffs that keep the terminal equal to the array, and their size.
// Also the display clock's arithmetic.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pacing.h"
#include "platform/render.h"

namespace {

namespace render = platform::render;
using render::colours;
using screen_array = std::vector<unsigned char>;

constexpr int cells = platform::screen_cells;

// A libvterm terminal fed directly with the renderer's bytes.
class emulator {
public:
    explicit emulator(int rows = 25, int cols = 80) : vt_(vterm_new(rows, cols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~emulator() { vterm_free(vt_); }
    emulator(const emulator&) = delete;
    emulator& operator=(const emulator&) = delete;

    void feed(const std::string& s) { vterm_input_write(vt_, s.data(), s.size()); }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
        return c;
    }
    VTermPos cursor() const {
        VTermPos p{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return p;
    }

private:
    VTerm* vt_;
    VTermScreen* screen_;
};

// What a cell should look like for character ch and attribute attr, or the
// first difference from what the emulator shows.
std::string cell_mismatch(const emulator& e, int row, int col, unsigned char ch, unsigned char attr, colours mode) {
    const VTermScreenCell c = e.cell(row, col);
    const char32_t want = platform::cp437_unicode(ch);
    char buf[160];
    if (c.chars[0] != want) {
        std::snprintf(buf, sizeof buf, "row %d col %d code %d: glyph U+%04X, want U+%04X", row, col, ch, c.chars[0],
                      static_cast<unsigned>(want));
        return buf;
    }
    const auto colour_ok = [&](const VTermColor& v, int pc) {
        if (mode == colours::truecolor)
            return VTERM_COLOR_IS_RGB(&v) &&
                   ((std::uint32_t{v.rgb.red} << 16) | (std::uint32_t{v.rgb.green} << 8) | v.rgb.blue) ==
                       render::pc_rgb(pc);
        return VTERM_COLOR_IS_INDEXED(&v) && v.indexed.idx == render::ansi_index(pc);
    };
    if (!colour_ok(c.fg, attr & 15) || !colour_ok(c.bg, (attr >> 4) & 7) || (c.attrs.blink != 0) != ((attr & 0x80) != 0)) {
        std::snprintf(buf, sizeof buf, "row %d col %d attr %02X: colours or blink wrong", row, col, attr);
        return buf;
    }
    return {};
}

// The first cell where the emulator differs from the array, or empty.
std::string screen_mismatch(const emulator& e, const screen_array& s, colours mode) {
    for (int i = 0; i < cells; ++i) {
        std::string m = cell_mismatch(e, i / 80 + 1, i % 80 + 1, s[2 * i], s[2 * i + 1], mode);
        if (!m.empty()) return m;
    }
    return {};
}

// Every code and every attribute, differing cell to cell.
screen_array all_codes() {
    screen_array s(2 * cells);
    for (int i = 0; i < cells; ++i) {
        s[2 * i] = static_cast<unsigned char>(i % 256);
        s[2 * i + 1] = static_cast<unsigned char>((i + 31 * (i / 256)) % 256);
    }
    return s;
}

screen_array blank_screen() {
    screen_array s(2 * cells);
    for (int i = 0; i < cells; ++i) {
        s[2 * i] = ' ';
        s[2 * i + 1] = 7;
    }
    return s;
}

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + 1)) ++n;
    return n;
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
        {0x1E, colours::ansi16, "\x1b[0;93;44m"},
        {0x07, colours::ansi16, "\x1b[0;37;40m"},
        {0x4E, colours::ansi16, "\x1b[0;93;41m"},
        {0x9E, colours::ansi16, "\x1b[0;5;93;44m"},
        {0x1E, colours::truecolor, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {0x60, colours::truecolor, "\x1b[0;38;2;0;0;0;48;2;170;85;0m"},
    };
    for (const auto& c : table) EXPECT_EQ(render::sgr(c.attr, c.mode), c.want) << "attribute " << c.attr;
}

TEST(Render, ColourModeFromTheEnvironment) {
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
        EXPECT_EQ(render::colours_for(c.term, c.colorterm), c.want)
            << (c.term ? c.term : "(unset)") << " / " << (c.colorterm ? c.colorterm : "(unset)");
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
    // Outside the escape sequences the only control the renderer may send is CR.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b) {
            ASSERT_EQ(out[i + 1], '[') << "at " << i;
            i += 2;
            while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e)) ++i;
            continue;
        }
        EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "control byte " << int(c) << " at " << i;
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
    screen_array s = blank_screen();
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 1, colours::truecolor, out);
    s[2 * (12 * 80 + 40)] = 'X';
    s[2 * (12 * 80 + 40) + 1] = 0x1E;
    out.clear();
    render::update(v, s.data(), 1, 1, colours::truecolor, out);
    EXPECT_LE(out.size(), 80u) << "one cell should not cost a screen";
    EXPECT_EQ(out.find("\x1b[?2026h"), 0u) << "the update opens a synchronized update";
    EXPECT_EQ(out.rfind("\x1b[?2026l"), out.size() - 8) << "and closes it";
    EXPECT_EQ(count(out, "X"), 1u);
    emulator e;
    std::string all;
    render::view fresh;
    render::update(fresh, blank_screen().data(), 1, 1, colours::truecolor, all);
    e.feed(all + out);
    EXPECT_EQ(screen_mismatch(e, s, colours::truecolor), "");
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

TEST(Render, FromABrightToADimForegroundNormalIntensityComesFirst) {
    // The Linux console shows 90-97 as bold, which 30-37 alone leave on.
    screen_array s = blank_screen();
    render::view v;
    std::string out;
    render::update(v, s.data(), 1, 1, colours::ansi16, out);
    s[0] = 'A';
    s[1] = 0x0F;
    s[2] = 'B';
    s[3] = 0x09;
    out.clear();
    render::update(v, s.data(), 1, 1, colours::ansi16, out);
    EXPECT_NE(out.find("\x1b[97mA"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[94mB"), std::string::npos) << "bright to bright needs nothing more";
    s[4] = 'C';
    s[5] = 0x07;
    out.clear();
    render::update(v, s.data(), 1, 1, colours::ansi16, out);
    EXPECT_NE(out.find("\x1b[22;37mC"), std::string::npos) << out;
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
    render::notice(v, 60, 20, out);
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
            render::notice(v, cols, rows, out);
            e.feed(out);
            EXPECT_EQ(e.cursor().row < rows, true) << cols << "x" << rows;
        }
    }
}

// ---- The display clock ----

namespace pacing = platform::pacing;

TEST(Pacing, AFullScreenTakesAbout127Milliseconds) {
    pacing::clock c;
    pacing::start(c, 1'000'000'000, 0);
    const long long done = pacing::advance(c, cells, 1'000'000'000);
    EXPECT_NEAR(static_cast<double>(done - 1'000'000'000) / 1e6, 127.4, 0.5);
    EXPECT_NEAR(1e9 / static_cast<double>(pacing::frame_ns), 59.92, 0.05) << "frames a second";
}

TEST(Pacing, IdleTimeIsNotPaidBackAsABurst) {
    pacing::clock c;
    pacing::start(c, 0, 0);
    pacing::advance(c, 100, 0);
    // Five seconds waiting for a key, then a frame's worth of stores.
    const long long later = 5'000'000'000;
    pacing::catch_up(c, later);
    const long long due = pacing::advance(c, 100 + pacing::lines_per_frame, later);
    EXPECT_EQ(due, later + pacing::frame_ns);
}

TEST(Pacing, FallingBehindForgivesAllButOneFrame) {
    pacing::clock c;
    pacing::start(c, 0, 0);
    // The terminal stalled for a second while 10 stores were made.
    const long long now = 1'000'000'000;
    EXPECT_EQ(pacing::advance(c, 10, now), now - pacing::frame_ns);
    // Two more frames of stores: the first is free, the second takes its time.
    EXPECT_EQ(pacing::advance(c, 10 + 2 * pacing::lines_per_frame, now), now + pacing::frame_ns);
}

TEST(Pacing, AWaitNeverMovesTheClockBack) {
    pacing::clock c;
    pacing::start(c, 0, 0);
    const long long due = pacing::advance(c, 1000, 0);
    pacing::catch_up(c, due / 2);
    EXPECT_EQ(pacing::advance(c, 1000, due / 2), due);
}

}  // namespace
