// Records the frames the terminal console would present: one scripted run of
// the whole tour, or one of the fixed scenes the replays are also measured on.
//
//   record_tour tour FILE         the tour, fixed keys and a fixed clock
//   record_tour scene NAME FILE   fill | box | random | still
//
// Every scene file starts with one frame that sets the scene (the replays
// skip it with --warm 1); the tour starts from the blank screen.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "record_console.h"
#include "zot/zot.h"
#include "zotdemo.h"

namespace {

namespace rec = bench::rec;

constexpr int space = ' ';

// Chooses menu item i from the top of the menu, where the bar always starts.
void choose(int item) {
    for (int i = 0; i < item; ++i) rec::press(zot::KEY_DOWN);
    rec::press(zot::KEY_ENTER);
}

void keys_csdemo() { rec::press(space); }
void keys_hldemo() {
    rec::press(space);  // the page
    rec::press(space);  // after the help line's show
}
void keys_dsdemo() {
    rec::press(space);
    rec::press(space);
}
void keys_fldemo() {
    rec::press(space);  // the page
    rec::press(space);  // after the 750 blocks
}
void keys_atdemo() {
    rec::press(space);  // the page
    rec::press(space);  // the plain text
    rec::press(space);  // after the 500 recolourings
}
// The storm is stopped after storm_polls windows. A pile_polls of 0 lets the
// pile run until the heap is full (its key is due only long after), with a
// key for the menu afterwards; otherwise a key stops the pile and is also the
// key that returns.
void keys_wndemo(int storm_polls, int pile_polls) {
    rec::press(space);  // newwin() page
    rec::press(space);  // rmwin() page
    rec::press_later(storm_polls, space);
    constexpr int never = 100000;
    if (pile_polls == 0)
        rec::press_later(never, space);
    else
        rec::press_later(pile_polls, space);
}

// The whole tour: the name, "Run through all the demos" with a pile that
// fills the heap, then every item on its own, ESC at the menu and the
// closing message.
void script_tour() {
    rec::type("Grace");
    rec::press(zot::KEY_BACKSPACE);
    rec::type("e");
    rec::press(zot::KEY_ENTER);
    choose(0);
    keys_csdemo();
    keys_hldemo();
    keys_dsdemo();
    keys_fldemo();
    keys_atdemo();
    keys_wndemo(40, 0);
    choose(1);
    keys_csdemo();
    choose(2);
    keys_hldemo();
    choose(3);
    keys_dsdemo();
    choose(4);
    keys_fldemo();
    choose(5);
    keys_atdemo();
    choose(6);
    keys_wndemo(25, 30);
    rec::press(zot::KEY_UP);  // round from the top to "Showmenu() Demo"
    rec::press(zot::KEY_ENTER);
    rec::press(zot::KEY_ESC);
    rec::press(space);  // the closing message
}

int record_tour() {
    script_tour();
    int status = 0;
    try {
        status = zotdemo_main();
    } catch (const rec::exit_called& e) {
        status = e.status;
    } catch (const rec::out_of_keys&) {
        std::fprintf(stderr, "record_tour: the key script ran out before the tour ended\n");
        return 1;
    }
    rec::snapshot(bench::frame_kind::exit);  // the last picture before the program ends
    if (status != 0 || rec::keys_left() != 0) {
        std::fprintf(stderr, "record_tour: tour ended with status %d and %d keys unused\n", status, rec::keys_left());
        return 1;
    }
    return 0;
}

// ---- Scenes ----

// Every cell becomes ch in attr, in one frame.
void whole_screen(unsigned char ch, unsigned char attr) {
    for (int i = 0; i < platform::screen_bytes; i += 2) {
        platform::video_ram[i] = ch;
        platform::video_ram[i + 1] = attr;
    }
    rec::snapshot(bench::frame_kind::retrace);
}

// Full-screen fills of one glyph: each frame a new glyph in a new attribute.
void scene_fill() {
    whole_screen(' ', 7);
    constexpr unsigned char glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB};
    constexpr unsigned char attrs[] = {0x1E, 0x4F, 0x70, 0x2A};
    for (int i = 0; i < 16; ++i) whole_screen(glyphs[i % 4], attrs[(i / 4 + i) % 4]);
}

// A box growing from the centre to 60x15, frame by frame as the stores go,
// five times over, each over the one before in another colour.
void scene_box() {
    whole_screen(0xB0, 0x1E);
    rec::retrace_frames(true);
    constexpr int colours[] = {0x4E, 0x1F, 0x70, 0x2F, 0x5E};
    for (int i = 0; i < 5; ++i) {
        zot::zoombox(6, 11, 15, 60, colours[i], 1 + i % 3, "");
        rec::snapshot(bench::frame_kind::getch);
    }
}

// Every cell changed at random, glyph and attribute, in each frame.
void scene_random() {
    whole_screen(' ', 7);
    for (int n = 0; n < 16; ++n) {
        for (int i = 0; i < platform::screen_bytes; i += 2) {
            const int step = 1 + platform::rand() % 255;
            platform::video_ram[i] = static_cast<unsigned char>(platform::video_ram[i] + step);
            platform::video_ram[i + 1] = static_cast<unsigned char>(platform::rand() & 0xFF);
        }
        rec::snapshot(bench::frame_kind::retrace);
    }
}

// The title screen, then frames in which nothing changes.
void scene_still() {
    rec::retrace_frames(false);
    zot::clearscr(30, 31, "ZOT Screen Stuff Demo");
    zot::fill(4, 2, 19, 78, 30, '\xB0');
    rec::snapshot(bench::frame_kind::retrace);
    for (int i = 0; i < 100; ++i) rec::snapshot(bench::frame_kind::kbhit);
}

int record_scene(const std::string& name) {
    rec::retrace_frames(false);
    rec::skip_open_frame();
    platform::srand(1);
    if (name == "fill")
        scene_fill();
    else if (name == "box")
        scene_box();
    else if (name == "random")
        scene_random();
    else if (name == "still")
        scene_still();
    else
        return 2;
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: record_tour tour FILE | record_tour scene fill|box|random|still FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    int status = 0;
    if (argc == 3 && std::strcmp(argv[1], "tour") == 0) {
        out = argv[2];
        status = record_tour();
    } else if (argc == 4 && std::strcmp(argv[1], "scene") == 0) {
        out = argv[3];
        status = record_scene(argv[2]);
        if (status == 2) return usage();
    } else {
        return usage();
    }
    if (status != 0) return status;
    if (!bench::write_frames(out, rec::frames())) {
        std::fprintf(stderr, "record_tour: cannot write %s\n", out);
        return 1;
    }
    std::printf("frames %zu\n", rec::frames().size());
    return 0;
}
