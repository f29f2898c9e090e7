// Terminal key sequences to PC key codes. See keydecode.h for the forms
// understood; the layout of a sequence is ESC [ params intermediates final
// (CSI) or ESC O params final (SS3), params being digits, ';' and ':'; a
// control string is ESC and its introducer, any bytes, and its terminator.
#include "terminal/pure/keydecode.h"

#include <array>

#include "core/cp437.h"
#include "core/mouse.h"
#include "core/pckeys.h"

namespace zot::pc::keys {

namespace {

constexpr int esc = 0x1B;
using namespace pckeys;
constexpr int bel = 0x07;
constexpr int can = 0x18;
constexpr int sub = 0x1A;

// What a single byte below 0x80 means on its own.
int plain_byte(int b) {
    switch (b) {
        case 0x00: return extended + 3;  // Ctrl-@
        case 0x7F: return 8;             // the Backspace of most terminals
        case 0x0A: return 13;            // Enter, where the terminal sends LF
        default: return b;
    }
}

// The result of one step, with the named key behind it (if any) so that an
// ESC in front can add Alt.
struct result {
    step kind;
    int code;
    std::size_t used;
    int key = k_none;
    int mods = 0;
    inside after = inside::nothing;
    int row = 0;
};

result key_of(int code, std::size_t used) { return {step::key, code, used}; }
result named_key(int key, int mods, std::size_t used) { return {step::key, named_code(key, mods), used, key, mods}; }
result skip(std::size_t used) { return {step::skipped, 0, used}; }
result more() { return {step::need_more, 0, 0}; }
// Bytes swallowed with the sequence still going on after them.
result skip_inside(std::size_t used, inside still) {
    result r = skip(used);
    r.after = still;
    return r;
}
result marker(step kind, std::size_t used) { return {kind, 0, used}; }

unsigned char at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// ---- UTF-8 ----

// One UTF-8 character at the front of s (whose first byte is >= 0x80): its
// code page 437 code, or swallowed when malformed or not in the set.
result decode_utf8(std::string_view s, bool more_may_come) {
    const utf8_input c = cp437_from_utf8(s);
    if (!c.whole) return more_may_come ? more() : skip(c.used);
    return c.code > 0 ? key_of(c.code, c.used) : skip(c.used);
}

// ---- Escape sequences ----

constexpr std::size_t max_params = 4;

// The numbers of a sequence's parameter bytes: ';' separates parameters, ':'
// starts sub-parameters, of which only the first counts; a missing one is 0.
struct params {
    std::array<int, max_params> v{};
    std::size_t count = 0;
    bool private_marker = false;  // starts with < = > ?: a report, not a key
    bool sgr_mouse = false;       // starts with <: an SGR mouse report, if its final is M or m
    int get(std::size_t i, int fallback) const { return i < count && v[i] > 0 ? v[i] : fallback; }
};

params parse_params(std::string_view p) {
    params out;
    if (p.empty()) return out;
    out.private_marker = p[0] >= '<' && p[0] <= '?';
    out.sgr_mouse = p[0] == '<';
    out.count = 1;
    bool in_sub = false;
    for (const char c : p) {
        if (c == ';') {
            if (out.count < max_params) ++out.count;
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else if (c >= '0' && c <= '9' && !in_sub && out.count <= max_params) {
            int& n = out.v[out.count - 1];
            if (n < 100000) n = n * 10 + (c - '0');
        }
    }
    return out;
}

// xterm's modifier parameter (1 + bits) at index i; 0 when absent.
int mods_at(const params& p, std::size_t i) { return (p.get(i, 1) - 1) & (mod_shift | mod_alt | mod_ctrl); }

// A plain key given by its code point with modifiers, as modifyOtherKeys
// (CSI 27;m;c~) and the CSI-u form report it.
result other_key(int cp, int mods, std::size_t used) {
    if (cp == 9) return named_key(k_tab, mods, used);
    if (cp == 13 || cp == 27) return key_of(cp, used);
    if (cp == 8 || cp == 127) return key_of(8, used);
    if (cp < 0x20) return key_of(plain_byte(cp), used);
    if (cp < 0x7F) {
        if ((mods & mod_ctrl) && ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return key_of(cp & 0x1F, used);
        if (mods & mod_alt) {
            const int code = alt_code(cp);
            return code ? key_of(code, used) : skip(used);
        }
        if ((mods & mod_shift) && cp >= 'a' && cp <= 'z') return key_of(cp - 'a' + 'A', used);
        return key_of(cp, used);
    }
    const int code = cp <= 0x10FFFF ? cp437_from_unicode(static_cast<char32_t>(cp)) : -1;
    return code > 0 ? key_of(code, used) : skip(used);
}

// The VT220-style key number of CSI n ~ (and rxvt's CSI n ^ / $ / @).
int tilde_key(int n) {
    switch (n) {
        case 1: case 7: return k_home;  // VT220 Find; rxvt Home
        case 2: return k_ins;
        case 3: return k_del;
        case 4: case 8: return k_end;   // VT220 Select; rxvt End
        case 5: return k_pgup;
        case 6: return k_pgdn;
        case 11: case 12: case 13: case 14: case 15: return k_f1 + (n - 11);
        case 17: case 18: case 19: case 20: case 21: return k_f1 + 5 + (n - 17);
        case 23: case 24: return k_f1 + 10 + (n - 23);
        default: return k_none;
    }
}

// The key a letter final stands for, in CSI and in SS3.
int letter_key(char final) {
    switch (final) {
        case 'A': return k_up;
        case 'B': return k_down;
        case 'C': return k_right;
        case 'D': return k_left;
        case 'H': return k_home;
        case 'F': return k_end;
        case 'P': case 'Q': case 'R': case 'S': return k_f1 + (final - 'P');
        default: return k_none;
    }
}

// ---- Mouse reports ----

// Button bits of a report, the same in both forms (X10's less its 32).
constexpr int mouse_low_bits = 3;    // 0..2 a button, 3 a release (X10) or none
constexpr int mouse_motion = 32;
constexpr int mouse_wheel = 64;
constexpr int mouse_extra = 128;     // buttons 8 to 11

// A mouse event at the terminal's cell (row, col) as a step on the screen's
// cell (the picture stands at), or swallowed where it is none the screen takes.
result mouse_step(int kind, int row, int col, int button, std::size_t used, origin o) {
    const int event = mouse::event(kind, row - o.top, col - o.left, button);
    return event ? result{step::mouse, event, used} : skip(used);
}

// A wheel step of button bits b (wheel set): up or down; -1 for sideways.
int wheel_kind(int b) {
    if ((b & mouse_low_bits) == 0) return mouse_wheel_up;
    if ((b & mouse_low_bits) == 1) return mouse_wheel_down;
    return -1;
}

// CSI < b ; x ; y M or m: a press or a wheel step, or a release; the
// modifier bits (Shift 4, Alt 8, Ctrl 16) do not count.
result sgr_mouse(const params& p, bool released, std::size_t used, origin o) {
    const int b = p.get(0, 0);
    if (p.count != 3 || (b & (mouse_motion | mouse_extra))) return skip(used);
    const int row = p.get(2, 0);
    const int col = p.get(1, 0);
    if (b & mouse_wheel) {
        const int kind = wheel_kind(b);
        return kind < 0 || released ? skip(used) : mouse_step(kind, row, col, mouse_no_button, used, o);
    }
    const int low = b & mouse_low_bits;
    if (low == 3) return skip(used);
    return mouse_step(released ? mouse_release : mouse_press, row, col, low + 1, used, o);
}

// The three bytes after CSI M: button, column and row, each 32 more than its
// value. A release names no button in this form.
result x10_mouse(std::string_view v, std::size_t used, origin o) {
    const int b = static_cast<unsigned char>(v[0]) - 32;
    const int col = static_cast<unsigned char>(v[1]) - 32;
    const int row = static_cast<unsigned char>(v[2]) - 32;
    if (b < 0 || (b & (mouse_motion | mouse_extra))) return skip(used);
    if (b & mouse_wheel) {
        const int kind = wheel_kind(b);
        return kind < 0 ? skip(used) : mouse_step(kind, row, col, mouse_no_button, used, o);
    }
    const int low = b & mouse_low_bits;
    if (low == 3) return mouse_step(mouse_release, row, col, mouse_no_button, used, o);
    return mouse_step(mouse_press, row, col, low + 1, used, o);
}

// What is still to come of an X10 report cut off with n of its bytes missing.
inside x10_rest(std::size_t n) {
    return n >= 3 ? inside::x10_three : n == 2 ? inside::x10_two : inside::x10_one;
}

// ---- Keys in CSI and SS3 ----

// A complete CSI sequence: parameters p, final byte, length used.
result csi_key(const params& p, char final, std::size_t used, origin o) {
    if (p.sgr_mouse && (final == 'M' || final == 'm')) return sgr_mouse(p, final == 'm', used, o);
    if (p.private_marker) return skip(used);
    int key = k_none;
    int mods = 0;
    switch (final) {
        case '~':
            if (p.get(0, 0) == 27) return other_key(p.get(2, 0), mods_at(p, 1), used);
            if (p.count == 1 && p.v[0] == 200) return marker(step::paste_start, used);
            if (p.count == 1 && p.v[0] == 201) return marker(step::paste_end, used);
            key = tilde_key(p.get(0, 0));
            mods = mods_at(p, 1);
            break;
        case '^': key = tilde_key(p.get(0, 0)); mods = mod_ctrl; break;
        case '$': key = tilde_key(p.get(0, 0)); mods = mod_shift; break;
        case '@': key = tilde_key(p.get(0, 0)); mods = mod_ctrl | mod_shift; break;
        case 'u': return other_key(p.get(0, 0), mods_at(p, 1), used);
        case 'Z': key = k_tab; mods = mod_shift | mods_at(p, 1); break;
        case 'n':
            // CSI 0 n: the terminal's answer to a status request (the
            // console's, after a picture); no key ends in n.
            if (p.count <= 1 && p.get(0, 0) == 0) return marker(step::status, used);
            break;
        case 'R':
            // F3 with modifiers is CSI 1 ; m R; with another first number it
            // is a cursor position report (the console's REP probe), never a key.
            if (p.get(0, 1) != 1) {
                result r = marker(step::position, used);
                r.row = p.get(0, 1);
                r.code = p.get(1, 1);
                return r;
            }
            key = letter_key(final);
            mods = mods_at(p, 1);
            break;
        // st, outside keypad application mode, sends CSI 4 h for Insert and
        // a bare CSI P for Delete; F1 comes as CSI P only with its modifiers.
        case 'h':
            if (p.count == 1 && p.get(0, 0) == 4) key = k_ins;
            break;
        case 'P':
            if (p.count == 0) {
                key = k_del;
                break;
            }
            key = letter_key(final);
            mods = mods_at(p, 1);
            break;
        case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with the arrows
            key = letter_key(static_cast<char>(final - 'a' + 'A'));
            mods = mod_shift;
            break;
        default:
            key = letter_key(final);
            mods = mods_at(p, 1);
            break;
    }
    return key == k_none ? skip(used) : named_key(key, mods, used);
}

// Keypad keys in application mode (SS3 p..y and friends) as the characters
// printed on them.
int keypad_char(char final) {
    if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
    switch (final) {
        case 'M': return 13;
        case 'j': return '*';
        case 'k': return '+';
        case 'l': return ',';
        case 'm': return '-';
        case 'n': return '.';
        case 'o': return '/';
        case 'X': return '=';
        default: return 0;
    }
}

// A complete SS3 sequence.
result ss3_key(const params& p, char final, std::size_t used) {
    if (final >= 'a' && final <= 'd') return named_key(letter_key(static_cast<char>(final - 'a' + 'A')), mod_ctrl, used);
    const int key = letter_key(final);
    if (key != k_none) return named_key(key, mods_at(p, p.count >= 2 ? 1 : 0), used);
    const int c = keypad_char(final);
    return c ? key_of(c, used) : skip(used);
}

// The bytes of an X10 mouse report after its CSI M: button, column, row.
constexpr std::size_t x10_bytes = 3;

// CSI or SS3 at s (s[0] is ESC, s[1] '[' or 'O'): scan parameter and
// intermediate bytes up to the final byte.
result decode_sequence(std::string_view s, bool more_may_come, origin o) {
    const bool csi = s[1] == '[';
    std::size_t i = 2;
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (csi && i < s.size() && s[i] == '[') {
        if (i + 1 >= s.size()) return more_may_come ? more() : skip(s.size());
        const char c = s[i + 1];
        return (c >= 'A' && c <= 'E') ? named_key(k_f1 + (c - 'A'), 0, i + 2) : skip(i + 2);
    }
    // An X10 mouse report: CSI M and three bytes of any value. No key is
    // CSI M. Cut off by the wait, the rest of it is swallowed when it comes.
    if (csi && i < s.size() && s[i] == 'M') {
        const std::size_t whole = i + 1 + x10_bytes;
        if (s.size() >= whole) return x10_mouse(s.substr(i + 1, x10_bytes), whole, o);
        return more_may_come ? more() : skip_inside(s.size(), x10_rest(whole - s.size()));
    }
    // Scanning stops at max_sequence whatever has arrived, so that a run too
    // long to be a key is cut at the same place however the reads split it.
    const std::size_t limit = s.size() < max_sequence ? s.size() : max_sequence;
    const std::size_t param_start = i;
    while (i < limit && at(s, i) >= 0x30 && at(s, i) <= 0x3F) ++i;
    const std::size_t param_end = i;
    // A DEC private mode report (DECRPM, CSI ? mode ; setting $ y): the
    // answer to the console's question whether the terminal knows
    // synchronized updates.
    if (csi && i < limit && s[i] == '$' && param_end > param_start && s[param_start] == '?') {
        if (i + 1 >= s.size()) return more_may_come ? more() : skip(s.size());
        // Any other final byte after the '$' is swallowed with it; a byte
        // that is none (an ESC starting the next sequence) is left, the '$'
        // ending the run as rxvt's does.
        if (s[i + 1] != 'y') {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            return skip(next >= 0x40 && next <= 0x7E ? i + 2 : i + 1);
        }
        const params p = parse_params(s.substr(param_start + 1, param_end - param_start - 1));
        result r = marker(step::mode_report, i + 2);
        r.code = p.get(0, 0);
        r.row = p.count >= 2 ? p.v[1] : 0;
        return r;
    }
    // rxvt ends Shift-modified keys with '$', an intermediate byte by the
    // rules; no report we ask for has one, so right after digits it is final.
    if (csi && i < limit && s[i] == '$' && param_end > param_start) {
        return csi_key(parse_params(s.substr(param_start, param_end - param_start)), '$', i + 1, o);
    }
    // Intermediate bytes; a parameter byte among them breaks the form but
    // not the sequence, which still runs to its final byte.
    while (csi && i < limit && at(s, i) >= 0x20 && at(s, i) <= 0x3F) ++i;
    if (i >= max_sequence) return skip_inside(max_sequence, inside::csi);
    // An SGR mouse report the wait cut off: its rest is swallowed when it
    // comes, up to its final byte, rather than typed.
    const bool sgr_report = csi && param_end > param_start && s[param_start] == '<';
    if (i >= s.size()) {
        if (more_may_come) return more();
        if (sgr_report) return skip_inside(s.size(), inside::sgr_rest);
        return csi && s.size() == 2 ? skip_inside(2, inside::csi_torn) : skip(s.size());
    }
    const unsigned char final = at(s, i);
    if (final < 0x40 || final > 0x7E) return skip(i);  // broken off: drop what came before
    const params p = parse_params(s.substr(param_start, param_end - param_start));
    const bool has_intermediates = i != param_end;
    if (has_intermediates) return skip(i + 1);
    return csi ? csi_key(p, static_cast<char>(final), i + 1, o) : ss3_key(p, static_cast<char>(final), i + 1);
}

// ---- Control strings, and sequences longer than a step ----

// The control string an introducer after ESC starts, if any.
inside string_after(unsigned char introducer) {
    switch (introducer) {
        case ']': return inside::osc;
        case 'P': case 'X': case '^': case '_': return inside::control_string;  // DCS, SOS, PM, APC
        default: return inside::nothing;
    }
}

// Whether b ends a control string of that kind, and goes with it.
bool ends_string(unsigned char b, inside kind) { return (b == bel && kind == inside::osc) || b == can || b == sub; }

// The body of a control string from the front of s: swallowed up to its
// terminator, which goes with it. An ESC that is not ST ends the string
// without being taken; at the end of what has come, an ESC waits to see
// whether a backslash follows.
result in_string(std::string_view s, bool more_may_come, inside kind) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = at(s, i);
        if (ends_string(b, kind)) return skip(i + 1);
        if (b != esc) continue;
        if (i + 1 < s.size()) return at(s, i + 1) == '\\' ? skip(i + 2) : skip(i);
        if (i > 0) return skip_inside(i, kind);
        return more_may_come ? more() : skip(0);
    }
    return skip_inside(s.size(), kind);
}

// The rest of a CSI too long for one step: parameter and intermediate bytes
// up to the final byte, which goes with them. Any other byte breaks the
// sequence off and is read afresh.
result in_csi(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = at(s, i);
        if (b >= 0x40 && b <= 0x7E) return skip(i + 1);
        if (b < 0x20 || b > 0x3F) return skip(i);
    }
    return skip_inside(s.size(), inside::csi);
}

// The rest of an SGR mouse report the wait cut off: digits and ';' up to
// its final M or m, all swallowed. Any other byte is no part of it and is
// read afresh, so that only what has the report's form is ever lost.
result in_sgr_rest(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = at(s, i);
        if (b == 'M' || b == 'm') return skip(i + 1);
        if (b != ';' && (b < '0' || b > '9')) return skip(i);
    }
    return skip_inside(s.size(), inside::sgr_rest);
}

// ESC and an introducer that were typed: ESC P and ESC X are Alt-P and
// Alt-X, the others have no PC code; what follows is read afresh.
result typed_introducer(std::string_view s) {
    const int code = alt_code(at(s, 1));
    return code ? key_of(code, 2) : skip(2);
}

// ESC and a control string's introducer. A terminal sends a string in one
// piece, so one is taken as such only when it shows itself whole within the
// first max_sequence bytes, or runs on past them: then it goes on in the
// steps after. Where an ESC that is no ST comes first, or the bytes stop
// there once the wait is over, ESC and the introducer were typed, and the
// keys after them are keys.
result start_string(std::string_view s, bool more_may_come, inside kind) {
    for (std::size_t i = 2; i < max_sequence; ++i) {
        if (i >= s.size()) return more_may_come ? more() : typed_introducer(s);
        const unsigned char b = at(s, i);
        if (ends_string(b, kind)) return b == bel ? marker(step::string, i + 1) : skip(i + 1);
        if (b != esc) continue;
        if (i + 1 >= s.size()) return more_may_come ? more() : typed_introducer(s);
        return at(s, i + 1) == '\\' ? marker(step::string, i + 2) : typed_introducer(s);
    }
    return skip_inside(max_sequence, kind);
}

result decode_escape(std::string_view s, bool more_may_come, origin o);

// ESC ESC ...: Alt with a key that is itself a sequence (rxvt and meta-sends-
// escape terminals), or else the first ESC on its own. A third ESC can start
// no such key, so a run of ESCs is taken one at a time rather than as one
// ever longer prefix (which recursed once per byte); nor can a control
// string, which the first ESC does not wait for.
result decode_double_escape(std::string_view s, bool more_may_come, origin o) {
    if (s.size() > 2 && (at(s, 2) == esc || string_after(at(s, 2)) != inside::nothing)) return key_of(esc, 1);
    const result inner = decode_escape(s.substr(1), more_may_come, o);
    if (inner.kind == step::need_more) return inner;
    if (inner.kind == step::key && inner.key != k_none) return named_key(inner.key, inner.mods | mod_alt, 1 + inner.used);
    return key_of(esc, 1);
}

// Everything that starts with ESC.
result decode_escape(std::string_view s, bool more_may_come, origin o) {
    if (s.size() == 1) return more_may_come ? more() : key_of(esc, 1);
    const unsigned char next = at(s, 1);
    if (next == '[' || next == 'O') return decode_sequence(s, more_may_come, o);
    if (next == esc) return decode_double_escape(s, more_may_come, o);
    if (const inside kind = string_after(next); kind != inside::nothing) return start_string(s, more_may_come, kind);
    if (next >= 0x20 && next < 0x7F) {
        const int code = alt_code(next);
        return code ? key_of(code, 2) : skip(2);
    }
    if (next >= 0x80) {
        const result ch = decode_utf8(s.substr(1), more_may_come);
        return ch.kind == step::need_more ? ch : skip(1 + ch.used);
    }
    return skip(2);  // Alt with a control key: the PC has no code for these
}

}  // namespace

namespace {

// A fresh step: what the byte at the front starts.
result decode_fresh(std::string_view bytes, bool more_may_come, origin o) {
    const unsigned char b = at(bytes, 0);
    return b == esc ? decode_escape(bytes, more_may_come, o)
           : b >= 0x80 ? decode_utf8(bytes, more_may_come)
                       : key_of(plain_byte(b), 1);
}

// The rest of an X10 report that was cut off: its bytes, whatever they are.
result in_x10(std::string_view s, inside state) {
    const std::size_t due = state == inside::x10_three ? 3 : state == inside::x10_two ? 2 : 1;
    return s.size() >= due ? skip(due) : skip_inside(s.size(), x10_rest(due - s.size()));
}

bool is_x10_rest(inside state) {
    return state == inside::x10_three || state == inside::x10_two || state == inside::x10_one;
}

// After a bare CSI the wait cut off: a mouse report's introducer goes on
// as the rest of that report; anything else is read afresh.
result in_torn_csi(std::string_view s) {
    if (s[0] == '<') return skip_inside(1, inside::sgr_rest);
    if (s[0] == 'M') return skip_inside(1, inside::x10_three);
    return skip(0);
}

// Going on with what the step before left half swallowed. Where that ends
// at once (at a byte that breaks it off), the step starts afresh there.
result decode_inside(std::string_view bytes, bool more_may_come, inside state, origin o) {
    if (is_x10_rest(state)) return in_x10(bytes, state);
    if (state == inside::csi_torn) {
        const result r = in_torn_csi(bytes);
        return r.used == 0 ? decode_fresh(bytes, more_may_come, o) : r;
    }
    const result r = state == inside::csi        ? in_csi(bytes)
                     : state == inside::sgr_rest ? in_sgr_rest(bytes)
                                                 : in_string(bytes, more_may_come, state);
    if (r.kind == step::skipped && r.used == 0) return decode_fresh(bytes, more_may_come, o);
    return r;
}

}  // namespace

decoded decode(std::string_view bytes, bool more_may_come, inside state, origin o) {
    if (bytes.empty()) return {step::need_more, 0, 0, state};
    const result r = state == inside::nothing ? decode_fresh(bytes, more_may_come, o)
                                              : decode_inside(bytes, more_may_come, state, o);
    // Asking for more leaves the state as it was.
    const inside after = r.kind == step::need_more ? state : r.after;
    return {r.kind, r.code, r.used, after, r.row};
}

std::vector<int> decode_all(std::string_view bytes) {
    std::vector<int> out;
    inside state = inside::nothing;
    while (!bytes.empty()) {
        const decoded d = decode(bytes, false, state);
        if (d.kind == step::key) out.push_back(d.code);
        state = d.after;
        bytes.remove_prefix(d.used > 0 ? d.used : bytes.size());
    }
    return out;
}

}  // namespace zot::pc::keys
