// The browser console's keys: a page's key events to PC key codes, and the
// bounded queue they wait in until the program takes them.
//
// Pure: no page, no clock, so that every rule is tested on any system.
//
// An event is given as the page has it: KeyboardEvent.key (the character
// the key types, or the key's name), KeyboardEvent.code (the key's place on
// the keyboard, whatever the layout) and the modifiers held. Codes are in
// getkey form, as on the other consoles (pckeys.h): an ordinary key by its
// code page 437 code, an extended key as 256 + its PC scan code.
// - Named keys go by name: the cursor group, Ins, Del, F1 to F12, Tab and
//   Shift-Tab, with the PC's codes for Ctrl and Alt; ESC, Enter, Backspace.
// - Ctrl with a letter key is 1 to 26, but for the keys the browser keeps
//   for the clipboard and for leaving the page by keyboard (C, L, V, X);
//   Ctrl-Space and Ctrl-2 are the PC's Ctrl-@ (256 + 3); Ctrl with [, \, ],
//   6 (or ^) and - (or _), by the character the key types, are 27 to 31,
//   as on the PC and the terminal.
// - Alt with a letter, a digit, minus or equals is its PC code, by the key's
//   place, so that a layout where Alt types a character still gives it.
// - AltGr (or Ctrl and Alt together) with a character is that character.
// - A character code page 437 has is its code; one it lacks is not a key.
// - Meta (the Windows or Command key) with anything, modifier keys alone,
//   dead keys and keys of no use here are not keys: the browser keeps them.
//
// The queue is the one every paced console has (keyqueue.h): it holds
// keyqueue::capacity keys and drops what is typed beyond, as the PC's
// keyboard buffer did. A paste goes in as typed, line ends as Enter and tabs
// as Tab, cut as the terminal console cuts a bracketed paste: it keeps its
// first keys and loses all of the rest, never keys from its middle, and
// leaves keyqueue::kept_for_typing places free for keys typed after it.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/keyqueue.h"
#include "core/pckeys.h"

namespace zot::pc::webkeys {

// Modifier bits; the first three are pckeys' own.
inline constexpr int mod_shift = pckeys::mod_shift;
inline constexpr int mod_alt = pckeys::mod_alt;
inline constexpr int mod_ctrl = pckeys::mod_ctrl;
inline constexpr int mod_meta = 8;
inline constexpr int mod_altgr = 16;

// The key the event stands for in getkey form, or 0 when it is not a key.
int map_key(std::string_view key, std::string_view code, int mods);

using queue = keyqueue::queue;

// A key into the queue; false (and the key dropped) when the queue is full.
bool push(queue& q, int code);

// Text typed without key events (an input method's, an on-screen
// keyboard's) into the queue, one key a character, as far as it fits.
void type(queue& q, std::string_view utf8);

// Pasted text (UTF-8) into the queue as typed, cut to what fits.
void paste(queue& q, std::string_view utf8);

// The same in parts, for a paste larger than the page hands over at once:
// paste_part between paste_begins and paste_ends, each part whole UTF-8 and
// a line end never split. paste_part is false once the paste has lost a key,
// so that the rest need not be handed over.
inline void paste_begins(queue& q) { keyqueue::paste_begins(q); }
bool paste_part(queue& q, std::string_view utf8);
inline void paste_ends(queue& q) { keyqueue::paste_ends(q); }

inline bool has_key(const queue& q) { return keyqueue::has_key(q); }

// The oldest key waiting; has_key must hold.
inline int take(queue& q) { return keyqueue::take(q); }

}  // namespace zot::pc::webkeys
