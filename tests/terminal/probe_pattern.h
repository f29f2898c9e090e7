// The picture the probe program draws and the pseudo-terminal tests expect:
// every character code and every attribute, in a pattern that differs from
// cell to cell and from one variant to the next.
#pragma once

namespace probe {

inline unsigned char pattern_char(int cell, int variant) { return static_cast<unsigned char>((cell + 3 * variant) % 256); }

inline unsigned char pattern_attr(int cell, int variant) {
    return static_cast<unsigned char>((cell + 31 * (cell / 256) + 7 * variant) % 256);
}

// Where the probe puts the cursor after the pattern: column, row.
inline int pattern_cursor_col(int variant) { return 37 + variant; }
inline int pattern_cursor_row(int variant) { return 13 - variant; }

}  // namespace probe
