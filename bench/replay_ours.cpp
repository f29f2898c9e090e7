// Replays recorded frames through the terminal console's renderer, as the
// console presents them: one update per frame against what the terminal shows.
// Callgrind's collection (--collect-atstart=no) is on around the updates only.
// The options the terminal console chooses for TERM=xterm-256color without
// COLORTERM, 80x25, on a terminal that repeats both glyphs of its REP probe
// (as libvterm does): colours as ansi16, which is also what ncurses sends for
// xterm-256color's colours 0-15; REP for runs of any glyph; the first picture
// cleared in its commonest blank (background erase); not the Linux console,
// so no SGR 22 before a dim foreground.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frames.h"
#include "platform/render.h"
#include "replay_common.h"

int main(int argc, char** argv) {
    bench::replay_args args;
    if (!bench::parse_replay_args(argc, argv, args)) {
        std::fprintf(stderr, "usage: replay_ours FRAMES STREAM [--warm N]\n");
        return 2;
    }
    bool ok = false;
    const std::vector<bench::frame> frames = bench::read_frames(args.frames, ok);
    std::FILE* out = std::fopen(args.stream, "wb");
    if (!ok || !out) {
        std::fprintf(stderr, "replay_ours: cannot read %s or write %s\n", args.frames, args.stream);
        return 1;
    }
    platform::render::options options = platform::render::options_for("xterm-256color", nullptr);
    options.rep = options.rep_any_glyph = true;  // the probe's answers
    platform::render::view view;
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
        platform::render::update(view, f.cells.data(), f.cursor_col, f.cursor_row, options, bytes);
        if (measured) CALLGRIND_TOGGLE_COLLECT;
        if (measured) totals.add(i, bytes.size());
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
        written += bytes.size();
        ends.push_back(written);
    }
    if (std::fclose(out) != 0 || !bench::write_index(args.stream, 0, ends)) return 1;
    totals.print();
    return 0;
}
