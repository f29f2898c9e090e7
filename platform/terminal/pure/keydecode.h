// Turning the bytes a terminal sends for keys into PC key codes.
//
// A pure function of the bytes and of one small value carried from step to
// step: no descriptor, no clock. The caller keeps the bytes read so far, asks
// for the key at their front, drops the bytes used and keeps the step's
// `after` for the next step. Whether more bytes may still follow is the
// caller's knowledge (the terminal console waits a moment after a lone ESC),
// passed in as a flag: with it set, a prefix of a sequence asks for more; with
// it clear, the bytes are all there is, so a lone ESC is the ESC key and a
// cut-off sequence is swallowed.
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
// over Alt, and Alt over Shift. A character outside code page 437 is
// swallowed whole.
//
// Mouse reports are a step of their own, the event packed as mouse.h
// packs it: the SGR form (CSI < b ; x ; y M for a press or a wheel step, m
// for a release) and the old X10 form (CSI M and three bytes, each 32 plus
// its value; a release there names no button). Motion, buttons beyond the
// third, the sideways wheel and cells off the screen are swallowed. A report
// the ESC wait cuts off (a link that tears it) has its rest swallowed when
// it comes, however late (the SGR form up to its final byte, the X10 form
// up to its third byte after CSI M): never keys. So has one cut right after
// its CSI, where what comes next is a report's introducer (< or M).
//
// What is no key is swallowed whole, however long: any CSI up to its final
// byte (an unknown key, a terminal's report), and the control strings OSC, DCS,
// SOS, PM and APC (ESC ] P X ^ _) up to their terminator: ST (ESC \), for OSC
// also BEL, and CAN or SUB, which cancel. A terminal sends a control string
// in one piece, so ESC and an introducer start one only where the string ends
// within the first max_sequence bytes, or runs on past them. Where an ESC
// that is not ST comes first, or the bytes stop there once the wait is over,
// they were typed: ESC P and ESC X are Alt-P and Alt-X (the others have no
// PC code), and the keys after them are keys. In a string that runs on, an
// ESC that is not ST ends it and is read afresh. A cursor position report
// (CSI r ; c R with r other than 1, which no key sends) is reported as such,
// and so are a status report (CSI 0 n), a DEC private mode report
// (CSI ? m ; s $ y) and a bracketed paste's start and end markers (CSI 200 ~,
// CSI 201 ~); a control string that ends, with ST or (OSC) BEL, within
// max_sequence bytes is handed back whole (step::string), for the answers it
// may hold.
//
// What a step leaves half swallowed (`after`) is the caller's to end: once
// the bytes stop arriving together (no byte for as long as the ESC wait),
// and when the program comes back from a stop, the caller goes on with
// inside::nothing, so that a string or a CSI whose end never comes costs a
// person typing no more than a moment.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zot::pc::keys {

enum class step {
    key,          // a key: code holds it, used the bytes it took
    skipped,      // used bytes that make no key (unknown sequence, foreign character)
    need_more,    // the bytes are a prefix of something longer; used is 0
    position,     // a cursor position report: row and code (the column)
    status,       // a status report saying the terminal is ready (CSI 0 n)
    paste_start,  // the terminal begins a bracketed paste
    paste_end,    // and ends it
    mouse,        // a mouse report: code holds the event (mouse.h)
    string,       // a control string, whole within max_sequence bytes: a
                  // terminal's answer, maybe (replies.h); no key
    mode_report,  // a DEC private mode report (CSI ? m ; s $ y): code the
                  // mode, row its setting (0 unknown to the terminal)
};

// What a step leaves half swallowed, for the next step to go on with: a
// sequence longer than anything a caller keeps is taken a piece at a time.
enum class inside : unsigned char {
    nothing,
    csi,             // a CSI (or SS3) run past max_sequence: up to its final byte
    osc,             // an OSC: up to BEL or ST
    control_string,  // a DCS, SOS, PM or APC: up to ST
    csi_torn,        // a bare CSI cut off: a mouse report's rest may follow
    x10_three,       // an X10 mouse report cut off: its three bytes to come
    x10_two,         // two of them
    x10_one,         // the last
    sgr_rest,        // an SGR mouse report cut off: its digits and ';' up to M or m
};

// Whether state is the rest of a mouse report the wait cut off: it comes
// after a pause by its nature, where every other state has ended.
inline bool torn_report(inside state) {
    return state == inside::csi_torn || state == inside::x10_three || state == inside::x10_two ||
           state == inside::x10_one || state == inside::sgr_rest;
}

struct decoded {
    step kind;
    int code;          // step::key: the key in getkey form; step::position: the column;
                       // step::mouse: the event
    std::size_t used;  // bytes taken from the front
    inside after = inside::nothing;  // what the next step goes on with
    int row = 0;       // step::position: the row
};

// The longest sequence the decoder waits for, so a caller's buffer never
// needs to grow beyond it. No key is that long: of a longer CSI the first
// max_sequence bytes are swallowed and the rest by the steps after, at the
// same places however the reads split it.
inline constexpr std::size_t max_sequence = 32;

// Where the screen's first cell stands on the terminal, less one: a
// terminal larger than the screen shows it in its middle, and a mouse
// report names the terminal's cell.
struct origin {
    int top = 0;
    int left = 0;
};

// Decodes the key at the front of bytes (which must not be empty), going on
// with what the step before left half swallowed. need_more comes only when
// more_may_come is set.
decoded decode(std::string_view bytes, bool more_may_come, inside state = inside::nothing, origin at = {});

// Every key in bytes, taken as complete input; for tests and tools.
std::vector<int> decode_all(std::string_view bytes);

}  // namespace zot::pc::keys
