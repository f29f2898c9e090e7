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

// A picture of runs, for the renderer's REP: rows of spaces, of '=', of
// box-drawing lines (repeated only where the terminal repeats them) and of letters in runs of
// seven, each up to the last column, in an attribute that changes every 16
// columns. Variant 1 moves every row's kind down by one.
inline unsigned char runs_char(int cell, int variant) {
    const int row = cell / 80, col = cell % 80;
    switch ((row + variant) % 4) {
        case 0: return ' ';
        case 1: return '=';
        case 2: return 0xC4;
        default: return static_cast<unsigned char>('a' + (col / 7) % 26);
    }
}

inline unsigned char runs_attr(int cell, int variant) {
    const int row = cell / 80, col = cell % 80;
    return static_cast<unsigned char>(((row + col / 16 + variant) % 7 + 1) | ((row % 3) << 4));
}

}  // namespace probe
