// What both replay programs share: their command line, and the stream file
// with its index, which the equivalence check reads to cut the stream into frames.
//
//   replay_X FRAMES STREAM [--warm N]
//
// STREAM gets every byte written; STREAM.idx gets one line "setup BYTES" and
// then, per frame, the stream's length once that frame was written. The first
// N frames are replayed uncounted and unmeasured: they set a scene up.
#pragma once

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
};

inline bool parse_replay_args(int argc, char** argv, replay_args& a) {
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--warm") == 0)) return false;
    a.frames = argv[1];
    a.stream = argv[2];
    if (argc == 5) a.warm = static_cast<std::size_t>(std::strtoul(argv[4], nullptr, 10));
    return true;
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
