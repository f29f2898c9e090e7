// UTF-8 in and out: from_utf8 and to_utf8, the screen's code page 437 and
// the text of command lines and terminals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zot/zot.h"

namespace {

// Each table row goes through one converter into a buffer of the row's size, and the text, the
// returned length and the byte after the buffer are checked. from_utf8 turns UTF-8 into
// single-byte codes, with ? for what it cannot decode or map; to_utf8 goes the other way and drops
// colour escapes with their attributes. The remaining tests chain the two and try sizes of zero
// and below.
struct Case {
    const char* what;
    std::string in;
    int size;
    std::string out;
};

std::string show(const std::string& s) {
    std::string shown;
    for (const unsigned char c : s) {
        char hex[8];
        // A byte takes at most four characters, as in \x82, plus the NUL. c has to be unsigned: as
        // a negative char, 0x82 would pass the test for < 0x20 but print as FFFFFF82.
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
        shown += hex;
    }
    return shown;
}

// Runs one direction over the table: the bytes written, the NUL after them,
// nothing past the buffer.
template <typename Convert>
void check(const std::vector<Case>& cases, Convert convert) {
    for (const auto& k : cases) {
        // The extra byte lies past the size that convert is told, so it must still hold # even
        // when the output fills the buffer.
        std::vector<char> buf(static_cast<std::size_t>(k.size) + 1, '#');
        const int n = convert(buf.data(), k.size, k.in.c_str());
        EXPECT_EQ(show(std::string(buf.data(), std::strlen(buf.data()))), show(k.out)) << k.what;
        EXPECT_EQ(n, static_cast<int>(k.out.size())) << k.what;
        EXPECT_EQ(buf[static_cast<std::size_t>(k.size)], '#') << k.what << ": wrote past the buffer";
    }
}

TEST(Text, FromUtf8) {
    check(
        {
            {"ASCII as it is", "Hello, world!", 32, "Hello, world!"},
            {"letters of the set", "José Zoë ½", 32, "Jos\x82 Zo\x89 \xAB"},
            {"box drawing and shades", "╔═╗░", 32, "\xC9\xCD\xBB\xB0"},
            {"the PC's pictures and the house", "☺♪⌂", 32, "\x01\x0D\x7F"},
            {"a no-break space is a space, never the escape", "a\u00A0b", 32, "a b"},
            {"a character the set lacks", "€ 日本", 32, "? ??"},
            {"a four-byte character", "x\U0001F600y", 32, "x?y"},
            {"a stray continuation byte", "a\x80" "b", 32, "a?b"},
            {"a start byte cut short", "a\xC3", 32, "a?"},
            {"a start byte before ASCII", "\xE2" "ab", 32, "?ab"},
            {"an overlong form", "\xC0\xAF", 32, "??"},
            {"an encoded surrogate", "\xED\xA0\x80", 32, "???"},
            {"control codes as their codes", "\t\x1B", 32, "\x09\x1B"},
            {"cut to the buffer", "José", 4, "Jos"},
            {"size 1: only the NUL", "abc", 1, ""},
        },
        zot::from_utf8);
}

TEST(Text, ToUtf8) {
    const std::string esc(1, zot::color_escape);
    // The shade glyph takes three UTF-8 bytes, so with "ab" and the NUL it needs 2 + 3 + 1 = 6. At
    // size 5 the whole glyph is left out and the result is 2, not a partial sequence.
    check(
        {
            {"ASCII as it is", "Hello", 32, "Hello"},
            {"letters of the set", "Jos\x82 Zo\x89 \xAB", 32, "José Zoë ½"},
            {"pictures, the house, a shade", "\x01\x7F\xB0", 32, "☺⌂░"},
            {"colour escapes and their attributes left out", "a" + esc + "\x4E" "b" + esc + "\x07", 32, "ab"},
            {"an escape at the very end", "a" + esc, 32, "a"},
            {"a glyph that would not fit whole stays out", "ab\xB0", 5, "ab"},
            {"a glyph that just fits", "ab\xB0", 6, "ab░"},
            {"size 1: only the NUL", "abc", 1, ""},
        },
        zot::to_utf8);
}

// Every code but the escape survives the way out and back.
TEST(Text, EveryCodeButTheEscapeComesBack) {
    // 0 ends a string and 255 starts a colour escape, so neither can stand alone as text.
    for (int code = 1; code < 255; ++code) {
        const char one[2] = {static_cast<char>(code), '\0'};
        char utf8[8];
        char back[4];
        zot::to_utf8(utf8, sizeof utf8, one);
        zot::from_utf8(back, sizeof back, utf8);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), code) << "code " << code << " as " << utf8;
        EXPECT_EQ(back[1], '\0') << "code " << code;
    }
}

// Size 1 still gets a NUL; at 0 or below not even that is written.
TEST(Text, NothingWrittenForNoRoom) {
    char buf[2] = {'#', '#'};
    EXPECT_EQ(zot::from_utf8(buf, 0, "abc"), 0);
    EXPECT_EQ(zot::to_utf8(buf, -1, "abc"), 0);
    EXPECT_EQ(buf[0], '#');
}

}  // namespace
