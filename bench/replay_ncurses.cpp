// Replays recorded frames through ncurses: newterm on a file with
// TERM=xterm-256color, 80x25, a UTF-8 locale, the same code page 437 glyphs,
// one colour pair per attribute (blink as A_BLINK) in the PC colours' ANSI
// numbers, and doupdate once per frame. Each frame hands ncurses the cells that
// changed since the last one, as a program drawing with ncurses would.
// Callgrind's collection is on around the ncurses calls of each frame only;
// set-up (newterm, colours, the first clear of the terminal) is not counted.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "core/cp437.h"
#include "frames.h"
#include "replay_common.h"

namespace {

constexpr int pair_count = 128;  // foreground 0-15 by background 0-7; blink is an attribute

// PC colour number to ANSI colour number, bright bit kept.
int ansi(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2) | (colour & 8); }

// The pair of an attribute byte: its low seven bits, plus one (pair 0 is the default).
short pair_of(unsigned char attr) { return static_cast<short>((attr & 0x7F) + 1); }

bool set_up_colours() {
    if (start_color() != OK || COLOR_PAIRS <= pair_count) return false;
    for (int a = 0; a < pair_count; ++a)
        if (init_extended_pair(a + 1, ansi(a & 15), ansi((a >> 4) & 7)) != OK) return false;
    return true;
}

// Every glyph must take one column, or ncurses and the renderer lay rows out differently.
bool glyphs_one_wide() {
    for (int c = 0; c < 256; ++c)
        if (wcwidth(static_cast<wchar_t>(zot::pc::cp437_unicode(c))) != 1) {
            std::fprintf(stderr, "replay_ncurses: glyph of code %d is not one column wide\n", c);
            return false;
        }
    return true;
}

struct cell_change {
    int row;
    int col;
    unsigned char ch;
    unsigned char attr;
};

// The cells of f that differ from prev (all of them when there is none).
void changes(const bench::frame& f, const bench::frame* prev, std::vector<cell_change>& out) {
    out.clear();
    for (int i = 0; i < zot::pc::screen_cells; ++i) {
        const auto k = static_cast<std::size_t>(2 * i);
        if (prev && prev->cells[k] == f.cells[k] && prev->cells[k + 1] == f.cells[k + 1]) continue;
        out.push_back({i / zot::pc::screen_cols, i % zot::pc::screen_cols, f.cells[k], f.cells[k + 1]});
    }
}

// The ncurses side of one frame: the changed cells into stdscr, the cursor,
// and one doupdate.
void draw(const std::vector<cell_change>& cells, const bench::frame& f) {
    for (const cell_change& c : cells) {
        const wchar_t wc[2] = {static_cast<wchar_t>(zot::pc::cp437_unicode(c.ch)), L'\0'};
        cchar_t cc;
        setcchar(&cc, wc, (c.attr & 0x80) ? A_BLINK : A_NORMAL, pair_of(c.attr), nullptr);
        mvadd_wch(c.row, c.col, &cc);  // ERR at the last cell (no room to move on), but the cell is set
    }
    wmove(stdscr, f.cursor_row - 1, f.cursor_col - 1);
    wnoutrefresh(stdscr);
    doupdate();
}

std::size_t written(std::FILE* out) {
    std::fflush(out);
    return static_cast<std::size_t>(lseek(fileno(out), 0, SEEK_CUR));
}

}  // namespace

int main(int argc, char** argv) {
    bench::replay_args args;
    if (!bench::parse_replay_args(argc, argv, args)) {
        std::fprintf(stderr, "usage: replay_ncurses FRAMES STREAM [--warm N]\n");
        return 2;
    }
    bool ok = false;
    const std::vector<bench::frame> frames = bench::read_frames(args.frames, ok);
    std::FILE* out = std::fopen(args.stream, "wb");
    std::FILE* in = std::fopen("/dev/null", "rb");
    if (!ok || !out || !in) {
        std::fprintf(stderr, "replay_ncurses: cannot read %s or write %s\n", args.frames, args.stream);
        return 1;
    }
    if (!std::setlocale(LC_ALL, "C.UTF-8") || !glyphs_one_wide()) return 1;
    setenv("TERM", "xterm-256color", 1);
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    SCREEN* screen = newterm("xterm-256color", out, in);
    if (!screen || !set_up_colours()) {
        std::fprintf(stderr, "replay_ncurses: no xterm-256color screen with %d colour pairs\n", pair_count);
        return 1;
    }
    typeahead(-1);  // the input is /dev/null: never cut an update short for "typeahead"
    wnoutrefresh(stdscr);
    doupdate();  // the terminal taken over and cleared: the end of set-up
    const std::size_t setup = written(out);

    std::vector<cell_change> cells;
    std::vector<std::size_t> ends;
    bench::replay_totals totals;
    std::size_t before = setup;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        changes(frames[i], i ? &frames[i - 1] : nullptr, cells);
        const bool measured = i >= args.warm;
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        draw(cells, frames[i]);
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        const std::size_t after = written(out);
        if (measured) totals.add(i, after - before);
        ends.push_back(after);
        before = after;
    }
    endwin();
    delscreen(screen);
    std::fclose(in);
    if (std::fclose(out) != 0 || !bench::write_index(args.stream, setup, ends)) return 1;
    totals.print();
    return 0;
}
