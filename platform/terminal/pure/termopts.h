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

#include "terminal/pure/render.h"
#include "terminal/pure/replies.h"

namespace zot::pc::termopts {

// What is known of the terminal when its options are decided.
struct facts {
    const char* term = nullptr;       // TERM
    const char* colorterm = nullptr;  // COLORTERM
    const char* tmux = nullptr;       // TMUX: set in every pane of tmux
    const char* sty = nullptr;        // STY: set in every window of GNU screen
    bool tmux_rgb = false;            // tmux has said its client's terminal takes RGB
    const char* palette = nullptr;    // ZOT_PALETTE: "terminal" keeps the terminal's own colours
    replies::heard said{};            // what the terminal answered the probe (nothing before it)
};

// The value of ZOT_PALETTE with which a user keeps the terminal's own 16
// colours (a theme of theirs): no 24-bit colour, no palette set.
inline constexpr const char* own_palette = "terminal";

// The renderer's options but for REP and the encoding (the probe's, set
// beside these):
// - palette: 24-bit where COLORTERM is "truecolor" or "24bit", the common
//   convention of the terminals that do, or where the terminal itself has
//   said so in the probe (outside any multiplexer: the SGR state read back
//   with the 24-bit colour just set, or RGB in its capabilities; xterm,
//   which drops COLORTERM, and any terminal over ssh, which does not pass
//   it on); never on the Linux console (TERM
//   linux*), which says so in some setups but shows only 16 colours (its
//   palette is the PC's anyway); never inside GNU screen, which drops 24-bit
//   codes although COLORTERM comes through from the terminal outside; inside
//   tmux (termenv::inside), which passes them on to a terminal it knows takes
//   them, only where tmux has said so (tmux_rgb). Otherwise the 16 ANSI
//   colours; and never 24-bit where ZOT_PALETTE is own_palette.
// - pc_palette: with the 16 colours, the terminal's palette set to the PC's
//   where it has shown in the probe that it keeps one a program may set,
//   naming all 16 colours to put back (outside any multiplexer, and not
//   with ZOT_PALETTE own_palette).
// - the Linux console's bold-for-bright for TERM linux*;
// - background erase unless TERM is unset or screen* or tmux* (GNU screen
//   erases in the terminal's own colours; so may tmux, which calls itself
//   screen or tmux);
// - LF down a row with the column kept, as the console turns the tty's
//   ONLCR off; CNL and CPL but inside GNU screen;
// - no synchronized-update markers until the terminal reports the mode.
render::options decide(const facts& f);

// Whether the PC's cursor shape may be set: the terminal has said which
// shape it shows now, to be put back (outside any multiplexer: GNU screen
// passes the question on to the terminal outside, whose shape it is).
bool sets_cursor(const facts& f);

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
