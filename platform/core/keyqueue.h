// The keys waiting for the program: a bounded queue that every paced console
// fills, the terminal's from the bytes it decodes (typeahead.h), the Windows
// and browser consoles' from the key events they map.
//
// The bound is the PC's: its keyboard buffer held 15 keys and dropped what
// was typed beyond. Here it holds `capacity` keys, so that a pasted line as
// long as any field is never cut, while a paste of any size costs the
// program no more than that many keys of work and a key typed after it is
// still read within moments. A paste (keys between paste_begins and
// paste_ends) is cut to what fits: it keeps its first keys and loses all of
// the rest, never keys from its middle, and it leaves `kept_for_typing`
// places free, so that keys typed after it (ESC above all) find room even
// while the program is still working through it.
//
// Mouse events (mouse.h) go into the same queue as keys, in order, while
// the console has the mouse on (mouse); with it off they are dropped. The
// wheel's steps are worth less than keys: like a paste, they leave
// `kept_for_typing` places free, so that a flood of them (a flick of a
// free-spinning wheel) never costs the key typed after it.
#pragma once

#include <array>
#include <cstddef>

namespace zot::pc::keyqueue {

inline constexpr std::size_t capacity = 128;
inline constexpr std::size_t kept_for_typing = 16;

struct queue {
    std::array<int, capacity> ring{};
    std::size_t head = 0;    // the oldest key waiting
    std::size_t count = 0;   // keys waiting
    bool in_paste = false;
    bool paste_cut = false;  // this paste has lost a key: the rest of it goes too
    bool mouse = false;      // mouse events are queued, not dropped
    std::size_t dropped = 0; // keys lost to the bound
};

// A key (or mouse event) into the queue, or dropped where the bound leaves
// it no room.
void push(queue& q, int code);

inline bool has_key(const queue& q) { return q.count > 0; }

// The oldest key (or mouse event) waiting; has_key must hold.
int take(queue& q);

// Every key waiting goes, as if never typed.
inline void drop_keys(queue& q) { q.count = 0; }

// Mouse events queued from now on, or dropped from now on together with
// every one waiting.
void set_mouse(queue& q, bool on);

// The keys pushed from now until paste_ends are a paste.
inline void paste_begins(queue& q) {
    q.in_paste = true;
    q.paste_cut = false;
}
inline void paste_ends(queue& q) { q.in_paste = false; }

}  // namespace zot::pc::keyqueue
