// The PC's scan codes for named keys and Alt combinations; see pckeys.h.
#include "core/pckeys.h"

#include <array>
#include <cstddef>

namespace zot::pc::pckeys {

namespace {

struct cursor_codes {
    int plain, ctrl, alt;
};
// PC scan codes of the cursor group, plain / with Ctrl / with Alt.
constexpr std::array<cursor_codes, 10> cursor_scan = {{
    {71, 119, 151}, {72, 141, 152}, {73, 132, 153}, {75, 115, 155}, {77, 116, 157},
    {79, 117, 159}, {80, 145, 160}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163},
}};

// Scan codes of F1 and of F11 plain, with Shift, with Ctrl and with Alt: the
// PC numbers F1..F10 in one run per modifier and F11, F12 apart.
constexpr std::array<int, 4> f1_scan = {59, 84, 94, 104};
constexpr std::array<int, 4> f11_scan = {133, 135, 137, 139};

// Scan code of function key n (0 for F1) under the strongest modifier.
int function_scan(int n, int mods) {
    const std::size_t row = (mods & mod_ctrl) ? 2 : (mods & mod_alt) ? 3 : (mods & mod_shift) ? 1 : 0;
    return n < 10 ? f1_scan[row] + n : f11_scan[row] + (n - 10);
}

// PC scan codes of the letter keys, for Alt-letter.
constexpr std::array<int, 26> letter_scan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

int named_code(int key, int mods) {
    if (key == k_tab) return (mods & mod_shift) ? extended + 15 : 9;
    if (key >= k_f1) return extended + function_scan(key - k_f1, mods);
    const cursor_codes& c = cursor_scan[static_cast<std::size_t>(key)];
    if (mods & mod_ctrl) return extended + c.ctrl;
    if (mods & mod_alt) return extended + c.alt;
    return extended + c.plain;
}

int alt_code(int c) {
    if (c >= 'a' && c <= 'z') return extended + letter_scan[static_cast<std::size_t>(c - 'a')];
    if (c >= 'A' && c <= 'Z') return extended + letter_scan[static_cast<std::size_t>(c - 'A')];
    if (c >= '1' && c <= '9') return extended + 120 + (c - '1');
    if (c == '0') return extended + 129;
    if (c == '-') return extended + 130;
    if (c == '=') return extended + 131;
    return 0;
}

}  // namespace zot::pc::pckeys
