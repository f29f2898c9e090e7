// A colour chart drawn by the renderer under test, for the emulator script to
// sample: sixteen blocks five columns wide, one per PC colour. Rows 1 to 12
// are blank cells in background colours 0 to 7 and, for 8 to 15 (which a
// background cannot have), full blocks in that foreground; rows 13 to 25 are
// full blocks in foreground colours 0 to 15.
//
//   colour_chart 24|16 OUT.scr
// Writes the chart's screen as a dump (for the reference printer), draws it
// on the alternate screen and waits until it is killed.
#include <unistd.h>

#include <cstring>
#include <string>

#include "dump.h"
#include "terminal/pure/render.h"

namespace {

constexpr int block_cols = 5;
constexpr int top_rows = 12;
constexpr unsigned char full_block = 219;

void set_cell(unsigned char* screen, int row, int col, unsigned char ch, int attr) {
    const int at = (row - 1) * zot::pc::row_bytes + 2 * (col - 1);
    screen[at] = ch;
    screen[at + 1] = static_cast<unsigned char>(attr);
}

void draw_chart(unsigned char* screen) {
    for (int row = 1; row <= zot::pc::screen_rows; ++row) {
        for (int col = 1; col <= zot::pc::screen_cols; ++col) {
            const int colour = (col - 1) / block_cols;
            if (row <= top_rows && colour < 8)
                set_cell(screen, row, col, ' ', colour << 4 | 7);
            else
                set_cell(screen, row, col, full_block, colour);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "24") != 0 && std::strcmp(argv[1], "16") != 0)) return 2;
    const auto mode = std::strcmp(argv[1], "24") == 0 ? zot::pc::render::colours::truecolor
                                                       : zot::pc::render::colours::ansi16;
    emu::dump d;
    unsigned char* screen = d.cells.data();
    draw_chart(screen);
    d.cursor_col = 1;
    d.cursor_row = zot::pc::screen_rows;
    if (!emu::write_dump(argv[2], d)) return 1;
    zot::pc::render::view v;
    std::string out = "\x1b[?1049h";
    zot::pc::render::repaint(v, screen, d.cursor_col, d.cursor_row, mode, out);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(1, out.data() + done, out.size() - done);
        if (n <= 0) return 1;
        done += static_cast<std::size_t>(n);
    }
    for (;;) pause();
}
