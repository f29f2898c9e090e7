// What the terminal says in the control strings it answers the start-up
// probe's questions with, beside the status and cursor reports (answers.h):
//   DCS $ q m ST        DECRQSS of the SGR state, asked right after a 24-bit
//                       foreground was set: the answer names that colour
//                       where the terminal keeps 24-bit colour (xterm
//                       DCS 1 $ r 0;38:2::170:85:0 m ST), or a nearer one,
//                       or none (mlterm DCS 1 $ r 0 m ST) where it does not
//   DCS + q 524742 ST   XTGETTCAP of RGB ("RGB" in hex): DCS 1 + r 524742 ...
//                       ST where the terminal says it takes 24-bit colour
//   OSC 4 ; n ; ? BEL   each of the palette's 16 colours: answers (OSC 4 ;
//                       n ; rgb:... BEL or ST) for all 16 show that the
//                       terminal keeps a palette a program may set, and say
//                       what to put back (urxvt and mlterm take OSC 4 but
//                       not OSC 104, so the colours themselves go back;
//                       urxvt ends its answer to a question ended by ST
//                       with a bare ESC, so the question ends with BEL)
//   DCS $ q SP q ST     DECRQSS of the cursor's shape (DECSCUSR):
//                       DCS 1 $ r 2 SP q ST for a steady block
// A terminal that does not know a question says nothing (urxvt, st), or
// calls it invalid (DCS 0 $ r ST); some old ones swap 0 and 1, so the body
// is what counts.
//
// Pure: no descriptor; the type-ahead hands in each control string whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zot::pc::replies {

// The 24-bit colour the probe sets before asking for the SGR state: the
// PC's brown, which no terminal's 256 colours have exactly.
inline constexpr std::uint32_t probe_rgb = 0xAA5500;

// The cursor shape of DECSCUSR the PC's cursor is: a blinking underline.
inline constexpr int pc_cursor_shape = 3;

// The palette's colours the probe asks for: the 16 of SGR 30-37, 90-97.
inline constexpr int palette_colours = 16;

// What the answers heard so far have said.
struct heard {
    bool sgr_answered = false;  // the SGR state was reported
    bool sgr_rgb = false;       // and it named probe_rgb as the foreground
    bool rgb_cap = false;       // XTGETTCAP says RGB
    int cursor_shape = -1;      // the cursor's shape as DECSCUSR names it; -1 unknown
    // Each palette colour as the terminal named it ("rgb:cdcd/0000/0000",
    // checked to be of that form), and which have been named (bit n).
    std::array<std::string, palette_colours> colours{};
    unsigned colours_named = 0;
    // Whether the terminal named all 16: it keeps a palette, and what to
    // put back is known.
    bool palette() const { return colours_named == (1u << palette_colours) - 1; }
};

// Takes one control string the terminal sent, whole (ESC P ... ESC \, or
// ESC ] ... ESC \ or BEL); a string that answers none of the questions
// changes nothing.
void take(heard& h, std::string_view string);

// Whether the parameters of an SGR (without CSI and m) set the foreground
// to rgb in 24-bit colour, in any of the forms terminals report it:
// 38;2;r;g;b, 38:2:r:g:b, 38:2:id:r:g:b (id often empty).
bool sets_foreground(std::string_view params, std::uint32_t rgb);

}  // namespace zot::pc::replies
