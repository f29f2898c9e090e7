// Replays recorded frames through termbox 1.1 (Debian's libtermbox), the
// lightest of the peers: its own back buffer filled with each frame's cells
// (code page 437 glyphs as Unicode, the PC colours' ANSI numbers in its
// 256-colour mode, black as 16, the cube's #000000, since that mode takes 0
// for the terminal's default colour; blink as its background's bold flag,
// which it sends as blink), the cursor set, and one tb_present. tb_init_fd takes a new 80x25
// pseudo-terminal with TERM=xterm-256color; what termbox writes to it is
// kept here instead (this program's write() stands in for the C library's).
// Only tb_present is measured: callgrind's collection is on around it, and
// with --time N the thread's CPU time over N more runs of the measured frames.
//
//   replay_termbox FRAMES STREAM [--warm N] [--time N]
#include <fcntl.h>
#include <sys/syscall.h>
#include <termbox.h>
#include <time.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "frames.h"
#include "terminal/pure/render.h"
#include "pty_spawn.h"
#include "replay_common.h"

namespace {

// A PC colour as termbox's 256-colour mode takes it.
std::uint16_t colour(int pc) {
    const int ansi = zot::pc::render::ansi_index(pc);
    return static_cast<std::uint16_t>(ansi == 0 ? 16 : ansi);
}

int tty = -1;
std::string captured;
bool keep_bytes = true;
std::size_t counted = 0;

// The frame's cells into termbox's back buffer.
void load(const bench::frame& f) {
    tb_cell* cells = tb_cell_buffer();
    for (int i = 0; i < zot::pc::screen_cells; ++i) {
        const unsigned char ch = f.cells[static_cast<std::size_t>(2 * i)];
        const unsigned char attr = f.cells[static_cast<std::size_t>(2 * i + 1)];
        cells[i].ch = static_cast<std::uint32_t>(zot::pc::cp437_unicode(ch));
        cells[i].fg = colour(attr & 15);
        cells[i].bg = static_cast<std::uint16_t>(colour((attr >> 4) & 7) | ((attr & 0x80) ? TB_BOLD : 0));
    }
    tb_set_cursor(f.cursor_col - 1, f.cursor_row - 1);
}

long long thread_cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

}  // namespace

// termbox's writes to the terminal are kept (or, while timing, counted).
extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    if (fd != tty) return syscall(SYS_write, fd, buf, n);
    if (keep_bytes) captured.append(static_cast<const char*>(buf), n);
    counted += n;
    return static_cast<ssize_t>(n);
}

int main(int argc, char** argv) {
    bench::replay_args args;
    if (!bench::parse_replay_args(argc, argv, args)) {
        std::fprintf(stderr, "usage: replay_termbox FRAMES STREAM [--warm N] [--time N]\n");
        return 2;
    }
    bool ok = false;
    const std::vector<bench::frame> frames = bench::read_frames(args.frames, ok);
    ptys::terminal t;
    if (!ok || !ptys::open_terminal(t, zot::pc::screen_rows, zot::pc::screen_cols)) {
        std::fprintf(stderr, "replay_termbox: cannot read %s or open a pseudo-terminal\n", args.frames);
        return 1;
    }
    tty = t.slave;
    setenv("TERM", "xterm-256color", 1);
    if (tb_init_fd(tty) != 0 || tb_width() != zot::pc::screen_cols || tb_height() != zot::pc::screen_rows) {
        std::fprintf(stderr, "replay_termbox: termbox would not start on an 80x25 terminal\n");
        return 1;
    }
    tb_select_output_mode(TB_OUTPUT_256);
    tb_clear();
    tb_present();  // the terminal taken over and cleared: the end of set-up
    const std::size_t setup = captured.size();
    std::vector<std::size_t> ends;
    bench::replay_totals totals;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::size_t before = captured.size();
        load(frames[i]);
        const bool measured = i >= args.warm;
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        tb_present();
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        if (measured) totals.add(i, captured.size() - before);
        ends.push_back(captured.size());
    }
    // CPU time: the measured frames again, each run from the last warm frame.
    std::vector<double> per_frame;
    keep_bytes = false;
    for (int run = 0; run < args.time_runs && frames.size() > args.warm; ++run) {
        if (args.warm > 0) {
            load(frames[args.warm - 1]);
            tb_present();
        }
        long long spent = 0;
        for (std::size_t i = args.warm; i < frames.size(); ++i) {
            load(frames[i]);
            const long long t0 = thread_cpu_ns();
            tb_present();
            spent += thread_cpu_ns() - t0;
        }
        per_frame.push_back(static_cast<double>(spent) / static_cast<double>(frames.size() - args.warm));
    }
    keep_bytes = true;
    tb_shutdown();
    std::FILE* out = std::fopen(args.stream, "wb");
    if (!out || std::fwrite(captured.data(), 1, ends.back(), out) != ends.back() || std::fclose(out) != 0 ||
        !bench::write_index(args.stream, setup, ends))
        return 1;
    totals.print();
    bench::print_time(per_frame);
    return 0;
}
