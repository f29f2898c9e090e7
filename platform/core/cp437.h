// The PC character set (code page 437) as Unicode, kept as data.
#pragma once

#include <cstddef>
#include <string_view>

namespace zot::pc {

// The glyph of a code as a zero-ended UTF-8 string: 0 as a blank, 1..31 and
// 127 as their pictures, 255 as a no-break space. Never a control character.
const char* cp437_utf8(int code);

// The Unicode code point of a code 0..255 (0 gives U+0020).
char32_t cp437_unicode(int code);

// For keyboard input: a code point below 0x80 is its own code; any other
// gives the code 128..255 whose glyph it is, or -1 when the set has none.
int cp437_from_unicode(char32_t cp);

// For keyboard input in UTF-8 (a terminal's bytes, a web page's strings):
// the character at the front of s as cp437_from_unicode gives it, or -1
// where the bytes are not one (a byte that cannot start a character, an
// overlong form, a surrogate, beyond U+10FFFF: given up at the first byte
// that shows it). used is the bytes it took, at least 1 where s is not
// empty; whole is false where s ends before the character does, and used
// then counts the bytes there are.
struct utf8_input {
    int code;
    std::size_t used;
    bool whole;
};
utf8_input cp437_from_utf8(std::string_view s);

// For a terminal that does not decode UTF-8, the nearest it has to a code's
// glyph, as one byte. Without dec: a byte of ISO 8859-1, the code's own
// character where that set has it (ASCII, the accented letters, most
// signs), else the ASCII character most like it. With dec: a byte of the
// DEC special graphics set (designated by ESC ( 0), whose 0x60..0x7E draw
// the lines, corners and crossings (the double ones as single), the
// checkerboard (for every shade and the full block) and a few signs. Never
// a control character.
struct byte_glyph {
    unsigned char byte;
    bool dec;
};
byte_glyph cp437_byte_glyph(int code);

// For a terminal that draws East Asian Ambiguous characters two columns
// wide (xterm -cjk_width, mlterm --ac=2, the "ambiguous wide" option of
// others), where code page 437's lines, shades, arrows, Greek and many
// accented letters are of that class: a glyph that takes one column there.
// narrow_candidates are the Unicode ones, of neutral width and in the
// blocks every font with box drawing has (not the halfwidth forms, which
// mostly CJK fonts have), each to be measured on the terminal, as width
// tables differ; where candidate (an index into them, or -1) measured
// wide, or there is none, ascii. A code whose own glyph is narrow has
// candidate -1 and ascii 0, but for the light shade, which is itself its
// candidate, being the tour's title bar.
inline constexpr char32_t narrow_candidates[] = {
    0x2591,  // light shade: for every shade
    0x25AE,  // black vertical rectangle: for the full block
    0x25AA,  // black small square: for the square and the bullet
    0x25E6,  // white bullet: for the white circle
};
struct narrow_glyph {
    int candidate;
    char ascii;
};
narrow_glyph cp437_narrow_glyph(int code);

}  // namespace zot::pc
