// The glyphs' bytes: every code as its code page 437 glyph in UTF-8, or the
// nearest byte of Latin-1 or the DEC line-drawing set for a terminal of one
// byte a character.
//
// Sequences used:
//   ESC ( 0 / ESC ( B  the DEC line-drawing set on / off (encoding::latin1
//                      only; off again before each update ends)
#include <cstring>

#include "core/cp437.h"
#include "terminal/proto/render_parts.h"

namespace zot::pc::render {

namespace {

glyph_table utf8_glyphs() {
    glyph_table t{};
    for (int code = 0; code < 256; ++code) {
        const char* g = cp437_utf8(code);
        glyph& out = t[static_cast<std::size_t>(code)];
        out.len = static_cast<unsigned char>(std::strlen(g));
        std::memcpy(out.bytes.data(), g, out.len);
        out.set = either_set;
    }
    return t;
}

glyph_table latin1_glyphs() {
    glyph_table t{};
    for (int code = 0; code < 256; ++code) {
        const byte_glyph b = cp437_byte_glyph(code);
        const bool remapped = b.byte >= 0x5F && b.byte <= 0x7E;  // the bytes the DEC set draws otherwise
        const glyph_set set = b.dec ? dec_set : remapped ? usual_set : either_set;
        t[static_cast<std::size_t>(code)] = {{static_cast<char>(b.byte)}, 1, set};
    }
    return t;
}

}  // namespace

const std::array<glyph_table, 2> glyph_tables = {utf8_glyphs(), latin1_glyphs()};

void put_glyph(view& v, const glyph& g, std::string& out) {
    if (!in_set(v, g)) {
        v.dec_graphics = g.set == dec_set;
        out += v.dec_graphics ? dec_on : dec_off;
    }
    out.append(g.bytes.data(), g.len);
}

// The DEC set off at the end of an update, so that between updates the
// terminal's characters are the usual ones.
void dec_graphics_off(view& v, std::string& out) {
    if (!v.dec_graphics) return;
    out += dec_off;
    v.dec_graphics = false;
}

}  // namespace zot::pc::render
