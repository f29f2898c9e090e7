// A lower bound on the bytes any renderer could send for a frame, on an
// xterm-compatible terminal that knows REP.
//
// A dynamic program over the frame's cells in row order. Its state is where
// the cursor stands (a cell, or waiting to wrap after a row's last column),
// the terminal's SGR state (all 256 attributes: foreground, background,
// blink) and the cells done so far; each step is priced at its shortest
// encoding:
//   - a glyph: its UTF-8; a cell that shows only its background (a blank
//     glyph, or a foreground of the background's colour) as one space in any
//     foreground;
//   - REP (CSI n b, CSI b for one) straight after a glyph, over cells that
//     all look as that glyph does (unchanged cells too);
//   - SGR: only the parameters that change (5 / 25, 30-37 / 90-97, 40-47),
//     or an empty reset and both colours (and 5), whichever is shorter;
//   - moves: CUP with parameters left out where they are 1, CHA, VPA,
//     CUF / CUB, CUD / CUU, CNL / CPL, RI, CR, LF, BS, HT (tab stops every
//     8), and the cheapest mix of them; or sending unchanged cells again
//     instead;
//   - erases from the cursor in the current background, the cursor staying:
//     ECH (CSI n X), EL 0 (CSI K) to the row's end, ED 0 (CSI J) to the
//     screen's, over cells that may all show that blank.
// Each cell that changes is written once, in row order (an erase writes the
// cells it covers), as ours, ncurses and termbox all send; a renderer that
// wrote out of order or wrote a cell twice in a frame (a REP across a cell,
// which is then mended; an erase of a row, whose glyphs then go over it)
// could beat it by a few bytes in some frames. Erases backwards (EL 1,
// ED 1) and of a whole row or screen mid-frame (EL 2, ED 2) are left out:
// in row order each does what a forward erase does, for a byte more. The costs by SGR state carry from frame
// to frame, so a whole run's bound is the least over all ways through it.
//
// A model says what the renderer may do; pure() is any renderer on an
// xterm, renderer_limits() adds the limits our renderer keeps on purpose.
#pragma once

#include <array>
#include <cstdint>

namespace bench::bound {

struct model {
    int cols = 80;
    int rows = 25;
    // Writing on past a row's last column continues on the next row (the
    // terminal exactly cols wide, autowrap on); else the cursor is then
    // past the row, whence only CR, CHA or CUP lead back.
    bool wrap = true;
    // 0: REP anywhere, on across rows where wrap is on. Otherwise REP only
    // within a row, ending in this column or before.
    int rep_last_col = 0;
    // LF moves down a row keeping the column (output processing off); else
    // LF only straight after CR (where the tty may turn it into CR LF).
    bool lf_keeps_column = true;
    // HT to the next tab stop, every 8 columns (the terminal's own stops).
    bool tabs = true;
    // A blank's blink shows (urxvt and the Linux console draw it as a
    // bright background); else only its background counts.
    bool blank_blink_shows = false;
    // The changed cell under the final cursor goes exactly as it is
    // (a block cursor shows its foreground).
    bool cursor_cell_exact = false;
    // CNL / CPL (to column 1 of a row below / above) and RI (a row up).
    bool line_moves = true;
    // ECH from the cursor, in the current background (the terminal erases
    // so), the cursor staying; the cells erased show no blink.
    bool erase = true;
    // EL 0 and ED 0 too, which erase to the terminal's right margin and
    // bottom: the picture's own only where the terminal is exactly its size.
    bool erase_to_margin = true;
};

// Any renderer on an xterm-compatible terminal 80x25.
model pure();
// Ours: no wrap (the picture may sit on a wider terminal), REP within a row
// and up to column 78, no HT, blanks keep their blink, the cell under the
// cursor exact.
model renderer_limits();

constexpr int attr_count = 256;
constexpr std::uint32_t unreachable = 0xFFFFFFFFu;
// Bytes paid so far, by the SGR state the terminal is then in.
using costs = std::array<std::uint32_t, attr_count>;

// Where a frame starts from: the cursor (1-based; row 0 where unknown, then
// the first move is a CUP) and the bytes paid by SGR state.
struct start {
    int cursor_row = 0;
    int cursor_col = 0;
    costs paid{};
};

// The least bytes from a terminal showing `shown` to one showing `wanted`
// (both cols x rows cells of glyph and attribute bytes, row by row) with
// the cursor at (cursor_row, cursor_col), by the SGR state it ends in.
// With every_cell, each cell counts as changed (nothing known is shown).
costs frame(const model& m, const unsigned char* shown, const unsigned char* wanted, const start& from, int cursor_row,
            int cursor_col, bool every_cell = false);

// The least entry.
std::uint32_t least(const costs& c);

// The bytes of the shortest SGR from attribute a to b (0 when equal), and
// of one that sets b from an unknown state.
int sgr_bytes(int a, int b);
int sgr_from_unknown(int b);

}  // namespace bench::bound
