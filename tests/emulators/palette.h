// The PC palette and colour numbering for the reference tools, written out
// here again on purpose: a reference must not borrow the renderer's tables.
#pragma once

namespace emu {

// 0xRRGGBB by PC colour number.
inline constexpr unsigned pc_palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// PC colour numbers have blue in bit 0, ANSI's red: the swap of bits 0 and 2,
// its own inverse, turns either into the other.
inline constexpr int swap_red_blue(int n) { return ((n & 1) << 2) | (n & 2) | ((n & 4) >> 2) | (n & 8); }

}  // namespace emu
