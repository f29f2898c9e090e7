// Code page 437, the PC's character set, as Unicode code points. Every code
// has a visible glyph: the control range shows the pictures the PC's
// character generator drew for it.
#include <array>
#include <iterator>

#include "core/cp437.h"

namespace zot::pc {

namespace {

constexpr std::array<char32_t, 256> unicode_of = {
    // 0x00: shown as a blank; 0x01..0x1F: the PC's pictures
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20..0x7E: ASCII
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    // 0x7F: the house
    0x2302,
    // 0x80..0xAF: accented letters, currency, punctuation
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0..0xDF: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xFF: Greek and mathematics; 0xFF a no-break space
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

using utf8_glyph = std::array<char, 4>;  // up to three bytes and the terminator

constexpr utf8_glyph encode(char32_t cp) {
    utf8_glyph g{};
    if (cp < 0x80) {
        g[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        g[0] = static_cast<char>(0xC0 | (cp >> 6));
        g[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        g[0] = static_cast<char>(0xE0 | (cp >> 12));
        g[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        g[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return g;
}

constexpr std::array<utf8_glyph, 256> make_glyphs() {
    std::array<utf8_glyph, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = encode(unicode_of[i]);
    return t;
}

constexpr std::array<utf8_glyph, 256> glyphs = make_glyphs();

// The codes whose character ISO 8859-1 lacks, as the nearest one byte: a
// DEC line-drawing byte (dec), or a character of ISO 8859-1 (0: ASCII).
struct stand_in {
    unsigned char code;
    char ascii;
    unsigned char latin1;
    char dec;
};

constexpr stand_in stand_ins[] = {
    // 0x01..0x1F: the pictures
    {0x01, 'o', 0, 0}, {0x02, 'O', 0, 0}, {0x03, '*', 0, 0}, {0x04, 0, 0, '`'}, {0x05, '*', 0, 0},
    {0x06, '*', 0, 0}, {0x07, 0, 0xB7, 0}, {0x08, '#', 0, 0}, {0x09, 'o', 0, 0}, {0x0A, '#', 0, 0},
    {0x0B, '*', 0, 0}, {0x0C, '*', 0, 0}, {0x0D, '*', 0, 0}, {0x0E, '*', 0, 0}, {0x0F, 0, 0xA4, 0},
    {0x10, '>', 0, 0}, {0x11, '<', 0, 0}, {0x12, '|', 0, 0}, {0x13, '!', 0, 0}, {0x16, '_', 0, 0},
    {0x17, '|', 0, 0}, {0x18, '^', 0, 0}, {0x19, 'v', 0, 0}, {0x1A, '>', 0, 0}, {0x1B, '<', 0, 0},
    {0x1C, 0, 0, 'm'}, {0x1D, '-', 0, 0}, {0x1E, '^', 0, 0}, {0x1F, 'v', 0, 0}, {0x7F, '^', 0, 0},
    // currency and punctuation
    {0x9E, 'P', 0, 0}, {0x9F, 'f', 0, 0}, {0xA9, 0, 0xAC, 0},
    // shades, box drawing, blocks
    {0xB0, 0, 0, 'a'}, {0xB1, 0, 0, 'a'}, {0xB2, 0, 0, 'a'}, {0xB3, 0, 0, 'x'}, {0xB4, 0, 0, 'u'},
    {0xB5, 0, 0, 'u'}, {0xB6, 0, 0, 'u'}, {0xB7, 0, 0, 'k'}, {0xB8, 0, 0, 'k'}, {0xB9, 0, 0, 'u'},
    {0xBA, 0, 0, 'x'}, {0xBB, 0, 0, 'k'}, {0xBC, 0, 0, 'j'}, {0xBD, 0, 0, 'j'}, {0xBE, 0, 0, 'j'},
    {0xBF, 0, 0, 'k'}, {0xC0, 0, 0, 'm'}, {0xC1, 0, 0, 'v'}, {0xC2, 0, 0, 'w'}, {0xC3, 0, 0, 't'},
    {0xC4, 0, 0, 'q'}, {0xC5, 0, 0, 'n'}, {0xC6, 0, 0, 't'}, {0xC7, 0, 0, 't'}, {0xC8, 0, 0, 'm'},
    {0xC9, 0, 0, 'l'}, {0xCA, 0, 0, 'v'}, {0xCB, 0, 0, 'w'}, {0xCC, 0, 0, 't'}, {0xCD, 0, 0, 'q'},
    {0xCE, 0, 0, 'n'}, {0xCF, 0, 0, 'v'}, {0xD0, 0, 0, 'v'}, {0xD1, 0, 0, 'w'}, {0xD2, 0, 0, 'w'},
    {0xD3, 0, 0, 'm'}, {0xD4, 0, 0, 'm'}, {0xD5, 0, 0, 'l'}, {0xD6, 0, 0, 'l'}, {0xD7, 0, 0, 'n'},
    {0xD8, 0, 0, 'n'}, {0xD9, 0, 0, 'j'}, {0xDA, 0, 0, 'l'}, {0xDB, 0, 0, 'a'}, {0xDC, 0, 0, 's'},
    {0xDD, 0, 0, 'x'}, {0xDE, 0, 0, 'x'}, {0xDF, 0, 0, 'o'},
    // Greek and mathematics
    {0xE0, 'a', 0, 0}, {0xE2, 'G', 0, 0}, {0xE3, 0, 0, '{'}, {0xE4, 'S', 0, 0}, {0xE5, 's', 0, 0},
    {0xE7, 't', 0, 0}, {0xE8, 0, 0xD8, 0}, {0xE9, 'O', 0, 0}, {0xEA, 'O', 0, 0}, {0xEB, 'd', 0, 0},
    {0xEC, '8', 0, 0}, {0xED, 0, 0xF8, 0}, {0xEE, 'e', 0, 0}, {0xEF, 'n', 0, 0}, {0xF0, '=', 0, 0},
    {0xF2, 0, 0, 'z'}, {0xF3, 0, 0, 'y'}, {0xF4, '|', 0, 0}, {0xF5, '|', 0, 0}, {0xF7, '~', 0, 0},
    {0xF9, 0, 0xB7, 0}, {0xFB, 'v', 0, 0}, {0xFC, 'n', 0, 0}, {0xFE, '#', 0, 0}, {0xFF, ' ', 0, 0},
};

constexpr byte_glyph from_stand_in(const stand_in& s) {
    if (s.dec) return {static_cast<unsigned char>(s.dec), true};
    return {s.latin1 ? s.latin1 : static_cast<unsigned char>(s.ascii), false};
}

// A code whose character is printable ISO 8859-1 goes as itself (0 as a
// blank, like the space it shows); 0 marks a code still without a glyph.
constexpr std::array<byte_glyph, 256> make_byte_glyphs() {
    std::array<byte_glyph, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const char32_t cp = unicode_of[i];
        if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA1 && cp <= 0xFF)) t[i] = {static_cast<unsigned char>(cp), false};
    }
    for (const stand_in& s : stand_ins) t[s.code] = from_stand_in(s);
    return t;
}

constexpr std::array<byte_glyph, 256> byte_glyphs = make_byte_glyphs();

// Every code has its byte, printable in its set.
constexpr bool every_code_has_a_byte() {
    for (const byte_glyph& g : byte_glyphs) {
        if (g.dec && (g.byte < 0x60 || g.byte > 0x7E)) return false;
        if (!g.dec && (g.byte < 0x20 || (g.byte > 0x7E && g.byte < 0xA1))) return false;
    }
    return true;
}
static_assert(every_code_has_a_byte(), "a code page 437 code without a byte for an 8-bit terminal");

// The codes whose glyph is East Asian Ambiguous (Unicode's
// EastAsianWidth.txt, class A), and the light shade: each with the
// candidate it may go as (an index into narrow_candidates, -1 none) and the
// ASCII character nearest it. The lines, corners and crossings go as - = |
// and +; the DEC line-drawing set is no way out there, as the terminal
// draws its lines two columns wide too.
struct narrow_stand_in {
    unsigned char code;
    signed char candidate;
    char ascii;
};

constexpr signed char shade = 0, block = 1, square = 2, circle = 3;

constexpr narrow_stand_in narrow_stand_ins[] = {
    // the pictures
    {0x03, -1, '*'}, {0x05, -1, '*'}, {0x06, -1, '*'}, {0x07, square, '*'}, {0x09, circle, 'o'}, {0x0B, -1, '*'},
    {0x0C, -1, '*'}, {0x0D, -1, '*'}, {0x12, -1, '|'}, {0x14, -1, 'P'}, {0x15, -1, 'S'}, {0x18, -1, '^'},
    {0x19, -1, 'v'}, {0x1A, -1, '>'}, {0x1B, -1, '<'}, {0x1C, -1, 'L'}, {0x1D, -1, '-'}, {0x1E, -1, '^'},
    {0x1F, -1, 'v'},
    // accented letters and signs
    {0x81, -1, 'u'}, {0x82, -1, 'e'}, {0x85, -1, 'a'}, {0x88, -1, 'e'}, {0x8A, -1, 'e'}, {0x8D, -1, 'i'},
    {0x91, -1, 'a'}, {0x92, -1, 'A'}, {0x95, -1, 'o'}, {0x97, -1, 'u'}, {0xA0, -1, 'a'}, {0xA1, -1, 'i'},
    {0xA2, -1, 'o'}, {0xA3, -1, 'u'}, {0xA6, -1, 'a'}, {0xA7, -1, 'o'}, {0xA8, -1, '?'}, {0xAB, -1, '/'},
    {0xAC, -1, '/'}, {0xAD, -1, '!'},
    // shades, box drawing, blocks
    {0xB0, shade, ':'}, {0xB1, shade, '#'}, {0xB2, shade, '#'}, {0xB3, -1, '|'}, {0xB4, -1, '+'},
    {0xB5, -1, '+'}, {0xB6, -1, '+'}, {0xB7, -1, '+'}, {0xB8, -1, '+'}, {0xB9, -1, '+'}, {0xBA, -1, '|'},
    {0xBB, -1, '+'}, {0xBC, -1, '+'}, {0xBD, -1, '+'}, {0xBE, -1, '+'}, {0xBF, -1, '+'}, {0xC0, -1, '+'},
    {0xC1, -1, '+'}, {0xC2, -1, '+'}, {0xC3, -1, '+'}, {0xC4, -1, '-'}, {0xC5, -1, '+'}, {0xC6, -1, '+'},
    {0xC7, -1, '+'}, {0xC8, -1, '+'}, {0xC9, -1, '+'}, {0xCA, -1, '+'}, {0xCB, -1, '+'}, {0xCC, -1, '+'},
    {0xCD, -1, '='}, {0xCE, -1, '+'}, {0xCF, -1, '+'}, {0xD0, -1, '+'}, {0xD1, -1, '+'}, {0xD2, -1, '+'},
    {0xD3, -1, '+'}, {0xD4, -1, '+'}, {0xD5, -1, '+'}, {0xD6, -1, '+'}, {0xD7, -1, '+'}, {0xD8, -1, '+'},
    {0xD9, -1, '+'}, {0xDA, -1, '+'}, {0xDB, block, '#'}, {0xDC, -1, '_'}, {0xDD, -1, '|'}, {0xDF, -1, '"'},
    // Greek and mathematics
    {0xE0, -1, 'a'}, {0xE1, -1, 'B'}, {0xE2, -1, 'G'}, {0xE3, -1, 'n'}, {0xE4, -1, 'S'}, {0xE5, -1, 's'},
    {0xE7, -1, 't'}, {0xE8, -1, 'O'}, {0xE9, -1, 'O'}, {0xEA, -1, 'O'}, {0xEB, -1, 'd'}, {0xEC, -1, '8'},
    {0xED, -1, 'o'}, {0xEE, -1, 'e'}, {0xEF, -1, 'n'}, {0xF0, -1, '='}, {0xF1, -1, '+'}, {0xF2, -1, '>'},
    {0xF3, -1, '<'}, {0xF6, -1, '/'}, {0xF7, -1, '~'}, {0xF8, -1, 'o'}, {0xFA, -1, '.'}, {0xFB, -1, 'v'},
    {0xFC, -1, 'n'}, {0xFD, -1, '2'}, {0xFE, square, '#'},
};

constexpr std::array<narrow_glyph, 256> make_narrow_glyphs() {
    std::array<narrow_glyph, 256> t{};
    for (narrow_glyph& g : t) g = {-1, 0};
    for (const narrow_stand_in& s : narrow_stand_ins) t[s.code] = {s.candidate, s.ascii};
    return t;
}

constexpr std::array<narrow_glyph, 256> narrow_glyphs = make_narrow_glyphs();

// Every candidate named is one of narrow_candidates, and every stand-in has
// its ASCII character.
constexpr bool narrow_stand_ins_whole() {
    for (const narrow_stand_in& s : narrow_stand_ins) {
        if (s.candidate >= static_cast<int>(std::size(narrow_candidates))) return false;
        if (s.ascii < 0x20 || s.ascii > 0x7E) return false;
    }
    return true;
}
static_assert(narrow_stand_ins_whole(), "a narrow stand-in without its ASCII or with an unknown candidate");

}  // namespace

narrow_glyph cp437_narrow_glyph(int code) { return narrow_glyphs[code & 0xFF]; }

const char* cp437_utf8(int code) { return glyphs[code & 0xFF].data(); }

char32_t cp437_unicode(int code) { return unicode_of[code & 0xFF]; }

int cp437_from_unicode(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int i = 0x80; i < 256; ++i)
        if (unicode_of[i] == cp) return i;
    return -1;
}

namespace {

// Bytes a lead byte announces, 0 for a byte that cannot start a character.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The allowed range of the second byte, which rules out overlong forms,
// surrogates and code points beyond U+10FFFF.
bool second_byte_ok(unsigned char lead, unsigned char b) {
    if (lead == 0xE0) return b >= 0xA0 && b <= 0xBF;
    if (lead == 0xED) return b >= 0x80 && b <= 0x9F;
    if (lead == 0xF0) return b >= 0x90 && b <= 0xBF;
    if (lead == 0xF4) return b >= 0x80 && b <= 0x8F;
    return b >= 0x80 && b <= 0xBF;
}

}  // namespace

utf8_input cp437_from_utf8(std::string_view s) {
    if (s.empty()) return {-1, 0, false};
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return {lead, 1, true};
    const std::size_t len = utf8_length(lead);
    if (len == 0) return {-1, 1, true};
    char32_t cp = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= s.size()) return {-1, i, false};
        const auto b = static_cast<unsigned char>(s[i]);
        const bool ok = i == 1 ? second_byte_ok(lead, b) : (b >= 0x80 && b <= 0xBF);
        if (!ok) return {-1, i, true};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp437_from_unicode(cp), len, true};
}

byte_glyph cp437_byte_glyph(int code) { return byte_glyphs[code & 0xFF]; }

}  // namespace zot::pc
