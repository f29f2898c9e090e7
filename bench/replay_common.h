// What both replay programs share: their command line, and the stream file
// with its index, which the equivalence check reads to cut the stream into frames.
//
//   replay_X FRAMES STREAM [--warm N] [--time N] [--rep any|ascii|none]
//
// STREAM gets every byte written; STREAM.idx gets one line "setup BYTES" and
// then, per frame, the stream's length once that frame was written. The first
// N frames are replayed uncounted and unmeasured: they set a scene up.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

struct replay_args {
    const char* frames = nullptr;
    const char* stream = nullptr;
    std::size_t warm = 0;
    int time_runs = 0;               // --time N: runs of the measured frames timed after the first
    const char* rep = "any";         // --rep any|ascii|none: what the terminal is taken to repeat
};

// FRAMES STREAM and then any of --warm N, --time N, --rep WHAT.
inline bool parse_replay_args(int argc, char** argv, replay_args& a) {
    if (argc < 3) return false;
    a.frames = argv[1];
    a.stream = argv[2];
    for (int i = 3; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--warm") == 0 && valued)
            a.warm = static_cast<std::size_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--time") == 0 && valued)
            a.time_runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rep") == 0 && valued)
            a.rep = argv[++i];
        else
            return false;
    }
    return std::strcmp(a.rep, "any") == 0 || std::strcmp(a.rep, "ascii") == 0 || std::strcmp(a.rep, "none") == 0;
}

// The median and the least of the CPU time a frame took over the timed runs.
inline void print_time(std::vector<double> per_frame_ns) {
    if (per_frame_ns.empty()) return;
    std::sort(per_frame_ns.begin(), per_frame_ns.end());
    std::printf("cpu_ns_per_frame %.0f\ncpu_ns_per_frame_least %.0f\ntimed_runs %zu\n", per_frame_ns[per_frame_ns.size() / 2],
                per_frame_ns.front(), per_frame_ns.size());
}

// Bytes and the largest frame, over the measured frames.
struct replay_totals {
    std::size_t frames = 0;
    std::size_t bytes = 0;
    std::size_t max_frame = 0;
    std::size_t max_frame_index = 0;

    void add(std::size_t index, std::size_t n) {
        ++frames;
        bytes += n;
        if (n > max_frame) {
            max_frame = n;
            max_frame_index = index;
        }
    }

    void print() const {
        std::printf("frames %zu\nbytes %zu\nmax_frame_bytes %zu\nmax_frame_index %zu\n", frames, bytes, max_frame,
                    max_frame_index);
    }
};

// Writes the index beside the stream.
inline bool write_index(const char* stream, std::size_t setup, const std::vector<std::size_t>& ends) {
    const std::string path = std::string(stream) + ".idx";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "setup %zu\n", setup);
    for (const std::size_t e : ends) std::fprintf(f, "%zu\n", e);
    return std::fclose(f) == 0;
}

}  // namespace bench
