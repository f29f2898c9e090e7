// A small program on the terminal console for the pseudo-terminal tests.
//
//   pty_probe pattern   draws the test pattern (variant 0), then per key:
//                       'n' the next variant, 'q' return from main (0),
//                       'x' exit(3), 'a' abort(), ESC return 27,
//                       'e' the next variant stored at once (no display
//                       wait) and exit(4): exit's last picture is all of it;
//                       'r' the same, returning 5 from main
//   pty_probe storm     redraws the pattern over and over, as the tour's
//                       window storm does; per key: 'q' "bye" on row 1 and
//                       return from main (0), 'x' "bye" and exit(3)
//   pty_probe runs      the same with the picture of runs (probe_pattern.h)
//   pty_probe keys      shows "ready" and a run of '=', then each key's getkey code on its
//                       own row (1, 2, ...), until 'q'
//   pty_probe keys-fd7  the same with descriptor 7 open on /dev/null and not
//                       closed on exec, as a program's own descriptors may be
//   pty_probe animate   redraws the whole screen over and over until a key
//   pty_probe frames    draws eight whole pictures, then returns 0 (no wait)
//   pty_probe plain     makes no console call at all and returns 0
//   pty_probe delay     draws variant 0, delay()s for delay_ms, draws variant 1,
//                       then per key as pattern does
//   pty_probe start     starts the console itself (start_console); where it
//                       cannot, prints "carried on: " and the reason on
//                       stdout and returns 0; otherwise as keys
//   pty_probe mouse     the mouse on; shows "mouse" and a run of '=', then each
//                       key's getkey code, or each mouse event as "press",
//                       "release", "up" or "down" and its row, column and
//                       button, on its own row (2, 3, ...); 'o' turns the
//                       mouse off, 'i' on again; 'q' returns 0, 'x' exit(3),
//                       'a' abort()
//   pty_probe end       the mouse on, draws variant 0; 'e' stores variant 1 at once (a
//                       picture owed), gives the terminal back
//                       (end_console), prints "given back", reads lines
//                       and prints "read: " and each, up to an empty one,
//                       then draws "again" on
//                       row 1 (which takes the screen again); then 'q'
//                       returns 0, 'x' exit(3)
//   pty_probe end-start the same, but the screen taken again by
//                       start_console, and "again, started" drawn where it
//                       did take it
//   pty_probe within    getch_within(within_ms) over and over: each key's
//                       code on its own row (2, 3, ...), or "none after N ms"
//                       where none came (N as the program measured it);
//                       'q' returns 0
#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <termios.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zot/console.h"
#include "probe_pattern.h"
#include "core/video.h"

namespace {

// Stores like the library's fill: one retrace wait per cell.
void store(int cell, unsigned char ch, unsigned char attr) {
    zot::pc::retrace_wait();
    zot::pc::store_cell(2L * cell, ch, attr);
}

void draw_pattern(int variant) {
    for (int cell = 0; cell < zot::pc::screen_cells; ++cell)
        store(cell, probe::pattern_char(cell, variant), probe::pattern_attr(cell, variant));
    zot::pc::gotoxy(probe::pattern_cursor_col(variant), probe::pattern_cursor_row(variant));
}

void write_text(int row, const std::string& s) {
    for (int col = 1; col <= zot::pc::screen_cols; ++col) {
        const unsigned char ch = col <= static_cast<int>(s.size()) ? static_cast<unsigned char>(s[col - 1]) : ' ';
        store((row - 1) * zot::pc::screen_cols + col - 1, ch, 0x07);
    }
}

int getkey() {
    const int c = zot::pc::getch();
    return c ? c : 256 + zot::pc::getch();
}

// The next picture straight into the screen array, with no frame shown on the way.
void store_at_once(int variant) {
    for (int cell = 0; cell < zot::pc::screen_cells; ++cell)
        zot::pc::store_cell(2L * cell, probe::pattern_char(cell, variant), probe::pattern_attr(cell, variant));
}

void draw_runs(int variant) {
    for (int cell = 0; cell < zot::pc::screen_cells; ++cell)
        store(cell, probe::runs_char(cell, variant), probe::runs_attr(cell, variant));
    zot::pc::gotoxy(probe::pattern_cursor_col(variant), probe::pattern_cursor_row(variant));
}

int run_pattern(void (*draw)(int), int variant = 0) {
    draw(variant);
    for (;;) {
        const int key = getkey();
        if (key == 'n') draw(++variant);
        if (key == 'q') return 0;
        if (key == 'x') zot::pc::exit(3);
        if (key == 'a') std::abort();
        if (key == 'e') {
            store_at_once(variant + 1);
            zot::pc::exit(4);
        }
        if (key == 'r') {
            store_at_once(variant + 1);
            return 5;
        }
        if (key == 27) return 27;
    }
}

int run_keys() {
    write_text(1, "ready " + std::string(20, '='));  // a run, sent with REP where the terminal repeats
    for (int row = 2;; row = row < zot::pc::screen_rows ? row + 1 : 2) {
        const int key = getkey();
        write_text(row, std::to_string(key));
        if (key == 'q') return 0;
    }
}

// One line for a mouse event getch has just handed over.
std::string mouse_line() {
    static const char* const kinds[] = {"press", "release", "up", "down"};
    const int kind = zot::pc::mouse_kind();
    return std::string(kind >= 0 && kind <= 3 ? kinds[kind] : "?") + " " + std::to_string(zot::pc::mouse_row()) + " " +
           std::to_string(zot::pc::mouse_col()) + " " + std::to_string(zot::pc::mouse_button());
}

int run_mouse() {
    zot::pc::set_mouse(1);
    write_text(1, "mouse " + std::string(20, '='));
    for (int row = 2;; row = row < zot::pc::screen_rows ? row + 1 : 2) {
        const int c = zot::pc::getch();
        const int second = c ? -1 : zot::pc::getch();
        if (second == zot::pc::mouse_scan) {
            write_text(row, mouse_line());
            continue;
        }
        const int key = c ? c : 256 + second;
        write_text(row, std::to_string(key));
        if (key == 'o') zot::pc::set_mouse(0);
        if (key == 'i') zot::pc::set_mouse(1);
        if (key == 'q') return 0;
        if (key == 'x') zot::pc::exit(3);
        if (key == 'a') std::abort();
    }
}

// Eight whole pictures at the display's pace (about a second), then the end
// without a wait: no picture is owed after the last.
int run_frames() {
    for (int variant = 0; variant < 8; ++variant) draw_pattern(variant);
    return 0;
}

int run_animate() {
    for (int frame = 0; !zot::pc::kbhit(); ++frame) draw_pattern(frame % 16);
    getkey();
    return 0;
}

// The window storm: whole pictures one after the other, each a frame or
// more of stores, while the terminal's answers pace them.
int run_storm() {
    for (int frame = 0;; ++frame) {
        draw_pattern(frame % 16);
        if (!zot::pc::kbhit()) continue;
        const int key = getkey();
        if (key != 'q' && key != 'x') continue;
        write_text(1, "bye");
        if (key == 'x') zot::pc::exit(3);
        return 0;
    }
}

// Long enough that a signal served only at its end is plainly late.
constexpr unsigned delay_ms = 6000;

int run_delay() {
    draw_pattern(0);
    zot::pc::delay(delay_ms);
    return run_pattern(draw_pattern, 1);
}

// A program that does without the console where there is none.
int run_start() {
    if (const char* why = zot::pc::start_console(zot::pc::CONSOLE_STDIO)) {
        std::printf("carried on: %s\n", why);
        return 0;
    }
    return run_keys();
}

// Whether the terminal is in the console's modes (POSIX; elsewhere taken so).
bool in_raw_mode() {
#ifdef _WIN32
    return true;
#else
    termios t{};
    return tcgetattr(0, &t) == 0 && (t.c_lflag & ICANON) == 0;
#endif
}

// The terminal given back with a picture owed, a line read in the
// terminal's own modes, then the screen taken again by a store.
int run_end(bool by_start) {
    zot::pc::set_mouse(1);
    draw_pattern(0);
    while (getkey() != 'e') {
    }
    store_at_once(1);
    zot::pc::end_console();
    std::printf("given back\n");
    std::fflush(stdout);
    for (char line[80]; std::fgets(line, sizeof line, stdin) && line[0] != '\n';) {
        line[std::strcspn(line, "\n")] = '\0';
        std::printf("read: %s\n", line);
        std::fflush(stdout);
    }
    if (by_start) {
        const char* why = zot::pc::start_console(zot::pc::CONSOLE_STDIO);
        const bool raw = in_raw_mode();  // before any store could take it
        write_text(1, why ? why : raw ? "again, started" : "start_console took nothing");
    } else {
        write_text(1, "again");
    }
    for (;;) {
        const int key = getkey();
        if (key == 'q') return 0;
        if (key == 'x') zot::pc::exit(3);
    }
}

constexpr unsigned within_ms = 300;

int run_within() {
    write_text(1, "within " + std::string(20, '='));
    for (int row = 2;; row = row < zot::pc::screen_rows ? row + 1 : 2) {
        const auto start = std::chrono::steady_clock::now();
        const int c = zot::pc::getch_within(within_ms);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (c < 0) {
            write_text(row, "none after " + std::to_string(ms.count()) + " ms");
            continue;
        }
        const int key = c ? c : 256 + zot::pc::getch();
        write_text(row, std::to_string(key));
        if (key == 'q') return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "pattern";
    if (std::strcmp(mode, "keys") == 0) return run_keys();
    if (std::strcmp(mode, "keys-fd7") == 0) {
        const int fd = open("/dev/null", O_RDWR);
        if (fd < 0 || dup2(fd, 7) != 7) return 5;
        return run_keys();
    }
    if (std::strcmp(mode, "animate") == 0) return run_animate();
    if (std::strcmp(mode, "frames") == 0) return run_frames();
    if (std::strcmp(mode, "plain") == 0) return 0;
    if (std::strcmp(mode, "delay") == 0) return run_delay();
    if (std::strcmp(mode, "start") == 0) return run_start();
    if (std::strcmp(mode, "mouse") == 0) return run_mouse();
    if (std::strcmp(mode, "runs") == 0) return run_pattern(draw_runs);
    if (std::strcmp(mode, "storm") == 0) return run_storm();
    if (std::strcmp(mode, "end") == 0) return run_end(false);
    if (std::strcmp(mode, "end-start") == 0) return run_end(true);
    if (std::strcmp(mode, "within") == 0) return run_within();
    return run_pattern(draw_pattern);
}
