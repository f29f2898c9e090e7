// Replays recorded frames through the terminal console's renderer, as the
// console presents them: one update per frame against what the terminal shows.
// Callgrind's collection (--collect-atstart=no) is on around the updates only.
// The options the terminal console chooses for TERM=xterm-256color without
// COLORTERM, 80x25, on a terminal that repeats both glyphs of its REP probe
// (as libvterm does): colours as ansi16, which is also what ncurses sends for
// xterm-256color's colours 0-15; REP for runs of any glyph; the first picture
// cleared in its commonest blank (background erase); not the Linux console,
// so no SGR 22 before a dim foreground. --rep ascii or none replays as for
// a terminal that repeats only ASCII, or nothing. With --time N, the thread's
// CPU time in update over N more runs of the measured frames.
#include <time.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frames.h"
#include "terminal/pure/render.h"
#include "replay_common.h"
#include "terminal/pure/termopts.h"

namespace {

long long thread_cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// The CPU time of update per measured frame, in each of runs runs, each run
// from a view that shows the last warm frame.
std::vector<double> time_updates(const std::vector<bench::frame>& frames, std::size_t warm, int runs,
                                 const zot::pc::render::options& options) {
    std::vector<double> per_frame;
    std::string bytes;
    bytes.reserve(64 * 1024);
    for (int run = 0; run < runs && frames.size() > warm; ++run) {
        zot::pc::render::view view;
        for (std::size_t i = 0; i < warm; ++i) {
            bytes.clear();
            zot::pc::render::update(view, frames[i].cells.data(), frames[i].cursor_col, frames[i].cursor_row, options, bytes);
        }
        long long spent = 0;
        for (std::size_t i = warm; i < frames.size(); ++i) {
            bytes.clear();
            const long long t0 = thread_cpu_ns();
            zot::pc::render::update(view, frames[i].cells.data(), frames[i].cursor_col, frames[i].cursor_row, options, bytes);
            spent += thread_cpu_ns() - t0;
        }
        per_frame.push_back(static_cast<double>(spent) / static_cast<double>(frames.size() - warm));
    }
    return per_frame;
}

}  // namespace

int main(int argc, char** argv) {
    bench::replay_args args;
    if (!bench::parse_replay_args(argc, argv, args)) {
        std::fprintf(stderr, "usage: replay_ours FRAMES STREAM [--warm N] [--time N] [--rep any|ascii|none]\n");
        return 2;
    }
    bool ok = false;
    const std::vector<bench::frame> frames = bench::read_frames(args.frames, ok);
    std::FILE* out = std::fopen(args.stream, "wb");
    if (!ok || !out) {
        std::fprintf(stderr, "replay_ours: cannot read %s or write %s\n", args.frames, args.stream);
        return 1;
    }
    zot::pc::render::options options = zot::pc::termopts::decide({"xterm-256color"});
    options.rep = std::strcmp(args.rep, "none") != 0;  // the probe's answers
    options.rep_any_glyph = std::strcmp(args.rep, "any") == 0;
    options.sync = false;  // libvterm says it does not know synchronized updates
    zot::pc::render::view view;
    std::string bytes;
    bytes.reserve(64 * 1024);
    std::vector<std::size_t> ends;
    std::size_t written = 0;
    bench::replay_totals totals;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const bench::frame& f = frames[i];
        const bool measured = i >= args.warm;
        bytes.clear();
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        zot::pc::render::update(view, f.cells.data(), f.cursor_col, f.cursor_row, options, bytes);
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        if (measured) totals.add(i, bytes.size());
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
        written += bytes.size();
        ends.push_back(written);
    }
    if (std::fclose(out) != 0 || !bench::write_index(args.stream, 0, ends)) return 1;
    totals.print();
    bench::print_time(time_updates(frames, args.warm, args.time_runs, options));
    return 0;
}
