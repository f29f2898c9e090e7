// A terminal that takes each byte as a character of ISO 8859-1 (Latin-1), as
// xterm or urxvt started in the C locale or a Latin-1 one does, for tests that
// read back what was sent to one through libvterm. libvterm's own 8-bit mode
// shows a byte above 0x9F as the ASCII character of its low seven bits, so
// the bytes are turned into what such a terminal makes of them, in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "core/cp437.h"

namespace latin1 {

// A C1 control (0x80..0x9F) as its 7-bit form, ESC and a byte 0x40..0x5F;
// any other byte above 0x7F as the code point of the same number, and a NUL
// (which a terminal ignores) after it: libvterm would otherwise take the
// ASCII after such a character in UTF-8 too, past the DEC line-drawing set.
inline std::string as_utf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else if (b < 0xA0) {
            out += '\x1b';
            out += static_cast<char>(b - 0x40);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
            out += '\0';
        }
    }
    return out;
}

// What the DEC line-drawing set's bytes 0x60..0x7E show as, as libvterm draws
// them (xterm's y and z are the plain less-than-or-equal and
// greater-than-or-equal signs).
inline char32_t dec_drawn(unsigned char b) {
    static constexpr char32_t drawn[] = {
        0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,  // ` a b c d e f g
        0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,  // h i j k l m n o
        0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,  // p q r s t u v w
        0x2502, 0x2A7D, 0x2A7E, 0x03C0, 0x2260, 0x00A3, 0x00B7,          // x y z { | } ~
    };
    return b >= 0x60 && b <= 0x7E ? drawn[b - 0x60] : char32_t{b};
}

// The character a code page 437 code shows as on such a terminal, sent as
// the terminal console sends it there.
inline char32_t shown(int code) {
    const zot::pc::byte_glyph g = zot::pc::cp437_byte_glyph(code);
    return g.dec ? dec_drawn(g.byte) : char32_t{g.byte};
}

}  // namespace latin1
