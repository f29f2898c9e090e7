// The benchmarked operations; see fast_path_loops.h. The plain loops live in
// their own source file, so the compiler treats them like the library's.
#include "fast_path_loops.h"

#include <string>

#include "platform/video.h"
#include "zot/zot.h"

namespace bench {

namespace {

constexpr unsigned char fill_glyph = 0xB1;
constexpr unsigned char fill_attr = 0x1E;
constexpr unsigned char recolour_attr = 0x4F;
constexpr unsigned char text_attr = 0x1F;

// Every printable ASCII character in turn, 2,000 of them.
std::string make_text() {
    std::string s;
    for (int i = 0; i < platform::screen_cells; ++i) s += static_cast<char>('!' + i % 94);
    return s;
}

}  // namespace

const char* screen_text() {
    static const std::string text = make_text();
    return text.c_str();
}

void zot_fill() { zot::fill(1, 1, platform::screen_rows, platform::screen_cols, fill_attr, static_cast<char>(fill_glyph)); }
void zot_attribute() { zot::attribute(1, 1, platform::screen_rows, platform::screen_cols, recolour_attr); }
void zot_display() { zot::display(1, 1, text_attr, screen_text()); }

void plain_fill() {
    for (int i = 0; i < platform::screen_bytes; i += 2) {
        platform::video_ram[i] = fill_glyph;
        platform::video_ram[i + 1] = fill_attr;
    }
}

void plain_attribute() {
    for (int i = 1; i < platform::screen_bytes; i += 2) platform::video_ram[i] = recolour_attr;
}

void plain_display() {
    const char* s = screen_text();
    for (int i = 0; i < platform::screen_cells; ++i) {
        platform::video_ram[2 * i] = static_cast<unsigned char>(s[i]);
        platform::video_ram[2 * i + 1] = text_attr;
    }
}

void batched_fill(int row, int col, int rows, int cols, int attr, char chr) {
    long pos = (row - 1L) * platform::row_bytes + 2L * (col - 1);
    const auto ch = static_cast<unsigned char>(chr);
    const auto at = static_cast<unsigned char>(attr);
    for (int rows_left = rows; rows_left > 0; --rows_left, pos += platform::row_bytes) {
        const bool on_screen = pos >= 0 && pos + 2L * cols <= platform::screen_bytes;
        if (on_screen && platform::detail::retrace_count + cols < platform::detail::retrace_due) {
            // The console is not due within this row: count its stores at once.
            platform::detail::retrace_count += cols;
            unsigned char* p = platform::video_ram + pos;
            for (int i = 0; i < cols; ++i) {
                p[2 * i] = ch;
                p[2 * i + 1] = at;
            }
            continue;
        }
        for (int i = 0; i < cols; ++i) {
            platform::retrace_wait();
            platform::store_cell(pos + 2L * i, ch, at);
        }
    }
}

void zot_batched_fill() {
    batched_fill(1, 1, platform::screen_rows, platform::screen_cols, fill_attr, static_cast<char>(fill_glyph));
}

}  // namespace bench
