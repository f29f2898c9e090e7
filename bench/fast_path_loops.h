// The operations the fast-path benchmarks time, each a full screen: the
// library's three storing primitives, byte loops that store the same bytes
// one at a time, and memset over the whole 4,000-byte array.
#pragma once

namespace bench {

// Supplied by the console the benchmark is linked with (fast_path_headless.cpp
// or fast_path_paced.cpp): a fresh screen and store count, and what the
// figures' names end with ("" headless, ".terminal" due every 262 stores).
void reset_console();
const char* console_suffix();

// A 2,000-byte string without colour escapes: a full screen for display().
const char* screen_text();

void zot_fill();
void zot_attribute();
void zot_display();

// The same 4,000 (attribute: 2,000) bytes, stored by a loop a byte at a time.
void byte_loop_fill();
void byte_loop_attribute();
void byte_loop_display();

// The C library's memset over the whole array: the fastest any store of the
// screen can be, though no primitive stores one byte everywhere.
void memset_screen();

}  // namespace bench
