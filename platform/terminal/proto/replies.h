// What the terminal says in the control strings it answers the start-up
// probe's questions with, beside the status and cursor reports (answers.h):
//   DCS $ q m ST        DECRQSS of the SGR state, asked right after a 24-bit
//                       foreground was set: the answer names that colour
//                       where the terminal keeps 24-bit colour (xterm
//                       DCS 1 $ r 0;38:2::170:85:0 m ST), or a nearer one,
//                       or none (mlterm DCS 1 $ r 0 m ST) where it does not
//   DCS + q 524742 ST   XTGETTCAP of RGB ("RGB" in hex): DCS 1 + r 524742 ...
//                       ST where the terminal says it takes 24-bit colour
//   OSC 4 ; 1 ; ? ST    the palette's colour 1: an answer (OSC 4 ; 1 ;
//                       rgb:... ST) shows that the terminal keeps a palette
//                       a program may set, and OSC 104 puts back
//   DCS $ q SP q ST     DECRQSS of the cursor's shape (DECSCUSR):
//                       DCS 1 $ r 2 SP q ST for a steady block
// A terminal that does not know a question says nothing (urxvt, st), or
// calls it invalid (DCS 0 $ r ST); some old ones swap 0 and 1, so the body
// is what counts.
//
// Pure: no descriptor; the type-ahead hands in each control string whole.
#pragma once

#include <cstdint>
#include <string_view>

namespace zot::pc::replies {

// The 24-bit colour the probe sets before asking for the SGR state: the
// PC's brown, which no terminal's 256 colours have exactly.
inline constexpr std::uint32_t probe_rgb = 0xAA5500;

// The cursor shape of DECSCUSR the PC's cursor is: a blinking underline.
inline constexpr int pc_cursor_shape = 3;

// What the answers heard so far have said.
struct heard {
    bool sgr_answered = false;  // the SGR state was reported
    bool sgr_rgb = false;       // and it named probe_rgb as the foreground
    bool rgb_cap = false;       // XTGETTCAP says RGB
    bool palette = false;       // the palette's colour was reported
    int cursor_shape = -1;      // the cursor's shape as DECSCUSR names it; -1 unknown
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
