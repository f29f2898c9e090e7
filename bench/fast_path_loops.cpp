// The benchmarked operations; see fast_path_loops.h. The byte loops live in
// their own source file, so the compiler treats them like the library's.
#include "fast_path_loops.h"

#include <cstring>
#include <string>

#include "core/video.h"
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
    for (int i = 0; i < zot::pc::screen_cells; ++i) s += static_cast<char>('!' + i % 94);
    return s;
}

}  // namespace

const char* screen_text() {
    static const std::string text = make_text();
    return text.c_str();
}

void zot_fill() { zot::fill(1, 1, zot::pc::screen_rows, zot::pc::screen_cols, fill_attr, static_cast<char>(fill_glyph)); }
void zot_attribute() { zot::attribute(1, 1, zot::pc::screen_rows, zot::pc::screen_cols, recolour_attr); }
void zot_display() { zot::display(1, 1, text_attr, screen_text()); }

void byte_loop_fill() {
    for (int i = 0; i < zot::pc::screen_bytes; i += 2) {
        zot::pc::video_ram[i] = fill_glyph;
        zot::pc::video_ram[i + 1] = fill_attr;
    }
}

void byte_loop_attribute() {
    for (int i = 1; i < zot::pc::screen_bytes; i += 2) zot::pc::video_ram[i] = recolour_attr;
}

void byte_loop_display() {
    const char* s = screen_text();
    for (int i = 0; i < zot::pc::screen_cells; ++i) {
        zot::pc::video_ram[2 * i] = static_cast<unsigned char>(s[i]);
        zot::pc::video_ram[2 * i + 1] = text_attr;
    }
}

void memset_screen() { std::memset(zot::pc::video_ram, fill_glyph, zot::pc::screen_bytes); }

}  // namespace bench
