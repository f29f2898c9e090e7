// What tests ask of a pseudo-terminal session's screen, as assertions whose
// failure message carries the screen: text or a glyph at a place, waited for.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"

namespace pty {

// Whether some row shows the text.
inline bool shows(const session& s, const std::string& text) {
    for (int row = 1; row <= s.rows(); ++row)
        if (s.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// Whether the cells from (row, col) on show the ASCII text.
inline bool shows_at(const session& s, int row, int col, const std::string& text) {
    for (std::size_t j = 0; j < text.size(); ++j)
        if (s.glyph(row, col + static_cast<int>(j)) != static_cast<char32_t>(static_cast<unsigned char>(text[j])))
            return false;
    return true;
}

// Waits up to patience_ms until the text shows at (row, col).
inline ::testing::AssertionResult comes_up(session& s, int row, int col, const std::string& text, int patience_ms) {
    if (s.wait_until([&] { return shows_at(s, row, col, text); }, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" at row " << row << " col " << col << "\n"
                                         << s.describe();
}

// Waits up to patience_ms until the cell shows the glyph: a frame's corner
// is final only once its opening animation is over.
inline ::testing::AssertionResult glyph_comes_up(session& s, int row, int col, char32_t glyph, int patience_ms) {
    if (s.wait_until([&] { return s.glyph(row, col) == glyph; }, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "U+" << std::hex << static_cast<unsigned>(glyph) << " at row " << std::dec
                                         << row << " col " << col << "\n"
                                         << s.describe();
}

}  // namespace pty
