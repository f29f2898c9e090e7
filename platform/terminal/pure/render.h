// Turning the screen array into the bytes that show it on a terminal.
//
// Pure: the renderer writes into a std::string and touches no descriptor. It
// keeps, in a view, what the terminal shows (the cells as last sent, where the
// terminal's cursor stands, which attribute its SGR state stands for) and
// sends only the difference: changed cells (and unchanged ones a REP covers
// where that is shorter than moving past them), cursor moves and SGR changes
// only where needed, the whole update wrapped in the synchronized-update markers
// (DEC private mode 2026) where the terminal knows them (options::sync), so
// that it never shows half a frame.
//
// Glyphs: every code 0..255 as its code page 437 glyph in UTF-8 (core/
// cp437.h), so no screen byte reaches the terminal as a control character;
// for a terminal that does not decode UTF-8 (encoding::latin1) the nearest
// one byte it has, Latin-1 or the DEC line-drawing set, which the update
// turns on (ESC ( 0) and off (ESC ( B) around the glyphs that need it and
// always leaves off.
// A cell that shows nothing but its background (a blank glyph, or a
// foreground of the background's own colour, which hides any glyph) goes as
// a space in that background and blink, in whatever foreground takes fewest
// bytes (the one in force, or the next glyph's where an SGR goes anyway), so
// that blanks of any foreground make one REP; and not at all where the
// terminal already shows a blank there in that background; the cell under
// the cursor always goes as it is, since a block cursor shows the cell's
// foreground.
//
// Colours: the attribute byte's foreground (bits 0-3), background (bits 4-6)
// and blink (bit 7, as SGR 5). With colours::truecolor each colour is the
// PC's own RGB (SGR 38;2 / 48;2: colour 6 is brown #AA5500); with
// colours::ansi16 it is the ANSI colour of the same number (SGR 30-37 / 90-97
// and 40-47), the PC's blue-is-bit-0 order turned into ANSI's red-is-bit-0.
// Which one a terminal gets is decided in termopts.h, above the renderer.
//
// Options beside the colours (struct options): REP for runs of one glyph
// where the terminal has shown it knows REP (of ASCII, or of any glyph), the
// Linux console's bold-for-bright, which needs normal intensity before every
// dim foreground, and background erase for a small first picture.
//
// The 80x25 picture stands in the middle of a larger terminal, the rest of
// which a repaint makes black; mouse reports name the terminal's cells, so
// the console tells the key decoder where the picture stands (keydecode.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/video.h"

namespace zot::pc::render {

enum class colours { ansi16, truecolor };

// What the terminal makes of the bytes of a glyph: UTF-8, or one byte a
// character, ISO 8859-1 (Latin-1) above 0x9F, as xterm or urxvt started in
// the C locale or a Latin-1 one take them. The renderer never sends bytes
// 0x80..0x9F to the latter, which would be C1 controls there.
enum class encoding { utf8, latin1 };

// How the renderer speaks to one terminal.
struct options {
    colours palette = colours::ansi16;
    // With ansi16: the terminal's 16 colours have been set to the PC's (by
    // the console, termopts.h), so that they show exactly; the bytes are the
    // same.
    bool pc_palette = false;
    // A run of n >= 2 identical ASCII glyphs (0x20..0x7E) in one attribute
    // goes as the glyph once and REP (CSI n-1 b, "repeat the preceding
    // graphic character") where that is shorter and the run ends in column
    // 78 or before: some terminals repeat only ASCII right, and the last
    // columns' wrap state differs between them. Only for a terminal that has
    // proved it knows REP (the terminal console probes for it).
    bool rep = false;
    // REP also after a glyph of several UTF-8 bytes (box lines, shades), for
    // a terminal that has shown it repeats one; with rep only.
    bool rep_any_glyph = false;
    // The Linux console shows 90-97 by turning bold on, which 30-37 leave on:
    // there a dim foreground after a bright one needs SGR 22 first.
    bool linux_console = false;
    // The terminal erases in the current background (as xterm and the Linux
    // console do): a repaint then clears to the picture's commonest blank and
    // sends only the cells that differ.
    bool bce = false;
    // The terminal's size: on a larger one the picture stands in the middle
    // (picture_place), the rest black, as the PC's monitor showed it.
    int cols = screen_cols;
    int rows = screen_rows;
    // The bytes each glyph goes as (the terminal console probes for it).
    encoding output = encoding::utf8;
    // With utf8: the terminal draws East Asian Ambiguous characters two
    // columns wide, so each code whose glyph is one goes as a narrow stand-in
    // (cp437_narrow_glyph): its candidate where bit candidate of
    // narrow_ok says the terminal draws that in one column, else ASCII.
    bool ambiguous_wide = false;
    unsigned narrow_ok = 0;
    // LF moves down a row and keeps the column: the tty passes it on as it
    // is (the terminal console turns ONLCR off).
    bool lf_down = false;
    // CNL and CPL (CSI n E / F: to column 1 of a row below / above), which
    // GNU screen lacks.
    bool line_moves = false;
    // Each update wrapped in the synchronized-update markers; the terminal
    // console sends them only to a terminal that reports the mode (DECRQM).
    bool sync = true;
};

// Where the picture stands on the terminal: its first cell at row top + 1,
// column left + 1, in the middle of a terminal larger than it (rounded up
// and to the left).
struct place {
    int top;
    int left;
};
inline place picture_place(const options& opt) {
    return {opt.rows > screen_rows ? (opt.rows - screen_rows) / 2 : 0,
            opt.cols > screen_cols ? (opt.cols - screen_cols) / 2 : 0};
}

// The PC palette, 0xRRGGBB by colour number.
std::uint32_t pc_rgb(int colour);
// PC colour number to ANSI colour number (0..15, bright bit kept).
int ansi_index(int colour);

// What the terminal shows, as far as the renderer has sent it.
struct view {
    std::array<unsigned char, screen_bytes> cells{};
    bool valid = false;   // false: the terminal's content is unknown; the next update repaints
    int cursor_row = 0;   // the terminal's cursor, 1-based; 0 when unknown
    int cursor_col = 0;   // 0 with a row: past that row's last column (waiting to wrap)
    int attr = -1;        // the attribute the terminal's SGR state stands for; -1 when unknown
    bool dec_graphics = false;  // the DEC line-drawing set is on (only ever during an update)
};

// Appends to out what brings the terminal from v to screen (screen_bytes
// bytes) with the cursor at column cursor_col, row cursor_row, and updates v.
// Appends nothing when nothing changed; repaints when v is not valid.
void update(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt, std::string& out);

// Appends a full repaint: SGR reset, the terminal cleared, every cell that
// differs from the cleared terminal (all 2,000 without bce), the cursor; v
// then matches.
void repaint(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt, std::string& out);

// The same with only a palette chosen: no REP, not the Linux console.
inline void update(view& v, const unsigned char* screen, int cursor_col, int cursor_row, colours mode,
                   std::string& out) {
    update(v, screen, cursor_col, cursor_row, options{mode}, out);
}
inline void repaint(view& v, const unsigned char* screen, int cursor_col, int cursor_row, colours mode,
                    std::string& out) {
    repaint(v, screen, cursor_col, cursor_row, options{mode}, out);
}

// Appends, instead of the picture, a notice on a terminal of rows rows that
// is too small for it: the terminal cleared, then lines from the top, each
// already fitted to its width (termenv::notice_lines), as many as fit; v
// becomes invalid, so the picture comes back whole with the next update.
// With sync, as one synchronized update (options::sync).
void notice(view& v, const std::vector<std::string>& lines, int rows, bool sync, std::string& out);

// The SGR that sets attr from scratch (reset included): in 24-bit colour two
// sequences, as no SGR the renderer sends has more than 10 parameters.
std::string sgr(int attr, colours mode);

}  // namespace zot::pc::render
