// The key names the emulator script uses: xdotool's names for the keys it
// sends, so one list drives both the real emulator and the headless tour.
#pragma once

#include <string_view>

namespace emu {

// The getkey code of an xdotool key name, or -1 for a name not listed.
inline int key_code(std::string_view name) {
    struct named {
        std::string_view name;
        int code;
    };
    constexpr int ext = 256;  // extended keys: 256 plus the scan code
    constexpr named keys[] = {
        {"Return", 13},        {"Escape", 27},         {"BackSpace", 8},     {"Tab", 9},
        {"space", ' '},        {"Up", ext + 72},       {"Down", ext + 80},   {"Left", ext + 75},
        {"Right", ext + 77},   {"Home", ext + 71},     {"End", ext + 79},    {"Insert", ext + 82},
        {"Delete", ext + 83},  {"Prior", ext + 73},    {"Next", ext + 81},
    };
    for (const named& k : keys)
        if (k.name == name) return k.code;
    return -1;
}

}  // namespace emu
