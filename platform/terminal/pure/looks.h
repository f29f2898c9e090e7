// The PC's looks on the terminal while the program runs, and the user's
// put back on every way out: the 16 colours of the terminal's palette set
// to the PC's (OSC 4) where termopts decided so, put back with OSC 104 and
// then each as the terminal named it in the probe (urxvt and mlterm ignore
// OSC 104; a theme set by OSC 4 before is kept where xterm takes it), and
// the cursor a blinking underline (DECSCUSR 3) where the terminal has said
// which shape it shows (replies.h), put back as exactly that shape: CSI 0
// SP q is no "back to normal", as xterm takes it for a blinking block.
//
// Pure, and read by the signal handlers: both strings are prebuilt, each
// length set last, so that a signal while they are built finds none rather
// than half of one.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/pure/replies.h"

namespace zot::pc::looks {

struct state {
    std::array<char, 512> enter{};  // the palette set, the cursor's shape
    volatile sig_atomic_t enter_len = 0;
    std::array<char, 768> leave{};  // and the user's put back
    volatile sig_atomic_t leave_len = 0;
};

// The user's 16 colours as the terminal named them (replies.h).
using colours = std::array<std::string, replies::palette_colours>;

// The looks from now on: the palette set to the PC's where user_colours,
// to be put back, are given (null: left alone), and the cursor's shape set
// where the user's (user_shape, as DECSCUSR numbers it) is known; -1: left
// alone.
void build(state& s, const colours* user_colours, int user_shape);

// What sets the PC's looks (on entering, and back from Ctrl-Z).
std::string_view entering(const state& s);

// What puts the user's back.
std::string_view leaving(const state& s);

// CAN, the user's looks and then leave, written into out (room bytes), in
// one string for one write; leave alone where they do not fit. No allocation:
// for the signal handlers too.
std::string_view with_leave(const state& s, std::string_view leave, char* out, std::size_t room);

}  // namespace zot::pc::looks
