// Windows console key events to PC key codes: a table of events as
// ReadConsoleInputW reports them (Windows', and Wine's where they differ).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "windows/winkeys.h"

namespace {

using namespace zot::pc::winkeys;

// An extended key is 256 plus its scan code, which keeps it apart from every one-byte character
// code: Up is ext + 72 = 328, while 72 alone is the letter H.
constexpr int ext = 256;
constexpr unsigned lalt = left_alt;
constexpr unsigned lctrl = left_ctrl;
// The console reports AltGr as right Alt and left Ctrl held together, so these bits can stand for
// a typed character or for a Ctrl chord. The AltGr rows below settle it by the event's character:
// with '@' the key is '@', with none the letter Q counts as Ctrl-Q, 17.
constexpr unsigned altgr = right_alt | left_ctrl;

// One event and the code map_key must give for it. The rows fill event by position, as down, vk,
// ch, state, so a change to the order of its fields would change what every row means.
struct key_case {
    const char* name;
    event e;
    int code;  // 0: not a key
};

// Writes an event out for a failure message. The widths in the format are minimums, not limits:
// with 32-bit values the text is at most 53 characters, so it fits buf with its NUL.
std::string show(const event& e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "down %d vk 0x%02X char U+%04X state 0x%03X", e.down ? 1 : 0, e.vk, e.ch, e.state);
    return buf;
}

// Neighbouring rows differ in the one thing that decides the code. ESC, Enter and Backspace go by
// virtual key, since their character varies: Ctrl-Enter brings 10 and still gives 13. Other
// characters are looked up in code page 437, so U+00E9 gives 0x82 and U+20AC, which the set lacks,
// gives 0. A Ctrl letter without a character is counted from A: E is the fifth, so 5. A key-up
// gives 0 except when Alt is released with a composed character: U+2591 then gives 0xB0. A new row
// must also hold with lock bits added, because both tests below run the whole table.
const std::vector<key_case> key_table = {
    // Ordinary characters by their code page 437 code
    {"letter", {true, 'A', 'a', 0}, 'a'},
    {"capital with Shift", {true, 'A', 'A', shift}, 'A'},
    {"digit", {true, '7', '7', 0}, '7'},
    {"number pad digit", {true, vk::numpad_0 + 5, '5', 0x20}, '5'},
    {"space", {true, vk::space, ' ', 0}, ' '},
    {"accented letter", {true, 0xDE, 0xE9, 0}, 0x82},
    {"pound sign", {true, '3', 0xA3, shift}, 0x9C},
    {"character outside code page 437", {true, 'E', 0x20AC, altgr}, 0},
    {"surrogate half", {true, 0xE7, 0xD83D, 0}, 0},
    // ESC, Enter, Backspace by the virtual key
    {"ESC", {true, vk::escape, 27, 0}, 27},
    {"ESC as Wine gives it", {true, vk::escape, 0, 0}, 27},
    {"ESC with Alt, as Wine gives a lone ESC", {true, vk::escape, 27, lalt}, 27},
    {"Enter", {true, vk::enter, 13, 0}, 13},
    {"Ctrl-Enter", {true, vk::enter, 10, lctrl}, 13},
    {"number pad Enter", {true, vk::enter, 13, enhanced}, 13},
    {"Backspace", {true, vk::back, 8, 0}, 8},
    {"Ctrl-Backspace", {true, vk::back, 127, lctrl}, 8},
    {"Tab", {true, vk::tab, 9, 0}, 9},
    {"Shift-Tab", {true, vk::tab, 9, shift}, ext + 15},
    // The cursor group
    {"Up", {true, vk::up, 0, enhanced}, ext + 72},
    {"Down", {true, vk::down, 0, enhanced}, ext + 80},
    {"Left", {true, vk::left, 0, enhanced}, ext + 75},
    {"Right", {true, vk::right, 0, enhanced}, ext + 77},
    {"Home", {true, vk::home, 0, enhanced}, ext + 71},
    {"End", {true, vk::end, 0, enhanced}, ext + 79},
    {"PgUp", {true, vk::prior, 0, enhanced}, ext + 73},
    {"PgDn", {true, vk::next, 0, enhanced}, ext + 81},
    {"Ins", {true, vk::insert, 0, enhanced}, ext + 82},
    {"Del", {true, vk::del, 0, enhanced}, ext + 83},
    {"number pad Home, Num Lock off", {true, vk::home, 0, 0}, ext + 71},
    {"Ctrl-Left", {true, vk::left, 0, lctrl | enhanced}, ext + 115},
    {"Ctrl-Right", {true, vk::right, 0, right_ctrl | enhanced}, ext + 116},
    {"Ctrl-End", {true, vk::end, 0, lctrl}, ext + 117},
    {"Ctrl-PgDn", {true, vk::next, 0, lctrl}, ext + 118},
    {"Ctrl-Home", {true, vk::home, 0, lctrl}, ext + 119},
    {"Ctrl-PgUp", {true, vk::prior, 0, lctrl}, ext + 132},
    {"Ctrl-Up", {true, vk::up, 0, lctrl}, ext + 141},
    {"Ctrl-Down", {true, vk::down, 0, lctrl}, ext + 145},
    {"Ctrl-Ins", {true, vk::insert, 0, lctrl}, ext + 146},
    {"Ctrl-Del", {true, vk::del, 0, lctrl}, ext + 147},
    {"Alt-Up", {true, vk::up, 0, lalt | enhanced}, ext + 152},
    {"Alt-Home", {true, vk::home, 0, right_alt}, ext + 151},
    {"Alt-Del", {true, vk::del, 0, lalt}, ext + 163},
    {"Ctrl wins over Alt", {true, vk::left, 0, lctrl | lalt}, ext + 115},
    {"Shift-Up is Up", {true, vk::up, 0, shift}, ext + 72},
    // Function keys
    {"F1", {true, vk::f1, 0, 0}, ext + 59},
    {"F10", {true, vk::f1 + 9, 0, 0}, ext + 68},
    {"F11", {true, vk::f1 + 10, 0, 0}, ext + 133},
    {"F12", {true, vk::f1 + 11, 0, 0}, ext + 134},
    {"Shift-F1", {true, vk::f1, 0, shift}, ext + 84},
    {"Ctrl-F5", {true, vk::f1 + 4, 0, lctrl}, ext + 98},
    {"Alt-F10", {true, vk::f1 + 9, 0, lalt}, ext + 113},
    {"Shift-F12", {true, vk::f1 + 11, 0, shift}, ext + 136},
    {"Ctrl-F11", {true, vk::f1 + 10, 0, lctrl}, ext + 137},
    {"Alt-F12", {true, vk::f1 + 11, 0, lalt}, ext + 140},
    {"F13 has no PC code", {true, vk::f1 + 12, 0, 0}, 0},
    // Ctrl with characters
    {"Ctrl-A", {true, 'A', 1, lctrl}, 1},
    {"Ctrl-Z", {true, 'Z', 26, right_ctrl}, 26},
    {"Ctrl-E without a character", {true, 'E', 0, lctrl}, 5},
    {"Ctrl-Space is Ctrl-@", {true, vk::space, ' ', lctrl}, ext + 3},
    {"Ctrl-2 is Ctrl-@", {true, '2', 0, lctrl}, ext + 3},
    {"Ctrl-] gives its control character", {true, 0xDD, 0x1D, lctrl}, 0x1D},
    {"Ctrl with a key without a character", {true, '5', 0, lctrl}, 0},
    // Alt with characters
    {"Alt-X", {true, 'X', 'x', lalt}, ext + 45},
    {"Alt-Q", {true, 'Q', 'q', lalt}, ext + 16},
    {"Alt-M", {true, 'M', 'm', lalt}, ext + 50},
    {"Alt-Shift-A", {true, 'A', 'A', lalt | shift}, ext + 30},
    {"Alt-1", {true, '1', '1', lalt}, ext + 120},
    {"Alt-0", {true, '0', '0', lalt}, ext + 129},
    {"Alt-minus", {true, 0xBD, '-', lalt}, ext + 130},
    {"Alt-equals", {true, 0xBB, '=', lalt}, ext + 131},
    {"Alt-letter without a character", {true, 'B', 0, lalt}, ext + 48},
    {"Alt-comma has no PC code", {true, 0xBC, ',', lalt}, 0},
    // AltGr types characters (Ctrl and Alt together)
    {"AltGr-Q is @ on a German keyboard", {true, 'Q', '@', altgr}, '@'},
    {"AltGr with a letter and no character is Ctrl", {true, 'Q', 0, altgr}, 17},
    // Composing with Alt and the number pad
    {"Alt with a number pad digit composes", {true, vk::numpad_0 + 1, 0, lalt}, 0},
    {"Alt released with the composed character", {false, vk::alt, 0x2591, 0}, 0xB0},
    {"Alt released without one", {false, vk::alt, 0, 0}, 0},
    // Not keys
    {"key-up", {false, 'A', 'a', 0}, 0},
    {"key-up of ESC", {false, vk::escape, 27, 0}, 0},
    {"Shift alone", {true, vk::shift, 0, shift}, 0},
    {"Ctrl alone", {true, vk::control, 0, lctrl}, 0},
    {"Alt alone", {true, vk::alt, 0, lalt}, 0},
    {"Caps Lock", {true, 0x14, 0, 0x80}, 0},
    {"Windows key", {true, 0x5B, 0, enhanced}, 0},
};

// map_key gets nothing but the event, so no row depends on the one before it and rows can be added
// or moved freely.
TEST(WinKeys, TableOfEvents) {
    // EXPECT_EQ goes on after a mismatch, so one run names every row that fails.
    for (const key_case& c : key_table)
        EXPECT_EQ(map_key(c.e), c.code) << c.name << ": " << show(c.e);
}

// Lock keys add state bits of their own; they change no key.
TEST(WinKeys, LockStatesChangeNothing) {
    // Three single lock bits, then all of them at once: 0x20 | 0x40 | 0x80 is 0xE0.
    constexpr unsigned locks[] = {0x20, 0x40, 0x80, 0xE0};
    // Rows that expect 0 are run too, so a lock bit must not turn a key-up or a lone modifier into
    // a key either.
    for (const key_case& c : key_table) {
        for (const unsigned lock : locks) {
            // A copy for each lock value: the table is const, and bits left from the last round
            // would blur which one caused a failure.
            event e = c.e;
            // The bit is added to the row's own modifiers, not put in their place. A row that has
            // it already, such as the number pad digit with 0x20, simply stays the same. The
            // number pad Home row gets 0x20 here as well and must still be Home, as the virtual
            // key decides and not the lock bit.
            e.state |= lock;
            EXPECT_EQ(map_key(e), c.code) << c.name << " with lock state 0x" << std::hex << lock << ": " << show(e);
        }
    }
}

}  // namespace
