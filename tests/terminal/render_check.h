// Reading the renderer's bytes back through libvterm, for the renderer's
// tests: an emulator fed with them, and what each cell should show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cell_look.h"
#include "core/cp437.h"
#include "latin1_terminal.h"
#include "terminal/pure/render.h"
#include "vt_model.h"

namespace render_check {

namespace render = zot::pc::render;
using render::colours;
using screen_array = std::vector<unsigned char>;

constexpr int cells = zot::pc::screen_cells;

// The terminal model fed directly with the renderer's bytes: one that
// decodes UTF-8, or with latin1 one that takes each byte as a character.
class emulator {
public:
    explicit emulator(int rows = 25, int cols = 80, bool latin1 = false) : vt_(rows, cols, false), latin1_(latin1) {}

    void feed(const std::string& s) { vt_.feed(latin1_ ? latin1::as_utf8(s) : s); }
    VTermScreenCell cell(int row, int col) const { return vt_.cell(row, col); }
    // The cursor, 0-based as libvterm counts.
    VTermPos cursor() const { return VTermPos{vt_.cursor_row() - 1, vt_.cursor_col() - 1}; }

private:
    vt::model vt_;
    bool latin1_;
};

// The character a code shows as on the terminal.
using shown_as = char32_t (*)(int code);

// What a cell should look like for character ch and attribute attr, or the
// first difference from what the emulator shows.
inline std::string cell_mismatch(const emulator& e, int row, int col, unsigned char ch, unsigned char attr,
                                 colours mode, shown_as shown_code = zot::pc::cp437_unicode) {
    const VTermScreenCell c = e.cell(row, col);
    const char32_t want = shown_code(ch);
    const char32_t shown = c.chars[0] ? c.chars[0] : U' ';  // an erased cell shows a blank
    const auto colour_ok = [&](const VTermColor& v, int pc) {
        if (mode == colours::truecolor)
            return VTERM_COLOR_IS_RGB(&v) &&
                   ((std::uint32_t{v.rgb.red} << 16) | (std::uint32_t{v.rgb.green} << 8) | v.rgb.blue) ==
                       render::pc_rgb(pc);
        return VTERM_COLOR_IS_INDEXED(&v) && v.indexed.idx == render::ansi_index(pc);
    };
    const bool blank = look::blank_cell(ch, attr);
    char buf[160];
    if (blank ? !look::blank_glyph(shown) && !colour_ok(c.fg, (attr >> 4) & 7) : shown != want) {
        std::snprintf(buf, sizeof buf, "row %d col %d code %d: glyph U+%04X, want U+%04X%s", row, col, ch, c.chars[0],
                      static_cast<unsigned>(want), blank ? " hidden, or a blank" : "");
        return buf;
    }
    if (blank) {
        if (colour_ok(c.bg, (attr >> 4) & 7)) return {};
        std::snprintf(buf, sizeof buf, "row %d col %d attr %02X: background wrong", row, col, attr);
        return buf;
    }
    if (!colour_ok(c.fg, attr & 15) || !colour_ok(c.bg, (attr >> 4) & 7) || (c.attrs.blink != 0) != ((attr & 0x80) != 0)) {
        std::snprintf(buf, sizeof buf, "row %d col %d attr %02X: colours or blink wrong", row, col, attr);
        return buf;
    }
    return {};
}

// The first cell where the emulator differs from the array, or empty.
inline std::string screen_mismatch(const emulator& e, const screen_array& s, colours mode,
                                   shown_as shown_code = zot::pc::cp437_unicode, int top = 0, int left = 0) {
    for (int i = 0; i < cells; ++i) {
        std::string m =
            cell_mismatch(e, i / 80 + 1 + top, i % 80 + 1 + left, s[2 * i], s[2 * i + 1], mode, shown_code);
        if (!m.empty()) return m;
    }
    return {};
}

// Every code and every attribute, differing cell to cell.
inline screen_array all_codes() {
    screen_array s(2 * cells);
    for (int i = 0; i < cells; ++i) {
        s[2 * i] = static_cast<unsigned char>(i % 256);
        s[2 * i + 1] = static_cast<unsigned char>((i + 31 * (i / 256)) % 256);
    }
    return s;
}

// How many times what occurs in s.
inline std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + 1)) ++n;
    return n;
}

}  // namespace render_check
