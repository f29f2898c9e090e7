// A page's key events to PC key codes, and the queue; see webkeys.h.
#include "browser/webkeys.h"

#include <array>

#include "core/cp437.h"
#include "core/pckeys.h"

namespace zot::pc::webkeys {

namespace {

using namespace pckeys;

struct named_entry {
    std::string_view name;
    int key;
};

// KeyboardEvent.key of the keys pckeys names.
constexpr std::array<named_entry, 23> named_keys = {{
    {"Home", k_home},     {"ArrowUp", k_up},     {"PageUp", k_pgup}, {"ArrowLeft", k_left},
    {"ArrowRight", k_right}, {"End", k_end},     {"ArrowDown", k_down}, {"PageDown", k_pgdn},
    {"Insert", k_ins},    {"Delete", k_del},     {"Tab", k_tab},     {"F1", k_f1},
    {"F2", k_f1 + 1},     {"F3", k_f1 + 2},      {"F4", k_f1 + 3},   {"F5", k_f1 + 4},
    {"F6", k_f1 + 5},     {"F7", k_f1 + 6},      {"F8", k_f1 + 7},   {"F9", k_f1 + 8},
    {"F10", k_f1 + 9},    {"F11", k_f1 + 10},    {"F12", k_f1 + 11},
}};

int named_key(std::string_view key) {
    for (const named_entry& e : named_keys)
        if (e.name == key) return e.key;
    return k_none;
}

// The character a key's place stands for where it is a letter ("KeyA"), a
// digit ("Digit1"), minus or equals; 0 for any other place.
int place_char(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A' + 'a';
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    if (code == "Minus") return '-';
    if (code == "Equal") return '=';
    return 0;
}

// The code page 437 code of a key that types one character, 0 when it types
// more or other than that, or a character the set lacks.
int char_code(std::string_view key) {
    const utf8_input c = cp437_from_utf8(key);
    if (!c.whole || c.used != key.size() || c.code < 0x20 || c.code == 0x7F) return 0;
    return c.code;
}

// Ctrl with the PC's punctuation: ESC, FS, GS, RS and US, by the character
// the key types, so that every layout gives them where it has the character.
int ctrl_punctuation(std::string_view key) {
    if (key.size() != 1) return 0;
    switch (key[0]) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '6': case '^': return 30;
    case '-': case '_': return 31;
    default: return 0;
    }
}

// Ctrl with a key that is not named: the control characters by the key's
// place, but for those the browser keeps.
int ctrl_code(std::string_view key, std::string_view code) {
    if (code == "Space" || code == "Digit2") return extended + 3;  // Ctrl-@
    if (const int c = ctrl_punctuation(key)) return c;
    const int c = place_char(code);
    if (c < 'a' || c > 'z' || c == 'c' || c == 'l' || c == 'v' || c == 'x') return 0;
    return c - 'a' + 1;
}

}  // namespace

int map_key(std::string_view key, std::string_view code, int mods) {
    if (mods & mod_meta) return 0;
    const int pc_mods = mods & (mod_shift | mod_alt | mod_ctrl);
    const int named = named_key(key);
    if (named != k_none) return named_code(named, pc_mods);
    if (key == "Escape") return 27;
    if (key == "Enter") return 13;
    if (key == "Backspace") return 8;
    const bool ctrl = (mods & mod_ctrl) != 0, alt = (mods & mod_alt) != 0;
    if ((mods & mod_altgr) || (ctrl && alt)) return char_code(key);
    if (ctrl) return ctrl_code(key, code);
    if (alt) return alt_code(place_char(code));
    return char_code(key);
}

bool push(queue& q, int code) {
    const std::size_t dropped = q.dropped;
    keyqueue::push(q, code);
    return q.dropped == dropped;
}

namespace {

// Line ends of any system are one Enter each; other control characters in
// the text are not keys.
void push_text(queue& q, std::string_view utf8) {
    while (!utf8.empty()) {
        const unsigned char b = static_cast<unsigned char>(utf8.front());
        if (b == '\r' || b == '\n') {
            keyqueue::push(q, 13);
            utf8.remove_prefix(b == '\r' && utf8.size() > 1 && utf8[1] == '\n' ? 2 : 1);
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            if (b == '\t') keyqueue::push(q, 9);
            utf8.remove_prefix(1);
            continue;
        }
        const utf8_input c = cp437_from_utf8(utf8);
        if (c.code > 0) keyqueue::push(q, c.code);
        utf8.remove_prefix(c.used);
    }
}

}  // namespace

void type(queue& q, std::string_view utf8) { push_text(q, utf8); }

void paste(queue& q, std::string_view utf8) {
    webkeys::paste_begins(q);
    paste_part(q, utf8);
    webkeys::paste_ends(q);
}

bool paste_part(queue& q, std::string_view utf8) {
    if (!q.paste_cut) push_text(q, utf8);
    return !q.paste_cut;
}

}  // namespace zot::pc::webkeys
