// Turning the bytes a terminal sends for keys into PC key codes.
//
// A pure function of the bytes: no descriptor, no clock, no state. The caller
// keeps the bytes read so far, asks for the key at their front, and drops the
// bytes used. Whether more bytes may still follow is the caller's knowledge
// (the terminal console waits 20 ms after a lone ESC), passed in as a flag:
// with it set, a prefix of a sequence asks for more; with it clear, the bytes
// are all there is, so a lone ESC is the ESC key and a cut-off sequence is
// swallowed.
//
// Keys come in getkey form: an ordinary key is its character code 1..255, an
// extended key 256 + its PC scan code (Up 328, F1 315, Alt-X 301, ...). The
// console's getch splits an extended key into 0 and the scan code. 0 is never
// a key: Ctrl-Space (the NUL byte) gives the PC's Ctrl-@, 256 + 3.
//
// Understood: the cursor keys, Home, End, Ins, Del, PgUp, PgDn and F1..F12 in
// the xterm, VT220, rxvt and Linux-console forms (CSI and SS3, with xterm
// modifier parameters and rxvt's ^ $ @ finals), Shift-Tab (CSI Z), ESC-prefixed
// keys as Alt, the modifyOtherKeys and CSI-u forms of plain keys, and UTF-8
// text. Backspace is 8 for DEL and BS; Enter is 13 for CR and LF. A modified
// key the PC has a code for gets it (Ctrl-Left 371, Alt-Up 408, Shift-F1 340);
// a modifier the PC has no code for is dropped (Shift-Up is Up). Ctrl wins
// over Alt, and Alt over Shift. A character outside code page 437, and any
// escape sequence not understood, is swallowed whole; so is a cursor position
// report (CSI r ; c R with r other than 1, which no key sends).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::keys {

enum class step {
    key,        // a key: code holds it, used the bytes it took
    skipped,    // used bytes that make no key (unknown sequence, foreign character)
    need_more,  // the bytes are a prefix of something longer; used is 0
};

struct decoded {
    step kind;
    int code;          // for step::key: the key in getkey form
    std::size_t used;  // bytes taken from the front
};

// The longest sequence the decoder waits for, so a caller's buffer never
// needs to grow beyond it. No key is that long: of a longer run the first
// max_sequence bytes are swallowed and what follows is read afresh, at the
// same place however the reads split it.
inline constexpr std::size_t max_sequence = 32;

// Decodes the key at the front of bytes (which must not be empty).
// need_more comes only when more_may_come is set.
decoded decode(std::string_view bytes, bool more_may_come);

// Every key in bytes, taken as complete input; for tests and tools.
std::vector<int> decode_all(std::string_view bytes);

}  // namespace platform::keys
