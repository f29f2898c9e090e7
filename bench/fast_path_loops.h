// The operations the fast-path benchmarks time, each a full screen: the
// library's three storing primitives, the plain loops that store the same
// bytes, and a row-batched fill that shows what the retrace count costs.
#pragma once

namespace bench {

// Supplied by the console the benchmark is linked with (fast_path_headless.cpp
// or fast_path_paced.cpp): a fresh screen and store count, and the name the
// figures are reported under.
void reset_console();
const char* figure_name();

// A 2,000-byte string without colour escapes: a full screen for display().
const char* screen_text();

void zot_fill();
void zot_attribute();
void zot_display();

// The same 4,000 (attribute: 2,000) bytes, stored by a plain loop.
void plain_fill();
void plain_attribute();
void plain_display();

// fill() with the retrace wait counted once per row instead of once per cell
// (the console still gets the very store at which it is due), so the row
// itself is a plain store loop.
void batched_fill(int row, int col, int rows, int cols, int attr, char chr);
void zot_batched_fill();

}  // namespace bench
