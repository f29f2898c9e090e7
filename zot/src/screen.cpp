// Direct video output: the library's fast path. Each primitive asks for the
// adapter once per call, then stores cell by cell straight into the screen
// array, one retrace wait before every store on the colour adapter.
//
// The waits are counted, and the console acts only at the store it is due
// at; so where a whole row (or a whole string) lies in the array, its waits
// are counted a stretch at a time and the cells go in plain loops, split at
// the store the console is due at, which alone goes after its own wait. The
// console sees exactly the same stores either way.
//
// Positions are worked out wide (wide.h), so that no int a caller passes can
// overflow, and cut to the array before anything is stored. A block's stores
// beyond the array are dropped together with their waits: a block may be as
// large as an int allows, and waiting for stores that land nowhere would make
// such a call last for ages. A string's are waited for, as its own length
// bounds them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zot/console.h"
#include "core/video.h"
#include "wide.h"
#include "zot/zot.h"

namespace zot {

namespace {

using zot::pc::row_bytes;
using wide::coord;

constexpr coord array_end = zot::pc::screen_bytes;

// Byte offset of the character byte of cell (row, col), exact for any int
// row and column and the few steps the library adds to them.
constexpr coord cell_offset(coord row, coord col) { return (row - 1) * row_bytes + 2 * (col - 1); }

// Cuts a run of n cells from the cell offset pos to the part inside the
// array; false when none of it is.
bool clip_run(coord& pos, coord& n) {
    if (pos < 0) {
        n -= -pos / 2;
        pos = 0;
    }
    if (n > (array_end - pos) / 2) n = (array_end - pos) / 2;
    return n > 0;
}

// Calls run(pos, n) for the runs of cells a rows x cols block from the cell
// offset pos covers. Rows as wide as a screen row or wider meet or overlap
// in the array, and every cell of the block gets the same value, so they are
// one run over all they cover. Narrower rows are a run each, and only the
// rows that can reach the array are visited.
template <typename Run>
void for_each_run(coord pos, coord rows, coord cols, Run run) {
    if (rows <= 0 || cols <= 0) return;
    if (cols >= zot::pc::screen_cols) {
        run(pos, (rows - 1) * zot::pc::screen_cols + cols);
        return;
    }
    const coord first = pos + 2 * cols > 0 ? 0 : (-pos - 2 * cols) / row_bytes + 1;
    for (coord k = first; k < rows && pos + k * row_bytes < array_end; ++k) run(pos + k * row_bytes, cols);
}

// Runs n stores from byte offset pos on, all inside the array, in plain
// loops split at each store the console is due at: plain(pos, k) stores k
// cells in a loop whose waits are counted at once, up to the due store; that
// store's wait reaches the console, and the next stretch starts with it. The
// console sees the same stores at the same counts as with a wait before each.
// On the monochrome adapter there are no waits: one plain loop.
template <typename Plain>
void split_run(long pos, long n, bool mono, const Plain& plain) {
    if (mono) {
        plain(pos, n);
        return;
    }
    // The due store's own wait is taken before the stretch it opens.
    long waited = 0;
    while (n > 0) {
        const long k = waited + std::min(n - waited, zot::pc::retrace_free());
        zot::pc::retrace_pass(k - waited);
        plain(pos, k);
        pos += 2 * k;
        n -= k;
        if (n == 0) return;
        zot::pc::retrace_wait();
        waited = 1;
    }
}

// The stores go in plain loops: a screen is 4,000 bytes, and the compiler
// widens these loops itself, which keeps the fast path within the bench's
// bound of a plain byte loop with no vector code of ZOT's own.

// A cell as its two bytes in memory order, character first, so that a loop
// stores it in one (the compiler then stores many at once).
std::uint16_t cell_bits(unsigned char ch, unsigned char at) {
    const unsigned char bytes[2] = {ch, at};
    std::uint16_t cell;
    std::memcpy(&cell, bytes, 2);
    return cell;
}

// cells cells of ch in attribute at from p on.
void fill_cells_plain(unsigned char* p, long cells, unsigned char ch, unsigned char at) {
    const std::uint16_t cell = cell_bits(ch, at);
    for (long i = 0; i < cells; ++i) std::memcpy(p + 2 * i, &cell, 2);
}

// cells attribute bytes, every other byte from p on.
void attr_cells_plain(unsigned char* p, long cells, unsigned char at) {
    for (long i = 0; i < cells; ++i) p[2 * i] = at;
}

// One run of fill, the part of it inside the array.
void fill_run(coord pos, coord n, bool mono, unsigned char ch, unsigned char at) {
    if (!clip_run(pos, n)) return;
    split_run(static_cast<long>(pos), static_cast<long>(n), mono,
              [&](long p, long k) { fill_cells_plain(zot::pc::video_ram + p, k, ch, at); });
}

// One run of attribute, the part of it inside the array.
void attr_run(coord pos, coord n, bool mono, unsigned char at) {
    if (!clip_run(pos, n)) return;
    split_run(static_cast<long>(pos), static_cast<long>(n), mono,
              [&](long p, long k) { attr_cells_plain(zot::pc::video_ram + p + 1, k, at); });
}

// Stores n characters of s from p on, all in one attribute.
void text_cells_plain(unsigned char* __restrict p, const unsigned char* __restrict s, long n, unsigned char at) {
    for (long i = 0; i < n; ++i) {
        p[2 * i] = s[i];
        p[2 * i + 1] = at;
    }
}

// Stores the n characters from s on, all in attribute at, from byte offset
// pos on (all of them inside the array), split at the stores the console is
// due at.
void text_run(long pos, const unsigned char* s, long n, bool mono, unsigned char at) {
    split_run(pos, n, mono, [&s, at](long off, long k) {
        text_cells_plain(zot::pc::video_ram + off, s, k, at);
        s += k;
    });
}

// The byte that brings in an attribute: the byte after it is one.
constexpr unsigned char escape = 0xFF;

// A string's byte length, and its first escape (or its end where it has
// none): where the C library has strchrnul, one pass finds the first escape
// or the end, whichever comes first, so that a string without escapes (the
// most) is read once before its cells are stored.
struct measured {
    long len;
    const unsigned char* first_escape;
};

measured measure(const char* chr) {
    const auto* s = reinterpret_cast<const unsigned char*>(chr);
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const auto* stop = reinterpret_cast<const unsigned char*>(strchrnul(chr, static_cast<char>(escape)));
    const long before = stop - s;
    if (*stop == 0) return {before, stop};
    return {before + static_cast<long>(zot::pc::strlen(reinterpret_cast<const char*>(stop))), stop};
#else
    const auto len = static_cast<long>(zot::pc::strlen(chr));
    const void* hit = std::memchr(s, escape, static_cast<std::size_t>(len));
    return {len, hit ? static_cast<const unsigned char*>(hit) : s + len};
#endif
}

// Stores the string's characters up to its byte length len from pos on, a
// stretch between two colour escapes at a time, each split at the stores the
// console is due at. esc is the string's first escape, or its end.
void display_plain(long pos, const unsigned char* s, unsigned char at, long len, const unsigned char* esc,
                   bool mono) {
    const unsigned char* const end = s + len;
    long stored = 0;
    while (s < end) {
        if (*s == escape) {
            if (s + 1 == end) break;  // an escape last: its attribute would be the terminator
            at = s[1];  // the byte after the escape is an attribute, 255 included
            s += 2;
            continue;
        }
        if (esc < s) {
            // The C library's search looks at many bytes at a time.
            const void* hit = std::memchr(s, escape, static_cast<std::size_t>(end - s));
            esc = hit ? static_cast<const unsigned char*>(hit) : end;
        }
        const long n = esc - s;
        text_run(pos + 2 * stored, s, n, mono, at);
        s += n;
        stored += n;
    }
}

// A wait before each store, those beyond the array included (a string is
// as long as its bytes, so these are few); those stores are dropped. A
// colour escape right before the terminator has no attribute: the string
// ends there, and nothing beyond its terminator is ever read.
void display_waiting(coord pos, const unsigned char* s, unsigned char at, bool mono) {
    for (;;) {
        const unsigned char b = *s++;
        if (b == 0 || (b == escape && *s == 0)) break;  // an escape last ends the string too
        if (b == escape) {
            at = *s++;
            continue;
        }
        if (!mono) zot::pc::retrace_wait();
        if (pos >= 0 && pos < array_end) zot::pc::store_cell(static_cast<long>(pos), b, at);
        pos += 2;
    }
}

}  // namespace

void wide::fill(coord row, coord col, coord rows, coord cols, int attr, char chr) {
    const bool mono = zot::pc::monochrome();
    const auto ch = static_cast<unsigned char>(chr);
    const auto at = static_cast<unsigned char>(attr);
    for_each_run(cell_offset(row, col), rows, cols, [&](coord pos, coord n) { fill_run(pos, n, mono, ch, at); });
}

void wide::attribute(coord row, coord col, coord rows, coord cols, int attr) {
    const bool mono = zot::pc::monochrome();
    const auto at = static_cast<unsigned char>(attr);
    for_each_run(cell_offset(row, col), rows, cols, [&](coord pos, coord n) { attr_run(pos, n, mono, at); });
}

void wide::display(coord row, coord col, int attr, const char* chr) {
    const coord pos = cell_offset(row, col);
    const auto at = static_cast<unsigned char>(attr);
    const bool mono = zot::pc::monochrome();
    const auto* s = reinterpret_cast<const unsigned char*>(chr);
    // The byte length bounds the cells stored (escapes store none) and places the cursor.
    const measured m = measure(chr);
    const auto len = static_cast<coord>(m.len);
    if (pos >= 0 && pos + 2 * len <= array_end)
        display_plain(static_cast<long>(pos), s, at, m.len, m.first_escape, mono);
    else
        display_waiting(pos, s, at, mono);  // a string that leaves the array
    wide::gotoxy(col + len, row);
}

void wide::gotoxy(coord col, coord row) {
    if (col < 1 || col > zot::pc::screen_cols || row < 1 || row > zot::pc::screen_rows) return;
    zot::pc::gotoxy(static_cast<int>(col), static_cast<int>(row));
}

void fill(int row, int col, int rows, int cols, int attr, char chr) { wide::fill(row, col, rows, cols, attr, chr); }

void attribute(int row, int col, int rows, int cols, int attr) { wide::attribute(row, col, rows, cols, attr); }

void display(int row, int col, int attr, const char* chr) { wide::display(row, col, attr, chr); }

void center(int row, int color, const char* s) {
    const auto len = static_cast<wide::coord>(zot::pc::strlen(s));
    wide::display(row, 40 - len / 2, color, s);
}

}  // namespace zot
