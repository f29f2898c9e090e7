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
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
// display's text goes 32 characters a step where the processor has AVX2,
// chosen once at start. Not on Windows: there GCC may keep 32-byte vectors
// on a stack aligned to 16 only.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#define ZOT_AVX2_TEXT 1
#endif
#if defined(__GNUC__) || defined(__clang__)
// The split loop and the block loop are inlined into the function built for
// AVX2, so that the vector stores inside them are built for it too (a
// function built without AVX2 cannot inline them, and would call for each).
#define ZOT_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ZOT_ALWAYS_INLINE inline
#endif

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
ZOT_ALWAYS_INLINE void split_run(long pos, long n, bool mono, const Plain& plain) {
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

// Cells before p reaches a 16-byte boundary (at most n): a loop split at a
// due store starts anywhere in the array, and the compiler's wide stores are
// far slower where they straddle cache lines.
long cells_to_boundary(const unsigned char* p, long n) {
    const long misaligned = static_cast<long>(reinterpret_cast<std::uintptr_t>(p) & 15);
    return std::min(n, ((16 - misaligned) & 15) / 2);
}

// The first align-byte boundary after p (align a power of two), p itself
// excluded.
template <long align>
unsigned char* next_boundary(unsigned char* p) {
    return p + (align - static_cast<long>(reinterpret_cast<std::uintptr_t>(p) & (align - 1)));
}

// Stores the bytes from p to end (at least block bytes) as blocks: store(q)
// stores the block bytes from q. A block at p, then blocks aligned to align
// bytes (at most a block), 64 bytes a step, as many steps as the length
// alone decides, then blocks over the last bytes up to end; the first and
// the last store again some bytes of those between, the same bytes. A
// stretch split at a due store starts and ends anywhere in a block: this way
// no scalar head or tail of changing length mispredicts, stretches of one
// length (the console's interval) take the same number of steps whatever
// their alignment, so the loop's end is foreseen, and only the first and
// last stores may straddle a cache line.
template <long block, long align, typename Store>
ZOT_ALWAYS_INLINE void store_blocks(unsigned char* p, unsigned char* end, const Store& store) {
    static_assert(align <= block, "the first block reaches the first boundary");
    constexpr long step = 64;
    // The aligned steps start up to align bytes after p and may end up to a
    // step and align bytes before end: the last blocks cover that much.
    constexpr long last = (step + align + block - 1) / block * block;
    const long length = end - p;
    unsigned char* q = next_boundary<align>(p);
    store(p);
    if (length >= last) {
        for (long steps = (length - align) / step; steps > 0; --steps, q += step)
            for (long i = 0; i < step; i += block) store(q + i);
        for (long i = 0; i < last; i += block) store(end - last + i);
        return;
    }
    for (; q + block <= end; q += block) store(q);
    store(end - block);
}

// The cell is copied as its two bytes at once, eight cells to a 16-byte
// block (two 8-byte copies, which the compiler makes one store).
void fill_cells_plain(unsigned char* p, long cells, unsigned char ch, unsigned char at) {
    const unsigned char cell[2] = {ch, at};
    if (cells < 8) {
        for (long i = 0; i < cells; ++i) std::memcpy(p + 2 * i, cell, 2);
        return;
    }
    std::uint16_t two;
    std::memcpy(&two, cell, 2);
    const std::uint64_t four = two * 0x0001000100010001ULL;
    store_blocks<16, 16>(p, p + 2 * cells, [four](unsigned char* q) {
        std::memcpy(q, &four, 8);
        std::memcpy(q + 8, &four, 8);
    });
}

// Four attribute bytes a step: the loop is bound by its stores, not its
// branches.
void attr_cells_plain(unsigned char* p, long cells, unsigned char at) {
    long i = 0;
    for (; i + 4 <= cells; i += 4) {
        p[2 * i] = at;
        p[2 * i + 2] = at;
        p[2 * i + 4] = at;
        p[2 * i + 6] = at;
    }
    for (; i < cells; ++i) p[2 * i] = at;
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

// Stores n characters of s from p on, all in one attribute: with SSE2 (every
// x86-64) 16 characters a step, interleaved with the attribute, in blocks as
// store_blocks lays them; otherwise, and for short stretches, a plain loop.
void text_cells_plain(unsigned char* __restrict p, const unsigned char* __restrict s, long n, unsigned char at) {
#if defined(__SSE2__) || defined(_M_X64)
    if (n >= 16) {
        const __m128i attrs = _mm_set1_epi8(static_cast<char>(at));
        const auto store = [p, s, attrs](unsigned char* q) {
            const unsigned char* from = s + static_cast<std::size_t>(q - p) / 2;  // q's 16 characters
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(chars, attrs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), _mm_unpackhi_epi8(chars, attrs));
        };
        // On the array's 32-byte grid, so that each block's 16 characters
        // come from a 16-byte boundary of the string too where the string
        // starts on one (the heap's and the compiler's long strings do): a
        // load across a cache line costs as much as a store across one.
        store_blocks<32, 32>(p, p + 2 * n, store);
        return;
    }
#endif
    const long head = cells_to_boundary(p, n);
    for (long i = 0; i < head; ++i) {
        p[2 * i] = s[i];
        p[2 * i + 1] = at;
    }
    p += 2 * head;
    s += head;
    for (long i = 0; i < n - head; ++i) {
        p[2 * i] = s[i];
        p[2 * i + 1] = at;
    }
}

#if ZOT_AVX2_TEXT
// Asked once, before main (the builtin needs its own set-up there). A
// display made by another file's start-up code before this is set goes the
// 16-byte way.
const bool has_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Fewer than 32 characters from s at p, the AVX2 way: two stores of the
// same width from either end, which overlap in the middle, as the C library
// copies short blocks; one by one below 8. Built for AVX2 with its caller, so
// that no legacy SSE code runs between its vector instructions.
ZOT_ALWAYS_INLINE __attribute__((target("avx2"))) void short_text_avx2(unsigned char* p, const unsigned char* s, long n,
                                                                      unsigned char at, __m256i attrs) {
    unsigned char* const end = p + 2 * n;
    if (n >= 16) {
        const auto store = [attrs](unsigned char* q, const unsigned char* c) __attribute__((target("avx2"))) {
            const __m256i cells = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_or_si256(cells, attrs));
        };
        store(p, s);
        store(end - 32, s + n - 16);
        return;
    }
    if (n >= 8) {
        const __m128i attrs8 = _mm256_castsi256_si128(attrs);
        const auto store = [attrs8](unsigned char* q, const unsigned char* c) __attribute__((target("avx2"))) {
            const __m128i cells = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_or_si128(cells, attrs8));
        };
        store(p, s);
        store(end - 16, s + n - 8);
        return;
    }
    for (long i = 0; i < n; ++i) {
        p[2 * i] = s[i];
        p[2 * i + 1] = at;
    }
}

// text_run where the processor has AVX2: 32 characters a step, each 16
// widened to cells and stored as one 32-byte vector, half the stores of the
// 16-byte way (the stores bound this loop). The blocks are 64 bytes on the
// array's 64-byte grid, so that no step's stores straddle a cache line and
// each step's characters come from 32 bytes of the string on a 16-byte
// boundary where the string starts on one.
__attribute__((target("avx2"))) void text_run_avx2(long pos, const unsigned char* s, long n, bool mono,
                                                   unsigned char at) {
    const __m256i attrs = _mm256_set1_epi16(static_cast<short>(at << 8));
    split_run(pos, n, mono, [&s, at, attrs](long off, long k) __attribute__((target("avx2"))) {
        unsigned char* const p = zot::pc::video_ram + off;
        const unsigned char* const from = s;
        s += k;
        if (k < 32) {  // less than a block
            short_text_avx2(p, from, k, at, attrs);
            return;
        }
        store_blocks<64, 64>(p, p + 2 * k, [p, from, attrs](unsigned char* q) __attribute__((target("avx2"))) {
            const unsigned char* c = from + static_cast<std::size_t>(q - p) / 2;  // q's 32 characters
            const __m256i lo = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
            const __m256i hi = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_or_si256(lo, attrs));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 32), _mm256_or_si256(hi, attrs));
        });
    });
}
#endif

// Stores the n characters from s on, all in attribute at, from byte offset
// pos on (all of them inside the array), split at the stores the console is
// due at.
void text_run(long pos, const unsigned char* s, long n, bool mono, unsigned char at) {
#if ZOT_AVX2_TEXT
    if (has_avx2) {
        text_run_avx2(pos, s, n, mono, at);
        return;
    }
#endif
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
