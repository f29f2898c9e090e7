// PC key codes of the keys the consoles know by name, with modifiers.
//
// The terminal's key decoder and the Windows console's key mapping both end
// here, so a key gives the same code on either. Codes are in getkey form:
// 256 + the scan code the PC's keyboard BIOS gives (Up 328,
// Ctrl-Left 371, Alt-X 301, Shift-F1 340).
#pragma once

namespace zot::pc::pckeys {

inline constexpr int extended = 256;

// Modifier bits, numbered as xterm numbers them (its parameter is 1 + these).
inline constexpr int mod_shift = 1;
inline constexpr int mod_alt = 2;
inline constexpr int mod_ctrl = 4;

// The keys that have PC codes with modifiers.
enum named : int {
    k_home, k_up, k_pgup, k_left, k_right, k_end, k_down, k_pgdn, k_ins, k_del,
    k_f1, k_f12 = k_f1 + 11,
    k_tab,
    k_none = -1,
};

// The getkey code of a named key with modifiers, by the precedence Ctrl,
// Alt, Shift; a modifier the PC has no code for is dropped (Shift-Up is Up).
int named_code(int key, int mods);

// Alt with a printable ASCII character: the PC has codes for letters, digits,
// minus and equals; 0 for every other.
int alt_code(int c);

}  // namespace zot::pc::pckeys
