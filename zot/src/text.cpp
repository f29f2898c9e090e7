// Text in and out: UTF-8, as command lines, terminals and files hold it, to
// the screen's code page 437 and back, through the platform's glyph table.
#include "core/cp437.h"
#include "zot/zot.h"

namespace zot {

namespace {

// What a character the set lacks, or a byte that is not UTF-8, becomes.
constexpr char unknown = '?';

// One character decoded from UTF-8: its code point, and the bytes it took
// (one, with a code point of -1, for a byte that starts nothing valid).
struct decoded {
    long cp;
    int len;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, so
// that every byte string has one reading.
decoded decode_one(const unsigned char* s) {
    const unsigned char b = s[0];
    if (b < 0x80) return {b, 1};
    int len = 0;
    long cp = 0;
    long least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, least = 0x10000;
    } else {
        return {-1, 1};
    }
    // A continuation byte that is missing (the NUL among them) ends the
    // character there; the string's end is never read past.
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return {-1, 1};
        cp = cp << 6 | (s[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
    return {cp, len};
}

// The code page 437 code whose glyph a code point is: ASCII and its control
// codes as themselves, the PC's pictures and letters as their codes, a
// no-break space as a space (its code, 255, is the colour escape); -1 for
// one the set lacks.
int code_of(long cp) {
    if (cp < 0) return -1;
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp == 0xA0) return ' ';
    for (int code = 1; code < 255; ++code) {
        if ((code < ' ' || code >= 0x7F) && static_cast<long>(zot::pc::cp437_unicode(code)) == cp) return code;
    }
    return -1;
}

}  // namespace

int from_utf8(char* out, int size, const char* s) {
    if (size < 1) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(s);
    int n = 0;
    while (*in != '\0' && n < size - 1) {
        const decoded d = decode_one(in);
        const int code = code_of(d.cp);
        out[n++] = code < 0 ? unknown : static_cast<char>(code);
        in += d.len;
    }
    out[n] = '\0';
    return n;
}

int to_utf8(char* out, int size, const char* s) {
    if (size < 1) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(s);
    int n = 0;
    for (; *in != '\0'; ++in) {
        if (*in == static_cast<unsigned char>(color_escape)) {
            // The attribute byte goes with it, unless the string ends first.
            if (in[1] == '\0') break;
            ++in;
            continue;
        }
        const char* glyph = zot::pc::cp437_utf8(*in);
        int len = 0;
        while (glyph[len] != '\0') ++len;
        if (n + len > size - 1) break;
        for (int i = 0; i < len; ++i) out[n++] = glyph[i];
    }
    out[n] = '\0';
    return n;
}

}  // namespace zot
