// Feeds the bytes a program sent to its terminal into libvterm and writes the
// screen they leave as a dump: the reference for a screen that depends on the
// clock's seed, taken from what was really sent rather than from the
// renderer's own idea of the screen.
//
//   vt_screen LOG OUT.scr
// Colours go back to PC attribute bytes: an RGB colour must be one of the PC
// palette's, an indexed one is an ANSI colour number. Anything else (a
// default colour, an RGB value off the palette) is an error naming the cell,
// since the program paints every cell in a PC colour.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/cp437.h"
#include "dump.h"
#include "palette.h"
#include "vt_model.h"

namespace {

// The PC colour number of a libvterm colour, or -1.
int pc_colour(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx < 16 ? emu::swap_red_blue(c.indexed.idx) : -1;
    const unsigned rgb = (unsigned{c.rgb.red} << 16) | (unsigned{c.rgb.green} << 8) | c.rgb.blue;
    for (int n = 0; n < 16; ++n)
        if (emu::pc_palette[n] == rgb) return n;
    return -1;
}

std::vector<char> read_all(const char* path) {
    std::vector<char> data;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return data;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

// The code page 437 code of a glyph, pictures of the control codes included
// (the keyboard's table leaves those out); a blank is 32, never 0.
int cp437_code(std::uint32_t cp) {
    for (int code = 1; code < 256; ++code)
        if (zot::pc::cp437_unicode(code) == cp) return code;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt_screen LOG OUT.scr\n");
        return 2;
    }
    const std::vector<char> bytes = read_all(argv[1]);
    // Answers to the program's questions (a cursor position report) go nowhere.
    vt::model vt(zot::pc::screen_rows, zot::pc::screen_cols);
    vt.feed({bytes.data(), bytes.size()});

    emu::dump d;
    int bad = 0;
    for (int row = 0; row < zot::pc::screen_rows; ++row) {
        for (int col = 0; col < zot::pc::screen_cols; ++col) {
            const VTermScreenCell cell = vt.cell(row + 1, col + 1);
            const int ch = cell.chars[0] ? cp437_code(cell.chars[0]) : ' ';
            const int fg = pc_colour(cell.fg), bg = pc_colour(cell.bg);
            if (ch < 0 || fg < 0 || bg < 0 || bg > 7) {
                if (bad++ < 5)
                    std::fprintf(stderr, "vt_screen: row %d column %d holds no PC cell (U+%04X)\n", row + 1,
                                 col + 1, static_cast<unsigned>(cell.chars[0]));
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(row * zot::pc::row_bytes + 2 * col);
            d.cells[at] = static_cast<unsigned char>(ch);
            d.cells[at + 1] = static_cast<unsigned char>(fg | bg << 4 | (cell.attrs.blink ? 0x80 : 0));
        }
    }
    d.cursor_row = vt.cursor_row();
    d.cursor_col = vt.cursor_col();
    if (bad) return 1;
    return emu::write_dump(argv[2], d) ? 0 : 1;
}
