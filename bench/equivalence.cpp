// Proves two byte streams show the same thing: both go into libvterm (80x25,
// UTF-8), frame by frame as their indexes cut them, and after every frame each
// cell must look the same in both: the same background, and the same glyph,
// foreground and blink, unless both show nothing but their background (a
// blank glyph, or a foreground of the background's colour, which hides any
// glyph); with the cursor in the same place; and both must show the recorded
// frame itself.
//
//   equivalence FRAMES OURS_STREAM PEER_STREAM
// Prints "equivalent FRAMES frames" and exits 0, or the first differences and exits 1.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp437.h"
#include "frames.h"
#include "terminal/pure/render.h"
#include "vt_model.h"

namespace {

using zot::pc::screen_cols;
using zot::pc::screen_rows;

// A colour as the emulator holds it, comparable.
struct colour {
    int kind = 0;  // 0 default, 1 indexed, 2 rgb
    unsigned value = 0;
    bool operator==(const colour&) const = default;
};

// Index 16, the 256-colour cube's #000000, is the PC's black: termbox sends
// black so, its 256-colour mode taking colour 0 for the terminal's default.
colour colour_of(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return {0, 0};
    if (VTERM_COLOR_IS_INDEXED(&c)) return {1, c.indexed.idx == 16 ? 0u : c.indexed.idx};
    return {2, (unsigned{c.rgb.red} << 16) | (unsigned{c.rgb.green} << 8) | c.rgb.blue};
}

// What a cell shows, as far as it can be seen.
struct shown {
    char32_t glyph = U' ';
    colour fg;
    colour bg;
    bool blink = false;
};

bool blank(char32_t g) { return g == U' ' || g == U'\u00A0'; }

// Nothing shows but the background.
bool shows_blank(const shown& s) { return blank(s.glyph) || s.fg == s.bg; }

bool same(const shown& a, const shown& b) {
    if (!(a.bg == b.bg)) return false;
    if (shows_blank(a) && shows_blank(b)) return true;
    return a.glyph == b.glyph && a.fg == b.fg && a.blink == b.blink;
}

std::string describe(const shown& s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "U+%04X fg %d/%06X bg %d/%06X%s", static_cast<unsigned>(s.glyph), s.fg.kind,
                  s.fg.value, s.bg.kind, s.bg.value, s.blink ? " blink" : "");
    return buf;
}

class terminal {
public:
    terminal() : vt_(screen_rows, screen_cols) {}

    void feed(const std::string& bytes, std::size_t from, std::size_t to) {
        if (to > from) vt_.feed(std::string_view(bytes).substr(from, to - from));
    }

    shown cell(int row, int col) const {
        const VTermScreenCell c = vt_.cell(row + 1, col + 1);
        shown s;
        s.glyph = c.chars[0] ? static_cast<char32_t>(c.chars[0]) : U' ';
        s.fg = colour_of(c.fg);
        s.bg = colour_of(c.bg);
        s.blink = c.attrs.blink != 0;
        return s;
    }

    // The cursor, 0-based as libvterm counts.
    VTermPos cursor() const { return VTermPos{vt_.cursor_row() - 1, vt_.cursor_col() - 1}; }

private:
    vt::model vt_;
};

// What the recorded frame should show in a cell, in ANSI colour numbers.
shown expected(const bench::frame& f, int row, int col) {
    const auto k = static_cast<std::size_t>(2 * (row * screen_cols + col));
    const int attr = f.cells[k + 1];
    shown s;
    s.glyph = zot::pc::cp437_unicode(f.cells[k]);
    s.fg = {1, static_cast<unsigned>(zot::pc::render::ansi_index(attr & 15))};
    s.bg = {1, static_cast<unsigned>(zot::pc::render::ansi_index((attr >> 4) & 7))};
    s.blink = (attr & 0x80) != 0;
    return s;
}

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A stream's index: the set-up length and the stream's length after each frame.
bool read_index(const char* stream, std::size_t& setup, std::vector<std::size_t>& ends) {
    std::ifstream in(std::string(stream) + ".idx");
    std::string word;
    if (!(in >> word >> setup) || word != "setup") return false;
    std::size_t e = 0;
    while (in >> e) ends.push_back(e);
    return true;
}

constexpr int max_reports = 10;

// One stream as the emulator sees it: its bytes, its index, and how far it has been fed.
struct stream {
    std::string bytes;
    std::size_t setup = 0;
    std::vector<std::size_t> ends;
    std::size_t fed = 0;

    bool load(const char* path) { return read_file(path, bytes) && read_index(path, setup, ends); }

    // Feeds the set-up, or everything up to the end of frame i.
    void feed_setup(terminal& t) {
        t.feed(bytes, 0, setup);
        fed = setup;
    }
    void feed_frame(terminal& t, std::size_t i) {
        t.feed(bytes, fed, ends[i]);
        fed = ends[i];
    }
};

// Compares both terminals with each other and with the recorded frame i;
// reports the first differences (reports counts them across frames).
bool frame_matches(const terminal& a, const terminal& b, const bench::frame& f, std::size_t i, int& reports) {
    bool ok = true;
    for (int row = 0; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col) {
            const shown x = a.cell(row, col), y = b.cell(row, col), want = expected(f, row, col);
            if (same(x, y) && same(x, want)) continue;
            ok = false;
            if (reports++ < max_reports)
                std::printf("frame %zu row %d col %d: ours %s, peer %s, recorded %s\n", i, row + 1, col + 1,
                            describe(x).c_str(), describe(y).c_str(), describe(want).c_str());
        }
    const VTermPos ca = a.cursor(), cb = b.cursor();
    if (ca.row != cb.row || ca.col != cb.col || ca.row != f.cursor_row - 1 || ca.col != f.cursor_col - 1) {
        ok = false;
        if (reports++ < max_reports)
            std::printf("frame %zu cursor: ours %d,%d peer %d,%d recorded %d,%d\n", i, ca.row + 1, ca.col + 1,
                        cb.row + 1, cb.col + 1, f.cursor_row, f.cursor_col);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: equivalence FRAMES OURS_STREAM PEER_STREAM\n");
        return 2;
    }
    bool ok = false;
    const std::vector<bench::frame> frames = bench::read_frames(argv[1], ok);
    stream ours, theirs;
    if (!ok || !ours.load(argv[2]) || !theirs.load(argv[3]) || ours.ends.size() != frames.size() ||
        theirs.ends.size() != frames.size()) {
        std::fprintf(stderr, "equivalence: frames, streams and indexes do not fit together\n");
        return 1;
    }
    terminal a, b;
    ours.feed_setup(a);
    theirs.feed_setup(b);
    int reports = 0;
    std::size_t bad_frames = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ours.feed_frame(a, i);
        theirs.feed_frame(b, i);
        if (!frame_matches(a, b, frames[i], i, reports)) ++bad_frames;
    }
    if (bad_frames) {
        std::printf("different in %zu of %zu frames\n", bad_frames, frames.size());
        return 1;
    }
    std::printf("equivalent %zu frames\n", frames.size());
    return 0;
}
