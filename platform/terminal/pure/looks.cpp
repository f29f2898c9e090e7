// The PC's looks set and the user's put back. See looks.h.
#include "terminal/pure/looks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "terminal/pure/render.h"

namespace zot::pc::looks {

namespace {

// The PC's colour for each of the terminal's 16 palette entries, which are
// in ANSI's order: an OSC 4 for each, since st takes only the first entry
// of one that names several.
std::string pc_palette_string() {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (int ansi = 0; ansi < 16; ++ansi) {
        // ansi_index swaps the red and blue bits: it is its own inverse.
        const std::uint32_t rgb = render::pc_rgb(render::ansi_index(ansi));
        s += "\x1b]4;";
        s += std::to_string(ansi);
        s += ";rgb:";
        for (int shift = 16; shift >= 0; shift -= 8) {
            const unsigned v = (rgb >> shift) & 0xFF;
            s += hex[v >> 4];
            s += hex[v & 15];
            if (shift > 0) s += '/';
        }
        s += "\x1b\\";
    }
    return s;
}

std::string shape_string(int shape) { return "\x1b[" + std::to_string(shape) + " q"; }

// Copies s into the array and sets len last; empty where it does not fit.
template <std::size_t n>
void store(std::array<char, n>& a, volatile sig_atomic_t& len, const std::string& s) {
    len = 0;
    if (s.size() > a.size()) return;
    std::copy(s.begin(), s.end(), a.begin());
    len = static_cast<sig_atomic_t>(s.size());
}

// The user's colours, each as the terminal named it, an OSC 4 for each.
std::string user_palette_string(const colours& c) {
    std::string s;
    for (std::size_t n = 0; n < c.size(); ++n) s += "\x1b]4;" + std::to_string(n) + ";" + c[n] + "\x1b\\";
    return s;
}

}  // namespace

void build(state& s, const colours* user_colours, int user_shape) {
    std::string enter, leave;
    if (user_colours) {
        enter += pc_palette_string();
        leave += "\x1b]104\x1b\\" + user_palette_string(*user_colours);
    }
    if (user_shape >= 0) {
        enter += shape_string(replies::pc_cursor_shape);
        leave += shape_string(user_shape);
    }
    store(s.enter, s.enter_len, enter);
    store(s.leave, s.leave_len, leave);
}

std::string_view entering(const state& s) { return {s.enter.data(), static_cast<std::size_t>(s.enter_len)}; }

std::string_view leaving(const state& s) { return {s.leave.data(), static_cast<std::size_t>(s.leave_len)}; }

std::string_view with_leave(const state& s, std::string_view leave, char* out, std::size_t room) {
    const std::string_view mine = leaving(s);
    if (mine.empty() || 1 + mine.size() + leave.size() > room) return leave;
    out[0] = '\x18';  // CAN first, in case a signal cut a sequence off
    std::memcpy(out + 1, mine.data(), mine.size());
    std::memcpy(out + 1 + mine.size(), leave.data(), leave.size());
    return {out, 1 + mine.size() + leave.size()};
}

}  // namespace zot::pc::looks
