// What the terminal's control-string answers to the probe say: the SGR
// state read back in each form terminals use, RGB among its capabilities,
// its palette, its cursor's shape; and what the looks make of them.
#include "terminal/pure/replies.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/pure/looks.h"

namespace {

namespace replies = zot::pc::replies;
namespace looks = zot::pc::looks;

std::string printable(std::string_view s) {
    std::string out;
    for (const char c : s) out += c == '\x1b' ? std::string("\\e") : c == '\a' ? std::string("\\a") : std::string(1, c);
    return out;
}

TEST(Replies, EachAnswerSaysWhatItSays) {
    const struct {
        std::string string;
        bool sgr_answered, sgr_rgb, rgb_cap;
        int shape;
    } cases[] = {
        // The SGR state after 38;2;170;85;0 was set.
        {"\x1bP1$r0;38:2::170:85:0m\x1b\\", true, true, false, -1},  // xterm
        {"\x1bP1$r38:2:170:85:0m\x1b\\", true, true, false, -1},     // libvterm
        {"\x1bP1$r0;38;2;170;85;0m\x1b\\", true, true, false, -1},
        {"\x1bP0$r0;38;2;170;85;0m\x1b\\", true, true, false, -1},   // 0 and 1 swapped
        {"\x1bP1$r0m\x1b\\", true, false, false, -1},                // mlterm
        {"\x1bP1$r0;38;5;130m\x1b\\", true, false, false, -1},       // the nearest of 256
        {"\x1bP1$r0;38:2::170:85:1m\x1b\\", true, false, false, -1}, // another colour
        {"\x1bP1$r0;48;2;170;85;0m\x1b\\", true, false, false, -1},  // a background
        {"\x1bP1$r0;38;2;170;85m\x1b\\", true, false, false, -1},    // cut short
        {"\x1bP0$r\x1b\\", false, false, false, -1},                 // not known
        // RGB among the capabilities.
        {"\x1bP1+r524742=382F382F38\x1b\\", false, false, true, -1},
        {"\x1bP1+r524742\x1b\\", false, false, true, -1},
        {"\x1bP0+r524742\x1b\\", false, false, false, -1},
        {"\x1bP1+r52474243\x1b\\", false, false, false, -1},
        // The cursor's shape.
        {"\x1bP1$r2 q\x1b\\", false, false, false, 2},
        {"\x1bP1$r q\x1b\\", false, false, false, 0},
        {"\x1bP1$r6 q\x1b\\", false, false, false, 6},
        {"\x1bP1$r7 q\x1b\\", false, false, false, -1},
        {"\x1bP1$r2q\x1b\\", false, false, false, -1},
        // No answer at all.
        {"\x1bP1$r2 q", false, false, false, -1},
        {"\x1b_1$r2 q\x1b\\", false, false, false, -1},
        {"", false, false, false, -1},
    };
    for (const auto& c : cases) {
        replies::heard h;
        replies::take(h, c.string);
        EXPECT_EQ(h.sgr_answered, c.sgr_answered) << printable(c.string);
        EXPECT_EQ(h.sgr_rgb, c.sgr_rgb) << printable(c.string);
        EXPECT_EQ(h.rgb_cap, c.rgb_cap) << printable(c.string);
        EXPECT_FALSE(h.palette()) << printable(c.string);
        EXPECT_EQ(h.cursor_shape, c.shape) << printable(c.string);
    }
}

// The palette's colours, each as the terminal named it: all 16 show a
// palette to set and what to put back; a name of any other form is none.
TEST(Replies, ThePalettesColoursAsNamed) {
    const struct {
        std::string string;
        int colour;  // -1: none named
        std::string name;
    } cases[] = {
        {"\x1b]4;1;rgb:cdcd/0000/0000\x1b\\", 1, "rgb:cdcd/0000/0000"},
        {"\x1b]4;15;rgb:ff/ff/ff\a", 15, "rgb:ff/ff/ff"},
        {"\x1b]4;0;rgb:0/0/0\a", 0, "rgb:0/0/0"},
        {"\x1b]4;16;rgb:ff/ff/ff\a", -1, ""},
        {"\x1b]4;rgb:cdcd/0000/0000\a", -1, ""},
        {"\x1b]4;1;?\a", -1, ""},
        {"\x1b]4;1;rgb:cdcd/0000\a", -1, ""},
        {"\x1b]4;1;rgb:cdcdc/0000/0000\a", -1, ""},
        {"\x1b]4;1;rgb:cdcd/00\x1b[0/0000\a", -1, ""},  // nothing but hex goes back to the terminal
        {"\x1b]4;1;red\a", -1, ""},
        {"\x1b]10;rgb:0000/0000/0000\a", -1, ""},
    };
    for (const auto& c : cases) {
        replies::heard h;
        replies::take(h, c.string);
        EXPECT_EQ(h.colours_named, c.colour < 0 ? 0u : 1u << c.colour) << printable(c.string);
        if (c.colour >= 0) {
            EXPECT_EQ(h.colours[static_cast<std::size_t>(c.colour)], c.name) << printable(c.string);
        }
    }
    replies::heard h;
    for (int n = 0; n < 16; ++n) {
        EXPECT_FALSE(h.palette()) << n;
        replies::take(h, "\x1b]4;" + std::to_string(n) + ";rgb:00/00/00\a");
    }
    EXPECT_TRUE(h.palette());
}

TEST(Replies, LaterAnswersAddToWhatWasHeard) {
    replies::heard h;
    replies::take(h, "\x1bP1$r0;38:2::170:85:0m\x1b\\");
    replies::take(h, "\x1bP1$r2 q\x1b\\");
    replies::take(h, "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\");
    replies::take(h, "\x1bP0+r524742\x1b\\");
    EXPECT_TRUE(h.sgr_rgb);
    EXPECT_EQ(h.colours_named, 2u);
    EXPECT_EQ(h.cursor_shape, 2);
}

// The looks: what goes on entering and what puts the user's back, CAN first.
TEST(Looks, ThePcsPaletteAndCursorAndTheUsersBack) {
    looks::state s;
    EXPECT_EQ(looks::entering(s), "");
    char out[512];
    EXPECT_EQ(looks::with_leave(s, "\x18rest", out, sizeof out), "\x18rest") << "nothing to put back";
    looks::colours user;
    for (std::size_t n = 0; n < user.size(); ++n) user[n] = "rgb:" + std::to_string(n) + "/0/0";
    looks::build(s, &user, 2);
    const std::string enter(looks::entering(s));
    // An OSC 4 for each entry: st takes only the first entry of one that names several.
    EXPECT_EQ(enter.find("\x1b]4;0;rgb:00/00/00\x1b\\\x1b]4;1;rgb:aa/00/00\x1b\\\x1b]4;2;rgb:00/aa/00\x1b\\"
                         "\x1b]4;3;rgb:aa/55/00\x1b\\\x1b]4;4;rgb:00/00/aa\x1b\\"),
              0u)
        << printable(enter);
    EXPECT_NE(enter.find("\x1b]4;15;rgb:ff/ff/ff\x1b\\"), std::string::npos) << printable(enter);
    EXPECT_EQ(enter.substr(enter.size() - 5), "\x1b[3 q");
    std::string back = "\x18\x1b]104\x1b\\";
    for (std::size_t n = 0; n < user.size(); ++n) back += "\x1b]4;" + std::to_string(n) + ";" + user[n] + "\x1b\\";
    back += "\x1b[2 qrest";
    char room[1024];
    EXPECT_EQ(printable(looks::with_leave(s, "rest", room, sizeof room)), printable(back));
    EXPECT_EQ(looks::with_leave(s, "rest", out, 8), "rest") << "too little room: the leave string alone";
    looks::build(s, nullptr, -1);
    EXPECT_EQ(looks::entering(s), "");
    looks::build(s, nullptr, 0);
    EXPECT_EQ(printable(looks::with_leave(s, "", out, sizeof out)), printable("\x18\x1b[0 q"))
        << "the user's own shape, even 0";
}

}  // namespace
