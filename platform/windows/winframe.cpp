// The Windows console's picture as data; see winframe.h.
#include "windows/winframe.h"

namespace zot::pc::winframe {

int console_attr(int pc_attr, bool blink_on) {
    const int a = pc_attr & 0x7F;
    if ((pc_attr & 0x80) && !blink_on) return (a & 0x70) | ((a >> 4) & 0x07);  // the character in its background
    return a;
}

bool blink_on(long long now) { return (now / blink_phase_ns) % 2 == 0; }

long long next_blink_change(long long now) { return (now / blink_phase_ns + 1) * blink_phase_ns; }

bool any_blink(const unsigned char* screen) {
    for (int i = 1; i < screen_bytes; i += 2)
        if (screen[i] & 0x80) return true;
    return false;
}

void compose(const unsigned char* screen, bool blink_on, frame& out) {
    for (int i = 0; i < screen_bytes; i += 2) {
        out[static_cast<std::size_t>(i)] = screen[i];
        out[static_cast<std::size_t>(i) + 1] = static_cast<unsigned char>(console_attr(screen[i + 1], blink_on));
    }
}

namespace {

// The first and last changed column of a row, or false when none changed.
bool row_span(const frame& a, const frame& b, int row, int& first, int& last) {
    first = -1;
    for (int col = 0; col < screen_cols; ++col) {
        const std::size_t at = static_cast<std::size_t>(row * row_bytes + 2 * col);
        if (a[at] != b[at] || a[at + 1] != b[at + 1]) {
            if (first < 0) first = col;
            last = col;
        }
    }
    return first >= 0;
}

}  // namespace

std::vector<rect> changed(const frame& shown, const frame& next) {
    std::vector<rect> out;
    bool open = false;  // the last rectangle goes on with the next changed row
    for (int row = 0; row < screen_rows; ++row) {
        int first = 0, last = 0;
        if (!row_span(shown, next, row, first, last)) {
            open = false;
            continue;
        }
        if (open) {
            rect& r = out.back();
            if (first < r.left) r.left = first;
            if (last > r.right) r.right = last;
            r.bottom = row;
        } else {
            out.push_back({first, row, last, row});
            open = true;
        }
    }
    return out;
}

}  // namespace zot::pc::winframe
