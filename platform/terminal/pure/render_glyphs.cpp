// The glyphs' bytes: every code as its code page 437 glyph in UTF-8, or the
// nearest byte of Latin-1 or the DEC line-drawing set for a terminal of one
// byte a character, or a narrow stand-in for a glyph a terminal draws two
// columns wide (East Asian Ambiguous ones, where it is told to).
//
// Sequences used:
//   ESC ( 0 / ESC ( B  the DEC line-drawing set on / off (encoding::latin1
//                      only; off again before each update ends)
#include <cstring>

#include "core/cp437.h"
#include "terminal/pure/render_parts.h"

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

// A code point's UTF-8, into g.
void encode(char32_t cp, glyph& g) {
    if (cp < 0x80) {
        g.bytes[0] = static_cast<char>(cp);
        g.len = 1;
    } else if (cp < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        g.len = 2;
    } else {
        g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        g.len = 3;
    }
}

glyph_table narrow_glyphs(unsigned narrow_ok) {
    glyph_table t = utf8_glyphs();
    for (int code = 0; code < 256; ++code) {
        const narrow_glyph n = cp437_narrow_glyph(code);
        glyph& g = t[static_cast<std::size_t>(code)];
        if (n.candidate >= 0 && (narrow_ok >> n.candidate) & 1u)
            encode(narrow_candidates[n.candidate], g);
        else if (n.ascii)
            encode(static_cast<char32_t>(n.ascii), g);
    }
    return t;
}

}  // namespace

const std::array<glyph_table, 2> glyph_tables = {utf8_glyphs(), latin1_glyphs()};

// Built when first asked for, and again only when the terminal's measures
// change (never while it runs, in practice).
const glyph_table& narrow_table(unsigned narrow_ok) {
    static glyph_table table = narrow_glyphs(0);
    static unsigned built_for = 0;
    if (narrow_ok != built_for) {
        table = narrow_glyphs(narrow_ok);
        built_for = narrow_ok;
    }
    return table;
}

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
