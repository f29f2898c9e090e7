// Windows console key events to PC key codes; see winkeys.h for the rules.
#include "windows/winkeys.h"

#include "core/cp437.h"
#include "core/mouse.h"
#include "core/pckeys.h"

namespace zot::pc::winkeys {

namespace {

using namespace pckeys;

// The modifiers held, as pckeys numbers them.
int mods_of(unsigned state) {
    int mods = 0;
    if (state & shift) mods |= mod_shift;
    if (state & (left_alt | right_alt)) mods |= mod_alt;
    if (state & (left_ctrl | right_ctrl)) mods |= mod_ctrl;
    return mods;
}

// The named key a virtual-key code stands for, or k_none.
int named_key(int code) {
    switch (code) {
        case vk::home: return k_home;
        case vk::up: return k_up;
        case vk::prior: return k_pgup;
        case vk::left: return k_left;
        case vk::right: return k_right;
        case vk::end: return k_end;
        case vk::down: return k_down;
        case vk::next: return k_pgdn;
        case vk::insert: return k_ins;
        case vk::del: return k_del;
        case vk::tab: return k_tab;
        default: break;
    }
    if (code >= vk::f1 && code < vk::f1 + 12) return k_f1 + (code - vk::f1);
    return k_none;
}

bool is_letter_key(int code) { return code >= vk::letter_a && code < vk::letter_a + 26; }
bool is_numpad_digit(int code) { return code >= vk::numpad_0 && code < vk::numpad_0 + 10; }

// A character as a code page 437 code; 0 for none, a surrogate half or one
// the set lacks.
int char_code(unsigned ch) {
    if (ch == 0 || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
    const int code = cp437_from_unicode(static_cast<char32_t>(ch));
    return code > 0 ? code : 0;
}

// Alt alone with a key: the PC's Alt code of its character, or of the letter
// or digit on the key where the event has no character.
int alt_key(const event& e) {
    if (is_numpad_digit(e.vk)) return 0;  // Windows is composing a character
    if (e.ch > 0 && e.ch < 0x7F) return alt_code(static_cast<int>(e.ch));
    if (is_letter_key(e.vk) || (e.vk >= vk::digit_0 && e.vk <= vk::digit_0 + 9)) return alt_code(e.vk);
    return 0;
}

// Ctrl with a key that is not named: the control characters, as a terminal
// sends them.
int ctrl_key(const event& e) {
    if (e.vk == vk::space || e.vk == vk::digit_0 + 2) return extended + 3;  // Ctrl-@
    if (is_letter_key(e.vk)) return e.vk - vk::letter_a + 1;
    return char_code(e.ch);
}

}  // namespace

int map_key(const event& e) {
    // Alt released after composing on the number pad brings the character.
    if (!e.down) return e.vk == vk::alt ? char_code(e.ch) : 0;
    const int key = named_key(e.vk);
    const int mods = mods_of(e.state);
    if (key != k_none) return named_code(key, mods);
    if (e.vk == vk::escape) return 27;
    if (e.vk == vk::enter) return 13;
    if (e.vk == vk::back) return 8;
    const bool ctrl = (mods & mod_ctrl) != 0;
    const bool alt = (mods & mod_alt) != 0;
    if (ctrl && alt && e.ch >= 0x20) return char_code(e.ch);  // AltGr types a character
    if (ctrl) return ctrl_key(e);
    if (alt) return alt_key(e);
    return char_code(e.ch);
}

namespace {

// Windows' unit of a wheel's turn.
constexpr int wheel_delta = 120;

void add(mouse_events& out, int code) {
    if (code && out.count < most_mouse_events) out.codes[out.count++] = code;
}

// The wheel's turn, the signed high word of the button state: forward (away
// from the user) is positive.
mouse_events wheel_steps(const mouse_record& r) {
    const int turn = static_cast<short>(static_cast<unsigned short>(r.buttons >> 16));
    mouse_events out;
    if (turn == 0) return out;
    const int kind = turn > 0 ? mouse_wheel_up : mouse_wheel_down;
    const int size = turn > 0 ? turn : -turn;
    const int steps = size < wheel_delta ? 1 : size / wheel_delta;
    for (int n = 0; n < steps; ++n) add(out, mouse::event(kind, r.y + 1, r.x + 1, mouse_no_button));
    return out;
}

}  // namespace

mouse_events map_mouse(const mouse_record& r, unsigned& held) {
    if (r.flags & mouse_wheeled) return wheel_steps(r);
    if (r.flags & mouse_hwheeled) return {};
    struct button_bit {
        unsigned bit;
        int button;
    };
    constexpr button_bit order[] = {{left_button, mouse_left}, {middle_button, mouse_middle}, {right_button, mouse_right}};
    mouse_events out;
    const unsigned now = r.buttons & (left_button | middle_button | right_button);
    for (const button_bit& b : order) {
        if (((now ^ held) & b.bit) == 0) continue;
        const int kind = (now & b.bit) ? mouse_press : mouse_release;
        add(out, mouse::event(kind, r.y + 1, r.x + 1, b.button));
    }
    held = now;
    return out;
}

namespace {

// Windows gives a repeat count of at least 1; 0 is taken as one key.
std::size_t repeats(const event& e) { return e.repeat ? e.repeat : 1; }

}  // namespace

// Counted first, so that the paste begins before its first key; once the
// paste is cut the rest of the read is lost with it, unread.
void queue_events(keyqueue::queue& q, const event* events, std::size_t n) {
    std::size_t keys = 0;
    for (std::size_t i = 0; i < n && keys < 2; ++i)
        if (map_key(events[i]) != 0) keys += repeats(events[i]);
    const bool together = keys > 1;
    if (together) keyqueue::paste_begins(q);
    for (std::size_t i = 0; i < n && !(together && q.paste_cut); ++i) {
        const int code = map_key(events[i]);
        for (std::size_t r = 0; code != 0 && r < repeats(events[i]) && !(together && q.paste_cut); ++r)
            keyqueue::push(q, code);
    }
    if (together) keyqueue::paste_ends(q);
}

}  // namespace zot::pc::winkeys
