// A screen dump as the emulator tools pass it between them: the 4,000-byte
// screen array (character byte, attribute byte, rows from the top) followed by
// the cursor's column and row, one byte each. Plain bytes, so a shell script
// can copy, compare and keep them beside the pictures they stand for.
#pragma once

#include <array>
#include <cstdio>

#include "core/video.h"

namespace emu {

struct dump {
    std::array<unsigned char, zot::pc::screen_bytes> cells{};
    int cursor_col = 1;
    int cursor_row = 1;
};

// The cells, then the cursor's two bytes.
inline constexpr std::size_t cell_bytes = zot::pc::screen_bytes;
inline constexpr std::size_t dump_bytes = cell_bytes + 2;

// Reads a dump; false when the file is missing or of the wrong size.
inline bool read_dump(const char* path, dump& d) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char buf[dump_bytes + 1];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    if (n != dump_bytes) return false;
    for (std::size_t i = 0; i < cell_bytes; ++i) d.cells[i] = buf[i];
    d.cursor_col = buf[cell_bytes];
    d.cursor_row = buf[cell_bytes + 1];
    return true;
}

inline bool write_dump(const char* path, const dump& d) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const unsigned char cursor[2] = {static_cast<unsigned char>(d.cursor_col),
                                     static_cast<unsigned char>(d.cursor_row)};
    const bool ok = std::fwrite(d.cells.data(), 1, d.cells.size(), f) == d.cells.size() &&
                    std::fwrite(cursor, 1, 2, f) == 2;
    return std::fclose(f) == 0 && ok;
}

}  // namespace emu
