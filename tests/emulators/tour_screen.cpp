// Runs the tour on the headless console with the keys given and writes the
// screen as it stands when the keys run out: the reference for a screen that
// does not depend on the clock.
//
//   tour_screen OUT.scr KEY...
// Each KEY is an xdotool key name (xdotool_keys.h), text:CHARS for typed characters
// or click:ROW:COL for a click of the left button on a cell, the same words
// the emulator script sends.
#include <cstdio>
#include <string>
#include <string_view>

#include "dump.h"
#include "zot/headless.h"
#include "xdotool_keys.h"
#include "zotdemo.h"

namespace {

// Queues one word of the key list; false for a name nobody knows.
bool queue(std::string_view word) {
    constexpr std::string_view text = "text:";
    constexpr std::string_view click = "click:";
    if (word.substr(0, click.size()) == click) {
        int row = 0, col = 0;
        if (std::sscanf(std::string(word.substr(click.size())).c_str(), "%d:%d", &row, &col) != 2) return false;
        zot::headless::click(row, col);
        return true;
    }
    if (word.substr(0, text.size()) == text) {
        for (const char c : word.substr(text.size())) zot::headless::press(static_cast<unsigned char>(c));
        return true;
    }
    const int code = emu::key_code(word);
    if (code < 0) return false;
    zot::headless::press(code);
    return true;
}

// The screen and cursor as the program left them.
emu::dump snapshot() {
    emu::dump d;
    const unsigned char* s = zot::headless::screen();
    for (std::size_t i = 0; i < emu::cell_bytes; ++i) d.cells[i] = s[i];
    d.cursor_col = zot::headless::cursor_col();
    d.cursor_row = zot::headless::cursor_row();
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tour_screen OUT.scr KEY...\n");
        return 2;
    }
    zot::headless::reset();
    for (int i = 2; i < argc; ++i) {
        if (!queue(argv[i])) {
            std::fprintf(stderr, "tour_screen: unknown key %s\n", argv[i]);
            return 2;
        }
    }
    try {
        zotdemo_main();
        std::fprintf(stderr, "tour_screen: the tour ended before the keys ran out\n");
        return 1;
    } catch (const zot::headless::out_of_keys&) {
    } catch (const zot::headless::exit_called&) {
        std::fprintf(stderr, "tour_screen: the tour ended before the keys ran out\n");
        return 1;
    }
    return emu::write_dump(argv[1], snapshot()) ? 0 : 1;
}
