// Turns a pixel font drawn as outlines (a TrueType file whose every pixel is
// a square of the font's grid) into the page's glyph bitmap: the 256 glyphs
// of code page 437 in code order, one bit a pixel.
//
//   zot_fontbits FONT.ttf PIXEL_UNITS OUT.bin
// PIXEL_UNITS is the side of one pixel in font units. The cell is the
// font's advance wide and its ascent plus descent high, in pixels. OUT.bin
// holds the cell's width and height (one byte each), then each glyph's rows
// from the top, each row in (width + 7) / 8 bytes, leftmost pixel in the
// high bit. A pixel is set where its centre lies inside the outline
// (non-zero winding), which for a grid font is exactly the pixels drawn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/cp437.h"

namespace {

struct font_file {
    std::vector<unsigned char> bytes;
    std::size_t head = 0, hhea = 0, hmtx = 0, cmap = 0, loca = 0, glyf = 0;
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zot_fontbits: %s\n", why.c_str());
    std::exit(1);
}

unsigned u8(const font_file& f, std::size_t at) {
    if (at >= f.bytes.size()) fail("the font file ends early");
    return f.bytes[at];
}
unsigned u16(const font_file& f, std::size_t at) { return u8(f, at) << 8 | u8(f, at + 1); }
int s16(const font_file& f, std::size_t at) { return static_cast<std::int16_t>(u16(f, at)); }
std::uint32_t u32(const font_file& f, std::size_t at) { return std::uint32_t{u16(f, at)} << 16 | u16(f, at + 2); }

// Where each table the conversion reads begins.
void find_tables(font_file& f) {
    const unsigned count = u16(f, 4);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t rec = 12 + 16 * std::size_t{i};
        const std::string tag(f.bytes.begin() + static_cast<long>(rec), f.bytes.begin() + static_cast<long>(rec + 4));
        const std::size_t at = u32(f, rec + 8);
        if (tag == "head") f.head = at;
        if (tag == "hhea") f.hhea = at;
        if (tag == "hmtx") f.hmtx = at;
        if (tag == "cmap") f.cmap = at;
        if (tag == "loca") f.loca = at;
        if (tag == "glyf") f.glyf = at;
    }
    if (!f.head || !f.hhea || !f.hmtx || !f.cmap || !f.loca || !f.glyf) fail("a table the font needs is missing");
}

// The glyph of a Unicode code point by the font's format 4 map; 0 (the
// missing glyph) when it has none.
unsigned glyph_of(const font_file& f, char32_t cp) {
    const unsigned tables = u16(f, f.cmap + 2);
    for (unsigned i = 0; i < tables; ++i) {
        const std::size_t rec = f.cmap + 4 + 8 * std::size_t{i};
        const std::size_t sub = f.cmap + u32(f, rec + 4);
        if (u16(f, rec) != 3 || u16(f, rec + 2) != 1 || u16(f, sub) != 4) continue;
        const std::size_t segs = u16(f, sub + 6) / 2;
        const std::size_t ends = sub + 14, starts = ends + 2 * segs + 2;
        const std::size_t deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
        for (std::size_t s = 0; s < segs; ++s) {
            if (cp > u16(f, ends + 2 * s)) continue;
            if (cp < u16(f, starts + 2 * s)) return 0;
            const unsigned range = u16(f, ranges + 2 * s);
            if (range == 0) return (cp + u16(f, deltas + 2 * s)) & 0xFFFF;
            const std::size_t at = ranges + 2 * s + range + 2 * (cp - u16(f, starts + 2 * s));
            const unsigned g = u16(f, at);
            return g == 0 ? 0 : (g + u16(f, deltas + 2 * s)) & 0xFFFF;
        }
        return 0;
    }
    fail("the font has no Unicode map of format 4");
}

struct point {
    long x, y;
};
using contour = std::vector<point>;

void add_outline(const font_file& f, unsigned glyph, long dx, long dy, std::vector<contour>& out, int depth);

// A simple glyph's contours, moved by (dx, dy). A grid font's outlines are
// straight lines, so a curve's control point would be a fault of the font.
void add_simple(const font_file& f, std::size_t at, int contours, long dx, long dy, std::vector<contour>& out) {
    std::vector<unsigned> ends;
    for (int c = 0; c < contours; ++c) ends.push_back(u16(f, at + 10 + 2 * static_cast<std::size_t>(c)));
    const std::size_t points = ends.empty() ? 0 : ends.back() + 1;
    std::size_t p = at + 10 + 2 * static_cast<std::size_t>(contours);
    p += 2 + u16(f, p);  // the hinting instructions
    std::vector<unsigned> flags;
    while (flags.size() < points) {
        const unsigned fl = u8(f, p++);
        flags.push_back(fl);
        if (fl & 8)
            for (unsigned r = u8(f, p++); r > 0; --r) flags.push_back(fl);
    }
    std::vector<point> pts(points);
    for (int axis = 0; axis < 2; ++axis) {
        const unsigned short_bit = axis == 0 ? 2 : 4, same_bit = axis == 0 ? 16 : 32;
        long v = 0;
        for (std::size_t i = 0; i < points; ++i) {
            if (flags[i] & short_bit) {
                const long d = static_cast<long>(u8(f, p++));
                v += (flags[i] & same_bit) ? d : -d;
            } else if (!(flags[i] & same_bit)) {
                v += s16(f, p);
                p += 2;
            }
            (axis == 0 ? pts[i].x : pts[i].y) = v;
        }
    }
    std::size_t first = 0;
    for (const unsigned end : ends) {
        contour c;
        for (std::size_t i = first; i <= end; ++i) {
            if (!(flags[i] & 1)) fail("a curve in a grid font");
            c.push_back({pts[i].x + dx, pts[i].y + dy});
        }
        out.push_back(c);
        first = end + 1;
    }
}

// A composite glyph: its parts, each moved by its own offset (no scaling).
void add_composite(const font_file& f, std::size_t at, long dx, long dy, std::vector<contour>& out, int depth) {
    std::size_t p = at + 10;
    for (unsigned more = 1; more;) {
        const unsigned fl = u16(f, p), part = u16(f, p + 2);
        p += 4;
        long ox = 0, oy = 0;
        if (fl & 1) {
            ox = s16(f, p);
            oy = s16(f, p + 2);
            p += 4;
        } else {
            ox = static_cast<signed char>(u8(f, p));
            oy = static_cast<signed char>(u8(f, p + 1));
            p += 2;
        }
        if (!(fl & 2) || (fl & (8 | 0x40 | 0x80))) fail("a composite glyph scaled or placed by points");
        add_outline(f, part, dx + ox, dy + oy, out, depth + 1);
        more = fl & 0x20;
    }
}

void add_outline(const font_file& f, unsigned glyph, long dx, long dy, std::vector<contour>& out, int depth) {
    if (depth > 8) fail("composite glyphs nested too deep");
    const bool long_offsets = s16(f, f.head + 50) != 0;
    const std::size_t from = long_offsets ? u32(f, f.loca + 4 * glyph) : 2 * std::size_t{u16(f, f.loca + 2 * glyph)};
    const std::size_t to =
        long_offsets ? u32(f, f.loca + 4 * (glyph + 1)) : 2 * std::size_t{u16(f, f.loca + 2 * (glyph + 1))};
    if (from == to) return;  // no outline: a blank
    const std::size_t at = f.glyf + from;
    const int contours = s16(f, at);
    if (contours >= 0) add_simple(f, at, contours, dx, dy, out);
    else add_composite(f, at, dx, dy, out, depth);
}

// Whether (x, y) lies inside the outline by the non-zero winding rule.
bool inside(const std::vector<contour>& outline, double x, double y) {
    int winding = 0;
    for (const contour& c : outline) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const point a = c[i], b = c[(i + 1) % c.size()];
            if ((a.y <= y) == (b.y <= y)) continue;
            const double cross_x = a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
            if (cross_x > x) winding += b.y > a.y ? 1 : -1;
        }
    }
    return winding != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zot_fontbits FONT.ttf PIXEL_UNITS OUT.bin\n");
        return 2;
    }
    font_file f;
    std::ifstream in(argv[1], std::ios::binary);
    f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f.bytes.size() < 12) fail(std::string("cannot read ") + argv[1]);
    find_tables(f);
    const long unit = std::atol(argv[2]);
    if (unit <= 0) fail("the pixel size must be positive");
    const long ascent = s16(f, f.hhea + 4), descent = -s16(f, f.hhea + 6);
    const long width = static_cast<long>(u16(f, f.hmtx)) / unit, height = (ascent + descent) / unit;
    if (width < 1 || width > 16 || height < 1 || height > 32) fail("the cell is not a text mode's");
    const std::size_t row_bytes = static_cast<std::size_t>(width + 7) / 8;
    std::vector<unsigned char> out = {static_cast<unsigned char>(width), static_cast<unsigned char>(height)};
    for (int code = 0; code < 256; ++code) {
        std::vector<contour> outline;
        const char32_t cp = zot::pc::cp437_unicode(code);
        const unsigned glyph = glyph_of(f, cp);
        if (glyph == 0 && cp != 0x20 && cp != 0xA0) fail("no glyph for code " + std::to_string(code));
        add_outline(f, glyph, 0, 0, outline, 0);
        for (long row = 0; row < height; ++row) {
            std::vector<unsigned char> bits(row_bytes);
            const double y = static_cast<double>(ascent) - (static_cast<double>(row) + 0.5) * static_cast<double>(unit);
            for (long col = 0; col < width; ++col)
                if (inside(outline, (static_cast<double>(col) + 0.5) * static_cast<double>(unit), y))
                    bits[static_cast<std::size_t>(col / 8)] |= static_cast<unsigned char>(0x80 >> (col % 8));
            out.insert(out.end(), bits.begin(), bits.end());
        }
    }
    std::ofstream file(argv[3], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return file ? 0 : 1;
}
