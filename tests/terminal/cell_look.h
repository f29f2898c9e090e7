// What a cell of the screen array must look like on a terminal, for the
// tests that read a terminal back: its glyph in its colours and blink; or,
// where the cell shows nothing but its background (a blank glyph, or a
// foreground of the background's own colour, which hides any glyph), a
// blank in that background, whatever its foreground and blink.
#pragma once

namespace look {

// Codes 0, 32 and 255 show blank; a dim foreground equal to the background
// hides the glyph, blinking or not.
inline bool blank_cell(unsigned char ch, unsigned char attr) {
    return ch == 0 || ch == ' ' || ch == 0xFF || (attr & 0x0F) == ((attr >> 4) & 0x07);
}

// A glyph the terminal shows as nothing.
inline bool blank_glyph(char32_t g) { return g == U' ' || g == U'\u00A0'; }

}  // namespace look
