// Recorded frames: what the terminal console would present, one screen array
// and cursor at a time, in a flat file the replay programs read.
//
// File layout: per frame the 4,000 bytes of the screen array, then the
// cursor's column and row (one byte each, 1-based) and the kind of moment it
// was taken at. Nothing else, so a file is frame_bytes times the frame count.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "core/video.h"

namespace bench {

// When the terminal console would have presented the frame.
enum class frame_kind : unsigned char {
    open,     // the first console call: the whole picture goes out
    retrace,  // one emulated vertical retrace while drawing
    getch,
    kbhit,
    delay,    // delay() and sleep()
    exit,
};

struct frame {
    std::array<unsigned char, zot::pc::screen_bytes> cells{};
    unsigned char cursor_col = 1;
    unsigned char cursor_row = 1;
    frame_kind kind = frame_kind::retrace;
};

inline constexpr std::size_t frame_bytes = zot::pc::screen_bytes + 3;

// Writes every frame; false when the file cannot be written whole.
inline bool write_frames(const char* path, const std::vector<frame>& frames) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = true;
    for (const frame& fr : frames) {
        const unsigned char tail[3] = {fr.cursor_col, fr.cursor_row, static_cast<unsigned char>(fr.kind)};
        ok = ok && std::fwrite(fr.cells.data(), 1, fr.cells.size(), f) == fr.cells.size();
        ok = ok && std::fwrite(tail, 1, sizeof tail, f) == sizeof tail;
    }
    return std::fclose(f) == 0 && ok;
}

// Reads a frame file; ok is false when it cannot be read or is cut short.
inline std::vector<frame> read_frames(const char* path, bool& ok) {
    std::vector<frame> frames;
    ok = false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return frames;
    for (;;) {
        frame fr;
        const std::size_t got = std::fread(fr.cells.data(), 1, fr.cells.size(), f);
        if (got == 0) {
            ok = std::feof(f) != 0;
            break;
        }
        unsigned char tail[3];
        if (got != fr.cells.size() || std::fread(tail, 1, sizeof tail, f) != sizeof tail) break;
        fr.cursor_col = tail[0];
        fr.cursor_row = tail[1];
        fr.kind = static_cast<frame_kind>(tail[2]);
        frames.push_back(fr);
    }
    std::fclose(f);
    return frames;
}

}  // namespace bench
