// The attribute byte as SGR: the colours in 16 ANSI colours or the PC's own
// 24-bit ones, blink, and the Linux console's bold-for-bright.
//
// Sequences used (CSI is ESC [):
//   CSI ... m          SGR: 0 reset (as an empty first parameter, which is 0),
//                      5 / 25 blink on / off, 22 normal intensity,
//                      30-37 90-97 foreground,
//                      40-47 background, 38;2;r;g;b 48;2;r;g;b 24-bit colours;
//                      never more than 10 parameters in one (see max_sgr_params)
#include <charconv>

#include "terminal/pure/render_parts.h"

namespace zot::pc::render {

namespace {

constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The most parameters one SGR carries: mlterm ignores an SGR with more, and
// a 24-bit colour is five, so blink or a reset with both 24-bit colours goes
// as two SGRs.
constexpr int max_sgr_params = 10;

// Opens a group of n parameters in the SGR being written at out's end:
// params counts those the SGR already has (0: none is open yet). Where the
// group would take it past max_sgr_params that SGR is closed and a new one
// opened, so a group (one colour's 38;2;r;g;b) never splits. The caller ends
// the last SGR with 'm'.
void sgr_group(std::string& out, int& params, int n) {
    if (params > 0 && params + n > max_sgr_params) {
        out += 'm';
        params = 0;
    }
    out += params == 0 ? "\x1b[" : ";";
    params += n;
}

// The SGR parameters of one colour, foreground or background, as a group.
void append_colour(std::string& out, int& params, int colour, bool foreground, colours mode) {
    if (mode == colours::truecolor) {
        const std::uint32_t rgb = palette[static_cast<std::size_t>(colour)];
        sgr_group(out, params, 5);
        out += foreground ? "38;2;" : "48;2;";
        append_int(out, static_cast<int>(rgb >> 16));
        out += ';';
        append_int(out, static_cast<int>((rgb >> 8) & 0xFF));
        out += ';';
        append_int(out, static_cast<int>(rgb & 0xFF));
        return;
    }
    sgr_group(out, params, 1);
    const int ansi = ansi_index(colour);
    if (foreground)
        append_int(out, (ansi & 8) ? 90 + (ansi & 7) : 30 + ansi);
    else
        append_int(out, 40 + (ansi & 7));
}

// Moves the terminal's SGR state from v.attr to attr with as few parameters
// as it takes: only what changes, or a reset and the new colours where that
// is shorter (blink off with both colours changing: the reset, an empty
// parameter, is two bytes less than 25).
// The same in the 16 ANSI colours, where every colour is two digits and an
// SGR has at most four parameters: written whole into a small buffer and
// appended at once, since this runs for most cells of a busy frame.
void set_attr16(view& v, int attr, const options& opt, std::string& out) {
    // ANSI's digit for each PC colour of three bits (ansi_index), looked up.
    constexpr std::string_view ansi_digit = "04261537";
    // Every parameter goes with a separator before it, after CSI at buf[0]:
    // the reset's empty first parameter is then already there, and without a
    // reset CSI moves up over the first separator.
    char buf[24];
    std::size_t n = 2;
    bool reset_form = false;
    const auto param = [&](char a, char b) {  // a parameter of one or two digits
        buf[n++] = ';';
        buf[n++] = a;
        if (b) buf[n++] = b;
    };
    const auto colour = [&](int pc, bool foreground) {
        param(foreground ? ((pc & 8) ? '9' : '3') : '4', ansi_digit[static_cast<std::size_t>(pc & 7)]);
    };
    const auto reset = [&] {  // an empty first parameter (0), then blink and both colours
        n = 2;
        reset_form = true;
        if (blink_of(attr)) param('5', 0);
        colour(fg_of(attr), true);
        colour(bg_of(attr), false);
    };
    if (v.attr < 0) {
        reset();
    } else {
        if (blink_of(attr) != blink_of(v.attr)) param(blink_of(attr) ? '5' : '2', blink_of(attr) ? 0 : '5');
        if (fg_of(attr) != fg_of(v.attr)) {
            // The Linux console: normal intensity before a dim foreground after a bright one.
            if (opt.linux_console && (fg_of(v.attr) & 8) && !(fg_of(attr) & 8)) param('2', '2');
            colour(fg_of(attr), true);
        }
        if (bg_of(attr) != bg_of(v.attr)) colour(bg_of(attr), false);
        // Only blink going off can make the reset the shorter: 9 bytes with both colours.
        constexpr std::size_t reset_bytes = 9;
        if (blink_of(v.attr) && !blink_of(attr) && n > reset_bytes) reset();
    }
    buf[n++] = 'm';
    const std::size_t from = reset_form ? 0 : 1;
    buf[from] = '\x1b';
    buf[from + 1] = '[';
    out.append(buf + from, n - from);
    v.attr = attr;
}

}  // namespace

void append_int(std::string& out, int n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

void set_attr(view& v, int attr, const options& opt, std::string& out) {
    const colours mode = opt.palette;
    if (v.attr == attr) return;
    if (mode == colours::ansi16) {
        set_attr16(v, attr, opt, out);
        return;
    }
    if (v.attr < 0) {
        out += sgr(attr, mode);
        v.attr = attr;
        return;
    }
    const std::size_t start = out.size();
    int params = 0;
    if (blink_of(attr) != blink_of(v.attr)) {
        sgr_group(out, params, 1);
        out += blink_of(attr) ? "5" : "25";
    }
    if (fg_of(attr) != fg_of(v.attr)) {
        // The Linux console shows 90-97 by turning on bold, which 30-37 leave
        // on: there, from a bright colour to a dim one, normal intensity first.
        if (opt.linux_console && mode == colours::ansi16 && (fg_of(v.attr) & 8) && !(fg_of(attr) & 8)) {
            sgr_group(out, params, 1);
            out += "22";
        }
        append_colour(out, params, fg_of(attr), true, mode);
    }
    if (bg_of(attr) != bg_of(v.attr)) append_colour(out, params, bg_of(attr), false, mode);
    out += 'm';
    // Only blink going off can make the reset the shorter.
    if (blink_of(v.attr) && !blink_of(attr)) {
        const std::string scratch = sgr(attr, mode);
        if (out.size() - start > scratch.size()) out.replace(start, std::string::npos, scratch);
    }
    v.attr = attr;
}

std::uint32_t pc_rgb(int colour) { return palette[static_cast<std::size_t>(colour & 15)]; }

int ansi_index(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2) | (colour & 8); }

std::string sgr(int attr, colours mode) {
    std::string out;
    int params = 0;
    sgr_group(out, params, 1);  // the reset: an empty first parameter is 0
    if (blink_of(attr)) {
        sgr_group(out, params, 1);
        out += '5';
    }
    append_colour(out, params, fg_of(attr), true, mode);
    append_colour(out, params, bg_of(attr), false, mode);
    out += 'm';
    return out;
}

}  // namespace zot::pc::render
