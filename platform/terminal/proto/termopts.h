// How the renderer speaks to this terminal, decided in one place: what the
// environment says of it (TERM, COLORTERM, TMUX, STY), what tmux says of its
// client, and what the terminal's cursor did in the probe.
//
// This is where 16 or 24-bit colour is decided, and nowhere else. Pure:
// callers pass the variables' values (null: not set) and the answers;
// nothing here reads the environment or touches a descriptor. It stands
// above the renderer (render.h) and the environment's rules (termenv.h),
// which know nothing of each other.
#pragma once

#include "terminal/proto/render.h"

namespace zot::pc::termopts {

// What is known of the terminal when its options are decided.
struct facts {
    const char* term = nullptr;       // TERM
    const char* colorterm = nullptr;  // COLORTERM
    const char* tmux = nullptr;       // TMUX: set in every pane of tmux
    const char* sty = nullptr;        // STY: set in every window of GNU screen
    bool tmux_rgb = false;            // tmux has said its client's terminal takes RGB
};

// The renderer's options before the probe (no REP, UTF-8):
// - palette: 24-bit where COLORTERM is "truecolor" or "24bit", the common
//   convention of the terminals that do; never on the Linux console (TERM
//   linux*), which says so in some setups but shows only 16 colours (its
//   palette is the PC's anyway); never inside GNU screen, which drops 24-bit
//   codes although COLORTERM comes through from the terminal outside; inside
//   tmux (termenv::inside), which passes them on to a terminal it knows takes
//   them, only where tmux has said so (tmux_rgb). Otherwise the 16 ANSI
//   colours.
// - the Linux console's bold-for-bright for TERM linux*;
// - background erase unless TERM is unset or screen* or tmux* (GNU screen
//   erases in the terminal's own colours; so may tmux, which calls itself
//   screen or tmux);
// - LF down a row with the column kept, as the console turns the tty's
//   ONLCR off; CNL and CPL but inside GNU screen.
render::options decide(const facts& f);

// Whether tmux's answer could change decide()'s palette, so that asking it
// is worth the time: inside tmux, TMUX set to find it by, COLORTERM asking
// for 24-bit.
bool worth_asking_tmux(const facts& f);

// What the terminal makes of UTF-8, from where its cursor went: col is the
// column it reported after one two-byte UTF-8 character written from column
// 1 (U+00A3, both bytes printable Latin-1, narrow in every locale), 0 where
// no report came. One column on: it decodes UTF-8. Two on, or none (bytes it
// drops): it takes each byte as a character, so it gets one byte a glyph. No
// report: UTF-8, as nearly every terminal now is.
render::encoding encoding_from(int col);

}  // namespace zot::pc::termopts
