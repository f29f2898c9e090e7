// What the renderer's files share: the glyphs' bytes, the cells' looks, SGR
// and cursor moves, for render.cpp's runs and frames. Internal to the
// renderer; render.h is its interface.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/pure/render.h"

namespace zot::pc::render {

constexpr std::string_view dec_on = "\x1b(0";
constexpr std::string_view dec_off = "\x1b(B";

// The character set a glyph's bytes need: either (bytes outside 0x5F..0x7E,
// and every UTF-8 glyph, look the same whether the DEC line-drawing set is
// on or not), the usual one, or the DEC one.
enum glyph_set : unsigned char { either_set, usual_set, dec_set };

// A code's glyph as the terminal gets it: its bytes and the set they need.
struct glyph {
    std::array<char, 3> bytes;
    unsigned char len;
    glyph_set set;
};
using glyph_table = std::array<glyph, 256>;

// One table per encoding, so that a cell's bytes are one lookup.
extern const std::array<glyph_table, 2> glyph_tables;

// The table for a terminal that draws East Asian Ambiguous characters two
// columns wide, with the candidates of narrow_ok (render_glyphs.cpp).
const glyph_table& narrow_table(unsigned narrow_ok);

inline const glyph& glyph_of(unsigned char ch, const options& opt) {
    if (opt.ambiguous_wide && opt.output == encoding::utf8) return narrow_table(opt.narrow_ok)[ch];
    return glyph_tables[static_cast<std::size_t>(opt.output)][ch];
}

// Whether the glyph shows right with the DEC set as it stands.
inline bool in_set(const view& v, const glyph& g) {
    return g.set == either_set || (g.set == dec_set) == v.dec_graphics;
}

// A glyph's bytes, the DEC set turned on or off first where it is not as
// the glyph needs it.
void put_glyph(view& v, const glyph& g, std::string& out);

// The DEC set off at the end of an update, so that between updates the
// terminal's characters are the usual ones.
void dec_graphics_off(view& v, std::string& out);

void append_int(std::string& out, int n);

// Decimal digits of a screen coordinate or count (1..999).
inline std::size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

inline int fg_of(int attr) { return attr & 0x0F; }
inline int bg_of(int attr) { return (attr >> 4) & 0x07; }
inline bool blink_of(int attr) { return (attr & 0x80) != 0; }

// A cell that shows nothing but its background: a blank glyph (the space,
// code 0 and code 255, the no-break space), or a foreground of the
// background's own colour (only a dim one can be), which hides any glyph,
// blinking or not. Such a cell is sent as a space in its background and
// blink, in whatever foreground is in force.
inline bool looks_blank(unsigned char ch, unsigned char attr) {
    return ch == ' ' || ch == 0 || ch == 0xFF || fg_of(attr) == bg_of(attr);
}

// True when a cell the terminal shows as (vc, va) looks as (sc, sa) does.
// Blink counts even in a blank: some terminals show it as a bright
// background.
inline bool looks_same(unsigned char vc, unsigned char va, unsigned char sc, unsigned char sa) {
    if (vc == sc && va == sa) return true;
    return looks_blank(vc, va) && looks_blank(sc, sa) && (va & 0xF0) == (sa & 0xF0);
}

// Moves the terminal's SGR state from v.attr to attr with as few parameters
// as it takes (render_sgr.cpp).
void set_attr(view& v, int attr, const options& opt, std::string& out);

// CUP to (row, col), CSI H for the top left.
void append_cup(std::string& out, int row, int col);

// The bytes of the cheapest way along row from column from to col (from 0:
// past the row's end), and of the cheapest way from the terminal's cursor
// to (row, col); nothing sent, so that a caller may price several
// (render_moves.cpp).
std::size_t along_cost(const view& v, int row, int from, int col, const options& opt);
std::size_t move_cost(const view& v, int row, int col, const options& opt);

// Sends the shortest way to (row, col) and records the cursor there.
void move_to(view& v, int row, int col, const options& opt, std::string& out);

}  // namespace zot::pc::render
