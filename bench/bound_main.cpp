// The bytes a run of recorded frames sent against the least any renderer
// could send for them (bound.h), with and without our renderer's own limits.
//
//   bound FRAMES STREAM [--warm N]
//
// STREAM and its index are a replay's or a recording's (replay_common.h); the
// first N frames only set a scene up (the terminal then shows the last of
// them, in an SGR state the bound takes as free). With no warm frames the
// first frame is a repaint from a terminal whose contents, cursor and SGR
// state are unknown: cleared in one background, or every cell sent.
// Prints "frames", "sent" (the frames' bytes as sent), "protocol" (of those,
// the synchronized-update markers and status requests, which show nothing),
// "bound" and "bound_limited".
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bound.h"
#include "frames.h"
#include "replay_common.h"

namespace {

namespace bd = bench::bound;

bool read_stream(const char* path, std::string& bytes, std::size_t& setup, std::vector<std::size_t>& ends) {
    std::ifstream in(path, std::ios::binary);
    std::ifstream idx(std::string(path) + ".idx");
    std::string word;
    if (!in || !(idx >> word >> setup) || word != "setup") return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    for (std::size_t e = 0; idx >> e;) ends.push_back(e);
    return true;
}

// The bytes of the sequences that show nothing in bytes[from, to).
std::size_t protocol_bytes(std::string_view bytes) {
    std::size_t n = 0;
    for (const std::string_view seq : {std::string_view("\x1b[?2026h"), std::string_view("\x1b[?2026l"), std::string_view("\x1b[5n")})
        for (std::size_t at = bytes.find(seq); at != std::string_view::npos; at = bytes.find(seq, at + seq.size())) n += seq.size();
    return n;
}

// The first frame from an unknown terminal: cleared to one background after
// a full SGR (CSI 2 J erases in the current background), or every cell sent.
bd::costs first_frame(const bd::model& m, const bench::frame& f) {
    bd::costs best;
    best.fill(bd::unreachable);
    const auto keep = [&](const bd::costs& c) {
        for (std::size_t a = 0; a < best.size(); ++a) best[a] = std::min(best[a], c[a]);
    };
    constexpr std::uint32_t erase_display = 4;  // CSI 2 J
    std::array<unsigned char, zot::pc::screen_bytes> cleared{};
    for (int bg = 0; bg < 8; ++bg) {
        bd::start s;
        s.paid.fill(bd::unreachable);
        for (int b = 0; b < bd::attr_count; ++b)
            if (((b >> 4) & 7) == bg) s.paid[static_cast<std::size_t>(b)] = static_cast<std::uint32_t>(bd::sgr_from_unknown(b)) + erase_display;
        for (std::size_t i = 0; i < cleared.size(); i += 2) {
            cleared[i] = ' ';
            cleared[i + 1] = static_cast<unsigned char>(bg << 4 | 7);
        }
        keep(bd::frame(m, cleared.data(), f.cells.data(), s, f.cursor_row, f.cursor_col));
    }
    bd::start s;
    for (int b = 0; b < bd::attr_count; ++b) s.paid[static_cast<std::size_t>(b)] = static_cast<std::uint32_t>(bd::sgr_from_unknown(b));
    keep(bd::frame(m, cleared.data(), f.cells.data(), s, f.cursor_row, f.cursor_col, true));
    return best;
}

// The least bytes for frames[warm..] under the model.
std::uint32_t run_bound(const bd::model& m, const std::vector<bench::frame>& frames, std::size_t warm) {
    bd::start s;
    std::size_t i = warm;
    if (warm == 0) {
        s.paid = first_frame(m, frames[0]);
        i = 1;
    }
    for (; i < frames.size(); ++i) {
        const bench::frame& before = frames[i - 1];
        s.cursor_row = before.cursor_row;
        s.cursor_col = before.cursor_col;
        s.paid = bd::frame(m, before.cells.data(), frames[i].cells.data(), s, frames[i].cursor_row, frames[i].cursor_col);
    }
    return bd::least(s.paid);
}

}  // namespace

int main(int argc, char** argv) {
    bench::replay_args args;
    if (!bench::parse_replay_args(argc, argv, args)) {
        std::fprintf(stderr, "usage: bound FRAMES STREAM [--warm N]\n");
        return 2;
    }
    bool ok = false;
    const std::vector<bench::frame> frames = bench::read_frames(args.frames, ok);
    std::string bytes;
    std::size_t setup = 0;
    std::vector<std::size_t> ends;
    if (!ok || !read_stream(args.stream, bytes, setup, ends) || ends.size() != frames.size() || frames.size() <= args.warm) {
        std::fprintf(stderr, "bound: %s and %s do not fit together\n", args.frames, args.stream);
        return 1;
    }
    const std::size_t from = args.warm == 0 ? setup : ends[args.warm - 1];
    const std::string_view sent(bytes.data() + from, ends.back() - from);
    std::printf("frames %zu\nsent %zu\nprotocol %zu\n", frames.size() - args.warm, sent.size(), protocol_bytes(sent));
    std::printf("bound %u\nbound_limited %u\n", run_bound(bd::pure(), frames, args.warm),
                run_bound(bd::renderer_limits(), frames, args.warm));
    if (args.time_runs == 0) return 0;
    // --time 1: each of the renderer's limits alone, what it costs over the pure bound.
    const bd::model limited = bd::renderer_limits();
    const auto alone = [&](const char* name, auto set) {
        bd::model m = bd::pure();
        set(m);
        std::printf("bound_only.%s %u\n", name, run_bound(m, frames, args.warm));
    };
    alone("no_wrap", [&](bd::model& m) { m.wrap = limited.wrap; });
    alone("rep_to_col_78", [&](bd::model& m) { m.rep_last_col = limited.rep_last_col; });
    alone("lf_after_cr", [&](bd::model& m) { m.lf_keeps_column = false; });
    alone("no_ht", [&](bd::model& m) { m.tabs = limited.tabs; });
    alone("blank_blink", [&](bd::model& m) { m.blank_blink_shows = limited.blank_blink_shows; });
    alone("cursor_cell_exact", [&](bd::model& m) { m.cursor_cell_exact = limited.cursor_cell_exact; });
    alone("no_erase_to_margin", [&](bd::model& m) { m.erase_to_margin = false; });
    return 0;
}
