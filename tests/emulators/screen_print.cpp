// The reference printer: shows screen dumps on the terminal it runs in, each
// as a full repaint, one cell at a time, every cell with its own complete SGR.
// It is the plainest way to put a screen on a terminal, and shares nothing
// with the renderer it checks but the code page 437 glyph table.
//
//   screen_print 24|16 FILE.scr...
// 24: the PC's RGB (SGR 38;2 / 48;2); 16: the ANSI colour of each PC colour.
// Shows the files in turn: once the terminal has taken in FILE.scr's picture
// it creates FILE.scr.shown and waits for FILE.scr.next to appear before the
// next one; after the last it waits until it is killed.
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/cp437.h"
#include "dump.h"
#include "palette.h"

namespace {

// The parameters of a 24-bit colour: base 38 for the foreground, 48 for the background.
void add_rgb(std::string& out, int base, int pc) {
    const unsigned rgb = emu::pc_palette[pc];
    out += std::to_string(base) + ";2;" + std::to_string(rgb >> 16) + ";" +
           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
}

// The whole SGR of one attribute byte, from a reset, as one sequence per
// colour: some terminals take no more than ten parameters in one.
std::string sgr(int attr, bool truecolor) {
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    std::string out = "\x1b[0m";
    if (attr & 0x80) out += "\x1b[5m";
    if (truecolor) {
        out += "\x1b[";
        add_rgb(out, 38, fg);
        out += "m\x1b[";
        add_rgb(out, 48, bg);
        return out + "m";
    }
    const int a = emu::swap_red_blue(fg);
    out += "\x1b[" + std::to_string(a & 8 ? 90 + (a & 7) : 30 + a) + "m";
    return out + "\x1b[" + std::to_string(40 + emu::swap_red_blue(bg)) + "m";
}

std::string picture(const emu::dump& d, bool truecolor) {
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    for (int row = 1; row <= zot::pc::screen_rows; ++row) {
        out += "\x1b[" + std::to_string(row) + ";1H";
        for (int col = 1; col <= zot::pc::screen_cols; ++col) {
            const std::size_t at = static_cast<std::size_t>((row - 1) * zot::pc::row_bytes + 2 * (col - 1));
            out += sgr(d.cells[at + 1], truecolor);
            out += zot::pc::cp437_utf8(d.cells[at]);
        }
    }
    out += "\x1b[" + std::to_string(d.cursor_row) + ";" + std::to_string(d.cursor_col) + "H";
    return out;
}

void write_all(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = write(1, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Asks the terminal where its cursor is and waits (up to 5 s) for the answer,
// which comes only once it has taken in everything written before: then the
// picture stands whole. Input is raw, so the answer is not echoed.
void wait_until_taken() {
    termios t{};
    if (tcgetattr(0, &t) != 0) return;
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
    write_all("\x1b[6n");
    char c = 0;
    pollfd p{0, POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && read(0, &c, 1) == 1)
        if (c == 'R') return;
}

void touch(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "24") != 0 && std::strcmp(argv[1], "16") != 0)) {
        std::fprintf(stderr, "usage: screen_print 24|16 FILE.scr...\n");
        return 2;
    }
    const bool truecolor = std::strcmp(argv[1], "24") == 0;
    // The alternate screen, as the program under test uses it.
    write_all("\x1b[?1049h");
    for (int i = 2; i < argc; ++i) {
        emu::dump d;
        if (!emu::read_dump(argv[i], d)) {
            std::fprintf(stderr, "screen_print: cannot read %s\n", argv[i]);
            return 1;
        }
        write_all(picture(d, truecolor));
        wait_until_taken();
        const std::string name = argv[i];
        touch(name + ".shown");
        if (i + 1 < argc)
            while (!exists(name + ".next")) usleep(20000);
    }
    for (;;) pause();
}
