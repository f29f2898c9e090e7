// The terminal's answers in control strings. See replies.h.
#include "terminal/pure/replies.h"

#include <array>
#include <cstddef>

namespace zot::pc::replies {

namespace {

// The body of a control string: what lies between ESC and its introducer
// and the terminator; empty where s is no such string.
std::string_view body(std::string_view s, char introducer) {
    if (s.size() < 3 || s[0] != '\x1b' || s[1] != introducer) return {};
    s.remove_prefix(2);
    if (s.size() >= 2 && s.substr(s.size() - 2) == "\x1b\\") return s.substr(0, s.size() - 2);
    if (introducer == ']' && s.back() == '\a') return s.substr(0, s.size() - 1);
    return {};
}

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A DECRQSS answer's setting: after "0$r" or "1$r", up to the end.
bool decrqss_setting(std::string_view dcs, std::string_view& setting) {
    if (dcs.size() < 3 || (dcs[0] != '0' && dcs[0] != '1') || dcs.substr(1, 2) != "$r") return false;
    setting = dcs.substr(3);
    return true;
}

// A number of at most three digits, the whole of s; -1 where s is not one
// (an empty field is the default, 0, only where empty_is_zero).
int number(std::string_view s, bool empty_is_zero = false) {
    if (s.empty()) return empty_is_zero ? 0 : -1;
    if (s.size() > 3) return -1;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The shape in a DECSCUSR setting "Ps SP q"; -1 where it is not one.
int shape_of(std::string_view setting) {
    if (setting.size() < 2 || setting.substr(setting.size() - 2) != " q") return -1;
    const int n = number(setting.substr(0, setting.size() - 2), true);
    return n >= 0 && n <= 6 ? n : -1;
}

// The fields of s cut at sep, at most max of them; the count, or max + 1
// where there were more.
template <std::size_t max>
std::size_t split(std::string_view s, char sep, std::array<std::string_view, max>& out) {
    std::size_t n = 0;
    for (;;) {
        const std::size_t at = s.find(sep);
        if (n == max) return max + 1;
        out[n++] = s.substr(0, at);
        if (at == std::string_view::npos) return n;
        s.remove_prefix(at + 1);
    }
}

bool is_rgb(int r, int g, int b, std::uint32_t rgb) {
    return r == static_cast<int>(rgb >> 16) && g == static_cast<int>((rgb >> 8) & 0xFF) &&
           b == static_cast<int>(rgb & 0xFF);
}

// One parameter with sub-parameters: 38:2:r:g:b or 38:2:id:r:g:b.
bool colon_form(std::string_view param, std::uint32_t rgb) {
    std::array<std::string_view, 6> f;
    const std::size_t n = split(param, ':', f);
    if ((n != 5 && n != 6) || f[0] != "38" || f[1] != "2") return false;
    const std::size_t r = n - 3;
    return is_rgb(number(f[r]), number(f[r + 1]), number(f[r + 2]), rgb);
}

// The hex of "RGB" in an XTGETTCAP answer, in either case.
bool names_rgb_cap(std::string_view hex) {
    if (hex.size() < 6) return false;
    constexpr std::string_view upper = "524742";
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (hex[i] != upper[i]) return false;  // all digits: no letter case to allow for
    return hex.size() == 6 || hex[6] == '=';
}

// An X colour as terminals answer with it: rgb: and three parts of one to
// four hex digits; nothing else, as it goes back to the terminal.
bool is_colour_name(std::string_view name) {
    if (!starts(name, "rgb:")) return false;
    std::array<std::string_view, 3> part;
    if (split(name.substr(4), '/', part) != 3) return false;
    for (const std::string_view p : part) {
        if (p.empty() || p.size() > 4) return false;
        for (const char c : p)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// OSC 4 ; n ; name: the palette's colour n named.
void take_colour(heard& h, std::string_view osc) {
    std::array<std::string_view, 3> f;
    if (split(osc, ';', f) != 3 || f[0] != "4" || !is_colour_name(f[2])) return;
    const int n = number(f[1]);
    if (n < 0 || n >= palette_colours) return;
    h.colours[static_cast<std::size_t>(n)] = f[2];
    h.colours_named |= 1u << n;
}

}  // namespace

bool sets_foreground(std::string_view params, std::uint32_t rgb) {
    std::array<std::string_view, 32> p;
    const std::size_t n = split(params, ';', p);
    for (std::size_t i = 0; i < n && i < p.size(); ++i) {
        if (colon_form(p[i], rgb)) return true;
        if (p[i] == "38" && i + 4 < n && i + 4 < p.size() && p[i + 1] == "2" &&
            is_rgb(number(p[i + 2]), number(p[i + 3]), number(p[i + 4]), rgb))
            return true;
    }
    return false;
}

void take(heard& h, std::string_view string) {
    if (const std::string_view osc = body(string, ']'); !osc.empty()) {
        take_colour(h, osc);
        return;
    }
    const std::string_view dcs = body(string, 'P');
    std::string_view setting;
    if (decrqss_setting(dcs, setting)) {
        if (const int shape = shape_of(setting); shape >= 0) {
            h.cursor_shape = shape;
        } else if (!setting.empty() && setting.back() == 'm') {
            h.sgr_answered = true;
            h.sgr_rgb = sets_foreground(setting.substr(0, setting.size() - 1), probe_rgb);
        }
        return;
    }
    if (starts(dcs, "1+r") && names_rgb_cap(dcs.substr(3))) h.rgb_cap = true;
}

}  // namespace zot::pc::replies
