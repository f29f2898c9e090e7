// Records what the real terminal console sends (record_machine.h): one
// scripted run of the whole tour, or one of the fixed scenes the replays are
// also measured on.
//
//   record_tour tour FRAMES STREAM         the tour, fixed keys and a fixed clock
//   record_tour scene NAME FRAMES STREAM   fill | box | random
//
// FRAMES gets the frames, STREAM every byte that arrived at the terminal
// (the console's writes after the tty's output processing), with its index
// in STREAM.idx (replay_common.h); prints the totals as the replays do. The
// recording is written on the way out, after the console has put the
// terminal back, whether the program returns or calls exit(). Every scene file starts with one
// frame that sets the scene (the replays skip it with --warm 1); the tour
// starts from the console's first picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zot/console.h"
#include "record_machine.h"
#include "replay_common.h"
#include "core/video.h"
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

// Where the recording goes, and the first frame of it that is kept.
const char* frames_path = nullptr;
const char* stream_path = nullptr;
std::size_t first_kept = 0;
bool warm_frame = false;  // a scene: its first frame kept is not measured

// Writes the frames from first_kept on, the stream from the end of the frame
// before them (or all of it), and the totals of the frames measured.
void save() {
    const rec::recording& r = rec::recorded();
    if (rec::keys_left() != 0) {
        std::fprintf(stderr, "record_tour: the run ended with %d keys unused\n", rec::keys_left());
        std::_Exit(1);
    }
    const std::vector<bench::frame> kept(r.frames.begin() + static_cast<long>(first_kept), r.frames.end());
    const std::size_t from = first_kept == 0 ? 0 : r.ends[first_kept - 1];
    std::vector<std::size_t> ends;
    bench::replay_totals totals;
    for (std::size_t i = first_kept; i < r.frames.size(); ++i) {
        ends.push_back(r.ends[i] - from);
        const std::size_t begin = i == 0 ? r.setup : r.ends[i - 1];
        if (!warm_frame || i > first_kept) totals.add(i - first_kept, r.ends[i] - begin);
    }
    std::FILE* f = std::fopen(stream_path, "wb");
    const bool ok = f && std::fwrite(r.stream.data() + from, 1, r.ends.back() - from, f) == r.ends.back() - from &&
                    std::fclose(f) == 0 && bench::write_frames(frames_path, kept) &&
                    bench::write_index(stream_path, first_kept == 0 ? r.setup : 0, ends);
    if (!ok) {
        std::fprintf(stderr, "record_tour: cannot write %s or %s\n", frames_path, stream_path);
        std::_Exit(1);
    }
    totals.print();
    std::printf("setup_bytes %zu\nother_bytes %zu\nwritten_bytes %zu\narrived_bytes %zu\n", r.setup, r.other, r.written,
                r.stream.size());
    std::fflush(stdout);
}

int record_tour() {
    script_tour();
    return zotdemo_main();
}

// ---- Scenes ----

// The console shows the screen array as it stands.
void show() { zot::pc::delay(0); }

// Every cell becomes ch in attr, in one frame.
void whole_screen(unsigned char ch, unsigned char attr) {
    for (int i = 0; i < zot::pc::screen_bytes; i += 2) {
        zot::pc::video_ram[i] = ch;
        zot::pc::video_ram[i + 1] = attr;
    }
    show();
}

// The frames from here on are measured; the one before sets the scene.
void measure_from_here() {
    const std::size_t n = rec::recorded().frames.size();
    first_kept = n == 0 ? 0 : n - 1;
    warm_frame = true;
}

// Full-screen fills of one glyph: each frame a new glyph in a new attribute.
void scene_fill() {
    whole_screen(' ', 7);
    measure_from_here();
    constexpr unsigned char glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB};
    constexpr unsigned char attrs[] = {0x1E, 0x4F, 0x70, 0x2A};
    for (int i = 0; i < 16; ++i) whole_screen(glyphs[i % 4], attrs[(i / 4 + i) % 4]);
}

// A box growing from the centre to 60x15, frame by frame as the stores go,
// five times over, each over the one before in another colour.
void scene_box() {
    whole_screen(0xB0, 0x1E);
    measure_from_here();
    constexpr int colours[] = {0x4E, 0x1F, 0x70, 0x2F, 0x5E};
    for (int i = 0; i < 5; ++i) {
        zot::zoombox(6, 11, 15, 60, colours[i], 1 + i % 3, "");
        show();
    }
}

// Every cell changed at random, glyph and attribute, in each frame.
void scene_random() {
    whole_screen(' ', 7);
    measure_from_here();
    for (int n = 0; n < 16; ++n) {
        for (int i = 0; i < zot::pc::screen_bytes; i += 2) {
            const int step = 1 + zot::pc::rand() % 255;
            zot::pc::video_ram[i] = static_cast<unsigned char>(zot::pc::video_ram[i] + step);
            zot::pc::video_ram[i + 1] = static_cast<unsigned char>(zot::pc::rand() & 0xFF);
        }
        show();
    }
}

int record_scene(const std::string& name) {
    zot::pc::srand(1);
    if (name == "fill")
        scene_fill();
    else if (name == "box")
        scene_box();
    else if (name == "random")
        scene_random();
    else
        return 2;
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: record_tour tour FRAMES STREAM | record_tour scene fill|box|random FRAMES STREAM\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool tour = argc == 4 && std::strcmp(argv[1], "tour") == 0;
    const bool scene = argc == 5 && std::strcmp(argv[1], "scene") == 0;
    if (!tour && !scene) return usage();
    if (scene && std::string(argv[2]) != "fill" && std::string(argv[2]) != "box" && std::string(argv[2]) != "random")
        return usage();
    frames_path = argv[argc - 2];
    stream_path = argv[argc - 1];
    std::atexit(save);  // before the console's own, so it runs after the terminal is put back
    if (!rec::start()) {
        std::fprintf(stderr, "record_tour: no pseudo-terminal\n");
        return 1;
    }
    // As the tour's own main: its status is main's, and the console puts the
    // terminal back on the way out.
    return tour ? record_tour() : record_scene(argv[2]);
}
