// Windows console key events to PC key codes.
//
// A pure function of one KEY_EVENT_RECORD's fields as ReadConsoleInputW gives
// them, with no handle and no state, so that it is tested on any system. The
// virtual-key codes and control-key state bits are Windows' own values, named
// here so that this file needs no Windows header.
//
// Codes are in getkey form, as the terminal's key decoder gives them (see
// keydecode.h and pckeys.h): an ordinary key by its code page 437 code, an
// extended key as 256 + its PC scan code. Named keys go by the virtual-key
// code: the cursor group, Ins, Del, F1..F12, Tab and Shift-Tab, with the
// PC's codes for Ctrl and Alt, Ctrl winning over Alt and Alt over Shift.
// ESC, Enter and Backspace go by the virtual-key code too, whatever the
// character (Wine gives ESC with a character of 0). Everything else goes by
// the character: Ctrl-letter is 1..26, Ctrl-Space and Ctrl-2 the PC's Ctrl-@
// (256 + 3), Alt with a letter, a digit, minus or equals its PC code, AltGr
// (Ctrl and Alt together) with a character that character. Alt with the
// number pad's digits is Windows composing a character, which comes with the
// Alt key's release; that release is the key. Key-ups otherwise, modifier
// keys alone, and characters outside code page 437 are not keys.
//
// The keys of the events read go into the key queue every paced console
// has (keyqueue.h), under the same bound as the terminal's; see
// queue_events.
#pragma once

#include <cstddef>

#include "core/keyqueue.h"

namespace zot::pc::winkeys {

// dwControlKeyState bits.
inline constexpr unsigned right_alt = 0x0001;
inline constexpr unsigned left_alt = 0x0002;
inline constexpr unsigned right_ctrl = 0x0004;
inline constexpr unsigned left_ctrl = 0x0008;
inline constexpr unsigned shift = 0x0010;
inline constexpr unsigned enhanced = 0x0100;

// The virtual-key codes the mapping names.
namespace vk {
inline constexpr int back = 0x08;
inline constexpr int tab = 0x09;
inline constexpr int enter = 0x0D;
inline constexpr int shift = 0x10;
inline constexpr int control = 0x11;
inline constexpr int alt = 0x12;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int prior = 0x21;
inline constexpr int next = 0x22;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int insert = 0x2D;
inline constexpr int del = 0x2E;
inline constexpr int digit_0 = 0x30;  // '0'..'9' are 0x30..0x39
inline constexpr int letter_a = 0x41; // 'A'..'Z' are 0x41..0x5A
inline constexpr int numpad_0 = 0x60; // number pad 0..9 are 0x60..0x69
inline constexpr int f1 = 0x70;       // F1..F12 are 0x70..0x7B
}  // namespace vk

struct event {
    bool down;       // bKeyDown
    int vk;          // wVirtualKeyCode
    unsigned ch;     // uChar.UnicodeChar, 0 when the key has none
    unsigned state;  // dwControlKeyState
    unsigned repeat = 1;  // wRepeatCount: the console folds a held key's repeats into one event
};

// The key the event stands for in getkey form, or 0 when it is not a key.
int map_key(const event& e);

// ---- The mouse ----
//
// MOUSE_EVENT_RECORD's fields to the events of mouse.h. Windows
// says which buttons are down after each record, not what changed: each
// button that went down since the record before is a press, each that went
// up a release (left, then middle, then right, where one record changes
// several). A wheel record is one step per 120 units of its turn (WHEEL_DELTA;
// a fine-grained wheel's smaller turn is a step too), up to three; the
// sideways wheel and motion alone are nothing. The cell is the position in
// the screen buffer, whose top left the picture takes, plus one; a cell off
// the picture gives no event, but its buttons still count as held.

// dwButtonState bits of the three buttons.
inline constexpr unsigned left_button = 0x0001;    // FROM_LEFT_1ST_BUTTON_PRESSED
inline constexpr unsigned right_button = 0x0002;   // RIGHTMOST_BUTTON_PRESSED
inline constexpr unsigned middle_button = 0x0004;  // FROM_LEFT_2ND_BUTTON_PRESSED

// dwEventFlags.
inline constexpr unsigned mouse_moved = 0x0001;
inline constexpr unsigned double_click = 0x0002;
inline constexpr unsigned mouse_wheeled = 0x0004;
inline constexpr unsigned mouse_hwheeled = 0x0008;

struct mouse_record {
    int x;             // dwMousePosition.X, 0-based
    int y;             // dwMousePosition.Y
    unsigned buttons;  // dwButtonState; for the wheel, its high word is the signed turn
    unsigned flags;    // dwEventFlags
};

inline constexpr int most_mouse_events = 3;
struct mouse_events {
    int count = 0;
    int codes[most_mouse_events] = {};  // mouse.h events, oldest first
};

// The events of one record, given the buttons held after the record before
// (held: the three buttons' bits), which it updates.
mouse_events map_mouse(const mouse_record& r, unsigned& held);

// The n events of one read into the key queue q, each event's key as many
// times as its repeat count says. More than one key in one read came faster
// than anyone types (a paste, a held key, keys piled up while the program
// was busy): they are bounded as a paste is, keeping their first keys and
// losing the rest once only the places kept for typing are left, so that a
// key typed after them (ESC above all) still finds room and is read within
// moments, however many came. A key read alone is typed, as the terminal's.
void queue_events(keyqueue::queue& q, const event* events, std::size_t n);

}  // namespace zot::pc::winkeys
