// The terminal's own size put back on leaving. See size_restore.h.
#include "terminal/pure/size_restore.h"

#include <algorithm>
#include <string>

#include "terminal/pure/termenv.h"
#include "core/video.h"

namespace zot::pc::size_restore {

void asked(state& s, int cols, int rows, std::string_view leave) {
    // Zeroed first and set last, so a leaving() call partway through gets plain, not a
    // half-written string.
    s.len = 0;
    s.built = 0;
    s.grown_cols = cols;
    s.grown_rows = rows;
    s.asked_cols = std::max(cols, screen_cols);
    s.asked_rows = std::max(rows, screen_rows);
    // CAN aborts any escape sequence cut off midway, which would otherwise swallow the start of
    // the resize.
    std::string all(1, '\x18');
    all += termenv::resize_to(cols, rows);
    all += leave;
    // Too long for the buffer: len and built stay 0, so leaving() falls back to plain.
    if (all.size() > s.leave.size()) return;
    std::copy(all.begin(), all.end(), s.leave.begin());
    s.built = all.size();
    s.len = static_cast<sig_atomic_t>(s.built);
}

// Where the size did not change there is nothing to put back, yet.
void waited(state& s, int cols, int rows) {
    const bool grew = cols != s.grown_cols || rows != s.grown_rows;
    s.grown_cols = cols;
    s.grown_rows = rows;
    s.may_grow_late = !grew;
    // Only len is dropped; built and the bytes stay, so took() can bring them back.
    if (!grew) s.len = 0;
}

void took(state& s, int cols, int rows, bool typed) {
    if (cols == s.grown_cols && rows == s.grown_rows) return;
    const bool late = s.may_grow_late && !typed && cols == s.asked_cols && rows == s.asked_rows;
    // The first size that differs uses up the chance, whether or not it is the one asked for.
    s.may_grow_late = false;
    s.len = late ? static_cast<sig_atomic_t>(s.built) : 0;
    if (!late) return;
    s.grown_cols = cols;
    s.grown_rows = rows;
}

std::string_view leaving(const state& s, std::string_view plain) {
    const std::size_t n = static_cast<std::size_t>(s.len);
    return n ? std::string_view(s.leave.data(), n) : plain;
}

}  // namespace zot::pc::size_restore
